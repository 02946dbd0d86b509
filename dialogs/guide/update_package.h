#pragma once

#include "dialogs/guide/package_archive.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace Dialog::UpdatePackage {

// The file name of a package address: its last path segment, decoded and
// reduced to a safe base name ending in ".deb"; empty when the address
// offers none (no segment, no ".deb").
[[nodiscard]] QString PackageFileName(const QString &url);

// Whether an address may carry the package: https with a host.
[[nodiscard]] bool IsSecureUrl(const QString &url);

// The install helper script of the installed package.
[[nodiscard]] QString InstallScriptPath();

// What the package of the offered version must name and may carry: the
// program's identifier, the version as offered (a leading "v" dropped),
// the dependencies its own package declares (the build's list and those of
// the installed package) and its own maintainer scripts.
[[nodiscard]] Expected ExpectedFor(const QString &version);

// What the check took of a package and the program wrote from it.
struct Rebuilt {
	std::vector<ListedEntry> entries;
	QByteArray control;
	// Regular file path → md5 (hex).
	std::map<QByteArray, QByteArray> sums;
};

// Checks a complete package file on a private copy of it: a Debian package
// of exactly the members dpkg-deb builds, of the expected identifier,
// version and architecture (or "all"), no
// relation or maintainer script beyond the program's own, every member of
// its data archive under the program's install paths and of a plain kind,
// the listed sizes within kMaxUnpackedSize before anything is read on, and
// every file matching its md5sums line. The tools run with argument
// lists, never a shell.
//
// Then the package at `path` is replaced by the one the program writes
// from what it checked, which is the one installed: the checked files,
// folders and links, written by the program into its private folder
// (folders and executables 0755, other files 0644), a control file of the
// checked fields, the program's own postinst and its own copies of the
// files of ProgramCopyPaths in place of the package's, built by dpkg-deb,
// every member root's. A package that cannot be written so is refused.
// `sha256` receives the SHA-256 (hex) of the written package, read through
// the descriptor it was written through; it is moved to `path` below the
// folders' descriptors. The tools end with the program, and so does all
// they start. The folder goes beside the package, locked for the check's
// life, and is removed, through descriptors, when the check ends; folders
// of earlier checks that no live check holds locked are removed first.
// The longest absolute path of a package's folder that a check takes: its
// own folder and files there (the copy, the tree it writes and the package
// it builds, as the tools are given them) stay within PATH_MAX.
[[nodiscard]] int MaxFolderPathBytes();

[[nodiscard]] Failure CheckPackage(
	const QString &path,
	const Expected &expected,
	QByteArray *sha256 = nullptr,
	Rebuilt *rebuilt = nullptr);

// A file of one download's own in a folder, made new under a name no
// other download has (".download-XXXXXX.part"), so that two instances
// sharing the folder never write or check one file; removed, if still
// there, when it goes. While one lives its folder is held by a shared
// lock: a new one that finds the folder held by no download removes the
// files of downloads that a kill ended. No lock is waited for.
class PartFile final {
public:
	explicit PartFile(const QString &folder);
	~PartFile();
	PartFile(const PartFile &) = delete;
	PartFile &operator=(const PartFile &) = delete;

	[[nodiscard]] bool valid() const {
		return !_name.isEmpty();
	}
	// The folder is held by another instance's clean-up: no file was made,
	// nothing waited for it. Another PartFile may be tried later.
	[[nodiscard]] bool busy() const {
		return _busy;
	}
	[[nodiscard]] QString path() const;

private:
	int _folder = -1;
	QString _folderPath;
	QByteArray _name;
	bool _busy = false;

};

// A checked package moved from a download's file (`from`, a PartFile's)
// to `path`, its name in the same folder, in one step, and held there by
// a shared lock until this process offers another package at that name
// or ends. A package another instance holds at that name stays: this one
// takes its download's own name beside it (".download-XXXXXX.deb"), so
// that each offer's digest names the file it hands on. The path it went
// to; empty when it could not be moved.
[[nodiscard]] QString OfferPackage(const QString &from, const QString &path);

// Whether the process's descriptors can be named as
// "/proc/self/fd/<n>", as the check gives the tools its files.
[[nodiscard]] bool DescriptorPathsWork();

// The longest file name a package may have, in bytes.
inline constexpr auto kMaxFileNameBytes = 255;

// One transfer into a file, never waited for: its end is told to `done`
// from the event loop, once. Redirects are followed only to https
// addresses. A Download that goes first ends its transfer; `done` is not
// called then.
struct Transfer {
	QString url;
	QString path;
	qint64 maxSize = kMaxPackageSize;
	std::function<void(qint64 received, qint64 total)> progress;
};
class Download final {
public:
	// `done` gets None when the whole announced length arrived into the
	// file.
	Download(const Transfer &transfer, std::function<void(Failure)> done);
	~Download();
	Download(const Download &) = delete;
	Download &operator=(const Download &) = delete;

private:
	struct State;
	const std::unique_ptr<State> _state;

};

} // namespace Dialog::UpdatePackage
