#pragma once

#include <QtCore/QString>

#include <functional>

namespace Dialog::UpdatePackage {

// The largest package taken.
inline constexpr qint64 kMaxPackageSize = qint64(512) * 1024 * 1024;

// The file name of a package address: its last path segment, decoded and
// reduced to a safe base name ending in ".deb"; empty when the address
// offers none (no segment, no ".deb").
[[nodiscard]] QString PackageFileName(const QString &url);

// Whether an address may carry the package: https with a host.
[[nodiscard]] bool IsSecureUrl(const QString &url);

// The install helper script of the installed package.
[[nodiscard]] QString InstallScriptPath();

// What the package must name.
struct Expected {
	QString packageId;
	QString version;
	// This machine's Debian architecture; empty asks dpkg.
	QString architecture;
};
[[nodiscard]] Expected ExpectedFor(const QString &version);

enum class Failure {
	None,
	Insecure,
	NoFileName,
	CannotWrite,
	Transfer,
	NoLength,
	Incomplete,
	TooLarge,
	NotDebian,
	WrongPackage,
	WrongVersion,
	WrongArchitecture,
	Tampered,
};
[[nodiscard]] QString FailureText(Failure failure);

// Checks a complete package file: a Debian package naming the expected
// identifier, version and architecture (or "all"), every file of its
// md5sums list matching. dpkg-deb runs with argument lists, never a shell.
[[nodiscard]] Failure CheckPackage(const QString &path, const Expected &expected);

// One transfer into a file, waited for in a local event loop that lets
// every event through. Redirects are followed only to https addresses.
struct Transfer {
	QString url;
	QString path;
	qint64 maxSize = kMaxPackageSize;
	std::function<void(qint64 received, qint64 total)> progress;
};
// None when the whole announced length arrived into the file.
[[nodiscard]] Failure Download(const Transfer &transfer);

} // namespace Dialog::UpdatePackage
