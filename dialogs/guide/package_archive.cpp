/*
 * Walks a .deb package and stops at the first thing outside the narrow form it expects.
 * CheckDebMembers reads the outer ar archive from a seekable device; the uncompressed tar streams
 * go in chunks to DataListing and ControlListing, which each own a TarReader that calls back with
 * an entry and then its bytes. After the last feed, finish must be called, since feed alone cannot
 * notice an archive cut short. ParseControl splits the control text into the fields that
 * CheckControl judges and RebuiltControl writes anew, while ParseSums gives listed sums in the
 * form DataListing computes them.
 */
#include "dialogs/guide/package_archive.h"

#include <algorithm>
#include <array>

namespace Dialog::UpdatePackage {
namespace {

// Tar headers are one block long, and the bytes of a member are padded with zeros to a whole
// number of blocks.
constexpr auto kBlock = 512;
// Bounds what TarReader gathers in memory for a GNU long name or long link; the closing zero
// counts towards it.
constexpr auto kMaxLongName = qint64(64) * 1024;
constexpr auto kPermissionBits = quint32(07777);
// Set-user-id 04000, set-group-id 02000 and sticky 01000 together.
constexpr auto kSetIdBits = quint32(07000);
constexpr auto kWritableByAll = quint32(0002);

// The files the program's package installs outside its own folder; the
// install rules of the package put them there.
[[nodiscard]] std::vector<QByteArray> OwnFiles(const QByteArray &id) {
	// Paths are relative, without "./" or a leading slash, because they are compared byte for byte
	// with what NormalPath returns.
	return {
		"usr/share/applications/" + id + ".desktop",
		"usr/share/icons/hicolor/scalable/apps/" + id + ".svg",
		"usr/share/mime/packages/" + id + ".xml",
		"lib/udev/rules.d/70-korvid-printers.rules",
	};
}

[[nodiscard]] bool HasControlByte(const QByteArray &bytes) {
	return std::any_of(bytes.begin(), bytes.end(), [](char ch) {
		// The cast matters where char is signed: bytes from 0x80 up would be negative and count as
		// control bytes, so UTF-8 names would be refused. Tab and newline do count.
		return uchar(ch) < 0x20 || uchar(ch) == 0x7f;
	});
}

[[nodiscard]] bool IsZero(const char *data, qsizetype size) {
	return std::all_of(data, data + size, [](char ch) { return ch == '\0'; });
}

// A text field as GNU tar writes it: its bytes up to a zero and only zeros
// after it, or bytes filling the field.
[[nodiscard]] std::optional<QByteArray> Text(
		const QByteArray &block,
		int offset,
		int size) {
	// A field "usr" followed by zeros gives "usr", a field of zeros gives an empty text, and "a",
	// zero, "b" gives nothing.
	const auto field = block.mid(offset, size);
	const auto end = field.indexOf('\0');
	if (end < 0) {
		return field;
	} else if (!IsZero(field.constData() + end, size - end)) {
		return std::nullopt;
	}
	return field.left(end);
}

// A numeric field as GNU tar writes it: octal digits from its first byte,
// then zeros or spaces to its end. Base-256 numbers, signs and leading
// spaces, which the readers of a package take each their own way, are
// refused.
[[nodiscard]] std::optional<qint64> Octal(
		const QByteArray &block,
		int offset,
		int size) {
	// Cannot overflow with the widths used here: twelve octal digits stay below 2^36.
	auto result = qint64(0);
	auto i = 0;
	for (; i != size; ++i) {
		const auto ch = block[offset + i];
		if (ch < '0' || ch > '7') {
			break;
		}
		result = result * 8 + (ch - '0');
	}
	// A field that starts with a space or a zero byte holds no number; it is refused rather than
	// read as 0.
	if (!i) {
		return std::nullopt;
	}
	// The digits may also fill the field, leaving nothing to look at here. "0000644" and a zero
	// byte give 6 * 64 + 4 * 8 + 4 = 420, which is mode 0644.
	for (; i != size; ++i) {
		if (block[offset + i] != ' ' && block[offset + i] != '\0') {
			return std::nullopt;
		}
	}
	return result;
}

// The stored checksum is the sum of the header's bytes taken unsigned, as
// dpkg takes it, the checksum field counted as spaces.
[[nodiscard]] bool ChecksumMatches(const QByteArray &block) {
	const auto stored = Octal(block, 148, 8);
	if (!stored) {
		return false;
	}
	auto sum = qint64(0);
	for (auto i = 0; i != kBlock; ++i) {
		// The sum is taken before the field itself can be known, so its eight bytes count as 8 *
		// 32 = 256 whatever they hold.
		const auto inField = (i >= 148 && i < 156);
		sum += inField ? uchar(' ') : uchar(block[i]);
	}
	return (*stored == sum);
}

[[nodiscard]] bool EqualNoCase(const QByteArray &a, const char *b) {
	return a.compare(QByteArray(b), Qt::CaseInsensitive) == 0;
}

// A link target resolved against the link's folder, ".." as a step up the
// names; nothing when it is empty, holds a control byte or climbs above
// the root.
[[nodiscard]] std::optional<QByteArray> LinkTarget(
		const QByteArray &path,
		const QByteArray &link) {
	// The work is done on names alone, without looking at a disk. For the link
	// "opt/apps/x/bin/run" with the target "../lib/a", the parts start as opt, apps, x, bin; ".."
	// drops bin, and the result is "opt/apps/x/lib/a".
	if (link.isEmpty() || HasControlByte(link)) {
		return std::nullopt;
	}
	auto parts = QList<QByteArray>();
	if (!link.startsWith('/')) {
		parts = path.split('/');
		// A relative target starts from the folder that holds the link, so the link's own name
		// goes; an absolute one starts from no parts at all.
		parts.removeLast();
	}
	for (const auto &part : link.split('/')) {
		if (part.isEmpty() || part == ".") {
			continue;
		} else if (part == "..") {
			if (parts.isEmpty()) {
				return std::nullopt;
			}
			parts.removeLast();
			continue;
		}
		parts.push_back(part);
	}
	// The target "/" gives an empty path, the root, which DataListing::ownPath does not accept.
	return parts.join('/');
}

// Whether a link target steps up with "..", which a link in the program's
// package never does and which cannot be judged without the links on the
// way.
[[nodiscard]] bool Climbs(const QByteArray &link) {
	// Whole parts are compared, so a name such as "a..b" does not count as a step up.
	return link.split('/').contains("..");
}

constexpr auto kArMagic = "!<arch>\n";
constexpr auto kArMagicSize = 8;
// The fields are name 16 bytes, time 12, user 6, group 6, mode 8, size 10 and the two closing
// bytes that CheckDebMembers compares.
constexpr auto kArHeader = 60;
// Keeps the read of the first member's content into memory small whatever size its header claims.
constexpr auto kMaxDebianBinary = 64;

// A member header's name as dpkg reads it: padded with spaces, a GNU "/"
// at its end dropped.
[[nodiscard]] QByteArray ArName(const QByteArray &header) {
	auto name = header.left(16);
	while (name.endsWith(' ')) {
		name.chop(1);
	}
	if (name.endsWith('/')) {
		name.chop(1);
	}
	return name;
}

// A number of a header field as dpkg-deb and CPack write it: digits of
// the base from the field's first byte, no leading zero but in "0", then
// spaces to its end. apt refuses some other forms after the check, and
// reads others apart from dpkg.
[[nodiscard]] std::optional<qint64> ArNumber(
		const QByteArray &header,
		int offset,
		int size,
		int base) {
	// A short header gives a short field, so the loops below run to field.size() and not to the
	// size asked for.
	const auto field = header.mid(offset, size);
	auto result = qint64(0);
	auto i = 0;
	for (; i != field.size() && field[i] >= '0' && field[i] < '0' + base; ++i) {
		result = result * base + (field[i] - '0');
	}
	// "0" is a number, "007" is not. A digit outside the base, such as 8 in an octal field, ends
	// the first loop and is then refused as not being a space.
	if (!i || (i > 1 && field[0] == '0')) {
		return std::nullopt;
	}
	for (; i != field.size(); ++i) {
		if (field[i] != ' ') {
			return std::nullopt;
		}
	}
	return result;
}

// The name field: the name, a GNU "/" after it or not, then spaces.
[[nodiscard]] bool ArNameField(const QByteArray &header) {
	const auto field = header.left(16);
	const auto end = field.indexOf(' ');
	const auto name = (end < 0) ? field : field.left(end);
	const auto slash = name.indexOf('/');
	// A slash may only be the last byte of the name, which rules out the GNU forms "//" and "/123"
	// that refer to a table of long names.
	if (name.isEmpty() || (slash >= 0 && slash != name.size() - 1)) {
		return false;
	}
	for (const auto ch : name) {
		if (!((ch >= 'a' && ch <= 'z')
				|| (ch >= '0' && ch <= '9')
				|| ch == '-'
				|| ch == '.'
				|| ch == '_'
				|| ch == '/')) {
			return false;
		}
	}
	// After the first space there may be nothing but spaces, so "data.tar x" is refused here
	// although ArName would keep it as a name.
	return (end < 0) || (field.mid(end).count(' ') == field.size() - end);
}

// A member's size, when its whole header is in that form.
[[nodiscard]] std::optional<qint64> ArSize(const QByteArray &header) {
	// The length comes first: a read at the end of the device may return fewer than 60 bytes.
	if (header.size() != kArHeader
		|| !ArNameField(header)
		|| !ArNumber(header, 16, 12, 10)
		|| !ArNumber(header, 28, 6, 10)
		|| !ArNumber(header, 34, 6, 10)
		|| !ArNumber(header, 40, 8, 8)) {
		return std::nullopt;
	}
	// The other numbers are only checked for their form; the size is the one whose value is used.
	// Ten decimal digits fit in qint64 with room to spare.
	return ArNumber(header, 48, 10, 10);
}

[[nodiscard]] bool TarMember(const QByteArray &name, const char *base) {
	for (const auto suffix : { "", ".gz", ".xz", ".zst" }) {
		// The whole name must match, so "control.tar.xz.old" is no tar member; the empty suffix
		// stands for an uncompressed archive.
		if (name == QByteArray(base) + suffix) {
			return true;
		}
	}
	return false;
}

// "2.0\n" as dpkg-deb writes it: a format of major version 2.
[[nodiscard]] bool DebianBinary(const QByteArray &content) {
	if (!content.startsWith("2.") || !content.endsWith('\n')) {
		return false;
	}
	// Cuts "2." in front and the newline behind: the four bytes "2.0\n" leave one byte, "0". For
	// "2.\n" nothing is left, which is refused, and a second newline inside is refused as not a
	// digit.
	const auto minor = content.mid(2, content.size() - 3);
	return !minor.isEmpty() && std::all_of(minor.begin(), minor.end(), [](char ch) {
		return ch >= '0' && ch <= '9';
	});
}

} // namespace

int PathTree::find(int parent, const QByteArray &part) const {
	// Nodes are keyed by parent and name, so "bin" below two folders is two nodes; -1 means the
	// part is not there.
	const auto i = _children.find({ parent, part });
	return (i != _children.end()) ? i->second : -1;
}

int PathTree::add(int parent, const QByteArray &part) {
	// The caller must have learned from find that the part is missing. For a known part emplace
	// would keep the old node while the count still moved on, and the number returned would lead
	// nowhere.
	const auto node = ++_count;
	// A copy of its own: the part may be a view into a longer path.
	_children.emplace(
		std::make_pair(parent, QByteArray(part.constData(), part.size())),
		node);
	return node;
}

std::vector<QByteArray> ProgramCopyPaths(const QString &packageId) {
	const auto id = packageId.toUtf8();
	auto result = OwnFiles(id);
	// The icon is the program's picture, not code or a claim.
	result.erase(std::remove(
		result.begin(),
		result.end(),
		"usr/share/icons/hicolor/scalable/apps/" + id + ".svg"), result.end());
	// The helper lies inside the program's own folder, so it is not among OwnFiles and is added
	// here.
	result.push_back("opt/apps/" + id + "/files/install_deb_helper.sh");
	return result;
}

QString FailureText(Failure failure) {
	switch (failure) {
	case Failure::None: return "no failure";
	case Failure::Insecure: return "the address is not https";
	case Failure::NoFileName: return "the address names no .deb file";
	case Failure::CannotWrite: return "the package file cannot be written";
	case Failure::Transfer: return "the transfer failed";
	case Failure::NoLength: return "the server sent no length";
	case Failure::Incomplete: return "the package is incomplete";
	case Failure::TooLarge: return "the package is too large";
	case Failure::NotDebian: return "not a Debian package";
	case Failure::WrongPackage: return "another package";
	case Failure::WrongVersion: return "another version";
	case Failure::WrongArchitecture: return "another architecture";
	case Failure::Tampered: return "a file does not match its checksum";
	case Failure::ForeignPath: return "a file outside the program's paths";
	case Failure::ForeignLink: return "a link leading outside the program's paths";
	case Failure::UnsafeEntry: return "a device, pipe or hard link";
	case Failure::ForeignRelation: return "a relation to other packages";
	case Failure::ForeignScript: return "a maintainer script of its own";
	case Failure::UnpackedTooLarge: return "the files add up to too much";
	case Failure::TooManyEntries:
		// The limits come from the constants the checks compare with, so a changed limit changes
		// the text too.
		return QString("the package holds more than %1 files and folders").arg(
			kMaxDataEntries);
	case Failure::TooManyFolders:
		return QString("the package holds more than %1 folders").arg(kMaxDataFolders);
	case Failure::NamesTooLarge:
		// A whole-number division: a limit that is not a multiple of 1 MiB would be shown rounded
		// down.
		return QString("the names of the package's files add up to more than %1 MiB").arg(
			kMaxDataNameBytes / (1024 * 1024));
	case Failure::NameTooLong:
		return QString("a file name in the package is too long (a part of over %1 bytes, "
			"or a path or link of over %2 bytes)").arg(kMaxNamePartBytes).arg(kMaxPathBytes);
	case Failure::ProgramCopyKind:
		return "a link or folder where the program writes its own install script, "
			"desktop entry, MIME types or udev rule";
	case Failure::CannotRebuild: return "the package cannot be written again";
	case Failure::DuplicatePath: return "a path listed twice";
	case Failure::KindConflict: return "a file and a folder at one path";
	case Failure::BelowFileOrLink: return "a file or folder below a file or link";
	case Failure::WritableByAll: return "a file or folder that every user may change";
	case Failure::SetIdBit: return "a set-id or sticky bit";
	case Failure::ForeignOwner: return "a member not owned by root";
	case Failure::UnsupportedCompression:
		return "an archive compressed other than with gzip, xz or zstd";
	case Failure::FolderPathTooLong:
		return "the update folder's path is too long for the package tools";
	case Failure::ControlMemberTooLarge:
		return QString("a control member of over %1 MiB, or control members of over %2 MiB in all").arg(
			kMaxControlMemberBytes / (1024 * 1024)).arg(kMaxControlBytes / (1024 * 1024));
	case Failure::ControlFieldByte:
		return "a control byte in a field of the control file";
	case Failure::MalformedName:
		return "a member name not in the form tar writes (an empty, \".\" or \"..\" part, "
			"or a control byte)";
	case Failure::ClimbingLink:
		return "a link whose target climbs with \"..\"";
	case Failure::FileNameTooLong:
		return "the package's file name is longer than 255 bytes";
	case Failure::NoDescriptorPaths:
		return "/proc/self/fd does not show the program's files (/proc is not mounted?)";
	case Failure::FolderBusy:
		return "another instance of the program holds the update folder";
	}
	// Reached only for a value that is none of the cases above.
	return QString();
}

Failure CheckDebMembers(QIODevice &device) {
	const auto total = device.size();
	if (!device.seek(0) || device.read(kArMagicSize) != kArMagic) {
		return Failure::NotDebian;
	}
	// The offset always points at a member header or at the end of the file. With a first member
	// of 4 bytes, its content starts at 8 + 60 = 68 and the next header at 72; if that member has
	// 1001 bytes, its content starts at 132 and the header after it at 132 + 1002 = 1134.
	auto offset = qint64(kArMagicSize);
	auto index = 0;
	while (offset != total) {
		// Anything after the third member is refused, be it another member or a few stray bytes,
		// as is a rest too short for a header.
		if (index == 3 || total - offset < kArHeader || !device.seek(offset)) {
			return Failure::NotDebian;
		}
		const auto header = device.read(kArHeader);
		const auto size = ArSize(header);
		if (header.size() != kArHeader
			|| header.mid(58, 2) != "`\n"
			|| !size) {
			return Failure::NotDebian;
		}
		const auto start = offset + kArHeader;
		// ar starts each member at an even offset, so an odd size is followed by one more byte.
		// The last member needs that byte as well.
		const auto padded = *size + (*size % 2);
		// The size, with its padding, inside the file.
		if (padded > total - start) {
			// The test subtracts rather than adds; the check for a whole header above keeps total
			// - start from being negative.
			return Failure::NotDebian;
		}
		const auto name = ArName(header);
		switch (index) {
		case 0:
			if (name != "debian-binary"
				|| *size > kMaxDebianBinary
				|| !DebianBinary(device.read(*size))) {
				return Failure::NotDebian;
			}
			break;
		case 1:
			if (!TarMember(name, "control.tar")) {
				// A name such as "control.tar.bz2" is a Debian package in a compression not taken
				// here, which deserves its own message; other names mean the file is something
				// else.
				return name.startsWith("control.tar.")
					? Failure::UnsupportedCompression
					: Failure::NotDebian;
			}
			break;
		case 2:
			if (!TarMember(name, "data.tar")) {
				return name.startsWith("data.tar.")
					? Failure::UnsupportedCompression
					: Failure::NotDebian;
			}
			break;
		}
		offset = start + padded;
		++index;
	}
	// An archive that ends after fewer than three members, even right after the magic, gets here
	// with a lower index.
	return (index == 3) ? Failure::None : Failure::NotDebian;
}

TarReader::TarReader(EntryHandler entry, DataHandler data)
: _entry(std::move(entry))
, _data(std::move(data)) {
	_block.reserve(kBlock);
}

void TarReader::fail(Failure failure) {
	// The first failure stays, later ones are dropped. Passing None changes nothing, so the
	// results of the handlers can be handed over unchecked.
	if (_failure == Failure::None) {
		_failure = failure;
	}
}

bool TarReader::feed(const char *data, qsizetype size) {
	// The stage goes from Header to Data or LongName, then to Padding if there is any, and back to
	// Header, until a block of zeros leads to Trailer. All of it is kept in members between calls,
	// so a chunk may end in the middle of any stage. After a failure no more bytes are taken and
	// each later call returns false.
	while (size > 0 && _failure == Failure::None) {
		switch (_stage) {
		case Stage::Header: {
			// A header may arrive split, say 300 bytes in one chunk and 212 in the next; it is
			// parsed once all 512 are there.
			const auto take = std::min(qsizetype(kBlock - _block.size()), size);
			_block.append(data, take);
			data += take;
			size -= take;
			if (_block.size() == kBlock) {
				header();
				_block.clear();
			}
		} break;
		case Stage::Data:
		case Stage::LongName: {
			// Never zero: header enters these stages only with bytes left to read, so the loop
			// moves on each time.
			const auto take = qsizetype(std::min(_left, qint64(size)));
			if (_stage == Stage::Data) {
				fail(_data(data, take));
			} else {
				_longValue.append(data, take);
			}
			data += take;
			size -= take;
			_left -= take;
			if (!_left) {
				afterData();
			}
		} break;
		case Stage::Padding: {
			const auto take = qsizetype(std::min(_padding, qint64(size)));
			// Padding that is not zero is refused, so no bytes can sit in the archive without
			// being seen by a check.
			if (!IsZero(data, take)) {
				fail(Failure::NotDebian);
				break;
			}
			data += take;
			size -= take;
			_padding -= take;
			if (!_padding) {
				_stage = Stage::Header;
			}
		} break;
		case Stage::Trailer:
			// Counts over all calls. The zero block that led here is not part of the count, and a
			// second one is not required.
			_trailer += size;
			if (!IsZero(data, size) || _trailer > kMaxTrailer) {
				fail(Failure::NotDebian);
			}
			size = 0;
			break;
		}
	}
	return (_failure == Failure::None);
}

void TarReader::header() {
	if (IsZero(_block.constData(), kBlock)) {
		// A long name or link belongs to the member after it, and here there is none.
		if (_longName || _longLink) {
			fail(Failure::NotDebian);
		}
		_stage = Stage::Trailer;
		return;
	}
	// Only the header dpkg-deb's tar writes: GNU magic, the unsigned
	// checksum, octal numbers, texts ended by zeros or filling their
	// fields, nothing in the device and GNU extra fields, and a permission
	// mode without file-type bits. Each reader behind the check has rules
	// of its own for the other forms.
	if (_block.mid(257, 8) != QByteArray("ustar  \0", 8)
		|| !ChecksumMatches(_block)
		|| !IsZero(_block.constData() + 329, kBlock - 329)) {
		fail(Failure::NotDebian);
		return;
	}
	const auto name = Text(_block, 0, 100);
	const auto link = Text(_block, 157, 100);
	const auto user = Text(_block, 265, 32);
	const auto group = Text(_block, 297, 32);
	const auto mode = Octal(_block, 100, 8);
	const auto uid = Octal(_block, 108, 8);
	const auto gid = Octal(_block, 116, 8);
	const auto size = Octal(_block, 124, 12);
	const auto mtime = Octal(_block, 136, 12);
	// Types outside the list below are refused, among them pax headers "x" and "g", which could
	// replace the name or size of the next member, and GNU sparse files "S".
	const auto type = _block[156];
	if (!name || !link || !user || !group
		|| !mode || !uid || !gid || !size || !mtime
		|| name->isEmpty()
		|| (*mode & ~kPermissionBits)
		|| !QByteArray("0123456LK").contains(type)) {
		fail(Failure::NotDebian);
		return;
	}
	// A size of 1000 leaves 488 bytes in the last block, so 24 follow as padding. For 1024 the
	// inner result is 512, and the outer remainder turns it into 0.
	_padding = (kBlock - (*size % kBlock)) % kBlock;
	const auto carriesData = (type == '0') || (type == 'L' || type == 'K');
	if (*size && !carriesData) {
		// A folder or a link with bytes of its own: nothing they could be
		// taken for is read.
		fail(Failure::NotDebian);
		return;
	}
	if (type == 'L' || type == 'K') {
		// One of each before its member, a name and its closing zero.
		const auto &kept = (type == 'L') ? _longName : _longLink;
		if (*name != "././@LongLink"
			|| !link->isEmpty()
			|| kept
			|| *size > kMaxLongName
			|| *size < 2) {
			fail(Failure::NotDebian);
			return;
		}
		_longType = type;
		_longValue.clear();
		// Set from the header before the stage changes, as feed counts it down; _padding has been
		// set above for the same member.
		_left = *size;
		_stage = Stage::LongName;
		return;
	}
	// A long link is only of use to a hard link (1) or a symbolic one (2).
	if (_longLink && type != '1' && type != '2') {
		fail(Failure::NotDebian);
		return;
	}
	auto entry = TarEntry{
		.name = *name,
		.link = *link,
		.type = type,
		.mode = quint32(*mode),
		.uid = *uid,
		.gid = *gid,
		.user = *user,
		.group = *group,
		.size = *size,
	};
	if (_longName) {
		// The exchange empties the kept value, otherwise the next member would inherit this name.
		entry.name = *std::exchange(_longName, std::nullopt);
	}
	if (_longLink) {
		entry.link = *std::exchange(_longLink, std::nullopt);
	}
	// The handler sees the entry before any of its bytes and can refuse it on the header alone.
	fail(_entry(entry));
	if (_failure != Failure::None) {
		return;
	}
	// A member without bytes never enters the Data stage, so the data handler is not called for
	// it. DataListing::entry closes empty files itself for that reason.
	if (*size) {
		_left = *size;
		_stage = Stage::Data;
	} else {
		_stage = Stage::Header;
	}
}

void TarReader::afterData() {
	if (_stage == Stage::LongName) {
		// Readers that look for the closing zero past the size would
		// read the padding.
		if (_longValue.indexOf('\0') != _longValue.size() - 1) {
			fail(Failure::NotDebian);
			return;
		}
		auto value = _longValue.chopped(1);
		if (_longType == 'L') {
			_longName = std::move(value);
		} else {
			_longLink = std::move(value);
		}
		_longValue.clear();
	}
	_stage = _padding ? Stage::Padding : Stage::Header;
}

Failure TarReader::finish() {
	// Without the closing zero block the archive was cut off, perhaps between two members, where
	// each header read so far looked complete.
	if (_failure == Failure::None && _stage != Stage::Trailer) {
		fail(Failure::NotDebian);
	}
	return _failure;
}

std::optional<QByteArray> NormalPath(QByteArray path) {
	// An empty result means the archive's root folder, and callers treat it apart; a failure is
	// nullopt. So "./usr/bin/" gives "usr/bin", while "/usr", "usr//bin", "." and an empty name
	// are refused.
	if (path == "./") {
		return QByteArray();
	}
	if (path.startsWith("./")) {
		path.remove(0, 2);
	}
	// One slash only: "a//" becomes "a/" and is refused below for its empty last part.
	if (path.endsWith('/')) {
		path.chop(1);
	}
	if (path.isEmpty() || HasControlByte(path)) {
		return std::nullopt;
	}
	for (const auto &part : path.split('/')) {
		if (part.isEmpty() || part == "." || part == "..") {
			return std::nullopt;
		}
	}
	return path;
}

DataListing::DataListing(
	const QString &packageId,
	qint64 maxUnpacked,
	ListingSink *sink)
: _root("opt/apps/" + packageId.toUtf8())
, _sink(sink)
, _max(maxUnpacked)
, _md5(QCryptographicHash::Md5)
, _reader(
	[this](const TarEntry &entry) { return this->entry(entry); },
	[this](const char *data, qsizetype size) { return this->data(data, size); }) {
	// The first slot stands for the root, so that a node's number is its index here. Each add to
	// the tree must be followed by one push_back, or the kinds of later nodes would shift.
	_folderNodes.push_back(true);
	for (const auto &file : OwnFiles(packageId.toUtf8())) {
		_files.insert(file);
	}
	auto paths = std::vector<QByteArray>(_files.begin(), _files.end());
	paths.push_back(_root);
	// The folders above the program's own paths, such as "usr" and "usr/share", may be listed
	// though they are shared with other packages. The root folder counts as one, and _root itself
	// is not in this set.
	_ancestors.insert(QByteArray());
	for (const auto &path : paths) {
		// Takes each prefix that ends before a slash: "opt/apps/x" gives "opt" and "opt/apps". The
		// loop ends when indexOf returns -1.
		for (auto slash = path.indexOf('/'); slash > 0; slash = path.indexOf('/', slash + 1)) {
			_ancestors.insert(path.left(slash));
		}
	}
}

bool DataListing::ownPath(const QByteArray &path) const {
	// The slash is added before comparing, so that with the root "opt/apps/x" a path in
	// "opt/apps/xy" does not pass.
	return (path == _root)
		|| path.startsWith(_root + '/')
		|| _files.count(path);
}

Failure DataListing::entry(const TarEntry &entry) {
	const auto path = NormalPath(entry.name);
	if (!path) {
		return Failure::MalformedName;
	}
	const auto rootOwned = !entry.uid
		&& !entry.gid
		&& (entry.user.isEmpty() || entry.user == "root")
		&& (entry.group.isEmpty() || entry.group == "root");
	const auto mode = entry.mode & kPermissionBits;
	if (!rootOwned) {
		return Failure::ForeignOwner;
	} else if (mode & kSetIdBits) {
		return Failure::SetIdBit;
	}
	const auto regular = (entry.type == '0' || entry.type == '\0');
	const auto folder = (entry.type == '5');
	const auto link = (entry.type == '2');
	if (entry.type == '1'
		|| entry.type == '3'
		|| entry.type == '4'
		|| entry.type == '6') {
		return Failure::UnsafeEntry;
	} else if (!regular && !folder && !link) {
		return Failure::NotDebian;
	} else if ((regular && entry.name.endsWith('/'))
		|| (!regular && entry.size)) {
		// Some tar readers take a regular entry whose name ends in "/" for a folder. NormalPath
		// has dropped that slash, so the raw name is looked at.
		return Failure::NotDebian;
	} else if (!link && (mode & kWritableByAll)) {
		// Links are left out: the mode of a symbolic link is usually 0777 and has no effect.
		return Failure::WritableByAll;
	} else if (path->size() > kMaxDataNameBytes - _nameBytes) {
		return Failure::NamesTooLarge;
	} else if (path->size() > kMaxPathBytes
		|| (link && entry.link.size() > kMaxPathBytes)) {
		return Failure::NameTooLong;
	}
	// The parts as views into the path: only what the tree keeps is copied.
	auto parts = std::vector<QByteArray>();
	// For the root folder the path is empty, the loop does not run and the count of parts is 0.
	for (auto from = qsizetype(0); !path->isEmpty();) {
		const auto slash = path->indexOf('/', from);
		const auto end = (slash < 0) ? path->size() : slash;
		if (end - from > kMaxNamePartBytes) {
			return Failure::NameTooLong;
		}
		// These parts borrow the bytes of the path, which must therefore stay alive and unchanged
		// to the end of this method.
		parts.push_back(QByteArray::fromRawData(
			path->constData() + from,
			int(end - from)));
		if (slash < 0) {
			break;
		}
		from = slash + 1;
	}
	const auto count = qsizetype(parts.size());
	// Nothing below a file or a link: what is written there would go
	// through the link. The folders on the way, listed or not, count as
	// entries the program writes.
	auto node = PathTree::kRoot;
	// Index of the first folder on the way that the tree does not know yet, or -1 when all of them
	// are known. From that index on every part is new.
	auto fresh = qsizetype(-1);
	for (auto i = qsizetype(0); i + 1 < count; ++i) {
		const auto found = _tree.find(node, parts[std::size_t(i)]);
		if (found < 0) {
			fresh = i;
			break;
		} else if (!_folderNodes[std::size_t(found)]) {
			return Failure::BelowFileOrLink;
		}
		node = found;
	}
	const auto last = (fresh < 0 && count)
		? _tree.find(node, parts.back())
		: -1;
	// The root has no node to find in the tree, so its repetition shows only in _seen.
	if (!count && _seen.count(*path)) {
		return Failure::DuplicatePath;
	} else if (last >= 0 && _seen.count(*path)) {
		// A second member of one path replaces what was checked.
		return (_folderNodes[std::size_t(last)] == folder)
			? Failure::DuplicatePath
			: Failure::KindConflict;
	} else if (last >= 0 && !folder) {
		// Listed below it before.
		return Failure::KindConflict;
	}
	// With only "opt" known, a file "opt/apps/x/run" has 4 parts and the first new one at index 1,
	// so 4 - 1 = 3 entries are added, of which 4 - 1 - 1 = 2 are folders. Were it a folder itself,
	// that would be 3.
	const auto added = !count
		? 0
		: (fresh >= 0)
		? (count - fresh)
		: (last < 0)
		? 1
		: 0;
	const auto addedFolders = (fresh >= 0)
		? (count - 1 - fresh + (folder ? 1 : 0))
		: (folder && last < 0 && count)
		? 1
		: 0;
	// Both limits are tested before the tree changes, so one very deep path cannot push it past
	// them.
	if (added > kMaxDataEntries - _tree.size()) {
		return Failure::TooManyEntries;
	} else if (addedFolders > kMaxDataFolders - _folders) {
		return Failure::TooManyFolders;
	}
	_folders += int(addedFolders);
	if (fresh >= 0) {
		for (auto i = fresh; i + 1 < count; ++i) {
			// Each new folder becomes the parent of the next one, and after the loop node is the
			// parent of the last part.
			node = _tree.add(node, parts[std::size_t(i)]);
			_folderNodes.push_back(true);
		}
	}
	if (count && last < 0) {
		_tree.add(node, parts.back());
		_folderNodes.push_back(folder);
	}
	_seen.insert(*path);
	_nameBytes += path->size();

	// Folders shared with the system, and the program's own root, must be real folders: a link in
	// such a place would redirect what is unpacked below it.
	if (_ancestors.count(*path) || *path == _root) {
		if (!folder) {
			return Failure::ForeignPath;
		}
	} else if (_files.count(*path)) {
		if (folder) {
			// Where the program writes its own copy of a file, or its
			// picture.
			return path->startsWith("usr/share/icons/")
				? Failure::KindConflict
				: Failure::ProgramCopyKind;
		}
	} else if (!path->startsWith(_root + '/')) {
		return Failure::ForeignPath;
	}
	auto listed = ListedEntry{
		.path = *path,
		.kind = (folder
			? ListedEntry::Kind::Folder
			: link
			? ListedEntry::Kind::Link
			: ListedEntry::Kind::File),
		.executable = regular && (mode & 0111),
		.size = entry.size,
	};
	if (link) {
		// Names are resolved first, so a target that leads outside is reported as ForeignLink even
		// if it climbs; ClimbingLink remains for targets with ".." that stay inside by name.
		const auto target = LinkTarget(*path, entry.link);
		if (!target || !ownPath(*target)) {
			return Failure::ForeignLink;
		} else if (Climbs(entry.link)) {
			// Read through the links on its way, ".." may lead elsewhere.
			return Failure::ClimbingLink;
		}
		auto parts = QByteArrayList();
		for (const auto &part : entry.link.split('/')) {
			if (!part.isEmpty() && part != ".") {
				parts.push_back(part);
			}
		}
		// The link is passed on without empty and "." parts, absolute or relative as it was:
		// "/opt//apps/./x" becomes "/opt/apps/x".
		listed.link = (entry.link.startsWith('/') ? "/" : "") + parts.join('/');
	}
	// Judged by the size in the header, before any byte of the file reaches the sink. The total
	// never exceeds the limit, so the difference cannot be negative.
	if (entry.size > _max - _total) {
		return Failure::UnpackedTooLarge;
	}
	_total += entry.size;
	// The root folder is checked like the others but neither listed nor given to the sink.
	if (!path->isEmpty()) {
		_entries.push_back(listed);
		if (_sink) {
			// The sink gets the entry first and its bytes in later calls to data; a failure it
			// returns ends the reading.
			if (const auto failed = _sink->entry(listed); failed != Failure::None) {
				return failed;
			}
		}
	}
	if (regular) {
		_md5.reset();
		_current = *path;
		// Set for regular files alone; fileEnded clears it, so bytes that belong to no file are
		// noticed in data.
		_currentLeft = entry.size;
		if (!entry.size) {
			return fileEnded();
		}
	}
	return Failure::None;
}

Failure DataListing::data(const char *data, qsizetype size) {
	if (!_current) {
		return Failure::NotDebian;
	}
	_md5.addData(data, size);
	_currentLeft -= size;
	if (_sink) {
		if (const auto failed = _sink->data(data, size); failed != Failure::None) {
			return failed;
		}
	}
	// TarReader hands over no more than the size in the header, so this reaches exactly zero with
	// the last chunk.
	return _currentLeft ? Failure::None : fileEnded();
}

Failure DataListing::fileEnded() {
	// Lowercase hex, as ParseSums makes of its sums, and keyed by the same normal path.
	_sums[*_current] = _md5.result().toHex();
	_current = std::nullopt;
	return Failure::None;
}

bool DataListing::feed(const char *data, qsizetype size) {
	return _reader.feed(data, size);
}

Failure DataListing::finish() {
	return _reader.finish();
}

ControlListing::ControlListing(std::set<QByteArray> scripts)
: _allowed(std::move(scripts))
, _reader(
	[this](const TarEntry &entry) {
		const auto path = NormalPath(entry.name);
		// Cleared before any check, so that no bytes can be added to the member before this one.
		_current = std::nullopt;
		const auto rootOwned = !entry.uid
			&& !entry.gid
			&& (entry.user.isEmpty() || entry.user == "root")
			&& (entry.group.isEmpty() || entry.group == "root");
		if (!path) {
			return Failure::MalformedName;
		} else if (!rootOwned) {
			// dpkg unpacks the members, and their folder, as they are:
			// another user could change a script before root runs it.
			return Failure::ForeignOwner;
		} else if (entry.mode & kSetIdBits) {
			return Failure::SetIdBit;
		} else if (entry.mode & kWritableByAll) {
			return Failure::WritableByAll;
		} else if (path->isEmpty()) {
			// The archive's own "./" folder is the one entry allowed that is not a regular file.
			return (entry.type == '5' && !entry.size)
				? Failure::None
				: Failure::NotDebian;
		} else if (*path != "control"
			&& *path != "md5sums"
			&& !_allowed.count(*path)) {
			return Failure::ForeignScript;
		} else if (entry.type != '0' && entry.type != '\0') {
			// A link or folder with the name of an allowed member is refused too: its content
			// would come from elsewhere.
			return Failure::ForeignScript;
		} else if (_members.count(*path)) {
			return Failure::NotDebian;
		} else if (entry.size > kMaxControlMemberBytes
			|| entry.size > kMaxControlBytes - _total) {
			return Failure::ControlMemberTooLarge;
		}
		_total += entry.size;
		// Created here and not with the first bytes, so that an empty member is present in the map
		// as well.
		_members[*path] = QByteArray();
		_current = *path;
		return Failure::None;
	},
	[this](const char *data, qsizetype size) {
		if (!_current) {
			return Failure::NotDebian;
		}
		auto &member = _members[*_current];
		// The size was checked in the header already; this holds the limit against the bytes that
		// really arrive.
		if (member.size() + size > kMaxControlMemberBytes) {
			return Failure::ControlMemberTooLarge;
		}
		member.append(data, size);
		return Failure::None;
	}) {
}

bool ControlListing::feed(const char *data, qsizetype size) {
	return _reader.feed(data, size);
}

Failure ControlListing::finish() {
	return _reader.finish();
}

std::optional<ControlFields> ParseControl(const QByteArray &text) {
	auto result = ControlFields();
	auto ended = false;
	for (const auto &line : text.split('\n')) {
		if (line.trimmed().isEmpty()) {
			// Blank lines before the first field are skipped, and after a field one ends the
			// paragraph. More blank lines may follow, but any other line is refused.
			ended = !result.empty();
			continue;
		} else if (ended) {
			// A second paragraph.
			return std::nullopt;
		}
		if (line.startsWith(' ') || line.startsWith('\t')) {
			if (result.empty()) {
				return std::nullopt;
			}
			// A continuation line is kept after a newline without its indentation, so
			// "Description: A" followed by " B" gives "A\nB". CheckControl and RebuiltControl
			// split at these newlines again.
			result.back().second += '\n' + line.trimmed();
			continue;
		}
		const auto colon = line.indexOf(':');
		// Refuses a line without a colon (-1) and one that starts with it (0), which has no name.
		if (colon <= 0) {
			return std::nullopt;
		}
		const auto name = line.left(colon);
		if (name.startsWith('#') || name.startsWith('-')) {
			return std::nullopt;
		}
		for (const auto ch : name) {
			if (uchar(ch) <= 32 || uchar(ch) >= 127) {
				return std::nullopt;
			}
		}
		result.emplace_back(name, line.mid(colon + 1).trimmed());
	}
	if (result.empty()) {
		return std::nullopt;
	}
	return result;
}

Failure CheckControl(
		const ControlFields &fields,
		const Expected &expected,
		const QString &machine) {
	// Names differing in case alone are the same field. The lookup below returns the first match,
	// so a second one would go unchecked.
	for (auto i = fields.begin(); i != fields.end(); ++i) {
		for (auto j = i + 1; j != fields.end(); ++j) {
			if (i->first.compare(j->first, Qt::CaseInsensitive) == 0) {
				return Failure::NotDebian;
			}
		}
	}
	const auto value = [&](const char *name) -> std::optional<QByteArray> {
		for (const auto &[key, text] : fields) {
			if (EqualNoCase(key, name)) {
				return text;
			}
		}
		return std::nullopt;
	};
	// A missing field is nullopt, which equals no text, so it fails like a wrong one.
	if (value("Package") != expected.packageId.toUtf8()) {
		return Failure::WrongPackage;
	} else if (value("Version") != expected.version.toUtf8()) {
		return Failure::WrongVersion;
	}
	const auto architecture = value("Architecture").value_or(QByteArray());
	// A missing architecture reads as empty. The test for an empty machine keeps two unknown
	// values from being taken as equal.
	if (architecture != "all"
		&& (machine.isEmpty() || architecture != machine.toUtf8())) {
		return Failure::WrongArchitecture;
	}
	// The fields the program writes again, line by line.
	for (const auto name : { "Maintainer", "Description", "Depends" }) {
		// Split first, because the newlines that join continuation lines would count as control
		// bytes themselves.
		for (const auto &line : value(name).value_or(QByteArray()).split('\n')) {
			if (HasControlByte(line)) {
				return Failure::ControlFieldByte;
			}
		}
	}
	// What the program's package never has: what apt would act on beyond
	// installing this one package.
	for (const auto name : {
			"Pre-Depends",
			"Conflicts",
			"Breaks",
			"Replaces",
			"Provides",
			"Essential",
			"Protected" }) {
		// The presence of the field is enough, even with an empty value.
		if (value(name)) {
			return Failure::ForeignRelation;
		}
	}
	for (const auto name : { "Depends", "Recommends" }) {
		const auto names = RelationNames(value(name).value_or(QByteArray()));
		if (!names) {
			return Failure::NotDebian;
		}
		for (const auto &package : *names) {
			// Every alternative has to be expected, not one of each group, since the package tools
			// may choose any of them. A qualifier is part of the name here, so "libc6:any" must be
			// listed in that form.
			if (!expected.dependencies.contains(package)) {
				return Failure::ForeignRelation;
			}
		}
	}
	return Failure::None;
}

std::optional<Relations> ParseRelations(const QByteArray &list) {
	auto result = Relations();
	if (list.trimmed().isEmpty()) {
		// An empty list is valid and has no relations. An empty item is not: "a1, " is refused
		// because its second item has no name.
		return result;
	}
	const auto blank = [](char ch) {
		return ch == ' ' || ch == '\t' || ch == '\n';
	};
	const auto nameChar = [](char ch) {
		return (ch >= 'a' && ch <= 'z')
			|| (ch >= '0' && ch <= '9')
			|| ch == '+' || ch == '-' || ch == '.';
	};
	const auto versionChar = [](char ch) {
		return (ch >= 'a' && ch <= 'z')
			|| (ch >= 'A' && ch <= 'Z')
			|| (ch >= '0' && ch <= '9')
			|| ch == '+' || ch == '-' || ch == '.' || ch == '~' || ch == ':';
	};
	for (const auto &item : list.split(',')) {
		auto alternatives = std::vector<Relation>();
		for (const auto &alternative : item.split('|')) {
			const auto text = alternative;
			// One position shared by skip and take, which both move it forward. The order of the
			// calls below is the grammar: a name, a qualifier after a colon, then an operator and
			// a version in brackets.
			auto i = 0;
			const auto skip = [&] {
				while (i != text.size() && blank(text[i])) {
					++i;
				}
			};
			const auto take = [&](const auto &accept) {
				const auto from = i;
				while (i != text.size() && accept(text[i])) {
					++i;
				}
				return text.mid(from, i - from);
			};
			auto relation = Relation();
			skip();
			relation.name = take(nameChar);
			// The size test must come first, as the bytes are read by index after it.
			if (relation.name.size() < 2
				|| !((relation.name[0] >= 'a' && relation.name[0] <= 'z')
					|| (relation.name[0] >= '0' && relation.name[0] <= '9'))) {
				return std::nullopt;
			}
			// No blanks are skipped before the colon, so "libc6 :any" ends as leftover text and is
			// refused.
			if (i != text.size() && text[i] == ':') {
				++i;
				relation.qualifier = take(nameChar);
				if (relation.qualifier.isEmpty()) {
					return std::nullopt;
				}
			}
			skip();
			if (i != text.size() && text[i] == '(') {
				++i;
				skip();
				relation.relation = take([](char ch) {
					return ch == '<' || ch == '=' || ch == '>';
				});
				static const auto relations = QByteArrayList{ "<<", "<=", "=", ">=", ">>" };
				// The run of signs is taken whole and then compared, so a single "<" and mixtures
				// such as "=>" are refused.
				if (!relations.contains(relation.relation)) {
					return std::nullopt;
				}
				skip();
				relation.version = take(versionChar);
				if (relation.version.isEmpty()
					|| relation.version[0] < '0'
					|| relation.version[0] > '9') {
					return std::nullopt;
				}
				skip();
				if (i == text.size() || text[i] != ')') {
					return std::nullopt;
				}
				++i;
				skip();
			}
			// Whatever is left was not understood, such as an architecture list in square brackets
			// or a second version, and must not be dropped silently.
			if (i != text.size()) {
				return std::nullopt;
			}
			alternatives.push_back(std::move(relation));
		}
		result.push_back(std::move(alternatives));
	}
	return result;
}

QByteArray RelationsText(const Relations &relations) {
	auto items = QByteArrayList();
	for (const auto &alternatives : relations) {
		auto parts = QByteArrayList();
		for (const auto &relation : alternatives) {
			// Writes one fixed spacing whatever the source had: "a1|b2( >=1 )" is parsed and comes
			// out as "a1 | b2 (>= 1)".
			auto part = relation.name;
			if (!relation.qualifier.isEmpty()) {
				part += ':' + relation.qualifier;
			}
			if (!relation.relation.isEmpty()) {
				part += " (" + relation.relation + ' ' + relation.version + ')';
			}
			parts.push_back(part);
		}
		items.push_back(parts.join(" | "));
	}
	return items.join(", ");
}

std::optional<QStringList> RelationNames(const QByteArray &list) {
	const auto relations = ParseRelations(list);
	if (!relations) {
		return std::nullopt;
	}
	auto result = QStringList();
	for (const auto &alternatives : *relations) {
		for (const auto &relation : alternatives) {
			// The groups are flattened and versions left out: "libc6:any (>= 2.3), foo | bar"
			// gives "libc6:any", "foo" and "bar". ParseRelations admits ASCII names alone, so
			// Latin-1 loses nothing.
			result.push_back(QString::fromLatin1(relation.qualifier.isEmpty()
				? relation.name
				: (relation.name + ':' + relation.qualifier)));
		}
	}
	return result;
}

std::optional<QByteArray> RebuiltControl(
		const ControlFields &fields,
		qint64 installedKiB) {
	// A missing field reads as empty here, and the checks below refuse that for all fields but
	// Depends.
	const auto value = [&](const char *name) -> QByteArray {
		for (const auto &[key, text] : fields) {
			if (EqualNoCase(key, name)) {
				return text;
			}
		}
		return QByteArray();
	};
	const auto package = value("Package");
	const auto version = value("Version");
	const auto architecture = value("Architecture");
	const auto maintainer = value("Maintainer");
	// Splitting an empty text gives one empty line, so a missing description is refused below and
	// front() has something to return.
	const auto description = value("Description").split('\n');
	const auto depends = ParseRelations(value("Depends"));
	for (const auto &line : QByteArrayList{ package, version, architecture, maintainer }) {
		// These values must be single lines: a newline inside would begin a new line of the
		// written file, which could be read as another field.
		if (line.isEmpty() || HasControlByte(line)) {
			return std::nullopt;
		}
	}
	for (const auto &line : description) {
		// An empty line would end the paragraph in the written file.
		if (line.isEmpty() || HasControlByte(line)) {
			return std::nullopt;
		}
	}
	if (!depends || installedKiB < 0) {
		return std::nullopt;
	}
	for (const auto &alternatives : *depends) {
		for (const auto &relation : alternatives) {
			if (!relation.qualifier.isEmpty()) {
				return std::nullopt;
			}
		}
	}
	// Only the fields named here reach the new file; others in the package, Recommends among them,
	// are left behind. The size is the caller's number and not the one the package claims.
	auto result = "Package: " + package + '\n'
		+ "Version: " + version + '\n'
		+ "Architecture: " + architecture + '\n'
		+ "Maintainer: " + maintainer + '\n'
		+ "Installed-Size: " + QByteArray::number(installedKiB) + '\n';
	if (!depends->empty()) {
		result += "Depends: " + RelationsText(*depends) + '\n';
	}
	result += "Description: " + description.front() + '\n';
	for (auto i = 1; i < description.size(); ++i) {
		// The space marks a continuation line. ParseControl removed the old indentation, so each
		// line gets exactly one.
		result += ' ' + description[i] + '\n';
	}
	return result;
}

std::optional<std::map<QByteArray, QByteArray>> ParseSums(const QByteArray &text) {
	auto result = std::map<QByteArray, QByteArray>();
	for (const auto &raw : text.split('\n')) {
		if (raw.trimmed().isEmpty()) {
			continue;
		}
		// The shortest line has 32 digits, a space, a second space or "*", and one byte of name,
		// which makes 35.
		if (raw.size() < 35 || raw[32] != ' ') {
			return std::nullopt;
		}
		const auto sum = raw.left(32).toLower();
		for (const auto ch : sum) {
			if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) {
				return std::nullopt;
			}
		}
		auto name = raw.mid(33);
		// The second mark tells text from binary mode in md5sum's format. One byte is removed, so
		// a name that itself begins with a space keeps it.
		if (name.startsWith(' ') || name.startsWith('*')) {
			name.remove(0, 1);
		}
		const auto path = NormalPath(name);
		// The path is in normal form, so "./usr/a" and "usr/a" are one name, and listing both is
		// refused even when the sums agree.
		if (!path || path->isEmpty() || !result.emplace(*path, sum).second) {
			return std::nullopt;
		}
	}
	return result;
}

} // namespace Dialog::UpdatePackage
