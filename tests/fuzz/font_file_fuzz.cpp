// Font files from outside: a downloaded font's faces counted and the font
// drawn by the decoder process, or checked for its faces and read from its
// path as the font folder's files are; a font that passed is added to Qt's
// font database here, and a label's text set in each of its families,
// hinted and not, small and large.
#include "fuzz_support.h"

#include "network/data_font.h"
#include "ui/image/decoder/decoder_reader.h"
#include "ui/image/image_gate.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

enum Mode {
	kFromBytes,
	kFromPath,
	kModes,
};

// Big-endian numbers of the font's tables.
class Writer {
public:
	Writer &u8(int value) {
		_bytes.append(char(value & 0xFF));
		return *this;
	}
	Writer &u16(int value) {
		return u8(value >> 8).u8(value);
	}
	Writer &u32(quint32 value) {
		return u16(int(value >> 16)).u16(int(value & 0xFFFF));
	}
	Writer &bytes(const QByteArray &value) {
		_bytes.append(value);
		return *this;
	}
	[[nodiscard]] const QByteArray &result() const {
		return _bytes;
	}

private:
	QByteArray _bytes;

};

struct Table {
	QByteArray tag;
	QByteArray data;
};

quint32 Checksum(const QByteArray &data) {
	auto result = quint32(0);
	for (auto i = 0; i < data.size(); i += 4) {
		auto word = quint32(0);
		for (auto k = 0; k != 4; ++k) {
			word = (word << 8) | quint32(uchar(i + k < data.size() ? data[i + k] : 0));
		}
		result += word;
	}
	return result;
}

// A font of the tables (sorted by tag), or a collection of `faces` faces
// that all share them when faces > 0. `claimed` is the count written in
// the collection's header.
QByteArray Sfnt(std::vector<Table> tables, int faces = 0, int claimed = -1) {
	std::sort(tables.begin(), tables.end(), [](const Table &a, const Table &b) {
		return a.tag < b.tag;
	});
	const auto count = int(tables.size());
	auto power = 1;
	auto log = 0;
	while (power * 2 <= count) {
		power *= 2;
		++log;
	}
	const auto header = faces ? (12 + 4 * faces) : 0;
	const auto directory = 12 + 16 * count;
	const auto directories = std::max(faces, 1);
	auto offsets = std::vector<quint32>();
	auto at = quint32(header + directory * directories);
	for (const auto &table : tables) {
		offsets.push_back(at);
		at += quint32((table.data.size() + 3) & ~3);
	}
	auto out = Writer();
	if (faces) {
		out.bytes("ttcf").u32(0x00010000).u32(quint32(claimed >= 0 ? claimed : faces));
		for (auto i = 0; i != faces; ++i) {
			out.u32(quint32(header + directory * i));
		}
	}
	for (auto face = 0; face != directories; ++face) {
		out.u32(0x00010000).u16(count).u16(power * 16).u16(log).u16(count * 16 - power * 16);
		for (auto i = 0; i != count; ++i) {
			out.bytes(tables[i].tag)
				.u32(Checksum(tables[i].data))
				.u32(offsets[i])
				.u32(quint32(tables[i].data.size()));
		}
	}
	for (const auto &table : tables) {
		out.bytes(table.data);
		out.bytes(QByteArray((4 - table.data.size() % 4) % 4, char(0)));
	}
	return out.result();
}

QByteArray Utf16(const QString &text) {
	auto out = Writer();
	for (const auto ch : text) {
		out.u16(ch.unicode());
	}
	return out.result();
}

// Three glyphs: none, a hinted square for "A", and "B" made of the square
// moved (a composite).
std::vector<Table> Tables(const QString &family) {
	auto head = Writer();
	head.u32(0x00010000).u32(0x00010000).u32(0).u32(0x5F0F3CF5)
		.u16(0x000B).u16(1000).u32(0).u32(0).u32(0).u32(0)
		.u16(0).u16(0).u16(600).u16(800)
		.u16(0).u16(8).u16(2).u16(0).u16(0);
	auto hhea = Writer();
	hhea.u32(0x00010000).u16(800).u16(-200 & 0xFFFF).u16(0).u16(600)
		.u16(0).u16(0).u16(600).u16(1).u16(0).u16(0)
		.u16(0).u16(0).u16(0).u16(0).u16(0).u16(3);
	auto maxp = Writer();
	maxp.u32(0x00010000).u16(3).u16(4).u16(1).u16(4).u16(1)
		.u16(2).u16(0).u16(0).u16(0).u16(0).u16(64).u16(3).u16(1).u16(1);
	auto os2 = Writer();
	os2.u16(4).u16(500).u16(400).u16(5).u16(0);
	for (auto i = 0; i != 10; ++i) {
		os2.u16(100);
	}
	os2.u16(0).bytes(QByteArray(10, char(0))).u32(1).u32(0).u32(0).u32(0)
		.bytes("KRVD").u16(0x40).u16(0x41).u16(0x42)
		.u16(800).u16(-200 & 0xFFFF).u16(0).u16(800).u16(200)
		.u32(1).u32(0).u16(500).u16(700).u16(0).u16(0x20).u16(1);
	auto hmtx = Writer();
	hmtx.u16(500).u16(0).u16(600).u16(0).u16(600).u16(50);
	// Format 4: "A" and "B" to glyphs 1 and 2.
	auto cmap = Writer();
	cmap.u16(0).u16(1).u16(3).u16(1).u32(12)
		.u16(4).u16(32).u16(0).u16(4).u16(4).u16(1).u16(0)
		.u16(0x42).u16(0xFFFF).u16(0)
		.u16(0x41).u16(0xFFFF)
		.u16((1 - 0x41) & 0xFFFF).u16(1)
		.u16(0).u16(0);
	auto glyf = Writer();
	// A square with a point snapped by its instructions.
	glyf.u16(1).u16(0).u16(0).u16(600).u16(800)
		.u16(3).u16(3).u8(0xB0).u8(0x00).u8(0x2F)
		.u8(0x01).u8(0x01).u8(0x01).u8(0x01)
		.u16(0).u16(600).u16(0).u16(-600 & 0xFFFF)
		.u16(0).u16(0).u16(800).u16(0)
		.u8(0);
	const auto square = glyf.result().size();
	glyf.u16(-1 & 0xFFFF).u16(50).u16(0).u16(650).u16(800)
		.u16(0x0003).u16(1).u16(50).u16(0);
	const auto composite = glyf.result().size() - square;
	auto loca = Writer();
	loca.u16(0).u16(0).u16(square / 2).u16((square + composite) / 2);
	auto name = Writer();
	const auto strings = std::array<std::pair<int, QString>, 4>{ {
		{ 1, family },
		{ 2, "Regular" },
		{ 4, family + " Regular" },
		{ 6, QString(family).remove(' ') },
	} };
	auto texts = QByteArray();
	name.u16(0).u16(int(strings.size())).u16(6 + 12 * int(strings.size()));
	for (const auto &[id, text] : strings) {
		const auto encoded = Utf16(text);
		name.u16(3).u16(1).u16(0x409).u16(id).u16(encoded.size()).u16(texts.size());
		texts += encoded;
	}
	name.bytes(texts);
	auto post = Writer();
	post.u32(0x00030000).u32(0).u16(-100 & 0xFFFF).u16(50)
		.u32(0).u32(0).u32(0).u32(0).u32(0);
	return {
		{ "head", head.result() },
		{ "hhea", hhea.result() },
		{ "maxp", maxp.result() },
		{ "OS/2", os2.result() },
		{ "hmtx", hmtx.result() },
		{ "cmap", cmap.result() },
		{ "glyf", glyf.result() },
		{ "loca", loca.result() },
		{ "name", name.result() },
		{ "post", post.result() },
	};
}

void WriteSeeds(const QString &folder) {
	const auto tables = Tables("Korvid Fuzz");
	const auto font = Sfnt(tables);
	fuzz::Seed(folder, "font_bytes", kFromBytes, font);
	fuzz::Seed(folder, "font_path", kFromPath, font);
	fuzz::Seed(folder, "collection_bytes", kFromBytes, Sfnt(tables, 2));
	fuzz::Seed(folder, "collection_path", kFromPath, Sfnt(tables, 3));
	// At the bound and one past it.
	fuzz::Seed(folder, "collection_64", kFromBytes, Sfnt(tables, 64));
	fuzz::Seed(folder, "collection_65", kFromPath, Sfnt(tables, 65));
	// Counts that claim faces the file has no room for.
	fuzz::Seed(folder, "collection_claims", kFromBytes, Sfnt(tables, 1, 64));
	fuzz::Seed(folder, "collection_huge", kFromPath, Sfnt(tables, 1, 0x7FFFFFFF));
	// Without the tables a face may do without.
	auto bare = tables;
	bare.erase(std::remove_if(bare.begin(), bare.end(), [](const Table &table) {
		return table.tag == "OS/2" || table.tag == "post" || table.tag == "name";
	}), bare.end());
	fuzz::Seed(folder, "bare", kFromBytes, Sfnt(bare));
}

void SetText(const QString &family, bool hinted, int pixels) {
	auto font = QFont(family);
	font.setPixelSize(pixels);
	font.setHintingPreference(hinted
		? QFont::PreferFullHinting
		: QFont::PreferNoHinting);
	auto image = QImage(96, 96, QImage::Format_ARGB32_Premultiplied);
	image.fill(Qt::transparent);
	auto p = QPainter(&image);
	p.setFont(font);
	p.drawText(QRectF(0, 0, 96, 96), Qt::AlignCenter | Qt::TextWordWrap, "AB BA\nAAB");
	p.end();
	(void)QFontMetricsF(font).horizontalAdvance("ABAB");
}

std::unique_ptr<QTemporaryDir> FontConfiguration;

// Qt's font database reads every font of the system again whenever an
// application font goes: with an empty configuration of its own it holds
// only the font of the input.
void PrepareConfiguration() {
	FontConfiguration = std::make_unique<QTemporaryDir>();
	const auto path = FontConfiguration->filePath("fonts.conf");
	fuzz::WriteFile(path, "<?xml version=\"1.0\"?>\n"
		"<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
		"<fontconfig><cachedir>" + FontConfiguration->filePath("cache").toUtf8()
		+ "</cachedir></fontconfig>\n");
	qputenv("FONTCONFIG_FILE", path.toUtf8());
}

} // namespace

// Fontconfig (2.14) moves a name of a face onto itself with memcpy when it
// trims the name's leading blanks, the two blocks overlapping by the
// blanks: glibc's memcpy copies such a block as memmove does, so nothing
// goes wrong, but the sanitizer's check of the call stops the run. The
// calls fontconfig makes into the C library go unchecked here; its own
// reads and writes never were (it is not instrumented).
extern "C" __attribute__((used)) const char *__asan_default_suppressions() {
	return "interceptor_via_lib:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	PrepareConfiguration();
	fuzz::Initialize(WriteSeeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, 2 * kModes);
	const auto path = fuzz::FreshFolder() + "font.ttf";
	fuzz::WriteFile(path, input.data);
	auto id = -1;
	switch (input.mode % kModes) {
	case kFromBytes:
		// The decoder's way: its faces counted and its glyphs rendered here,
		// where the sanitizers see it, then added and drawn by a decoder
		// process under its own limits, as the program has it done. A font
		// that ends that process is refused there; only one that passed is
		// added here.
		if (const auto faces = Images::Decoding::CheckFontFaces(input.data);
				faces.refusal == Images::PictureRefusal::None
				&& Images::Decoding::CheckFontGlyphs(input.data, faces.faces)
					== Images::PictureRefusal::None) {
			id = Images::AddCheckedFont(input.data);
		}
		break;
	case kFromPath:
		// The program's way: the decoder process checks it first.
		if (Data::Font::FacesWithinBound(path)) {
			id = Images::AddCheckedFont(
				Images::ReadPictureFile(path, Images::kFontMaxFileBytes));
		}
		break;
	}
	if (id < 0) {
		return 0;
	}
	const auto hinted = (input.mode < kModes);
	for (const auto &family : QFontDatabase::applicationFontFamilies(id)) {
		SetText(family, hinted, hinted ? 11 : 64);
	}
	QFontDatabase::removeApplicationFont(id);
	return 0;
}
