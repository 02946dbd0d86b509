#include "Graphics/Item/item_font.h"

#include "Graphics/Item/item_json.h"
#include "Graphics/graphics_hooks.h"
#include "rpl/event_stream.h"
#include "util/json_util.h"

#include <QtGui/QFontMetrics>

#include <cmath>

namespace Graphics::Item {
namespace {

constexpr auto kDefaultPixelSize = 12;
constexpr auto kBoldAbove = 57;

[[nodiscard]] QFont DefaultFont() {
	auto result = QFont();
	result.setFamily(kDefaultFontFamily);
	result.setPixelSize(kDefaultPixelSize);
	return result;
}

[[nodiscard]] int IntOr0(const nlohmann::json &object, const char *key) {
	return Json::OptionalInt(object, key).value_or(0);
}

[[nodiscard]] bool BoolOr0(const nlohmann::json &object, const char *key) {
	return Json::OptionalBool(object, key).value_or(false);
}

} // namespace

struct Font::Impl {
	struct EventStreams {
		rpl::event_stream<> updates;
		rpl::event_stream<Qt::Alignment> alignments;
		rpl::event_stream<double> rowSpacings;
		rpl::event_stream<TextDirection> directions;
	};

	EventStreams &streams() {
		if (!events) {
			events = std::make_unique<EventStreams>();
		}
		return *events;
	}
	void fireUpdate() {
		if (events) {
			events->updates.fire({});
		}
	}

	double lineSpacing = 1.;
	QFont font = DefaultFont();
	Qt::Alignment alignment = Qt::AlignCenter;
	TextDirection direction = HorizontalText;
	int pixelSize = kDefaultPixelSize;
	std::unique_ptr<EventStreams> events;
	double italicSkew = 0.25;
	bool highlight = false;
	QString fontUrl;
	int fontId = 0;
	TextWrap wrap = WrapAnywhere;
};

Font::Font() : _impl(std::make_unique<Impl>()) {
}

Font::Font(const QFont &font) : Font() {
	_impl->font = font;
}

Font::Font(const Font &other) : Font() {
	const auto &from = *other._impl;
	_impl->font = from.font;
	_impl->alignment = from.alignment;
	_impl->lineSpacing = from.lineSpacing;
	_impl->direction = from.direction;
	_impl->pixelSize = from.pixelSize;
	_impl->highlight = from.highlight;
	_impl->fontId = from.fontId;
	_impl->fontUrl = from.fontUrl;
}

Font::~Font() {
	// Destroying the streams ends their consumers.
	_impl->events = nullptr;
}

QFont &Font::font() {
	return _impl->font;
}

const QFont &Font::font() const {
	return _impl->font;
}

bool Font::bold() const {
	return _impl->font.weight() > kBoldAbove;
}

bool Font::italic() const {
	return _impl->font.style() != QFont::StyleNormal;
}

bool Font::underline() const {
	return _impl->font.underline();
}

Qt::Alignment Font::alignment() const {
	return _impl->alignment;
}

int Font::alignmentToInt() const {
	const auto value = _impl->alignment;
	return (value == Qt::AlignLeft)
		? 0
		: (value == Qt::AlignHCenter)
		? 1
		: (value == Qt::AlignRight)
		? 2
		: (value == Qt::AlignJustify)
		? 3
		: 1;
}

TextDirection Font::direction() const {
	return _impl->direction;
}

int Font::pixelSize() const {
	return _impl->pixelSize;
}

double Font::letterSpacing() const {
	return _impl->font.letterSpacing();
}

double Font::lineSpacing() const {
	return _impl->lineSpacing;
}

QString Font::family() const {
	return _impl->font.family();
}

double Font::italicTextSkewX() const {
	return _impl->italicSkew;
}

bool Font::isHighlightText() const {
	return _impl->highlight;
}

int Font::fontId() const {
	return _impl->fontId;
}

QString Font::fontUrl() const {
	return _impl->fontUrl;
}

int Font::fontWeight() const {
	return _impl->font.weight();
}

TextWrap Font::textWrap() const {
	return _impl->wrap;
}

int Font::width(const QString &text) const {
	return QFontMetrics(_impl->font).horizontalAdvance(text);
}

int Font::height(const QString &text) const {
	(void)text;
	return QFontMetrics(_impl->font).lineSpacing();
}

void Font::setFamily(const QString &family) {
	if (_impl->font.family() != family) {
		_impl->font.setFamily(family);
		_impl->fireUpdate();
	}
}

void Font::setPixelSize(int size) {
	if (_impl->pixelSize != size) {
		_impl->pixelSize = size;
		// Qt refuses sizes below one pixel.
		_impl->font.setPixelSize(std::max(size, 1));
		_impl->fireUpdate();
	}
}

void Font::setBold(bool bold) {
	if (this->bold() != bold) {
		_impl->font.setWeight(bold ? QFont::Bold : QFont::Normal);
		_impl->fireUpdate();
	}
}

void Font::setItalic(bool italic) {
	if (this->italic() != italic) {
		_impl->font.setStyle(italic ? QFont::StyleItalic : QFont::StyleNormal);
		_impl->fireUpdate();
	}
}

void Font::setUnderline(bool underline) {
	if (_impl->font.underline() != underline) {
		_impl->font.setUnderline(underline);
		_impl->fireUpdate();
	}
}

void Font::setFont(const QFont &font) {
	if (_impl->font != font) {
		_impl->font = font;
		_impl->fireUpdate();
	}
}

void Font::setFontWeight(int weight) {
	if (_impl->font.weight() != weight) {
		_impl->font.setWeight(weight);
		_impl->fireUpdate();
	}
}

void Font::setLetterSpacing(double spacing) {
	if (!(letterSpacing() == spacing)) {
		_impl->font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
		_impl->fireUpdate();
	}
}

void Font::setTextWrap(TextWrap wrap) {
	if (_impl->wrap != wrap) {
		_impl->wrap = wrap;
		_impl->fireUpdate();
	}
}

void Font::setAlignment(Qt::Alignment alignment) {
	if (_impl->alignment != alignment) {
		_impl->alignment = alignment;
		if (_impl->events) {
			_impl->events->alignments.fire_copy(alignment);
		}
	}
}

void Font::setLineSpacing(double spacing) {
	if (_impl->lineSpacing != spacing) {
		_impl->lineSpacing = spacing;
		if (_impl->events) {
			_impl->events->rowSpacings.fire_copy(spacing);
		}
	}
}

void Font::setDirection(TextDirection direction) {
	if (_impl->direction != direction) {
		_impl->direction = direction;
		if (_impl->events) {
			_impl->events->directions.fire_copy(direction);
		}
	}
}

void Font::setHighlightText(bool highlight) {
	_impl->highlight = highlight;
}

void Font::setFontId(int id) {
	_impl->fontId = id;
}

void Font::setFontUrl(const QString &url) {
	_impl->fontUrl = url;
}

void Font::fireUpdate() {
	_impl->fireUpdate();
}

rpl::producer<> Font::updateRequests() const {
	return _impl->streams().updates.events();
}

rpl::producer<Qt::Alignment> Font::alignmentChanges() const {
	return _impl->streams().alignments.events();
}

rpl::producer<double> Font::rowSpacingChanges() const {
	return _impl->streams().rowSpacings.events();
}

rpl::producer<TextDirection> Font::textDirectionChange() const {
	return _impl->streams().directions.events();
}

nlohmann::json Font::textAttribution() const {
	return nlohmann::json{
		{ "isBold", bold() },
		{ "isItalic", italic() },
		{ "alignment", alignmentToInt() },
		{ "letterSpaces", letterSpacing() },
		{ "lineSpacing", lineSpacing() },
		{ "fontSize", pixelSize() },
		{ "direct", int(direction()) },
		{ "fontId", fontId() },
		{ "fontName", family().toStdString() },
		{ "fontUrl", fontUrl().toStdString() },
		{ "isUnderLine", underline() },
		{ "isHighlight", isHighlightText() },
	};
}

Qt::Alignment Font::AlignmentFromInt(int value) {
	switch (value) {
	case 0: return Qt::AlignLeft;
	case 2: return Qt::AlignRight;
	case 3: return Qt::AlignJustify;
	}
	return Qt::AlignCenter;
}

Font::TextRead Font::ReadForText(const nlohmann::json &attribution, double ratio) {
	auto result = TextRead();
	result.alignment = AlignmentFromInt(IntOr0(attribution, "alignment"));
	result.bold = BoolOr0(attribution, "isBold");
	if (const auto id = Json::Find(attribution, "fontId")) {
		result.fontId = Util::JsonUtil::jsonToInt(*id);
	}
	result.family = Json::OptionalString(attribution, "fontName").value_or(QString());
	if (!FontDatabaseContains(result.family)) {
		const auto &byId = InstalledEditorHooks().remoteFontById;
		const auto record = byId ? byId(result.fontId) : std::nullopt;
		result.family = (record && !record->fontDatabaseName.empty())
			? QString::fromStdString(record->fontDatabaseName)
			: QString(kDefaultFontFamily);
	}
	result.italic = BoolOr0(attribution, "isItalic");
	result.sourceFontSize = IntOr0(attribution, "fontSize");
	result.sourceLetterSpacing = IntOr0(attribution, "letterSpaces");
	result.letterSpacing = result.sourceLetterSpacing * ratio;
	const auto scaled = std::floor(
		float(result.sourceFontSize) * float(ratio) + 0.5f);
	result.pixelSize = std::max(Json::TruncateToInt(scaled), 1);
	result.lineSpacing = Json::OptionalNumber(attribution, "lineSpacing").value_or(0.);
	result.underline = BoolOr0(attribution, "isUnderLine");
	result.direction = TextDirection(Json::Find(attribution, "direction")
		? IntOr0(attribution, "direction")
		: IntOr0(attribution, "direct"));
	result.highlight = BoolOr0(attribution, "isHighlight");
	result.fontUrl = Json::OptionalString(attribution, "fontUrl").value_or(QString());
	return result;
}

Font::BarCodeRead Font::ReadForBarCode(
		const nlohmann::json &attribution,
		double ratio) {
	auto result = BarCodeRead();
	result.alignment = AlignmentFromInt(IntOr0(attribution, "alignment"));
	result.bold = BoolOr0(attribution, "isBold");
	result.pixelSize = Json::TruncateToInt(std::floor(
		IntOr0(attribution, "fontSize") * ratio));
	return result;
}

void Font::apply(const TextRead &values) {
	setAlignment(values.alignment);
	setBold(values.bold);
	setFontId(values.fontId);
	setFamily(values.family);
	setItalic(values.italic);
	setLetterSpacing(values.letterSpacing);
	setPixelSize(values.pixelSize);
	setLineSpacing(values.lineSpacing);
	setUnderline(values.underline);
	setDirection(values.direction);
	setHighlightText(values.highlight);
	setFontUrl(values.fontUrl);
}

QString MeasureKey(const QFont &font) {
	return font.key()
		+ QChar(1) + QString::number(int(font.letterSpacingType()))
		+ QChar(1) + QString::number(font.letterSpacing(), 'g', 17)
		+ QChar(1) + QString::number(font.wordSpacing(), 'g', 17)
		+ QChar(1) + QString::number(int(font.capitalization()))
		+ QChar(1) + QString::number(font.stretch())
		+ QChar(1) + QString::number(font.kerning() ? 1 : 0)
		+ QChar(1) + QString::number(int(font.hintingPreference()));
}

} // namespace Graphics::Item
