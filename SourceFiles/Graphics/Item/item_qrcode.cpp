#include "Graphics/Item/item_qrcode.h"

#include "Graphics/Item/barcode_render.h"
#include "Graphics/Item/code_art.h"
#include "Graphics/Item/item_code_keys.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/zint_painter.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"
#include "gsl/gsl"
#include "styles/style_Graphics.h"
#include "util/code_util.h"

#include <QtGui/QPainter>

#include <zint.h>

#include <algorithm>
#include <cmath>

namespace Graphics::Item {
namespace {

constexpr auto kKind = 5;
// The four corner handles.
constexpr auto kParts = 165;
constexpr auto kDefaultContent = "123456789";
constexpr auto kMarkShare = 0.4;
// The fewest dots a module of a printed symbol takes: at one dot a module
// some readers read QR Code and none reads Data Matrix or PDF417.
constexpr auto kMinModuleDots = 2;
constexpr auto kAskedWidthKey = "askedWidth";
constexpr auto kAskedHeightKey = "askedHeight";
// The resolution the frame was asked at, where it is not the one the
// element was written at.
constexpr auto kAskedDpiKey = "askedDpi";
// Scene units per inch at a reading ratio of one.
constexpr auto kUnitDpi = 203.;
// The label printers' resolutions.
constexpr int kPrinterDpis[] = { 203, 300 };

[[nodiscard]] int Inset() {
	return st::defaultQrCodeItem.paddingHorizontal;
}

[[nodiscard]] int InsetV() {
	return st::defaultQrCodeItem.paddingVertical;
}

[[nodiscard]] double Handle() {
	return Base::stretchSize().width();
}

[[nodiscard]] bool Same(double a, double b) {
	return qFuzzyCompare(a, b) || (qFuzzyIsNull(a) && qFuzzyIsNull(b));
}

[[nodiscard]] bool SameSize(QSizeF a, QSizeF b) {
	return Same(a.width(), b.width()) && Same(a.height(), b.height());
}

void SetUpZint(
		Zint::QZint &zint,
		QrcodeFormat format,
		QrcodeErrLevel level,
		const QString &content) {
	zint.setSymbol(QrCode::ZintSymbology(format));
	zint.setShowText(false);
	zint.setWhitespace(0);
	zint.setBorderWidth(0);
	zint.setBorderTypeValue(0);
	zint.setNoQuietZones(true);
	zint.setCompliantHeight(false);
	zint.setFgColor(Qt::black);
	zint.setBgColor(Qt::transparent);
	zint.setInputMode(UNICODE_MODE);
	zint.setText(content);
	zint.setOption1(QrCode::ZintOption(format, level));
}

} // namespace

class QrCode::Impl {
public:
	QString content = kDefaultContent;
	QrcodeFormat format = QrcodeFormat::QR;
	QrcodeErrLevel level = QrcodeErrLevel::Low;
	QImage image;
	QSizeF imageUnits;
	bool freeZoom = false;
	// The frame the symbol was last asked to fit, and the paint size it
	// settled on there: a render of the settled size (a new content,
	// another printer) fits the frame asked for, so the element does not
	// shrink from one render to the next. The frame is saved with the
	// element.
	QSizeF asked;
	QSizeF settled;
	QSizeF committed;
	// The printer's dots a unit where the frame was asked: at a printer of
	// another resolution the symbol takes the dots a module nearest the
	// size it settled on there, so the label keeps its size. 0: here.
	double askedDots = 0.;
	double committedDots = 0.;
	// Units per inch: 203 times the reading ratio.
	double unitDpi = kUnitDpi;
	// Read without the resolution it was asked at: the one of the label
	// printers whose symbol from the frame asked is the size written
	// (the paint size, less the insets; empty when not guessing).
	QSizeF written;
	// The frame is being read: it keeps the resolution it came with.
	bool readingFrame = false;
	// In a print scene: the paint size the editor showed, in the printer's
	// dots. The symbol settles within it as well.
	QSizeF shown;
	// The symbol took the frame (and what the editor showed) at or above
	// the fewest dots a module; the dots a module it settled on.
	bool fits = true;
	int moduleDots = 0;

	Zint::QZint zint;
	double dotsPerUnit = 1.;
	// What the kept image was rendered for.
	int renderedGeneration = -1;
	QSizeF renderedRequest;
	double renderedDots = 0.;
	double renderedAskedDots = 0.;
	bool renderedFreeZoom = false;
	int deferred = 0;
	int depth = 0;
};

QrCode::QrCode(
	const QPointF &pos,
	bool matchExcel,
	bool matchSerialNumber,
	bool isMirrorSelected,
	QGraphicsItem *parent)
: Excel(parent, matchExcel, matchSerialNumber, isMirrorSelected, false)
, _impl(std::make_unique<Impl>()) {
	EnsureCodeArt();
	_impl->dotsPerUnit = CodeRender::EditorDotsPerUnit();
	followPrinterDpi();
	const auto &st = st::defaultQrCodeItem;
	auto size = QSizeF(st.defaultWidth, st.defaultHeight);
	if (CurrentScene()) {
		if (const auto side = getInitHeight(); side < st.defaultHeight) {
			size = QSizeF(side, side);
		}
	}
	++_impl->deferred;
	setRect(
		QRectF(QPointF(), size + QSizeF(Handle(), Handle())),
		false);
	setText(kDefaultContent);
	setPos(pos);
	--_impl->deferred;
	const auto topLeft = rect().topLeft();
	updateCode(QRectF(QPointF(int(topLeft.x()), int(topLeft.y())), size));
	commitFrame();
}

QrCode::QrCode(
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
	// A preview of a print settles as the print does, in its units.
	const auto settles = printRendering || previewDots > 0.;
	_impl->dotsPerUnit = printRendering
		? 1.
		: (previewDots > 0.)
		? previewDots
		: CodeRender::EditorDotsPerUnit();
	followPrinterDpi();
	++_impl->deferred;
	_impl->freeZoom = true;
	setZValue(ReadZIndex(record, ZBand::Text));
	setText(Json::RequiredString(record, "data"));
	const auto codes = record.find("codes");
	if (codes == record.end()) {
		throw RecordError("codes");
	}
	setFormat(codes->is_number()
		? QrcodeFormat(Json::TruncateToInt(codes->get<double>()))
		: QrcodeFormat::QR);
	const auto height = Json::RequiredNumber(record, "height");
	const auto width = Json::RequiredNumber(record, "width");
	setRect(
		QRectF(
			0.,
			0.,
			width * ratio + Handle(),
			height * ratio + Handle()),
		false);
	// The frame asked for; a record without it was asked its own size.
	const auto asked = [&](const char *key, double stored) {
		const auto value = Json::OptionalNumber(record, key);
		return (value && std::isfinite(*value) && *value > 0.)
			? *value
			: stored;
	};
	const auto frame = QSizeF(
		asked(kAskedWidthKey, width) * ratio,
		asked(kAskedHeightKey, height) * ratio);
	_impl->unitDpi = kUnitDpi * ratio;
	if (const auto dpi = Json::OptionalNumber(record, kAskedDpiKey);
		dpi && std::isfinite(*dpi) && *dpi > 0.) {
		_impl->askedDots = *dpi / _impl->unitDpi;
	} else if (record.contains(kAskedWidthKey)) {
		_impl->written = QSizeF(
			width * ratio - 2. * Inset(),
			height * ratio - 2. * InsetV());
	}
	if (settles) {
		_impl->shown = QSizeF(width * ratio, height * ratio);
	}
	const auto shownCentre = boundingRect().center();
	setErrLevel(QrcodeErrLevel(Json::RequiredInt(record, "errorCorrectionLevel")));
	const auto y = Json::RequiredNumber(record, "y") * ratio;
	const auto x = Json::RequiredNumber(record, "x") * ratio;
	const auto placement = CodeKeys::ReadPlacement(
		record,
		QPointF(x, y),
		isMirrorSelected);
	--_impl->deferred;
	_impl->readingFrame = true;
	updateCode(QRectF(QPointF(), frame));
	_impl->readingFrame = false;
	_impl->written = QSizeF();
	CodeKeys::Finish(*this, placement, record, matchExcel, matchSerialNumber);
	if (settles && placement.rotation != 0) {
		// A turned symbol turns about the rectangle the editor showed, as
		// there: it keeps the corner it starts from and grows or shrinks
		// from it as the same symbol upright does.
		setTransformOriginPoint(shownCentre);
	}
	EnsureCodeArt();
	commitFrame();
}

QrCode::~QrCode() = default;

int QrCode::ID() const {
	return kKind;
}

QString QrCode::text() const {
	return _impl->content;
}

int QrCode::part() const {
	return kParts;
}

QrcodeFormat QrCode::format() const {
	return _impl->format;
}

QrcodeErrLevel QrCode::errLevel() const {
	return _impl->level;
}

bool QrCode::isFreeZoom() const {
	return _impl->freeZoom;
}

QImage QrCode::image() const {
	return _impl->image;
}

QSizeF QrCode::imageSize() const {
	return _impl->imageUnits;
}

QSizeF QrCode::symbolModules() const {
	auto &zint = _impl->zint;
	return (!_impl->image.isNull() && zint.encode())
		? QSizeF(zint.vectorWidth(), zint.vectorHeight())
		: QSizeF();
}

double QrCode::dotsPerUnit() const {
	return _impl->dotsPerUnit;
}

bool QrCode::fitsFrame() const {
	return _impl->fits || !canShowContent() || _impl->image.isNull();
}

int QrCode::moduleDots() const {
	return _impl->image.isNull() ? 0 : _impl->moduleDots;
}

void QrCode::setSettling(bool settling) {
	if (_impl->zint.sizeOnly() == settling) {
		return;
	}
	// A new setting is a new encoding: the symbol is made again.
	_impl->zint.setSizeOnly(settling);
	if (!settling) {
		updateCode(QRectF());
	}
}

QByteArray QrCode::settleKey(const QString &content) const {
	const auto format = drawnFormat();
	const auto shows = !content.isEmpty()
		&& content.size() <= kMaxContentLength
		&& (format != QrcodeFormat::DataMatrix
			|| Util::CodeUtil::isValidQrcode(content, format));
	if (!shows) {
		// No symbol: the rectangle as it is, a PDF417 of no ASCII text
		// three times as wide as high.
		const auto ascii = !content.isEmpty()
			&& content.toUtf8().size() == content.size();
		return QByteArray(ascii ? "-a" : "-");
	}
	// The symbol's modules follow the kinds of its characters.
	return CodeRender::SizeClasses(content).toUtf8();
}

void QrCode::appendSettleState(QByteArray &to) const {
	const auto &impl = *_impl;
	const double values[] = {
		impl.asked.width(),
		impl.asked.height(),
		impl.askedDots,
		impl.settled.width(),
		impl.settled.height(),
	};
	to.append(reinterpret_cast<const char*>(values), sizeof(values));
}

int QrCode::MinModuleDots() {
	return kMinModuleDots;
}

QSizeF QrCode::frameHolding(const QStringList &contents) const {
	const auto format = drawnFormat();
	const auto dots = _impl->dotsPerUnit;
	if (format == QrcodeFormat::PDF417 || dots <= 0.) {
		return QSizeF();
	}
	auto across = 0.;
	for (const auto &content : contents) {
		if (content.isEmpty()
			|| content.size() > kMaxContentLength
			|| (format == QrcodeFormat::DataMatrix
				&& !Util::CodeUtil::isValidQrcode(content, format))) {
			continue;
		}
		auto zint = Zint::QZint();
		SetUpZint(zint, format, _impl->level, content);
		if (zint.encode()) {
			across = std::max({
				across,
				double(zint.vectorWidth()),
				double(zint.vectorHeight()) });
		}
	}
	if (across <= 0.) {
		return QSizeF();
	}
	const auto side = across * kMinModuleDots / dots;
	return QSizeF(side + 2. * Inset(), side + 2. * InsetV());
}

QrcodeFormat QrCode::drawnFormat() const {
	const auto format = _impl->format;
	return (format == QrcodeFormat::PDF417 || format == QrcodeFormat::DataMatrix)
		? format
		: QrcodeFormat::QR;
}

int QrCode::codeFormat() const {
	return int(drawnFormat());
}

void QrCode::setCodeFormat(int format) {
	setFormat((format == 1 || format == 2)
		? QrcodeFormat(format)
		: QrcodeFormat::QR);
}

bool QrCode::canShowContent() const {
	const auto &content = _impl->content;
	if (content.isEmpty() || content.size() > kMaxContentLength) {
		return false;
	} else if (drawnFormat() == QrcodeFormat::DataMatrix) {
		return Util::CodeUtil::isValidQrcode(content, QrcodeFormat::DataMatrix);
	}
	return true;
}

bool QrCode::pdf417NotAscii() const {
	if (drawnFormat() != QrcodeFormat::PDF417) {
		return false;
	}
	const auto &content = _impl->content;
	return content.isEmpty() || content.toUtf8().size() != content.size();
}

int QrCode::ZintSymbology(QrcodeFormat format) {
	switch (format) {
	case QrcodeFormat::PDF417: return BARCODE_PDF417;
	case QrcodeFormat::DataMatrix: return BARCODE_DATAMATRIX;
	default: return BARCODE_QRCODE;
	}
}

int QrCode::ZintOption(QrcodeFormat format, QrcodeErrLevel level) {
	// A level from a file outside 0..3 is held at the nearest one.
	const auto value = std::clamp(int(level), 0, 3);
	switch (format) {
	case QrcodeFormat::PDF417: return 2 * value + 2;
	case QrcodeFormat::DataMatrix: return -1;
	default: return value + 1;
	}
}

QSizeF QrCode::minimumSize() const {
	const auto &st = st::defaultQrCodeItem;
	const auto width = st.minWidth + 2. * Inset() + Handle();
	auto height = st.minHeight + 2. * InsetV() + Handle();
	if (pdf417NotAscii()) {
		height = int(width) / 3;
	}
	return QSizeF(width, height);
}

double QrCode::widthDivHeight() const {
	if (drawnFormat() == QrcodeFormat::QR) {
		return 1.;
	} else if (pdf417NotAscii()) {
		return 3.;
	}
	const auto image = _impl->imageUnits;
	return (image.width() + 2. * Inset() + Handle())
		/ (image.height() + 2. * InsetV() + Handle());
}

void QrCode::setText(const QString &text) {
	if (isLocked() || _impl->content == text) {
		return;
	}
	_impl->content = text;
	updateCode(QRectF());
}

void QrCode::prepareText(const QString &text) {
	if (isLocked() || _impl->content == text) {
		return;
	}
	auto zint = Zint::QZint();
	SetUpZint(zint, drawnFormat(), _impl->level, text);
	// While settling, the encoding asked for is the size alone.
	zint.setSizeOnly(_impl->zint.sizeOnly());
	zint.encodeAhead();
}

void QrCode::setFormat(QrcodeFormat format) {
	if (isLocked()) {
		return;
	}
	_impl->format = format;
	updateCode(QRectF());
	notifyChanged();
}

void QrCode::setErrLevel(QrcodeErrLevel level) {
	if (isLocked()) {
		return;
	}
	_impl->level = level;
	updateCode(QRectF());
	notifyChanged();
}

void QrCode::setFreeZoom(bool freeZoom) {
	_impl->freeZoom = freeZoom;
}

void QrCode::takeRect(const QRectF &rect) {
	++_impl->deferred;
	setRect(rect, false);
	--_impl->deferred;
	_impl->settled = paintRect().size();
}

QSizeF QrCode::askedFrame() const {
	return _impl->asked;
}

QSizeF QrCode::committedFrame() const {
	return _impl->committed;
}

void QrCode::commitFrame() {
	_impl->committed = _impl->asked;
	_impl->committedDots = _impl->askedDots;
}

double QrCode::askedDots() const {
	return (_impl->askedDots > 0.) ? _impl->askedDots : _impl->dotsPerUnit;
}

double QrCode::committedDots() const {
	return (_impl->committedDots > 0.)
		? _impl->committedDots
		: _impl->dotsPerUnit;
}

double QrCode::stepAskedDots() const {
	return _impl->askedDots;
}

double QrCode::stepCommittedDots() const {
	return _impl->committedDots;
}

void QrCode::restoreFrame(QSizeF frame, double dots) {
	dots = std::max(dots, 0.);
	if (!frame.isEmpty()
		&& (!SameSize(frame, _impl->asked) || dots != _impl->askedDots)) {
		_impl->asked = frame;
		_impl->askedDots = dots;
		_impl->readingFrame = true;
		updateCode(QRectF(paintRect().topLeft(), frame));
		_impl->readingFrame = false;
	}
	commitFrame();
}

void QrCode::takeFrame(QSizeF frame, double dots) {
	_impl->asked = frame;
	_impl->askedDots = std::max(dots, 0.);
	_impl->settled = paintRect().size();
}

void QrCode::followPrinterDpi() {
	LabelPrinterDpiChanges(
	) | rpl::start_with_next([this](rpl::empty_value) {
		if (const auto dots = CodeRender::SceneDotsPerUnit(graphicsScene())) {
			setDotsPerUnit(*dots);
		}
	}, lifetime());
}

void QrCode::setDotsPerUnit(double dots) {
	if (_impl->dotsPerUnit != dots) {
		_impl->dotsPerUnit = dots;
		updateCode(QRectF());
	}
}

void QrCode::updatePaintRect() {
	Excel::updatePaintRect();
	updateCode(QRectF());
}

QImage QrCode::createQrCodeUseZint(QSizeF &size) {
	auto &impl = *_impl;
	const auto format = drawnFormat();
	const auto square = (format != QrcodeFormat::PDF417);
	if (square) {
		size.setHeight(size.width());
	}
	if (size.width() <= 0. || (!square && size.height() <= 0.)) {
		impl.image = QImage();
		impl.imageUnits = QSizeF();
		return impl.image;
	}
	auto &zint = impl.zint;
	SetUpZint(zint, format, impl.level, impl.content);
	const auto generation = zint.generation();
	if (impl.renderedGeneration == generation
		&& impl.renderedRequest == size
		&& impl.renderedDots == impl.dotsPerUnit
		&& impl.renderedAskedDots == impl.askedDots
		&& impl.written.isEmpty()
		&& impl.renderedFreeZoom == impl.freeZoom) {
		if (!impl.image.isNull()) {
			size = impl.imageUnits;
		}
		return impl.image;
	}
	impl.renderedGeneration = generation;
	impl.renderedRequest = size;
	impl.renderedDots = impl.dotsPerUnit;
	impl.renderedAskedDots = impl.askedDots;
	impl.renderedFreeZoom = impl.freeZoom;
	impl.image = QImage();
	impl.imageUnits = QSizeF();
	impl.fits = true;
	impl.moduleDots = 0;
	if (!zint.encode()) {
		return impl.image;
	}
	const auto vw = zint.vectorWidth();
	const auto vh = zint.vectorHeight();
	// Every module takes the same whole dots, the most that fit the frame
	// and never fewer than a reader needs; the image is the symbol,
	// nothing around. A PDF417 follows its height with free zoom on (the
	// height asked differing from the width), else its width.
	const auto byHeight = !square
		&& impl.freeZoom
		&& size.height() > 0.
		&& size.height() != size.width();
	const auto across = byHeight ? vh : square ? std::max(vw, vh) : vw;
	const auto side = byHeight ? size.height() : size.width();
	// The most modules of whole dots that fit the frame at a printer: the
	// frame in whole dots, a size in scene units times the dots a unit
	// may fall a hair short of them.
	const auto mostFitting = [&](double dots) {
		const auto whole = std::max(int(std::lround(side * dots)), 1);
		return int(std::floor(whole / double(across)));
	};
	// The size the symbol settles on from the frame at a printer.
	const auto settledSide = [&](double dots) {
		return std::max(mostFitting(dots), kMinModuleDots) * double(across) / dots;
	};
	if (!impl.written.isEmpty()) {
		// Read without the resolution it was asked at: the label
		// printer's whose symbol is the size written, this one first.
		constexpr auto kSlack = 1e-2;
		const auto here = impl.dotsPerUnit;
		const auto written = byHeight
			? impl.written.height()
			: impl.written.width();
		if (std::abs(settledSide(here) - written) >= kSlack) {
			for (const auto dpi : kPrinterDpis) {
				const auto dots = dpi / impl.unitDpi;
				if (std::abs(dots - here) > 1e-9
					&& std::abs(settledSide(dots) - written) < kSlack) {
					impl.askedDots = dots;
				}
			}
		}
		impl.written = QSizeF();
	}
	const auto askedDots = (impl.askedDots > 0.)
		? impl.askedDots
		: impl.dotsPerUnit;
	auto fitting = mostFitting(impl.dotsPerUnit);
	// The frame asked holds the symbol at the fewest dots a module or more.
	auto holds = (fitting >= kMinModuleDots);
	if (std::abs(askedDots - impl.dotsPerUnit) > 1e-9) {
		// Asked at a printer of another resolution: the dots a module
		// nearest the size it settled on there; it holds where it held
		// there or holds here.
		holds = holds || (mostFitting(askedDots) >= kMinModuleDots);
		fitting = int(std::lround(
			settledSide(askedDots) * impl.dotsPerUnit / across));
	}
	if (!impl.shown.isEmpty()) {
		// Within the rectangle the editor showed as well; a fraction of
		// a dot short of it (the size came through a float ratio) counts.
		constexpr auto kSlack = 1e-3;
		const auto wide = std::floor(
			(impl.shown.width() - 2. * Inset()) * impl.dotsPerUnit + kSlack);
		const auto high = std::floor(
			(impl.shown.height() - 2. * InsetV()) * impl.dotsPerUnit + kSlack);
		fitting = std::min({
			fitting,
			int(std::floor(wide / vw)),
			int(std::floor(high / vh)),
		});
	}
	// Less than a reader needs: the symbol takes the fewest dots, more
	// room than it has, and the element says so.
	impl.fits = holds && (fitting >= kMinModuleDots);
	const auto module = std::max(fitting, kMinModuleDots);
	impl.moduleDots = module;
	const auto dots = QSize(
		int(std::lround(vw * module)),
		int(std::lround(vh * module)));
	const auto layout = Zint::DotLayout{
		.moduleWidth = module,
		.moduleHeight = module,
	};
	impl.image = Zint::PaintWholeDots(
		zint,
		dots,
		layout,
		std::move(impl.image));
	if (!impl.image.isNull()) {
		impl.imageUnits = QSizeF(dots) / impl.dotsPerUnit;
		size = impl.imageUnits;
	}
	return impl.image;
}

void QrCode::updateCode(QRectF r) {
	// A new rectangle brings the element back here; a few rounds settle
	// it, more would only repeat them.
	constexpr auto kDepthLimit = 4;
	if (_impl->deferred > 0 || _impl->depth >= kDepthLimit) {
		return;
	}
	++_impl->depth;
	const auto guard = gsl::finally([&] { --_impl->depth; });
	if (r.width() <= 0. || r.height() <= 0.) {
		r = paintRect();
		if (r.isEmpty()) {
			return;
		}
	}
	auto &impl = *_impl;
	if (!SameSize(r.size(), impl.settled)) {
		impl.asked = r.size();
		if (!impl.readingFrame) {
			impl.askedDots = 0.;
		}
	}
	const auto bounds = boundingRect();
	const auto paint = paintRect();
	const auto format = drawnFormat();
	if (!canShowContent()) {
		auto height = bounds.height();
		if (format == QrcodeFormat::PDF417 && paint.height() == paint.width()) {
			height = std::round(bounds.width() / 3.);
		} else if (format != QrcodeFormat::PDF417
			&& paint.width() > paint.height()) {
			height = bounds.width();
		}
		if (height != bounds.height()) {
			setRect(QRectF(bounds.topLeft(), QSizeF(bounds.width(), height)), false);
		}
		update();
		return;
	}
	auto requested = QSizeF(
		impl.asked.width() - 2. * Inset(),
		impl.asked.height() - 2. * InsetV());
	if (format == QrcodeFormat::PDF417 && !impl.freeZoom) {
		requested.setHeight(1.);
	}
	const auto image = createQrCodeUseZint(requested);
	if (requested.width() <= 0. || requested.height() <= 0. || image.isNull()) {
		// A symbol zint cannot make leaves the rectangle as it is.
		update();
		return;
	}
	const auto wanted = QSizeF(
		impl.imageUnits.width() + 2. * Inset(),
		impl.imageUnits.height() + 2. * InsetV());
	impl.settled = wanted;
	if (SameSize(wanted, paint.size())) {
		update();
		return;
	}
	// The bindable base adds the tab of a bound element below the handle.
	const auto size = QSizeF(wanted.width() + Handle(), wanted.height() + Handle());
	// A corner dragged by the user keeps the opposite corner in place.
	auto x = bounds.x();
	auto y = bounds.y();
	if (pressed
		&& (currentPart == DirectPart::TopLeft
			|| currentPart == DirectPart::TopRight)) {
		y -= size.height() - bounds.height();
	}
	if (pressed
		&& (currentPart == DirectPart::TopLeft
			|| currentPart == DirectPart::BottomLeft)) {
		x -= size.width() - bounds.width();
	}
	setRect(QRectF(QPointF(x, y), size), false);
	update();
}

QVariant QrCode::itemChange(GraphicsItemChange change, const QVariant &value) {
	if (change == ItemSceneHasChanged) {
		if (const auto dots = CodeRender::SceneDotsPerUnit(graphicsScene())) {
			setDotsPerUnit(*dots);
		}
	}
	return Excel::itemChange(change, value);
}

QSizeF QrCode::shownFrame() const {
	return _impl->shown;
}

nlohmann::json QrCode::serialization() const {
	auto result = nlohmann::json::object();
	CodeKeys::WriteCommon(result, *this);
	result["data"] = _impl->content.toStdString();
	result["codes"] = int(_impl->format);
	result["errorCorrectionLevel"] = int(_impl->level);
	if (const auto asked = _impl->asked; !asked.isEmpty()) {
		result[kAskedWidthKey] = asked.width();
		result[kAskedHeightKey] = asked.height();
		if (_impl->askedDots > 0.
			&& std::abs(_impl->askedDots - _impl->dotsPerUnit) > 1e-9) {
			result[kAskedDpiKey] = int(std::lround(
				_impl->askedDots * _impl->unitDpi));
		}
	}
	return result;
}

void QrCode::drawEmptyBg(QPainter *painter) {
	const auto paint = paintRect();
	DrawCodeArt(
		*painter,
		(drawnFormat() == QrcodeFormat::PDF417)
			? CodeArt::Pdf417Placeholder
			: CodeArt::QrCodePlaceholder,
		paint);
	const auto side = kMarkShare * paint.height();
	const auto corner = QPointF(int(paint.x()), int(paint.y()));
	const auto mark = QRect(
		int(std::lround(corner.x() + (paint.width() - side) / 2.)),
		int(std::lround(corner.y() + (paint.height() - side) / 2.)),
		int(side),
		int(side));
	DrawCodeArt(*painter, CodeArt::ErrorMark, mark);
}

void QrCode::paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) {
	drawCustomBackground(painter);
	const auto paint = paintRect();
	if (canShowContent()) {
		if (!_impl->image.isNull()) {
			painter->save();
			painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
			painter->drawImage(
				QRectF(
					QPointF(paint.x() + Inset(), paint.y() + InsetV()),
					QSizeF(_impl->imageUnits)),
				_impl->image);
			painter->restore();
		}
	} else {
		drawEmptyBg(painter);
	}
	if (CodeRender::MarksShown(graphicsScene())
		&& (!fitsFrame() || CodeRender::PastLabel(*this))) {
		CodeRender::DrawOutgrownMark(*painter, paint);
	}
	Excel::paint(painter, option, widget);
}

} // namespace Graphics::Item
