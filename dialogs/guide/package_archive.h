#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <QtCore/QIODevice>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

// The readers of a Debian package's parts, fed by the tools that take the
// package apart: the tar streams of its control and data archives, the
// control file and the md5sums list. They hold no more than one header and
// the small control members, whatever the stream holds.
namespace Dialog::UpdatePackage {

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
	// A path outside the program's own install paths.
	ForeignPath,
	// A symbolic link to a place outside those paths.
	ForeignLink,
	// A device, a pipe or a hard link.
	UnsafeEntry,
	// A relation field the program's package never has, or a dependency
	// outside its own.
	ForeignRelation,
	// A maintainer script or control member the program's package lacks.
	ForeignScript,
	// The data archive lists more than the bound.
	UnpackedTooLarge,
	// The data archive holds more files and folders than kMaxDataEntries.
	TooManyEntries,
	// More folders than kMaxDataFolders.
	TooManyFolders,
	// The names of its members add up to more than kMaxDataNameBytes.
	NamesTooLarge,
	// A name part longer than kMaxNamePartBytes, a path longer than
	// kMaxPathBytes or a link target longer than that.
	NameTooLong,
	// A link or folder where the program writes its own copy of a file.
	ProgramCopyKind,
	// The package the program writes from the checked one failed.
	CannotRebuild,
	// A path listed twice.
	DuplicatePath,
	// A file and a folder at one path (a file where members were listed
	// below it).
	KindConflict,
	// A member below a file or a link.
	BelowFileOrLink,
	// A member that every user may write.
	WritableByAll,
	// A set-user-id, set-group-id or sticky bit.
	SetIdBit,
	// A member not owned by root.
	ForeignOwner,
	// A control or data archive compressed in a way the program does not
	// take (bzip2, lzma).
	UnsupportedCompression,
	// The package's folder has a path too long for the check's own files
	// to be named within PATH_MAX.
	FolderPathTooLong,
	// A control member over kMaxControlMemberBytes, or all of them over
	// kMaxControlBytes.
	ControlMemberTooLarge,
	// A control byte (a zero among them) in a field the program writes
	// again.
	ControlFieldByte,
	// A member name not in the form tar writes (see NormalPath).
	MalformedName,
	// A link whose target climbs with "..", wherever it ends.
	ClimbingLink,
	// The package's file name is longer than a file name may be.
	FileNameTooLong,
	// The process's descriptors cannot be named through /proc/self/fd
	// (no /proc, or one that shows none), by which the tools are given
	// the check's files.
	NoDescriptorPaths,
	// Another instance holds the update folder, past the wait's bound.
	FolderBusy,
};
[[nodiscard]] QString FailureText(Failure failure);

// The largest control member taken, and the most they may add up to.
inline constexpr qint64 kMaxControlMemberBytes = qint64(1024) * 1024;
inline constexpr qint64 kMaxControlBytes = qint64(4) * 1024 * 1024;

// The largest package taken, and the most its files may add up to.
inline constexpr qint64 kMaxPackageSize = qint64(512) * 1024 * 1024;
inline constexpr qint64 kMaxUnpackedSize = kMaxPackageSize;
// What the data archive's listing keeps: its entries and the bytes of
// their paths. The program's own package has 22 entries, 16 of them
// folders, of about a kilobyte of paths in all; these bounds hold the
// listing to a few MiB and its writing to a second or two.
// The entries count every file, folder and link the program writes, the
// folders a member's path implies among them.
inline constexpr int kMaxDataEntries = 10000;
// Of them the folders: each costs a block of the disk to make and to free
// again, some milliseconds where the disk is trimmed as blocks are freed.
inline constexpr int kMaxDataFolders = 256;
inline constexpr qint64 kMaxDataNameBytes = qint64(2) * 1024 * 1024;
// What dpkg can unpack: it writes a file as "<name>.dpkg-new" first, so a
// part of a path holds at most NAME_MAX (255) bytes less those 9, and "/",
// the path and that suffix stay within PATH_MAX (4096) with its zero.
inline constexpr int kMaxNamePartBytes = 246;
inline constexpr int kMaxPathBytes = 4085;
// The zero bytes a tar stream may carry after its end block: the rest of a
// tar record (GNU tar writes 10 KiB records) and more, but not without end.
inline constexpr qint64 kMaxTrailer = qint64(1024) * 1024;

// The members of a Debian package's ar archive: "debian-binary", one
// control archive ("control.tar", ".gz", ".xz" or ".zst") and one data
// archive ("data.tar" of the same kinds), in this order, each header in
// the form dpkg-deb and CPack write it (decimal time, owner, group and
// size and an octal mode, each without leading zeros and padded with
// spaces), each size inside the file, and nothing after them. Only the
// headers and "debian-binary" are read.
[[nodiscard]] Failure CheckDebMembers(QIODevice &device);

// One member of a tar stream, as its header (and a GNU long name or long
// link before it) gives it.
struct TarEntry {
	QByteArray name;
	QByteArray link;
	char type = '0';
	quint32 mode = 0;
	qint64 uid = 0;
	qint64 gid = 0;
	QByteArray user;
	QByteArray group;
	qint64 size = 0;
};

// A tar stream read piece by piece: each member's header goes to `entry`,
// then its bytes to `data`. Both answer Failure::None to go on. Only the
// GNU headers dpkg-deb's tar writes are taken, every other form is
// NotDebian: octal numbers, the unsigned checksum, names and texts ended
// by zeros or filling their field, a non-empty name, a mode within 07777,
// GNU long names and links ended by one zero and used by the next member,
// zero padding. Only regular files (and GNU long names) carry bytes. The
// archive ends with a zero block; no more than kMaxTrailer zero bytes may
// follow it.
class TarReader {
public:
	using EntryHandler = std::function<Failure(const TarEntry &entry)>;
	using DataHandler = std::function<Failure(const char *data, qsizetype size)>;

	TarReader(EntryHandler entry, DataHandler data);

	// False once the stream failed or a handler stopped it.
	bool feed(const char *data, qsizetype size);
	// At the end of the stream: None when the archive ended well.
	[[nodiscard]] Failure finish();
	[[nodiscard]] Failure failure() const {
		return _failure;
	}

private:
	enum class Stage {
		Header,
		Data,
		Padding,
		LongName,
		Trailer,
	};

	void fail(Failure failure);
	void header();
	void afterData();

	EntryHandler _entry;
	DataHandler _data;
	Failure _failure = Failure::None;
	Stage _stage = Stage::Header;
	QByteArray _block;
	qint64 _left = 0;
	qint64 _trailer = 0;
	qint64 _padding = 0;
	// A GNU long name ('L') or link ('K') being read, then kept for the
	// next member.
	char _longType = 0;
	QByteArray _longValue;
	std::optional<QByteArray> _longName;
	std::optional<QByteArray> _longLink;

};

// A member path in the form tar writes it: one leading "./" and one
// trailing "/" dropped; nothing when it holds an empty, "." or ".." part,
// so "/x", ".//x" and "x/./y", which apt and dpkg read apart, are refused,
// or a control byte (a newline, which dpkg refuses to unpack, among them).
// The archive's root, "./", gives an empty path.
[[nodiscard]] std::optional<QByteArray> NormalPath(QByteArray path);

// The folders of member paths, each part once under its parent: a path is
// looked up part by part, so the work on it is linear in its length.
class PathTree {
public:
	static constexpr int kRoot = 0;

	// The node of `part` below `parent`, or -1.
	[[nodiscard]] int find(int parent, const QByteArray &part) const;
	// A new node of `part` below `parent`.
	int add(int parent, const QByteArray &part);
	// The nodes besides the root.
	[[nodiscard]] int size() const {
		return _count;
	}

private:
	std::map<std::pair<int, QByteArray>, int> _children;
	int _count = 0;

};

// The files of the program's package that root runs or every user's
// session reads: the install script, the desktop entry, the MIME types and
// the udev rule. The package the program writes carries its own copies of
// them, whatever the checked one held.
[[nodiscard]] std::vector<QByteArray> ProgramCopyPaths(const QString &packageId);

// One member of the data archive as the check took it.
struct ListedEntry {
	enum class Kind {
		File,
		Folder,
		Link,
	};
	QByteArray path;
	Kind kind = Kind::File;
	// A regular file with an execute bit.
	bool executable = false;
	// A link's target without empty and "." parts.
	QByteArray link;
	qint64 size = 0;
};

// What receives the checked members as they stream by: each entry, then a
// regular file's bytes. Both answer Failure::None to go on.
class ListingSink {
public:
	virtual ~ListingSink() = default;
	[[nodiscard]] virtual Failure entry(const ListedEntry &entry) = 0;
	[[nodiscard]] virtual Failure data(const char *data, qsizetype size) = 0;
};

// The data archive of the program's own package: every member under its
// install paths, of a kind and mode its package has, nothing below a
// member that is not a folder, and the listed sizes within the bound. Each
// regular file's md5 is taken as it streams by.
class DataListing {
public:
	explicit DataListing(
		const QString &packageId,
		qint64 maxUnpacked = kMaxUnpackedSize,
		ListingSink *sink = nullptr);

	bool feed(const char *data, qsizetype size);
	[[nodiscard]] Failure finish();

	// Regular file path → md5 (hex), when finish() gave None.
	[[nodiscard]] const std::map<QByteArray, QByteArray> &sums() const {
		return _sums;
	}
	[[nodiscard]] qint64 listedSize() const {
		return _total;
	}
	// Every member's path as read, the root as an empty path.
	[[nodiscard]] const std::set<QByteArray> &paths() const {
		return _seen;
	}
	// The members in their order, the root left out.
	[[nodiscard]] const std::vector<ListedEntry> &entries() const {
		return _entries;
	}

private:
	[[nodiscard]] Failure entry(const TarEntry &entry);
	[[nodiscard]] Failure data(const char *data, qsizetype size);
	[[nodiscard]] Failure fileEnded();
	[[nodiscard]] bool ownPath(const QByteArray &path) const;

	QByteArray _root;
	ListingSink *_sink = nullptr;
	std::vector<ListedEntry> _entries;
	// Every path listed or implied by a member below it, and whether it is
	// a folder, by node: nothing may lie below a file or a link.
	PathTree _tree;
	std::vector<bool> _folderNodes;
	int _folders = 0;
	std::set<QByteArray> _files;
	std::set<QByteArray> _ancestors;
	qint64 _max = 0;
	qint64 _total = 0;
	std::set<QByteArray> _seen;
	qint64 _nameBytes = 0;
	std::map<QByteArray, QByteArray> _sums;
	std::optional<QByteArray> _current;
	qint64 _currentLeft = 0;
	QCryptographicHash _md5;
	TarReader _reader;

};

// The control archive: only the control file, the md5sums list and the
// named maintainer scripts, each a small regular file; their contents. Its
// members and its root are root's, without set-id bits and not writable
// by all.
class ControlListing {
public:
	explicit ControlListing(std::set<QByteArray> scripts);

	bool feed(const char *data, qsizetype size);
	[[nodiscard]] Failure finish();

	[[nodiscard]] const std::map<QByteArray, QByteArray> &members() const {
		return _members;
	}

private:
	std::set<QByteArray> _allowed;
	std::map<QByteArray, QByteArray> _members;
	std::optional<QByteArray> _current;
	qint64 _total = 0;
	TarReader _reader;

};

// The fields of a binary package's control file, in order; nothing when it
// is not one well-formed paragraph.
using ControlFields = std::vector<std::pair<QByteArray, QByteArray>>;
[[nodiscard]] std::optional<ControlFields> ParseControl(const QByteArray &text);

// A file the program writes from its own copy.
struct ProgramCopy {
	QByteArray content;
	bool executable = false;
};

// What the package must name and may carry.
struct Expected {
	QString packageId;
	QString version;
	// This machine's Debian architecture; empty asks dpkg.
	QString architecture;
	// The package names Depends and Recommends may give.
	QStringList dependencies;
	// The maintainer scripts it may carry: name → SHA-256 (hex) of the
	// program's own.
	std::map<QByteArray, QByteArray> scripts;
	// The program's own postinst, which the package it writes carries.
	QByteArray postinst;
	// The program's own copies of the files of ProgramCopyPaths, by path.
	std::map<QByteArray, ProgramCopy> programCopies;
};

// Package, Version and Architecture as expected (`machine` the resolved
// architecture), and no relation beyond the program's own.
[[nodiscard]] Failure CheckControl(
	const ControlFields &fields,
	const Expected &expected,
	const QString &machine);

// One package of a relation field: its name, an architecture qualifier
// ("any" of "a:any") and a version restriction ("(>= 1.2)").
struct Relation {
	QByteArray name;
	QByteArray qualifier;
	QByteArray relation;
	QByteArray version;
};
// The items of a relation field, each a list of alternatives.
using Relations = std::vector<std::vector<Relation>>;

// A relation field of a binary package ("a (>= 1), b | c"): names of
// lower-case letters, digits and "+-.", an optional qualifier, an
// optional restriction by <<, <=, =, >= or >> of a version starting with
// a digit; nothing for any other form (an empty item, architecture lists,
// build profiles).
[[nodiscard]] std::optional<Relations> ParseRelations(const QByteArray &list);

// The field as the program writes it: "a (>= 1), b | c".
[[nodiscard]] QByteArray RelationsText(const Relations &relations);

// The package names of a relation field, a qualified one with its
// qualifier ("c:any"), so that it never matches a plain name; nothing
// when the field is malformed.
[[nodiscard]] std::optional<QStringList> RelationNames(const QByteArray &list);

// The control file of the package the program writes from a checked one:
// Package, Version and Architecture as checked, its Maintainer and
// Description, the installed size given and Depends as checked, without
// qualifiers. Nothing when a field it needs is missing or holds a control
// byte.
[[nodiscard]] std::optional<QByteArray> RebuiltControl(
	const ControlFields &fields,
	qint64 installedKiB);

// The md5sums list: path → md5 (hex); nothing when a line is malformed or
// a path is listed twice.
[[nodiscard]] std::optional<std::map<QByteArray, QByteArray>> ParseSums(
	const QByteArray &text);

} // namespace Dialog::UpdatePackage
