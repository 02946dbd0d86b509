#!/bin/sh
# Installs an update of the program: the absolute path of the .deb in the
# user's update folder that the program wrote from the downloaded package
# it checked, and the SHA-256 of the bytes it wrote. The user's folder is
# the user's to change, so the digest is what ties the file to the
# program: the administrator's consent is asked for by polkit; as root the
# package is copied where the user cannot write, and only a copy of
# exactly the written bytes is installed.
set -eu

self=/opt/apps/@KORVID_PACKAGE_ID@/files/install_deb_helper.sh
max_size=536870912

fail() {
	echo "$1" >&2
	exit "$2"
}

check_arguments() {
	case "$1" in
		/*.deb) ;;
		*) fail "not an absolute .deb path" 2 ;;
	esac
	case "$2" in
		*[!0-9a-f]*) fail "not a SHA-256 digest" 2 ;;
	esac
	[ "${#2}" -eq 64 ] || fail "not a SHA-256 digest" 2
}

# The user's package copied to a file of root's ($2, new): opened without
# following a link and without waiting on a pipe, taken only when it is a
# regular file owned by the calling user ($3), so that root reads nothing
# the user could not, and read once through that descriptor, at most $4
# bytes. perl-base is essential: it is on every system.
copy_package() {
	/usr/bin/perl -e '
		use strict;
		use warnings;
		use Fcntl qw(O_RDONLY O_WRONLY O_CREAT O_EXCL O_NOFOLLOW O_NONBLOCK S_ISREG);
		my ($from, $to, $uid, $max) = @ARGV;
		sub fail { print STDERR "$_[0]\n"; exit 3; }
		sysopen(my $in, $from, O_RDONLY | O_NOFOLLOW | O_NONBLOCK)
			or fail($!{ELOOP} ? "$from is a link, not the package" : "cannot open the package: $!");
		my @info = stat($in) or fail("cannot read the package: $!");
		S_ISREG($info[2]) or fail("$from is not a regular file");
		$info[4] == $uid or fail("$from is not owned by the calling user");
		sysopen(my $out, $to, O_WRONLY | O_CREAT | O_EXCL, 0600)
			or fail("cannot copy the package: $!");
		my $total = 0;
		while (1) {
			my $read = sysread($in, my $buffer, 65536);
			defined $read or fail("cannot read the package: $!");
			last if $read == 0;
			$total += $read;
			$total <= $max or fail("the package is too large");
			for (my $done = 0; $done < $read;) {
				my $written = syswrite($out, $buffer, $read - $done, $done);
				defined $written or fail("cannot copy the package: $!");
				$done += $written;
			}
		}
		close($out) or fail("cannot copy the package: $!");
	' "$1" "$2" "$3" "$4"
}

# The folder dpkg installs the program through: a folder of its own, not a
# link, root's and writable by root alone, or the user could place the
# files root installs.
check_apps_folder() {
	if [ -L "$1" ]; then
		fail "$1 is a link, not a folder" 3
	elif [ ! -d "$1" ]; then
		fail "$1 is not a folder" 3
	elif [ "$(stat -c %u "$1")" != 0 ]; then
		fail "$1 is not owned by root" 3
	elif [ "$(stat -c %a "$1")" != 755 ]; then
		fail "$1 has mode $(stat -c %a "$1"), not 755" 3
	fi
}

if [ "$#" -eq 3 ] && [ "$1" = "--verified-install" ]; then
	check_arguments "$2" "$3"
	umask 077
	work=$(mktemp -d)
	trap 'rm -rf "$work"' EXIT
	package="$work/update.deb"
	# pkexec names the user who asked; run directly, it is the one running.
	caller=${PKEXEC_UID:-$(id -u)}
	case "$caller" in
		''|*[!0-9]*) fail "no calling user" 2 ;;
	esac
	# One read of the user's file; what is installed is this copy.
	copy_package "$2" "$package" "$caller" "$max_size" || exit 3
	digest=$(sha256sum "$package" | cut -c1-64)
	[ "$digest" = "$3" ] \
		|| fail "the package differs from the one that was checked" 3
	# What dpkg creates takes the system's modes: /opt/apps 0755, root's.
	umask 022
	if [ ! -e /opt/apps ] && [ ! -L /opt/apps ]; then
		install -d -m 0755 -o root -g root /opt/apps \
			|| fail "cannot create /opt/apps" 3
	fi
	check_apps_folder /opt/apps
	/usr/bin/apt-get install -y --no-install-recommends --reinstall "$package"
	exit $?
fi

if [ "$#" -ne 2 ]; then
	fail "usage: $0 /path/to/package.deb sha256" 2
fi
check_arguments "$1" "$2"
[ -f "$1" ] || fail "no such package" 2
exec /usr/bin/pkexec "$self" --verified-install "$1" "$2"
