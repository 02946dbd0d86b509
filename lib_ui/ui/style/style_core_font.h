#pragma once

#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>

#include <array>
#include <cstdint>

// Registers the embedded font bundle with Qt's resource system.
int style_InitFontsResource();

namespace style {

struct CustomFont {
	QString family;
	QString style;
};

void SetCustomFonts(const CustomFont &regular, const CustomFont &bold);

[[nodiscard]] QFont ResolveFont(
	const QString &family,
	std::uint32_t flags,
	int size);

// The font at the interface scale: a pixel size converted as a design
// value, a point size multiplied by the scale.
[[nodiscard]] QFont AtInterfaceScale(QFont font);

namespace internal {

inline constexpr auto kFontFlagsCount = 64;
inline constexpr auto kMaxFontSize = 4096;
inline constexpr auto kMaxFontFamilies = 16384;

enum FontFlags : std::uint32_t {
	FontBold = 0x01,
	FontItalic = 0x02,
	FontUnderline = 0x04,
	FontStrikeOut = 0x08,
	FontSemibold = 0x10,
	FontMonospace = 0x20,
};

void StartFonts();
void destroyFonts();

[[nodiscard]] int registerFontFamily(const QString &family);

[[nodiscard]] QString GetPossibleEmptyOverride(int flags);
[[nodiscard]] QString GetFontOverride(int flags = 0);
[[nodiscard]] QString MonospaceFont();

class FontData;

// A light handle of one shared, cached font.
class Font {
public:
	Font() = default;
	Font(int size, std::uint32_t flags, int family);
	Font(int size, std::uint32_t flags, const QString &family);
	Font(int size, std::uint32_t flags, int family, Font *other);

	void init(int size, std::uint32_t flags, int family, Font *other);

	[[nodiscard]] FontData *operator->() const {
		return _data;
	}
	[[nodiscard]] FontData *v() const {
		return _data;
	}
	[[nodiscard]] explicit operator bool() const {
		return _data != nullptr;
	}
	[[nodiscard]] operator const QFont&() const;

	friend inline bool operator==(Font a, Font b) {
		return a._data == b._data;
	}

private:
	friend class FontData;

	explicit Font(FontData *data) : _data(data) {
	}

	FontData *_data = nullptr;

};

class FontData {
public:
	FontData(int size, std::uint32_t flags, int family, Font *other);

	[[nodiscard]] Font bold(bool set = true) const;
	[[nodiscard]] Font italic(bool set = true) const;
	[[nodiscard]] Font underline(bool set = true) const;
	[[nodiscard]] Font strikeout(bool set = true) const;
	[[nodiscard]] Font semibold(bool set = true) const;
	[[nodiscard]] Font monospace(bool set = true) const;

	[[nodiscard]] int size() const {
		return _size;
	}
	[[nodiscard]] std::uint32_t flags() const {
		return _flags;
	}
	[[nodiscard]] int family() const {
		return _family;
	}

	QFont font;
	int height = 0;
	int ascent = 0;
	int descent = 0;
	int spaceWidth = 0;
	int ellipsisWidth = 0;

private:
	[[nodiscard]] Font otherFlagsFont(std::uint32_t flag, bool set) const;

	mutable std::array<Font, kFontFlagsCount> _variants;

public:
	QFontMetricsF metrics;

private:
	int _size = 0;
	std::uint32_t _flags = 0;
	int _family = 0;

};

} // namespace internal
} // namespace style
