/*
 * Draws a ruler whose range, length and units decide where ticks and numbers fall.
 * ComputeRulerTicks() turns the scale into ticks, labels() gives the numbers their rectangles, and
 * drawTicker() paints both. paintEvent() either has paintRuler() draw straight onto the widget or
 * copies pictures that paintRuler() made earlier, one plain and one wholly covered by the band.
 * The cache is checked against a key on each such paint, so the setters only store values and ask
 * for an update.
 */
#include "Graphics/widgets/ruler_bar.h"

#include "core/application.h"
#include "styles/style_Graphics.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"

#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QStyleOption>

#include <array>
#include <cmath>
#include <cstdio>

namespace Graphics {
namespace {

constexpr auto kLabelSteps = 16;
constexpr auto kLevels = 5;

constexpr auto kMillimetreSteps = std::array<double, kLabelSteps>{
	1, 2, 5, 10, 25, 50, 100, 250, 500, 1000, 2500, 5000, 10000, 25000,
	50000, 100000 };
// Divisors of the chosen step, coarsest level first: a step of 25 gives ticks at every 25, 5, 2.5,
// 0.5 and 0.25.
constexpr auto kMillimetreSubdivisions = std::array<double, kLevels>{
	1, 5, 10, 50, 100 };
constexpr auto kInchSteps = std::array<double, kLabelSteps>{
	0.25, 0.5, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096,
	8192 };
constexpr auto kInchSubdivisions = std::array<double, kLevels>{
	1, 2, 4, 8, 16 };

const auto kTickColor = QColor(0xDB, 0xDB, 0xDB);
const auto kTextColor = QColor(0x7A, 0x7A, 0x7A);
const auto kBandColor = QColor(10, 151, 115, 41);

// A tick loop of more levels than this is refused (a bad range).
constexpr auto kMaxTicksPerLevel = 100000;

// Both are shared by all rulers, not kept per widget.
auto PicturesEnabled = true;
auto PictureCopies = 0;

[[nodiscard]] bool UnitsAreMillimetres() {
	return !Core::IsAppLaunched() || Core::App().isUnitsOfLengthMM();
}

} // namespace

std::vector<RulerTick> ComputeRulerTicks(const RulerScale &scale) {
	auto result = std::vector<RulerTick>();
	const auto range = scale.upper - scale.lower;
	if (!std::isfinite(scale.lower)
		|| !std::isfinite(scale.upper)
		|| !std::isfinite(scale.maxSize)
		|| range == 0.
		|| scale.length <= 0) {
		return result;
	}
	const auto &steps = scale.millimetres ? kMillimetreSteps : kInchSteps;
	const auto &subdivisions = scale.millimetres
		? kMillimetreSubdivisions
		: kInchSubdivisions;
	// Pixels per unit, negative when upper is below lower, which is why distances use its absolute
	// value. A range from 0 to 100 over 400 pixels gives 4.
	const auto increment = scale.length / range;
	const auto h = scale.digitHeight;

	const auto digits = QString::number(
		static_cast<long long>(std::ceil(scale.maxSize))).size();
	// Room is reckoned as if a digit were as wide as the font is high. With maxSize 100 and h 12
	// the distance must exceed 2 * (3 * 12 + 1) = 74 pixels; at 4 pixels per unit a step of 10
	// gives 40 and 25 gives 100, so 25 is taken. If nothing fits, the last step stays.
	auto s = kLabelSteps - 1;
	for (auto i = 0; i != kLabelSteps; ++i) {
		if (steps[i] * std::abs(increment) > 2. * (digits * h + 1)) {
			s = i;
			break;
		}
	}
	const auto labelSpacing = std::abs(increment * steps[s]);

	auto tickLength = 0;
	// Runs from the finest level to the coarsest, so that longer ticks come later in the result
	// and cover shorter ones at the same place.
	for (auto i = kLevels - 1; i >= 0; --i) {
		const auto spacing = (i == 1 && s == 1)
			? 1.
			: steps[s] / subdivisions[i];
		if (!(spacing * std::abs(increment) > scale.minStep)) {
			continue;
		}
		// With a thickness of 20 the five levels get lengths 3, 4, 5, 9 and 19. Taking at least
		// one more than the previous length keeps them growing on a thin ruler.
		const auto ideal = scale.thickness / (i + 1) - 1;
		tickLength = std::max(tickLength + 1, ideal);
		const auto low = std::min(scale.lower, scale.upper);
		const auto high = std::max(scale.lower, scale.upper);
		// Widens the range to whole spacings: -3 to 12 at spacing 5 becomes -5 to 15, so ticks may
		// lie outside the bar.
		const auto start = std::floor(low / spacing) * spacing;
		const auto end = std::ceil(high / spacing) * spacing;
		if ((end - start) / spacing > kMaxTicksPerLevel) {
			continue;
		}
		// Ticks are counted from the value 0, not from the ruler's start: a
		// thinned-out row of numbers then keeps whole steps (0, 1, 2 and
		// not -0.5, 0, 0.5, 1.5) wherever the ruler begins. Each value is
		// taken from its own index so that no error adds up along the row.
		const auto first = static_cast<long long>(std::llround(start / spacing));
		const auto last = static_cast<long long>(std::llround(end / spacing));
		for (auto k = first; k <= last; ++k) {
			const auto v = double(k) * spacing;
			// Rounds to the nearest pixel, halves upward; the small term keeps a half that came
			// out slightly low from rounding down.
			const auto pos = int(std::floor(
				(v - scale.lower) * increment + 1e-12 + 0.5));
			auto tick = RulerTick{
				.position = pos,
				.length = tickLength,
				.value = v,
			};
			// Only the coarsest level carries numbers, so none appears twice. With h 12 and ticks
			// 60 pixels apart, more than 36 but not more than 72, just the even k are labelled; at
			// 36 or less, just the multiples of 4.
			if (i == 0) {
				tick.labeled = (labelSpacing > 6. * h || k % 2 == 0)
					&& (labelSpacing > 3. * h || k % 4 == 0);
			}
			result.push_back(tick);
		}
	}
	return result;
}

QString RulerLabel(double value, bool millimetres) {
	const auto integer = static_cast<long long>(std::trunc(value));
	// 5000 becomes "5k", while 1000 and 2500 are written out.
	if (millimetres
		&& std::llabs(integer) >= 2000
		&& integer % 1000 == 0) {
		return QString::number(integer / 1000) + 'k';
	}
	if (std::abs(value) < 1e-9) {
		value = 0.;
	}
	const auto nearest = std::floor(value + 0.5);
	char buffer[64] = { 0 };
	if (std::abs(value - nearest) < 1e-9) {
		std::snprintf(buffer, sizeof(buffer), "%d", int(nearest));
		return QString::fromLatin1(buffer);
	}
	// The finest labelled step is a quarter inch: two decimals read every
	// label as the value where it stands.
	std::snprintf(buffer, sizeof(buffer), "%.2f", value);
	auto result = QString::fromLatin1(buffer);
	// "0.50" becomes "0.5"; whole numbers have returned above, so the zero of 10 is not touched.
	while (result.endsWith('0')) {
		result.chop(1);
	}
	return result;
}

RulerBar::RulerBar(Qt::Orientation orientation, QGraphicsView *view)
: RpWidget(view)
, _orientation(orientation) {
	setFont(st::normalFont);
	Ui::SetStyleSheet(this, "QWidget{background-color: #efefef;}");
	// The paint covers the ruler: nothing under it is painted first.
	setAttribute(Qt::WA_OpaquePaintEvent);
}

void RulerBar::setRange(double lower, double upper, double maxSize) {
	_lower = lower;
	_upper = upper;
	_maxSize = maxSize;
	update();
}

// The band is given in pixels along the ruler, not in its units. It is no part of the picture key,
// so moving it does not by itself make a new picture.
void RulerBar::updatePojection(double start, double end) {
	_projectionStart = start;
	_projectionEnd = end;
	update();
}

Qt::Orientation RulerBar::orientation() const {
	return _orientation;
}

double RulerBar::lower() const {
	return _lower;
}

double RulerBar::upper() const {
	return _upper;
}

double RulerBar::maxSize() const {
	return _maxSize;
}

double RulerBar::projectionStart() const {
	return _projectionStart;
}

double RulerBar::projectionEnd() const {
	return _projectionEnd;
}

// The step is chosen by the height of the widget's font, while the numbers are painted in
// tickFont(); the picture key therefore holds both fonts.
RulerScale RulerBar::scale() const {
	const auto horizontal = (_orientation == Qt::Horizontal);
	return RulerScale{
		.lower = _lower,
		.upper = _upper,
		.maxSize = _maxSize,
		.length = horizontal ? width() : height(),
		.thickness = horizontal ? height() : width(),
		.digitHeight = QFontMetrics(font()).height(),
		.minStep = st::rulerBar.minStep,
		.millimetres = UnitsAreMillimetres(),
	};
}

void RulerBar::SetCacheEnabled(bool enabled) {
	PicturesEnabled = enabled;
}

int RulerBar::Copies() {
	return PictureCopies;
}

QFont RulerBar::tickFont() const {
	auto result = font();
	result.setPixelSize(std::max(1, style::ConvertScale(10)));
	return result;
}

std::optional<QRect> RulerBar::projectionRect() const {
	if (std::abs(_projectionStart - _projectionEnd) < 0.001) {
		return std::nullopt;
	}
	// Both values are cut to whole pixels, so a band from 10.2 to 10.9 has length 0; paintEvent()
	// then paints directly.
	const auto start = int(_projectionStart);
	const auto length = int(_projectionEnd - _projectionStart);
	return (_orientation == Qt::Horizontal)
		? QRect(start, 0, length, height())
		: QRect(0, start, width(), length);
}

// Any new input of paintRuler() that can change has to join this key or reset the pictures, or a
// stale picture is copied.
RulerBar::PictureKey RulerBar::pictureKey(qreal ratio) const {
	return PictureKey{
		.lower = _lower,
		.upper = _upper,
		.maxSize = _maxSize,
		.size = size(),
		.ratio = ratio,
		.millimetres = UnitsAreMillimetres(),
		.font = font(),
		.tickFont = tickFont(),
	};
}

void RulerBar::paintEvent(QPaintEvent*) {
	auto p = QPainter(this);
	const auto band = projectionRect();
	const auto target = p.paintEngine()
		? p.paintEngine()->paintDevice()
		: nullptr;
	const auto image = (target && target->devType() == QInternal::Image)
		? static_cast<QImage*>(target)
		: nullptr;
	const auto format = image ? image->format() : QImage::Format_Invalid;
	const auto ratio = image ? image->devicePixelRatioF() : 1.;
	// A picture is copied pixel for pixel only onto whole device pixels.
	const auto t = p.deviceTransform();
	const auto whole = [](qreal value) {
		return value == std::round(value);
	};
	// A height of 21 at ratio 1.5 is 31.5 device pixels, not whole, so such a ruler is painted
	// directly.
	const auto copies = image
		&& (format == QImage::Format_RGB32
			|| format == QImage::Format_ARGB32_Premultiplied)
		&& t.type() <= QTransform::TxScale
		&& t.m11() == ratio
		&& t.m22() == ratio
		&& whole(t.dx())
		&& whole(t.dy())
		&& whole(width() * ratio)
		&& whole(height() * ratio);
	// A band of no width or turned inside out is drawn as it comes.
	const auto plainBand = !band || (band->width() > 0 && band->height() > 0);
	if (!PicturesEnabled || !copies || !plainBand || size().isEmpty()) {
		paintRuler(&p, band);
		return;
	}
	const auto key = pictureKey(ratio);
	if (!_pictures
		|| _pictures->key != key
		|| _pictures->plain.format() != format) {
		// Replacing the pair also drops the banded picture, which is made again only once a band
		// is shown.
		_pictures = Pictures{
			.key = key,
			.plain = picture(key, format, std::nullopt),
		};
	}
	++PictureCopies;
	p.drawImage(QPoint(), _pictures->plain);
	if (band) {
		if (_pictures->banded.isNull()) {
			_pictures->banded = picture(key, format, rect());
		}
		// The banded picture has the band over the whole ruler, and the clip lets through just the
		// current part. Intersecting keeps a clip that is already set.
		p.setClipRect(*band, Qt::IntersectClip);
		p.drawImage(QPoint(), _pictures->banded);
	}
}

QImage RulerBar::picture(
		const PictureKey &key,
		QImage::Format format,
		const std::optional<QRect> &band) {
	auto result = QImage(
		(QSizeF(key.size) * key.ratio).toSize(),
		format);
	// Set before the painter starts, so that paintRuler() works in the same logical coordinates as
	// on the widget.
	result.setDevicePixelRatio(key.ratio);
	result.fill(Qt::transparent);
	auto p = QPainter(&result);
	paintRuler(&p, band);
	return result;
}

void RulerBar::changeEvent(QEvent *e) {
	// The style, the palette or the state may change how the ruler looks.
	_pictures.reset();
	RpWidget::changeEvent(e);
}

void RulerBar::paintRuler(QPainter *p, const std::optional<QRect> &band) {
	p->setFont(tickFont());

	p->fillRect(rect(), _background);
	// A QWidget subclass that paints itself has to draw PE_Widget for its style sheet background
	// to appear.
	auto option = QStyleOption();
	option.initFrom(this);
	style()->drawPrimitive(QStyle::PE_Widget, &option, p, this);

	if (band) {
		p->save();
		p->setPen(Qt::NoPen);
		p->setBrush(kBandColor);
		p->drawRect(*band);
		p->restore();
	}

	p->setPen(QPen(kTickColor, 1, Qt::SolidLine));
	if (_orientation == Qt::Horizontal) {
		p->drawLine(0, height() - 1, width() - 1, height() - 1);
	} else {
		p->drawLine(width() - 1, 0, width() - 1, height() - 1);
	}
	drawTicker(p);
}

std::optional<QRect> RulerBar::labelRect(
		const RulerTick &tick,
		const QString &text) const {
	const auto metrics = QFontMetrics(tickFont());
	const auto w = metrics.horizontalAdvance(text);
	const auto h = std::min(metrics.height(), thicknessNow());
	// The number stands just after its tick, measured in the font it is
	// painted in; the number of a tick before the ruler's start, or one
	// that its end would cut, is not drawn.
	const auto start = tick.position + 2;
	const auto length = (_orientation == Qt::Horizontal) ? width() : height();
	// At length 400 a 15 pixel wide number of a tick at 390 would run from 392 to 407, so it is
	// left out.
	if (tick.position < 0 || start + w > length) {
		return std::nullopt;
	}
	return (_orientation == Qt::Horizontal)
		? QRect(start, 0, w, h)
		: QRect(0, start, h, w);
}

int RulerBar::thicknessNow() const {
	return (_orientation == Qt::Horizontal) ? height() : width();
}

std::vector<std::pair<QString, QRect>> RulerBar::labels(
		const RulerScale &scale) const {
	auto result = std::vector<std::pair<QString, QRect>>();
	for (const auto &tick : ComputeRulerTicks(scale)) {
		if (!tick.labeled) {
			continue;
		}
		const auto text = RulerLabel(tick.value, scale.millimetres);
		if (const auto rect = labelRect(tick, text)) {
			result.emplace_back(text, *rect);
		}
	}
	return result;
}

void RulerBar::drawTicker(QPainter *p) {
	const auto current = scale();
	const auto thickness = current.thickness;
	const auto horizontal = (_orientation == Qt::Horizontal);
	p->setPen(QPen(kTickColor, 1, Qt::SolidLine));
	for (const auto &tick : ComputeRulerTicks(current)) {
		// A tick of length 19 on a thickness of 20 covers 1 to 19 and so ends on the edge line
		// drawn by paintRuler().
		if (horizontal) {
			p->drawLine(
				tick.position,
				thickness - tick.length,
				tick.position,
				thickness - 1);
		} else {
			p->drawLine(
				thickness - tick.length,
				tick.position,
				thickness - 1,
				tick.position);
		}
	}
	p->setPen(QPen(kTextColor, 1, Qt::SolidLine));
	for (const auto &[text, rect] : labels(current)) {
		if (horizontal) {
			p->drawText(rect, Qt::AlignLeft | Qt::AlignTop, text);
		} else {
			// Read from top to bottom, turned a quarter clockwise.
			p->save();
			// The origin goes to the rectangle's top right corner; after the turn x runs down and
			// y runs left, so width and height are swapped for the text.
			p->translate(rect.x() + rect.width(), rect.y());
			p->rotate(90);
			p->drawText(
				QRect(0, 0, rect.height(), rect.width()),
				Qt::AlignLeft | Qt::AlignTop,
				text);
			p->restore();
		}
	}
}

} // namespace Graphics
