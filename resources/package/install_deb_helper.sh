#!/bin/sh
# Installs a downloaded update of the program: one absolute path to a
# checked .deb in the user's update folder. The administrator's consent is
# asked for by polkit.
set -eu
if [ "$#" -ne 1 ]; then
	echo "usage: $0 /path/to/package.deb" >&2
	exit 2
fi
case "$1" in
	/*.deb) ;;
	*) echo "not an absolute .deb path" >&2; exit 2 ;;
esac
if [ ! -f "$1" ]; then
	echo "no such package" >&2
	exit 2
fi
exec pkexec /usr/bin/apt-get install -y --reinstall "$1"
