#include "ui/style/style_core_font.h"

#include "base/algorithm.h"
#include "ui/style/style_core_scale.h"
#include "base/assertion.h"
#include "base/logs.h"

#include <QtCore/QMap>
#include <QtCore/QVector>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QGuiApplication>

#include <cmath>
#include <map>

extern int qInitResources_fonts();

int style_InitFontsResource() {
	return qInitResources_fonts();
}

namespace style {
namespace {

struct FaceRow {
	const char *file;
	const char *family;
	int checkFlags;
	const char *substituteFile;
	const char *substituteFamily;
};

constexpr FaceRow kFaces[] = {
	{ "DAOpenSansRegular", "DAOpenSansRegular", 0, "DAVazirRegular", "DAVazirRegular" },
	{ "DAOpenSansRegularItalic", "DAOpenSansRegularItalic", 2, "DAVazirRegular", "DAVazirRegular" },
	{ "DAOpenSansSemiboldAsBold", "DAOpenSansSemibold", 1, "DAVazirMediumAsBold", "DAVazirMedium" },
	{ "DAOpenSansSemiboldItalicAsBold", "DAOpenSansSemiboldItalic", 3, "DAVazirMediumAsBold", "DAVazirMedium" },
	{ "DAOpenSansSemiboldAsBold", "DAOpenSansSemibold", 16, "DAVazirMediumAsBold", "DAVazirMedium" },
	{ "DAOpenSansSemiboldItalicAsBold", "DAOpenSansSemiboldItalic", 18, "DAVazirMediumAsBold", "DAVazirMedium" },
	{ "Alibaba_PuHuiTi_2.0_55_Regular_55_Regular", "Alibaba PuHuiTi 2.0", 18, "DAVazirRegular", "DAVazirRegular" },
	{ "Alibaba_PuHuiTi_2.0_75_SemiBold_75_SemiBold", "Alibaba PuHuiTi 2.0", 3, "DAVazirMediumAsBold", "DAVazirMedium" },
	{ "NotoEmoji", "Noto Emoji", 0, "DAVazirRegular", "DAVazirRegular" },
};
constexpr auto kFacesCount = int(std::size(kFaces));
constexpr auto kCjkFamily = "Alibaba PuHuiTi 2.0";
constexpr auto kHangulFile = "KorvidHangul";
constexpr auto kHangulFamily = "Korvid Hangul";

bool FontsStarted = false;
std::array<QString, kFacesCount> FaceFamilyOverrides;

QStringList FamilyNames;
QMap<QString, int> FamilyIndexByName;

std::map<std::uint32_t, internal::FontData*> FontCache;

CustomFont RegularCustomFont;
CustomFont BoldCustomFont;

[[nodiscard]] QString FacePath(const char *name) {
	return QStringLiteral(":/gui/fonts/") + QString::fromLatin1(name) + QStringLiteral(".ttf");
}

[[nodiscard]] bool SameFamily(const QString &a, const QString &b) {
	return a.trimmed().compare(b, Qt::CaseInsensitive) == 0;
}

void LoadFontFace(const QString &path, const QString &family, int flags) {
	const auto id = QFontDatabase::addApplicationFont(path);
	if (id < 0) {
		LOG(("Font Error: could not add '%1'.").arg(path));
		return;
	}
	const auto families = QFontDatabase::applicationFontFamilies(id);
	for (const auto &loaded : families) {
		LOG(("Font: from '%1' loaded '%2'").arg(path, loaded));
		if (!SameFamily(loaded, family)) {
			continue;
		}
		auto font = QFont(family);
		font.setWeight((flags & internal::FontBold) ? QFont::Bold : QFont::Normal);
		font.setItalic(flags & internal::FontItalic);
		font.setUnderline(flags & internal::FontUnderline);
		const auto resolved = QFontInfo(font).family();
		if (!SameFamily(resolved, family)) {
			LOG(("Font Error: could not resolve '%1' font, got '%2'."
				).arg(family, resolved));
		} else if (QFontMetricsF(font).height() == 0.) {
			LOG(("Font Error: got a zero height in '%1'.").arg(family));
		}
		return;
	}
	LOG(("Font Error: could not locate '%1' font in '%2'."
		).arg(family, path));
}

[[nodiscard]] std::uint32_t FontKey(int size, std::uint32_t flags, int family) {
	Expects(size >= 0 && size < internal::kMaxFontSize);
	Expects(family >= 0 && family < internal::kMaxFontFamilies);
	Expects(flags < std::uint32_t(internal::kFontFlagsCount));

	return (((std::uint32_t(family) << 12) | std::uint32_t(size)) << 6)
		| flags;
}

[[nodiscard]] bool ResolvesTo(const QString &family) {
	return SameFamily(QFontInfo(QFont(family)).family(), family);
}

[[nodiscard]] QString ComputeMonospaceFont() {
	const auto candidates = {
		QStringLiteral("Cascadia Mono"),
		QStringLiteral("Consolas"),
		QStringLiteral("Liberation Mono"),
		QStringLiteral("Menlo"),
		QStringLiteral("Courier"),
	};
	auto chosen = QString();
	for (const auto &candidate : candidates) {
		if (ResolvesTo(candidate)) {
			chosen = candidate;
			break;
		}
	}
	const auto system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
	const auto systemFamily = system.family();
	if (chosen.isEmpty()) {
		return systemFamily;
	}
	const auto metrics = QFontMetricsF(system);
	return (metrics.horizontalAdvance(QChar('i'))
		== metrics.horizontalAdvance(QChar('W')))
		? systemFamily
		: chosen;
}

} // namespace

void SetCustomFonts(const CustomFont &regular, const CustomFont &bold) {
	RegularCustomFont = regular;
	BoldCustomFont = bold;
}

QFont AtInterfaceScale(QFont font) {
	if (font.pixelSize() > 0) {
		font.setPixelSize(ConvertScale(font.pixelSize()));
	} else {
		font.setPointSizeF(font.pointSizeF() * Scale() / 100.);
	}
	return font;
}

QFont ResolveFont(const QString &family, std::uint32_t flags, int size) {
	using namespace internal;
	const auto heavy = (flags & (FontBold | FontSemibold)) != 0;
	const auto italic = (flags & FontItalic) != 0;
	const auto &custom = heavy ? BoldCustomFont : RegularCustomFont;
	auto result = QFont(QGuiApplication::font().family());
	if (!family.isEmpty()) {
		result.setFamily(family);
		if (heavy) {
			result.setWeight(QFont::Bold);
		}
		if (italic) {
			result.setItalic(true);
		}
	} else if (flags & FontMonospace) {
		result.setFamily(MonospaceFont());
		if (italic) {
			result.setItalic(true);
		}
	} else if (!custom.family.isEmpty()) {
		auto database = QFontDatabase();
		auto sizes = database.smoothSizes(custom.family, custom.style);
		if (sizes.isEmpty()) {
			sizes = database.pointSizes(custom.family, custom.style);
		}
		const auto fetch = sizes.isEmpty() ? size : sizes.front();
		result = database.font(custom.family, custom.style, fetch);
		if (italic) {
			result.setItalic(true);
		}
	} else {
		result.setFamily(GetFontOverride(int(flags)));
		if (heavy) {
			result.setWeight(QFont::Bold);
			if (italic) {
				result.setStyleName(QStringLiteral("Semibold Italic"));
				result.setItalic(true);
			} else {
				result.setStyleName(QStringLiteral("Semibold"));
			}
		} else if (italic) {
			result.setItalic(true);
		}
	}
	result.setUnderline(flags & FontUnderline);
	result.setStrikeOut(flags & FontStrikeOut);
	result.setPixelSize(size);
	return result;
}

namespace internal {

void StartFonts() {
	if (FontsStarted) {
		return;
	}
	FontsStarted = true;

	style_InitFontsResource();
	for (auto i = 0; i != kFacesCount; ++i) {
		const auto &row = kFaces[i];
		const auto family = QString::fromLatin1(row.family);
		const auto substitute = QString::fromLatin1(row.substituteFamily);
		LoadFontFace(FacePath(row.file), family, row.checkFlags);
		FaceFamilyOverrides[i] = family;
		LoadFontFace(FacePath(row.substituteFile), substitute, row.checkFlags);
		QFont::insertSubstitution(family, substitute);
	}

	// Scripts the interface faces lack come from the embedded faces too,
	// whatever the system has: Chinese and Japanese from the CJK face,
	// Hangul from a face of its own.
	const auto cjk = QString::fromLatin1(kCjkFamily);
	const auto hangul = QString::fromLatin1(kHangulFamily);
	LoadFontFace(FacePath(kHangulFile), hangul, 0);
	auto families = QStringList();
	for (const auto &row : kFaces) {
		families.push_back(QString::fromLatin1(row.family));
		families.push_back(QString::fromLatin1(row.substituteFamily));
	}
	families.removeDuplicates();
	for (const auto &family : families) {
		if (SameFamily(family, hangul)) {
			continue;
		}
		auto fallbacks = QStringList{ hangul };
		if (!SameFamily(family, cjk)) {
			fallbacks.push_front(cjk);
		}
		QFont::insertSubstitutions(family, fallbacks);
	}

	auto application = QGuiApplication::font();
	application.setStyleStrategy(QFont::PreferQuality);
	QGuiApplication::setFont(application);
}

void destroyFonts() {
	for (const auto &[key, data] : FontCache) {
		delete data;
	}
	FontCache.clear();
}

int registerFontFamily(const QString &family) {
	const auto i = FamilyIndexByName.constFind(family);
	if (i != FamilyIndexByName.cend()) {
		return *i;
	}
	const auto result = int(FamilyNames.size());
	FamilyIndexByName.insert(family, result);
	FamilyNames.push_back(family);
	return result;
}

QString GetPossibleEmptyOverride(int flags) {
	const auto bold = (flags & FontBold) != 0;
	const auto italic = (flags & FontItalic) != 0;
	const auto semibold = (flags & FontSemibold) != 0;
	const auto index = (semibold && italic)
		? 5
		: semibold
		? 4
		: (bold && italic)
		? 3
		: bold
		? 2
		: italic
		? 1
		: 0;
	return FaceFamilyOverrides[index];
}

QString GetFontOverride(int flags) {
	const auto result = GetPossibleEmptyOverride(flags);
	return result.isEmpty() ? QStringLiteral("Open Sans") : result;
}

QString MonospaceFont() {
	static const auto result = ComputeMonospaceFont();
	return result;
}

Font::Font(int size, std::uint32_t flags, int family) {
	init(size, flags, family, nullptr);
}

Font::Font(int size, std::uint32_t flags, const QString &family) {
	if (FamilyIndexByName.isEmpty()) {
		for (auto i = 0, count = int(FamilyNames.size()); i != count; ++i) {
			FamilyIndexByName.insert(FamilyNames[i], i);
		}
	}
	init(size, flags, registerFontFamily(family), nullptr);
}

Font::Font(int size, std::uint32_t flags, int family, Font *other) {
	init(size, flags, family, other);
}

void Font::init(int size, std::uint32_t flags, int family, Font *other) {
	const auto key = FontKey(size, flags, family);
	Expects(family == 0 || family < int(FamilyNames.size()));

	const auto i = FontCache.find(key);
	if (i != FontCache.end()) {
		_data = i->second;
		return;
	}
	_data = new FontData(size, flags, family, other);
	FontCache.emplace(key, _data);
}

Font::operator const QFont&() const {
	return _data->font;
}

FontData::FontData(int size, std::uint32_t flags, int family, Font *other)
: font(ResolveFont(
	(family > 0) ? FamilyNames[family] : QString(),
	flags,
	size))
, metrics(font)
, _size(size)
, _flags(flags)
, _family(family) {
	if (other) {
		std::copy(other, other + kFontFlagsCount, _variants.begin());
	}
	// Points at this object; the cache owns it and never moves it.
	_variants[flags] = Font(this);

	height = int(base::SafeRound(metrics.height()));
	ascent = int(base::SafeRound(metrics.ascent()));
	descent = int(base::SafeRound(metrics.descent()));
	spaceWidth = int(std::ceil(metrics.horizontalAdvance(QChar(' '))));
	ellipsisWidth = int(std::ceil(metrics.horizontalAdvance(QStringLiteral("..."))));
}

Font FontData::bold(bool set) const {
	return otherFlagsFont(FontBold, set);
}

Font FontData::italic(bool set) const {
	return otherFlagsFont(FontItalic, set);
}

Font FontData::underline(bool set) const {
	return otherFlagsFont(FontUnderline, set);
}

Font FontData::strikeout(bool set) const {
	return otherFlagsFont(FontStrikeOut, set);
}

Font FontData::semibold(bool set) const {
	return otherFlagsFont(FontSemibold, set);
}

Font FontData::monospace(bool set) const {
	return otherFlagsFont(FontMonospace, set);
}

Font FontData::otherFlagsFont(std::uint32_t flag, bool set) const {
	const auto wanted = set ? (_flags | flag) : (_flags & ~flag);
	if (!_variants[wanted]) {
		_variants[wanted] = Font(_size, wanted, _family, _variants.data());
	}
	return _variants[wanted];
}

} // namespace internal
} // namespace style
