#include "Graphics/Item/item_barcode.h"

#include "Graphics/Item/code_art.h"
#include "Graphics/Item/item_code_keys.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/zint_painter.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"
#include "gsl/gsl"
#include "styles/style_Graphics.h"
#include "ui/style/style_core_scale.h"
#include "util/code_util.h"

#include <QtCore/QHash>
#include <QtGui/QFontMetrics>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/private/qfixed_p.h>
#include <QtGui/private/qtextengine_p.h>

#include <cmath>
#include <cstdlib>

namespace Graphics::Item {
namespace {

constexpr auto kKind = 9;
constexpr auto kParts = 255;
constexpr auto kDefaultContent = "123456789";
// Measured in place of content that cannot be encoded.
constexpr auto kErrorPlaceholder = "123456789";
constexpr auto kFontPixelSize = 22;
constexpr auto kFontHeightExtra = 5.;
constexpr auto kGuardModules = 5.;
constexpr auto kUnderlineSkip = 3;
constexpr auto kAskedWidthKey = "askedWidth";

[[nodiscard]] int InsetH() {
	return st::defaultBarCodeItem.paddingHorizontal;
}

[[nodiscard]] int InsetV() {
	return st::defaultBarCodeItem.paddingVertical;
}

[[nodiscard]] double Handle() {
	return Base::stretchSize().width();
}

// A key looked up without a test of its type: only a missing key fails.
[[nodiscard]] const nlohmann::json &RequiredValue(
		const nlohmann::json &record,
		const char *key) {
	const auto i = record.find(key);
	if (i == record.end()) {
		throw RecordError(key);
	}
	return *i;
}

[[nodiscard]] int LeadingInt(const std::string &text) {
	return std::atoi(text.c_str());
}

// Bars averaged into a preview's coarser pixels, darkened: a bar of a
// dot that falls across two pixels still shows in both (a third of each
// shows as more than half), so the preview has the code's first and last
// bars where the print has them.
[[nodiscard]] QImage PreviewBars(QImage image) {
	if (image.format() != QImage::Format_ARGB32_Premultiplied) {
		image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
	}
	for (auto y = 0; y != image.height(); ++y) {
		const auto line = reinterpret_cast<QRgb*>(image.scanLine(y));
		for (auto x = 0; x != image.width(); ++x) {
			const auto pixel = line[x];
			const auto alpha = qAlpha(pixel);
			if (alpha == 0 || alpha == 255) {
				continue;
			}
			const auto clear = 255 - alpha;
			const auto darker = 255 - (clear * clear) / 255;
			// Premultiplied: the colour grows with its cover.
			const auto scale = [&](int channel) {
				return std::min(channel * darker / alpha, darker);
			};
			line[x] = qRgba(
				scale(qRed(pixel)),
				scale(qGreen(pixel)),
				scale(qBlue(pixel)),
				darker);
		}
	}
	return image;
}

} // namespace

class BarCode::Impl {
public:
	Impl();

	[[nodiscard]] QString displayText() const;
	[[nodiscard]] QString displayTextOf(
		const QString &content,
		bool complete) const;
	[[nodiscard]] QString encodingText() const;
	[[nodiscard]] QString encodingText(
		const QString &content,
		bool complete) const;
	[[nodiscard]] double fontHeight(const QString &text) const;
	[[nodiscard]] int fontWidth(const QString &text) const;
	// A preview of a print at another resolution measures the digits with
	// the font the print takes there, in its dots, and gives the room in
	// its own units: the element takes the width the printed one does.
	[[nodiscard]] bool previewsPrint() const;
	[[nodiscard]] QFont measuredFont() const;
	[[nodiscard]] double textRoom(const QString &text) const;
	// The text measured for the line: the placeholder while in error.
	[[nodiscard]] QString measuredText() const;
	[[nodiscard]] bool valid(const QString &content) const;
	void revalidate();
	[[nodiscard]] BarCodeTextPos effectivePos() const;
	QImage createBarCodeUseZint(const QSize &size);

	bool error = false;
	BarCodeType type = BarCodeType::code128;
	BarCodeTextPos textPos = BarCodeTextPos::Below;
	QString content = kDefaultContent;
	Font font;
	QImage image;
	Qt::Alignment alignment = Qt::AlignCenter;
	bool complete = true;

	Zint::QZint zint;
	double dotsPerUnit = 1.;
	// The module width and the symbol's left edge in the image, in scene
	// units: the EAN/UPC digits follow the whole-dot layout.
	double moduleUnits = 0.;
	double symbolLeft = 0.;
	// The paint width asked for and the one the element settled on: a
	// render of the settled width (another printer, a new font) takes
	// the width asked for again, so the element does not keep a width
	// that a printer of another resolution made it grow to. The width
	// asked for is saved with the element.
	double asked = 0.;
	double settled = -1.;
	double committed = 0.;
	// In a print scene: the paint width the editor showed, in the
	// printer's dots; 0 elsewhere.
	double shown = 0.;
	// The symbol's width in modules; 0 when it cannot be encoded.
	[[nodiscard]] double symbolModules();
	// What the kept image was rendered for.
	QSize renderedSize;
	double renderedDots = 0.;
	int renderedGeneration = -1;
	// While settling the layout is worked out but no image is painted.
	bool settling = false;
	// Rendering waits while the element is being read.
	int deferred = 0;
	// The first layout of a record read.
	bool reading = false;
	int depth = 0;

private:
	// The digits' height and width as measured, a text at a time.
	struct TextSize {
		double height = -1.;
		int advance = -1;
	};
	// The sizes of the texts measured in the font they were measured
	// with: another font starts them anew, and so does a text past the
	// last one kept.
	[[nodiscard]] TextSize &textSize(const QString &text) const;

	mutable QFont _sizesFont;
	mutable QHash<QString, TextSize> _sizes;

};

BarCode::Impl::Impl() {
	font.setPixelSize(kFontPixelSize);
	EnsureCodeArt();
}

QString BarCode::Impl::displayText() const {
	return displayTextOf(content, complete);
}

QString BarCode::Impl::displayTextOf(
		const QString &content,
		bool complete) const {
	auto display = QString();
	return Util::CodeUtil::deriveBarcode(content, type, complete, &display, nullptr)
		? display
		: content;
}

QString BarCode::Impl::encodingText() const {
	return encodingText(content, complete);
}

QString BarCode::Impl::encodingText(
		const QString &content,
		bool complete) const {
	auto display = QString();
	auto encoding = QString();
	if (!Util::CodeUtil::deriveBarcode(content, type, complete, &display, &encoding)) {
		return content;
	} else if (type == BarCodeType::gs1128) {
		return display;
	} else if (type == BarCodeType::itf14) {
		// zint 2.11 takes the 13 data digits and adds the check digit.
		return encoding.left(13);
	}
	return encoding;
}

std::optional<ShapedTextSize> ShapeTextOnce(
		const QString &text,
		const QFont &font) {
	// What QFontMetricsF::tightBoundingRect and QFontMetrics::
	// horizontalAdvance each read of a text shaped on its own.
	if (text.isEmpty() || text.contains(QChar(0x9C))) {
		return std::nullopt;
	}
	auto layout = QStackTextEngine(text, font);
	layout.itemize();
	const auto box = layout.tightBoundingBox(0, text.size());
	return ShapedTextSize{
		.tightHeight = box.height.toReal(),
		.advance = qRound(layout.width(0, text.size())),
	};
}

BarCode::Impl::TextSize &BarCode::Impl::textSize(const QString &text) const {
	constexpr auto kKeptTexts = 128;
	const auto &current = font.font();
	if (_sizesFont != current) {
		_sizes.clear();
		_sizesFont = current;
	} else if (_sizes.size() >= kKeptTexts && !_sizes.contains(text)) {
		_sizes.clear();
	}
	return _sizes[text];
}

double BarCode::Impl::fontHeight(const QString &text) const {
	auto &size = textSize(text);
	if (size.height < 0.) {
		if (const auto shaped = ShapeTextOnce(text, _sizesFont)) {
			// The digits' width is asked for the same text right after.
			size.height = shaped->tightHeight + kFontHeightExtra;
			size.advance = shaped->advance;
		} else {
			size.height = QFontMetricsF(_sizesFont).tightBoundingRect(text).height()
				+ kFontHeightExtra;
		}
	}
	return size.height;
}

int BarCode::Impl::fontWidth(const QString &text) const {
	auto &size = textSize(text);
	if (size.advance < 0) {
		size.advance = font.width(text);
	}
	return size.advance;
}

bool BarCode::Impl::previewsPrint() const {
	return shown > 0. && dotsPerUnit > 0. && std::abs(dotsPerUnit - 1.) > 1e-9;
}

QFont BarCode::Impl::measuredFont() const {
	auto result = font.font();
	if (previewsPrint()) {
		result.setPixelSize(std::max(
			int(std::floor(result.pixelSize() * dotsPerUnit + 1e-6)),
			1));
	}
	return result;
}

double BarCode::Impl::textRoom(const QString &text) const {
	const auto padding = double(style::ConvertScale(
		st::defaultBarCodeItem.textPadding));
	if (!previewsPrint()) {
		return double(fontWidth(text)) + padding;
	}
	const auto advance = QFontMetrics(measuredFont()).horizontalAdvance(text);
	return (advance + padding) / dotsPerUnit;
}

QString BarCode::Impl::measuredText() const {
	return error ? QString(kErrorPlaceholder) : displayText();
}

bool BarCode::Impl::valid(const QString &value) const {
	return !value.isEmpty()
		&& Util::CodeUtil::isValidBarcode(value, type, complete);
}

void BarCode::Impl::revalidate() {
	error = !valid(content);
}

BarCodeTextPos BarCode::Impl::effectivePos() const {
	return isEanUpcBarCodeType(type) ? BarCodeTextPos::Below : textPos;
}

double BarCode::Impl::symbolModules() {
	if (error) {
		return 0.;
	}
	CodeRender::SetupBarCodeSymbol(zint, type, encodingText());
	return zint.encode() ? double(zint.vectorWidth()) : 0.;
}

QImage BarCode::Impl::createBarCodeUseZint(const QSize &size) {
	image = QImage();
	moduleUnits = symbolLeft = 0.;
	if (size.width() <= 0 || size.height() <= 0) {
		return image;
	}
	CodeRender::SetupBarCodeSymbol(zint, type, encodingText());
	// Encoding once tells the symbol's size; zint codes up to 4 are
	// warnings.
	if (!zint.encode()) {
		return image;
	}
	const auto vw = zint.vectorWidth();
	const auto vh = zint.vectorHeight();
	const auto dots = QSize(
		std::max(int(std::lround(size.width() * dotsPerUnit)), 1),
		std::max(int(std::lround(size.height() * dotsPerUnit)), 1));
	const auto guards = CodeRender::GuardRows(type, dots.height());
	if (const auto layout = Zint::FitWholeDotsAcross(vw, dots)) {
		if (settling) {
			moduleUnits = layout->moduleWidth / dotsPerUnit;
			symbolLeft = layout->offset.x() / dotsPerUnit;
			return image;
		}
		image = Zint::PaintWholeDotsAcross(
			zint,
			dots,
			*layout,
			guards,
			std::move(image));
		moduleUnits = layout->moduleWidth / dotsPerUnit;
		symbolLeft = layout->offset.x() / dotsPerUnit;
		return image;
	}
	// Less than a dot per module: the symbol is stretched over the width.
	if (settling) {
		moduleUnits = size.width() / double(vw);
		return image;
	}
	const auto width = dots.width();
	const auto height = std::max(qRound(vh * width / vw), 1);
	const auto render = Zint::PaintStretched(zint, QSize(width, height));
	image = (render.size() == dots)
		? render
		: render.scaled(dots, Qt::IgnoreAspectRatio, Qt::FastTransformation);
	moduleUnits = size.width() / double(vw);
	return image;
}

BarCode::BarCode(
	const QPointF &pos,
	bool matchExcel,
	bool matchSerialNumber,
	bool isMirrorSelected,
	QGraphicsItem *parent)
: Excel(parent, matchExcel, matchSerialNumber, isMirrorSelected, false)
, _impl(std::make_unique<Impl>()) {
	_impl->dotsPerUnit = CodeRender::EditorDotsPerUnit();
	refreshCompletion();
	_impl->revalidate();
	const auto &st = st::defaultBarCodeItem;
	auto size = QSizeF(st.defaultWidth, st.defaultHeight);
	if (CurrentScene()) {
		if (const auto side = getInitHeight(); side < st.defaultHeight) {
			size = QSizeF(side, side);
		}
	}
	setRect(
		QRectF(
			QPointF(),
			size + QSizeF(Handle(), getItemOffsetHeight())),
		false);
	setPos(pos);
	init();
	const auto topLeft = rect().topLeft();
	updateCode(QRectF(QPointF(int(topLeft.x()), int(topLeft.y())), size));
	commitWidth();
}

BarCode::BarCode(
	const nlohmann::json &record,
	float ratio,
	bool matchExcel,
	bool matchSerialNumber,
	bool isMirrorSelected,
	QGraphicsItem *parent,
	bool printRendering,
	double previewDots)
: Excel(parent, matchExcel, matchSerialNumber, isMirrorSelected, false)
, _impl(std::make_unique<Impl>()) {
	_impl->dotsPerUnit = printRendering
		? 1.
		: (previewDots > 0.)
		? previewDots
		: CodeRender::EditorDotsPerUnit();
	++_impl->deferred;
	setZValue(ReadZIndex(record, ZBand::Text));
	setText(Json::RequiredString(record, "data"));
	if (Json::OptionalBool(record, "isFixedWidth").value_or(false)) {
		setIsFixedWidth(true);
	}
	const auto height = Json::RequiredNumber(record, "height");
	const auto width = Json::RequiredNumber(record, "width");
	setRect(
		QRectF(
			0.,
			0.,
			width * ratio + Handle(),
			height * ratio + getItemOffsetHeight()),
		false);
	// The width asked for; a record without it was asked its own width.
	const auto asked = Json::OptionalNumber(record, kAskedWidthKey);
	_impl->asked = ((asked && std::isfinite(*asked) && *asked > 0.)
		? *asked
		: width) * ratio;
	_impl->settled = paintRect().width();
	const auto settles = printRendering || previewDots > 0.;
	if (settles) {
		_impl->shown = width * ratio;
	}
	const auto shownCentre = boundingRect().center();
	setTextPos(ReadLayout(RequiredValue(record, "layout")));
	setCodeType(ReadCodes(RequiredValue(record, "codes")));
	const auto y = Json::RequiredNumber(record, "y") * ratio;
	const auto x = Json::RequiredNumber(record, "x") * ratio;
	init();
	if (const auto attribution = Json::OptionalObject(record, "textAttribution")) {
		const auto read = Font::ReadForBarCode(*attribution, ratio);
		_impl->font.setAlignment(read.alignment);
		_impl->font.setBold(read.bold);
		_impl->font.setPixelSize(read.pixelSize);
	}
	_impl->font.setFamily(kDefaultFontFamily);
	if (const auto align = Json::OptionalInt(record, "barCodeAlignType")) {
		_impl->alignment = ReadAlignType(*align);
	}
	const auto placement = CodeKeys::ReadPlacement(
		record,
		QPointF(x, y),
		isMirrorSelected);
	--_impl->deferred;
	_impl->reading = true;
	updateCode(QRectF());
	_impl->reading = false;
	CodeKeys::Finish(*this, placement, record, matchExcel, matchSerialNumber);
	if (settles && placement.rotation != 0) {
		// A turned code turns about the rectangle the editor showed, as
		// there: it keeps the corner it starts from, and one that settled
		// longer or shorter changes along its own length only.
		setTransformOriginPoint(shownCentre);
	}
	commitWidth();
}

BarCode::~BarCode() = default;

void BarCode::init() {
	_impl->font.updateRequests(
	) | rpl::start_with_next([this](rpl::empty_value) {
		updateCode(QRectF());
	}, lifetime());
	LabelPrinterDpiChanges(
	) | rpl::start_with_next([this](rpl::empty_value) {
		if (const auto dots = CodeRender::SceneDotsPerUnit(graphicsScene())) {
			setDotsPerUnit(*dots);
		}
	}, lifetime());
}

int BarCode::ID() const {
	return kKind;
}

QString BarCode::text() const {
	return _impl->content;
}

int BarCode::part() const {
	return kParts;
}

BarCodeType BarCode::codeType() const {
	return _impl->type;
}

BarCodeTextPos BarCode::textPos() const {
	return _impl->textPos;
}

bool BarCode::isError() const {
	return _impl->error;
}

Qt::Alignment BarCode::barCodeAlignType() const {
	return _impl->alignment;
}

int BarCode::barCodeAlignmentToInt() const {
	const auto value = _impl->alignment;
	return (value == Qt::AlignHCenter)
		? 0
		: (value == Qt::AlignJustify)
		? 1
		: (value == Qt::AlignLeft)
		? 2
		: (value == Qt::AlignRight)
		? 3
		: 0;
}

Font &BarCode::font() {
	return _impl->font;
}

const Font &BarCode::font() const {
	return _impl->font;
}

QString BarCode::family() const {
	return _impl->font.family();
}

int BarCode::pixelSize() const {
	return _impl->font.pixelSize();
}

bool BarCode::bold() const {
	return _impl->font.bold();
}

bool BarCode::italic() const {
	return _impl->font.italic();
}

bool BarCode::underline() const {
	return _impl->font.underline();
}

int BarCode::fontId() const {
	return _impl->font.fontId();
}

QString BarCode::fontUrl() const {
	return _impl->font.fontUrl();
}

QString BarCode::displayText() const {
	return _impl->displayText();
}

QString BarCode::displayTextOf(const QString &content) const {
	return _impl->displayTextOf(content, !isMatchExcel());
}

QByteArray BarCode::settleKey(const QString &content) const {
	const auto complete = !isMatchExcel();
	const auto &impl = *_impl;
	const auto type = impl.type;
	if (content.isEmpty()
		|| !Util::CodeUtil::isValidBarcode(content, type, complete)) {
		// In error: the placeholder is measured, nothing encoded.
		return QByteArray("E");
	}
	auto result = QByteArray("V");
	const auto encoding = impl.encodingText(content, complete);
	switch (type) {
	case BarCodeType::code128:
	case BarCodeType::code128a:
	case BarCodeType::code128b:
	case BarCodeType::code128c:
		// Code 128 takes its sets from the kinds of its characters.
		result += CodeRender::SizeClasses(encoding).toUtf8();
		break;
	default:
		result += encoding.toUtf8();
		break;
	}
	result += '\0';
	const auto display = impl.displayTextOf(content, complete);
	if (isEanUpcBarCodeType(type)) {
		// Each group of digits is measured on its own.
		result += display.toUtf8();
		result += '\0';
	}
	// The digits' room and height as the element measures them.
	const auto pos = impl.effectivePos();
	const double values[] = {
		(pos == BarCodeTextPos::Hidden) ? 0. : impl.fontHeight(display),
		impl.textRoom((pos == BarCodeTextPos::Hidden) ? QString() : display),
	};
	result.append(reinterpret_cast<const char*>(values), sizeof(values));
	return result;
}

void BarCode::appendSettleState(QByteArray &to) const {
	const auto &impl = *_impl;
	const double values[] = {
		impl.asked,
		impl.settled,
	};
	to.append(reinterpret_cast<const char*>(values), sizeof(values));
}

QImage BarCode::image() const {
	return _impl->image;
}

QSizeF BarCode::symbolModules() const {
	if (_impl->error) {
		return QSizeF();
	}
	auto &zint = _impl->zint;
	CodeRender::SetupBarCodeSymbol(zint, _impl->type, _impl->encodingText());
	return zint.encode()
		? QSizeF(zint.vectorWidth(), zint.vectorHeight())
		: QSizeF();
}

int BarCode::codeFormat() const {
	return barCodeFileNumber(_impl->type);
}

void BarCode::setCodeFormat(int format) {
	setCodeType(barCodeTypeFromFileNumber(format));
}

int BarCode::noPaintHeight() const {
	const auto icon = st::defaultExcelTextItem.iconHeight;
	return int((icon - getHandleSize().height()) * 0.5);
}

double BarCode::dotsPerUnit() const {
	return _impl->dotsPerUnit;
}

void BarCode::setDotsPerUnit(double dots) {
	if (_impl->dotsPerUnit != dots) {
		_impl->dotsPerUnit = dots;
		updateCode(QRectF());
	}
}

void BarCode::refreshCompletion() {
	_impl->complete = !isMatchExcel();
}

void BarCode::revalidate() {
	_impl->revalidate();
}

BarCodeType BarCode::ReadCodes(const nlohmann::json &value) {
	if (value.is_number()) {
		return barCodeTypeFromFileNumber(Json::TruncateToInt(value.get<double>()));
	}
	return barCodeTypeFromStr(value.is_string()
		? value.get_ref<const std::string&>()
		: std::string());
}

BarCodeTextPos BarCode::ReadLayout(const nlohmann::json &value) {
	auto result = 0;
	if (value.is_string()) {
		result = LeadingInt(value.get_ref<const std::string&>());
	} else if (value.is_number()) {
		result = Json::TruncateToInt(value.get<double>());
	}
	return BarCodeTextPos(result);
}

Qt::Alignment BarCode::ReadAlignType(int value) {
	switch (value) {
	case 0: return Qt::AlignCenter;
	case 2: return Qt::AlignLeft;
	case 3: return Qt::AlignRight;
	default: return Qt::AlignJustify;
	}
}

QSizeF BarCode::minimumSize() const {
	const auto complete = !isMatchExcel();
	if (_impl->complete != complete) {
		_impl->complete = complete;
	}
	const auto eanUpc = isEanUpcBarCodeType(_impl->type);
	const auto pos = _impl->effectivePos();
	auto height = double(st::defaultBarCodeItem.minCodeHeight);
	const auto measured = _impl->measuredText();
	if (pos != BarCodeTextPos::Hidden) {
		height = int(height + _impl->fontHeight(measured));
	}
	auto width = 2. * height;
	if (_impl->error) {
		if (eanUpc) {
			width = std::max(
				width,
				std::ceil(paintRect().width() - 2. * InsetH()));
		}
	} else if (eanUpc) {
		const auto total = CodeRender::EanUpcGeometry(_impl->type).total();
		if (total > 0) {
			const auto metrics = QFontMetricsF(_impl->measuredFont());
			const auto scale = _impl->previewsPrint() ? _impl->dotsPerUnit : 1.;
			const auto chunks = CodeRender::EanUpcChunks(
				_impl->type,
				_impl->displayText());
			// Units per module that every group's digits need.
			auto module = 0.;
			for (const auto &chunk : chunks) {
				if (chunk.text.isEmpty() || chunk.end <= chunk.start) {
					continue;
				}
				auto advance = metrics.horizontalAdvance(chunk.text);
				if (advance < 2.) {
					advance = 1.;
				}
				module = std::max(
					module,
					(advance + 2.) / scale / (chunk.end - chunk.start));
			}
			// The modules are laid out in whole dots: the digits need as
			// many whole dots per module as cover their share.
			const auto dots = _impl->dotsPerUnit;
			const auto whole = std::ceil(module * dots - 1e-9) / dots;
			width = std::max(width, std::ceil(std::max(module, whole) * total));
		}
	} else {
		const auto display = (pos == BarCodeTextPos::Hidden)
			? QString()
			: _impl->displayText();
		width = std::max(width, _impl->textRoom(display));
	}
	// No bar narrower than a dot of the resolution in use (two for some
	// symbologies).
	if (const auto modules = _impl->symbolModules(); modules > 0.) {
		const auto dots = modules * CodeRender::MinModuleDots(_impl->type);
		width = std::max(
			width,
			std::ceil(dots / _impl->dotsPerUnit - 1e-9));
	}
	return QSizeF(
		width + 2. * InsetH() + Handle(),
		height + 2. * InsetV() + getItemOffsetHeight());
}

QSize BarCode::imageSize(QSize size) const {
	if (size.isEmpty()) {
		const auto paint = paintRect();
		size = QSize(
			int(paint.width() - 2. * InsetH()),
			int(paint.height() - 2. * InsetV()));
	}
	const auto pos = _impl->effectivePos();
	if (!isEanUpcBarCodeType(_impl->type) && pos != BarCodeTextPos::Hidden) {
		size.setHeight(int(size.height()
			- _impl->fontHeight(_impl->measuredText())
			- 2. * InsetV()));
	}
	return size;
}

void BarCode::updateCode(QRectF r) {
	// A new rectangle brings the element back here; a few rounds settle
	// it, more would only repeat them.
	constexpr auto kDepthLimit = 4;
	if (_impl->deferred > 0 || _impl->depth >= kDepthLimit) {
		return;
	}
	++_impl->depth;
	const auto guard = gsl::finally([&] { --_impl->depth; });
	refreshCompletion();
	// A width other than the one the element settled on is asked for.
	if (const auto given = (r.width() > 0. && r.height() > 0.)
			? r.width()
			: paintRect().width();
		given > 0. && std::abs(given - _impl->settled) > 1e-6) {
		// The bars take whole units of the width asked for.
		_impl->asked = int(given - 2. * InsetH()) + 2. * InsetH();
	}
	const auto minimum = minimumSize();
	const auto bounds = boundingRect();
	if (minimum.width() > bounds.width() + 0.5
		|| minimum.height() > bounds.height() + 0.5) {
		const auto grown = QSizeF(
			std::max(minimum.width(), bounds.width()),
			std::max(minimum.height(), bounds.height()));
		if (grown.width() != bounds.width()) {
			_impl->settled = grown.width() - Handle();
		}
		setRect(QRectF(bounds.topLeft(), grown), true);
		return;
	}
	if (r.width() <= 0. || r.height() <= 0.) {
		r = paintRect();
		if (r.isEmpty()) {
			return;
		}
	}
	// A print (and its preview) takes the width the editor showed, which
	// its digits or its floor may have made wider than the width asked:
	// its bars stand centred where the editor had them, not at the left
	// of a narrower element.
	const auto asked = (_impl->shown > 0.)
		? _impl->shown
		: (_impl->asked > 0.)
		? _impl->asked
		: r.width();
	// The element never gets narrower or lower than its minimum, so the
	// bars are rendered for the size it keeps, not for a smaller one asked
	// for (a content change asks for the default width).
	const auto w = std::max(
		int(asked - 2. * InsetH()),
		int(std::ceil(minimum.width() - Handle() - 2. * InsetH() - 1e-6)));
	const auto h = std::max(
		int(r.height() - 2. * InsetV()),
		int(std::ceil(minimum.height() - getItemOffsetHeight() - 1e-6)));
	const auto size = imageSize(QSize(w, h));
	if (!_impl->error) {
		// The symbol's settings tell whether the content changed; a new
		// size alone only paints the kept encoding again.
		CodeRender::SetupBarCodeSymbol(_impl->zint, _impl->type, _impl->encodingText());
		const auto generation = _impl->zint.generation();
		if (_impl->renderedGeneration != generation
			|| _impl->renderedSize != size
			|| _impl->renderedDots != _impl->dotsPerUnit) {
			_impl->createBarCodeUseZint(size);
			_impl->renderedGeneration = generation;
			_impl->renderedSize = size;
			_impl->renderedDots = _impl->dotsPerUnit;
		}
	}
	if (size.width() <= 0 || size.height() <= 0) {
		update();
		return;
	}
	const auto wanted = QSizeF(
		std::max(minimum.width(), w + Handle()),
		std::max(minimum.height(), getItemOffsetHeight() + h));
	// The size kept is judged as the document writes it, so that the
	// element opened again keeps it too; a record being read is judged
	// as it stands.
	const auto kept = [&] {
		if (_impl->reading) {
			return bounds.size();
		}
		const auto paint = paintRect().size();
		return bounds.size() - paint + QSizeF(
			Json::AsWritten(paint.width()),
			Json::AsWritten(paint.height()));
	}();
	// A print settles its bars at whole dots of the width shown.
	const auto printed = (_impl->shown > 0.)
		&& std::abs(wanted.width() - bounds.width()) > 1e-6;
	if (printed
		|| qRound(wanted.width()) != qRound(kept.width())
		|| qRound(wanted.height()) != qRound(kept.height())) {
		_impl->settled = wanted.width() - Handle();
		// Bars settled to another width keep the height they were given.
		const auto height = (qRound(wanted.height()) == qRound(kept.height()))
			? bounds.height()
			: wanted.height();
		setRect(QRectF(bounds.topLeft(), QSizeF(wanted.width(), height)), false);
	} else {
		_impl->settled = paintRect().width();
	}
	update();
}

double BarCode::askedWidth() const {
	return _impl->asked;
}

double BarCode::committedWidth() const {
	return _impl->committed;
}

void BarCode::commitWidth() {
	_impl->committed = _impl->asked;
}

void BarCode::restoreWidth(double width) {
	if (width > 0. && std::abs(width - _impl->asked) > 1e-6) {
		_impl->asked = width;
		updateCode(QRectF());
	}
	commitWidth();
}

void BarCode::takeWidth(double width) {
	if (width > 0.) {
		_impl->asked = width;
		_impl->settled = paintRect().width();
	}
}

bool BarCode::fitsFrame() const {
	return (_impl->shown <= 0.)
		|| (paintRect().width() <= _impl->shown + 0.5);
}

void BarCode::setSettling(bool settling) {
	if (_impl->settling == settling) {
		return;
	}
	_impl->settling = settling;
	// The layout kept while settling has no image: the next update
	// lays out and, once settling ends, paints.
	_impl->renderedGeneration = -1;
	if (settling) {
		_impl->image = QImage();
	} else {
		updateCode(QRectF());
	}
}

double BarCode::shownWidth() const {
	return _impl->shown;
}

int BarCode::moduleDots() const {
	return (_impl->error || _impl->moduleUnits <= 0.)
		? 0
		: int(std::lround(_impl->moduleUnits * _impl->dotsPerUnit));
}

void BarCode::setText(const QString &text) {
	refreshCompletion();
	if (text == _impl->content) {
		_impl->revalidate();
		return;
	}
	// A bound element takes every row's content at the width asked of
	// it, which undo gives back with the rest of its frame; the width a
	// row's content made it grow to is not carried to the next row.
	const auto width = (isMatchExcel() && scene() && _impl->asked > 0.)
		? _impl->asked
		: double(st::defaultBarCodeItem.defaultWidth);
	_impl->error = !_impl->valid(text);
	_impl->content = text;
	_impl->font.fireUpdate();
	if (!isFixedWidth()) {
		const auto topLeft = rect().topLeft();
		_impl->asked = int(width);
		updateCode(QRectF(
			int(topLeft.x()),
			int(topLeft.y()),
			int(width),
			int(paintRect().height())));
	}
	notifyChanged();
}

void BarCode::prepareText(const QString &text) {
	if (text == _impl->content) {
		return;
	}
	const auto complete = !isMatchExcel();
	if (text.isEmpty()
		|| !Util::CodeUtil::isValidBarcode(text, _impl->type, complete)) {
		return;
	}
	auto zint = Zint::QZint();
	CodeRender::SetupBarCodeSymbol(
		zint,
		_impl->type,
		_impl->encodingText(text, complete));
	zint.encodeAhead();
}

void BarCode::setCodeType(const BarCodeType &type) {
	if (_impl->type == type) {
		return;
	}
	refreshCompletion();
	_impl->type = type;
	_impl->revalidate();
	_impl->font.fireUpdate();
	updateCode(QRectF());
	notifyChanged();
}

void BarCode::setTextPos(const BarCodeTextPos &pos) {
	if (_impl->textPos != pos) {
		_impl->textPos = pos;
		_impl->font.fireUpdate();
	}
	notifyChanged();
}

void BarCode::setFamily(const QString &family, bool force) {
	if (isLocked() || (!force && _impl->font.family() == family)) {
		return;
	}
	_impl->font.setFamily(family);
	notifyChanged();
}

void BarCode::setPixelSize(int size) {
	if (isLocked() || _impl->font.pixelSize() == size) {
		return;
	}
	_impl->font.setPixelSize(size);
	notifyChanged();
}

void BarCode::setBold(bool bold) {
	if (isLocked() || _impl->font.bold() == bold) {
		return;
	}
	_impl->font.setBold(bold);
	notifyChanged();
}

void BarCode::setItalic(bool italic) {
	if (isLocked() || _impl->font.italic() == italic) {
		return;
	}
	_impl->font.setItalic(italic);
	notifyChanged();
}

void BarCode::setUnderline(bool underline) {
	if (isLocked() || _impl->font.underline() == underline) {
		return;
	}
	_impl->font.setUnderline(underline);
	notifyChanged();
}

void BarCode::setBarCodeAlignType(Qt::Alignment alignment) {
	if (isLocked() || _impl->alignment == alignment) {
		return;
	}
	_impl->alignment = alignment;
	update();
	notifyChanged();
}

void BarCode::setFontId(int id) {
	if (_fontId != id) {
		_fontId = id;
		_impl->font.setFontId(id);
	}
}

void BarCode::setFontUrl(const QString &url) {
	if (_fontUrl != url) {
		_fontUrl = url;
		_impl->font.setFontUrl(url);
	}
}

void BarCode::setError(bool error) {
	refreshCompletion();
	if (isMatchExcel()) {
		_impl->revalidate();
	} else if (_impl->error == error) {
		return;
	} else {
		_impl->error = error;
	}
	update();
}

void BarCode::setMatchExcel(bool match) {
	Excel::setMatchExcel(match);
	refreshCompletion();
	_impl->revalidate();
	updateCode(QRectF());
}

std::function<void()> BarCode::keepLayout() {
	return [this, asked = _impl->asked, settled = _impl->settled] {
		_impl->asked = asked;
		_impl->settled = settled;
		// The bars as they were for the width asked.
		updateCode(QRectF());
	};
}

void BarCode::updatePaintRect() {
	Excel::updatePaintRect();
	updateCode(QRectF());
}

QVariant BarCode::itemChange(GraphicsItemChange change, const QVariant &value) {
	if (change == ItemSceneHasChanged) {
		if (const auto dots = CodeRender::SceneDotsPerUnit(graphicsScene())) {
			setDotsPerUnit(*dots);
		}
	}
	return Excel::itemChange(change, value);
}

nlohmann::json BarCode::serialization() const {
	auto result = nlohmann::json::object();
	CodeKeys::WriteCommon(result, *this);
	result["data"] = _impl->content.toStdString();
	result["textAttribution"] = _impl->font.textAttribution();
	result["codes"] = barCodeTypeName(_impl->type);
	result["layout"] = std::to_string(int(_impl->textPos));
	result["isFixedWidth"] = isFixedWidth();
	result["barCodeAlignType"] = barCodeAlignmentToInt();
	if (_impl->asked > 0.) {
		result[kAskedWidthKey] = _impl->asked;
	}
	return result;
}

void BarCode::paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) {
	refreshCompletion();
	drawCustomBackground(painter);
	const auto paint = paintRect();
	painter->save();
	auto font = _impl->font.font();
	if (_impl->alignment == Qt::AlignJustify) {
		font.setUnderline(false);
	}
	// The glyph cache smooths by the font's strategy whatever the hint:
	// a render without text antialiasing (the print page) gets whole dots.
	if (!painter->testRenderHint(QPainter::TextAntialiasing)) {
		font.setStyleStrategy(QFont::NoAntialias);
	}
	painter->setFont(font);
	painter->setPen(Qt::black);
	painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
	if (_impl->error) {
		const auto mark = CodeRender::ErrorMarkRect(paint, ErrorMarkSize());
		DrawErrorPicture(*painter, CodeArt::BarCodePlaceholder, mark, paint);
	} else if (isEanUpcBarCodeType(_impl->type)) {
		drawEanUpc(*painter, paint);
	} else {
		drawOrdinary(*painter, paint);
	}
	painter->restore();
	if (CodeRender::MarksShown(graphicsScene())
		&& (!fitsFrame() || CodeRender::PastLabel(*this))) {
		CodeRender::DrawOutgrownMark(*painter, paint);
	}
	Excel::paint(painter, option, widget);
}

void BarCode::drawOrdinary(QPainter &p, const QRectF &paint) {
	const auto left = paint.x() + InsetH();
	const auto top = paint.y() + InsetV();
	const auto W = paint.width() - 2. * InsetH();
	const auto display = _impl->displayText();
	const auto pos = _impl->textPos;
	const auto fh = (pos == BarCodeTextPos::Hidden)
		? 0.
		: _impl->fontHeight(display);
	const auto bars = int(paint.height() - fh - 2. * InsetV());
	auto text = QRectF(int(left), int(top), W, fh);
	auto barsTop = int(top);
	if (pos == BarCodeTextPos::Below) {
		text.moveTop(int(top) + bars - 1);
	} else if (pos == BarCodeTextPos::Above) {
		barsTop = int(top + fh);
	}
	p.setPen(st::defaultBarCodeItem.barColor->c);
	if (fh > 0.) {
		const auto underline = _impl->font.underline();
		if (_impl->alignment == Qt::AlignJustify && display.size() >= 2) {
			const auto metrics = QFontMetrics(p.font());
			auto advances = QVector<int>();
			advances.reserve(display.size());
			for (const auto ch : display) {
				advances.push_back(metrics.horizontalAdvance(ch));
			}
			const auto start = Handle() / 2.;
			const auto xs = CodeRender::JustifiedPositions(advances, start, int(W));
			for (auto i = 0; i != display.size(); ++i) {
				p.drawText(
					QRectF(xs[i], text.top(), advances[i], text.height()),
					Qt::AlignVCenter | Qt::AlignLeft,
					QString(display[i]));
			}
			if (underline) {
				const auto skip = std::max(style::ConvertScale(kUnderlineSkip), 1);
				const auto y = int(text.top() + metrics.ascent() + skip);
				p.drawLine(
					QPointF(start, y),
					QPointF(int(start + paint.width()), y));
			}
		} else if (_impl->alignment == Qt::AlignJustify) {
			p.drawText(text, Qt::AlignCenter, display);
		} else {
			p.drawText(text, int(_impl->alignment | Qt::AlignVCenter), display);
		}
	}
	if (!_impl->image.isNull() && bars > 0) {
		const auto target = QRectF(int(left), barsTop, int(W), bars);
		const auto &image = _impl->image;
		// A preview of the print averages the printer's dots into its
		// coarser pixels: a bar thinner than a pixel stays where it
		// prints, grey, where picking pixels would drop it.
		const auto t = p.deviceTransform();
		const auto shown = QSize(
			qRound(target.width() * std::hypot(t.m11(), t.m12())),
			qRound(target.height() * std::hypot(t.m21(), t.m22())));
		if (_impl->previewsPrint()
			&& !shown.isEmpty()
			&& shown.width() < image.width()) {
			p.drawImage(target, PreviewBars(image.scaled(
				shown,
				Qt::IgnoreAspectRatio,
				Qt::SmoothTransformation)));
		} else {
			p.drawImage(target, image);
		}
	}
}

void BarCode::drawEanUpc(QPainter &p, const QRectF &paint) {
	const auto left = paint.x() + InsetH();
	const auto top = paint.y() + InsetV();
	const auto W = paint.width() - 2. * InsetH();
	const auto H = paint.height() - 2. * InsetV();
	const auto display = _impl->displayText();
	const auto fh = _impl->fontHeight(display);
	const auto total = CodeRender::EanUpcGeometry(_impl->type).total();
	// The modules as laid out in the image: whole dots, centred.
	const auto module = (_impl->moduleUnits > 0.)
		? _impl->moduleUnits
		: (total > 0) ? (W / total) : 1.;
	const auto symbolLeft = left + _impl->symbolLeft;
	const auto bh = std::max(H - fh, 1.);
	const auto bandTop = top + bh;
	const auto bandHeight = H - bh;
	const auto th = std::min(fh, bandHeight);
	const auto text = QRectF(left, bandTop + bandHeight - th, W, th);
	const auto &image = _impl->image;
	if (!image.isNull() && image.width() > 0 && image.height() > 0) {
		const auto guards = CodeRender::GuardRows(_impl->type, image.height());
		const auto upper = image.height() - guards;
		p.drawImage(
			QRectF(left, top, W, bh).toRect(),
			image,
			QRect(0, 0, image.width(), upper));
		if (bandHeight > 0.) {
			p.drawImage(
				QRect(
					qRound(left),
					qRound(bandTop),
					qRound(W),
					std::max(1, qRound(std::min(kGuardModules * module, bandHeight)))),
				image,
				QRect(0, upper, image.width(), guards));
		}
	}
	p.setPen(st::defaultBarCodeItem.barColor->c);
	if (display.isEmpty() || W <= 0. || H <= 0. || th <= 0. || total <= 0) {
		return;
	}
	const auto chunks = CodeRender::EanUpcChunks(_impl->type, display);
	if (chunks.empty()) {
		p.drawText(text, int(_impl->alignment | Qt::AlignVCenter), display);
		return;
	}
	auto spans = std::vector<std::pair<QString, double>>();
	for (const auto &chunk : chunks) {
		spans.emplace_back(chunk.text, (chunk.end - chunk.start) * module);
	}
	// Digits wider than their group (a size the element cannot widen
	// for) are drawn smaller rather than cut or run into the guards.
	p.setFont(CodeRender::FontFittingSpans(p.font(), spans));
	const auto metrics = QFontMetricsF(p.font());
	for (const auto &chunk : chunks) {
		if (chunk.text.isEmpty()) {
			continue;
		}
		const auto x0 = symbolLeft + chunk.start * module;
		const auto x1 = symbolLeft + chunk.end * module;
		const auto span = x1 - x0;
		if (span < 1.) {
			continue;
		}
		auto tw = std::min(metrics.horizontalAdvance(chunk.text), span);
		if (tw <= 1.) {
			tw = 1.;
		}
		const auto x = CodeRender::ChunkTextLeft(chunk.alignment, x0, x1, tw);
		p.drawText(QRectF(x, text.top(), tw, th), Qt::AlignCenter, chunk.text);
	}
}

} // namespace Graphics::Item
