// The readers of a downloaded update package: its control file with the
// check of its fields, the data archive's listing, the control archive's
// members and the md5sums list, each fed as the tools hand them on.
#include "fuzz_support.h"

#include "dialogs/guide/package_archive.h"

#include <algorithm>

namespace {

using namespace Dialog::UpdatePackage;

enum Mode {
	kControl,
	kData,
	kControlArchive,
	kSums,
	kModes,
};

constexpr auto kId = "com.korvid.labeldesign";

// A GNU tar member header, as dpkg-deb's archives have them.
[[nodiscard]] QByteArray Header(const QByteArray &name, char type, qint64 size) {
	// The block starts as zeros, so fields not set below, such as the link's target, stay empty,
	// and text fields end in NUL.
	auto block = QByteArray(512, '\0');
	// Copies without a check of the length: a value must fit its field, or it runs into the next
	// one.
	const auto put = [&](int offset, const QByteArray &value) {
		std::copy(value.begin(), value.end(), block.begin() + offset);
	};
	// Fills width - 1 digits and leaves the last byte as the closing NUL: a size of 7 in 12 bytes
	// becomes 00000000007. Padding doesn't shorten, so a value with more digits would spill over.
	const auto octal = [&](int offset, int width, qint64 value) {
		put(offset, QByteArray::number(value, 8).rightJustified(width - 1, '0'));
	};
	put(0, name.left(100));
	octal(100, 8, (type == '5') ? 0755 : 0644);
	octal(108, 8, 0);
	octal(116, 8, 0);
	octal(124, 12, size);
	octal(136, 12, 0);
	block[156] = type;
	// The length is given because the value holds a NUL: five letters, two spaces and the NUL make
	// 8 bytes.
	put(257, QByteArray("ustar  \0", 8));
	put(265, "root");
	put(297, "root");
	// The checksum is taken with its own field counted as eight spaces, so they must be in place
	// before the sum and all other fields set by then.
	put(148, "        ");
	auto sum = 0;
	for (const auto ch : block) {
		// Bytes are added as unsigned; where char is signed, those above 127 would otherwise lower
		// the sum.
		sum += uchar(ch);
	}
	put(148, QByteArray::number(sum, 8).rightJustified(6, '0') + '\0' + ' ');
	return block;
}

[[nodiscard]] QByteArray Member(
		const QByteArray &name,
		const QByteArray &data,
		char type = '0') {
	// The data is padded to a multiple of 512: 7 bytes get 505 zeros. The outer remainder keeps
	// empty data, or exactly 512 bytes, from getting a whole block more.
	return Header(name, type, data.size())
		+ data
		+ QByteArray((512 - data.size() % 512) % 512, '\0');
}

[[nodiscard]] QByteArray End() {
	// Two zero blocks end a tar archive.
	return QByteArray(1024, '\0');
}

const auto kFields = QByteArray("Package: ") + kId + "\nVersion: 1.9.1\n"
	"Architecture: all\nDepends: pkexec (>= 0.105)\n"
	"Maintainer: Korvid <support@korvid.example>\n"
	"Description: Label design\n more\n";

void WriteSeeds(const QString &folder) {
	const auto files = QByteArray("./opt/apps/") + kId + "/files";
	fuzz::Seed(folder, "control", kControl, kFields);
	fuzz::Seed(folder, "control_conflicts", kControl, kFields + "Conflicts: openbox\n");
	fuzz::Seed(folder, "data", kData, Header("./", '5', 0)
		+ Header("./opt/", '5', 0)
		+ Member(files + "/korvid", "program")
		+ Header(files + "/current", '2', 0)
		+ Member(QByteArray("./usr/share/applications/") + kId + ".desktop", "[Desktop Entry]\n")
		+ End());
	// The path has 160 characters, too many for the 100-byte name field. The L member carries it
	// as data, with a closing NUL, and it names the member that follows, whose own header says
	// only "cut".
	fuzz::Seed(folder, "data_long_name", kData,
		Member("././@LongLink", files + '/' + QByteArray(120, 'n') + '\0', 'L')
		+ Member("cut", "x")
		+ End());
	fuzz::Seed(folder, "data_outside", kData, Member("./etc/sudoers.d/x", "ALL\n") + End());
	fuzz::Seed(folder, "control_archive", kControlArchive, Header("./", '5', 0)
		+ Member("./control", kFields)
		+ Member("./md5sums", "0123456789abcdef0123456789abcdef  opt/apps/x/files/korvid\n")
		+ Member("./postinst", "#!/bin/sh\nexit 0\n")
		+ End());
	// Both line forms of the list: two spaces before the path, and a space with an asterisk, here
	// with upper-case digits and a leading "./".
	fuzz::Seed(folder, "sums", kSums,
		"0123456789abcdef0123456789abcdef  opt/apps/x/files/korvid\n"
		"0123456789ABCDEF0123456789ABCDEF *./opt/apps/x/files/other\n");
}

// Fed in pieces of a size the input's length picks, as a pipe hands them.
template <typename Listing>
void Feed(Listing &listing, const QByteArray &data) {
	// From 1 to 997 bytes, fixed by the length alone, so an input always replays the same way.
	// 1024 bytes go in pieces of 28, since 1024 % 997 is 27.
	const auto piece = qsizetype(1 + (data.size() % 997));
	for (auto i = qsizetype(0); i < data.size(); i += piece) {
		// A refusal ends the feeding, but finish() is still called, as it is for empty input,
		// which is never fed at all.
		if (!listing.feed(data.constData() + i, std::min(piece, qsizetype(data.size()) - i))) {
			break;
		}
	}
	(void)listing.finish();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, kModes);
	switch (input.mode) {
	case kControl:
		if (const auto fields = ParseControl(input.data)) {
			// The id, version and dependency agree with kFields, so mutations of the control seed
			// start from fields that match them.
			auto expected = Expected{
				.packageId = kId,
				.version = "1.9.1",
				.dependencies = { "pkexec" },
			};
			(void)CheckControl(*fields, expected, "amd64");
		}
		break;
	case kData: {
		auto listing = DataListing(kId, qint64(1) << 20);
		Feed(listing, input.data);
		(void)listing.sums().size();
	} break;
	case kControlArchive: {
		auto listing = ControlListing({ "postinst" });
		Feed(listing, input.data);
		(void)listing.members().size();
	} break;
	case kSums:
		(void)ParseSums(input.data);
		break;
	}
	return 0;
}
