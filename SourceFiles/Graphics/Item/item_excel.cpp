/*
 * Gives an element its binding to a spreadsheet column or a serial number, with the edit icon, the
 * patterned background and the alignment that go with it. The shared state is an eight-point
 * outline: initExcelPolygon builds it from the bounds, paintRect reads the painted area out of it,
 * and initializedRect goes the other way, from painted area to frame. The mouse handlers deal with
 * the icon first and pass the rest to Base, then drop the alignments or rebuild the outline.
 * Serial-number setters meet in updateSerialNumberText, which computes the number and its text.
 */
#include "Graphics/Item/item_excel.h"

#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsSceneHoverEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Graphics::Item {
namespace {

constexpr auto kExcelType = 50;
constexpr auto kQrCodeType = 5;
constexpr auto kBarCodeType = 9;
// Points 0 to 5 run along the top edge with the tab, 6 is the bottom right and 7 the bottom left.
// paintRect relies on 0 and 6.
constexpr auto kOutlinePoints = 8;
constexpr auto kEpsilon = 1e-9;

[[nodiscard]] bool SameRect(const QRectF &a, const QRectF &b) {
	// qFuzzyCompare is relative and fails when one side is exactly zero, so two values near zero
	// are accepted separately.
	const auto same = [](double x, double y) {
		return qFuzzyCompare(x, y) || (qFuzzyIsNull(x) && qFuzzyIsNull(y));
	};
	return same(a.x(), b.x())
		&& same(a.y(), b.y())
		&& same(a.width(), b.width())
		&& same(a.height(), b.height());
}

[[nodiscard]] QSizeF EditIconSize() {
	const auto &st = st::defaultExcelTextItem;
	return QSizeF(st.iconWidth, st.iconHeight);
}

[[nodiscard]] QColor BindingColor(int alpha) {
	return QColor(9, 98, 93, alpha);
}

} // namespace

// Calculated in 64 bits, where the product and sum of int values fit, then clamped: start
// 2147483647 with index 1 and increment 1 stays 2147483647.
int SerialNumberValue(int start, int index, int increment) {
	const auto value = std::int64_t(start)
		+ std::int64_t(index) * std::int64_t(increment);
	return int(std::clamp(
		value,
		std::int64_t(std::numeric_limits<int>::min()),
		std::int64_t(std::numeric_limits<int>::max())));
}

QString SerialNumberText(
		const QString &prefix,
		int number,
		int length,
		const QString &suffix) {
	// Pads with zeros but doesn't cut: 7 at length 3 gives 007, 1234 stays 1234. Prefix and suffix
	// are joined outside arg(), so a percent sign in them stays literal.
	return prefix
		+ QString("%1").arg(number, std::max(length, 1), 10, QChar('0'))
		+ suffix;
}

Excel::Excel(
	QGraphicsItem *parent,
	bool matchExcel,
	bool matchSerialNumber,
	bool isMirrorSelected,
	bool isRfidItem)
: Base(parent, isMirrorSelected)
, _isMatchExcel(matchExcel)
, _isMatchSerialNumber(matchSerialNumber)
, _isMirrorSelected(isMirrorSelected)
, _isRfidItem(isRfidItem) {
	// Virtual calls made during construction reach Excel's own versions, not those of a derived
	// element.
	initExcelPolygon();
}

int Excel::ID() const {
	return kExcelType;
}

bool Excel::isCopyable() const {
	return true;
}

bool Excel::isCuttable() const {
	return true;
}

bool Excel::isMatchExcel() const {
	return _isMatchExcel;
}

void Excel::setMatchExcel(bool match) {
	if (_isMatchExcel != match) {
		_isMatchExcel = match;
		initializedRect();
	}
}

// Switches the binding off, takes the record and switches it back on. The switch changes the
// frame, so outline, rectangle, position and origin are saved first and put back afterwards, the
// lock last.
QByteArray Excel::unboundRecord() {
	if (!_isMatchExcel) {
		return toQByteArray();
	}
	const auto outline = _outline;
	const auto rect = Base::rect();
	const auto position = pos();
	const auto origin = transformOriginPoint();
	const auto locked = isLocked();
	const auto layout = keepLayout();
	setMatchExcel(false);
	const auto result = toQByteArray();
	setMatchExcel(true);
	_outline = outline;
	// A locked element refuses to move.
	setLocked(false);
	setRect(rect, false);
	setTransformOriginPoint(origin);
	setPos(position);
	setLocked(locked);
	if (layout) {
		layout();
	}
	// The copy followed the switch: it takes its source's frame again.
	syncToMirrorObj();
	return result;
}

// Hook for a layout that unboundRecord would disturb. The returned function runs after the frame
// is restored; null means there is nothing to restore.
std::function<void()> Excel::keepLayout() {
	return nullptr;
}

bool Excel::isMatchSerialNumber() const {
	return _isMatchSerialNumber;
}

void Excel::setMatchSerialNumber(bool match) {
	if (_isMatchSerialNumber != match) {
		_isMatchSerialNumber = match;
		if (match) {
			// The number shown at its index, as a reading gives it.
			serialNoCurrent = SerialNumberValue(
				serialNoStart,
				serialNoIndex,
				serialNoIncrement);
		}
		initializedRect();
	}
}

bool Excel::isRfidItem() const {
	return _isRfidItem;
}

void Excel::setRfidItem(bool rfid) {
	_isRfidItem = rfid;
}

bool Excel::getIsMirrorSelected() const {
	return _isMirrorSelected;
}

void Excel::setIsMirrorSelected(bool mirror) {
	// The flag is held here and in Base, so both have to be set together.
	_isMirrorSelected = mirror;
	Base::setIsMirrorSelected(mirror);
}

void Excel::setText(const QString &text) {
	(void)text;
}

void Excel::prepareText(const QString &text) {
	(void)text;
}

void Excel::setTextWidth(double width) {
	(void)width;
}

void Excel::setCodeFormat(int format) {
	(void)format;
}

int Excel::codeFormat() const {
	return 0;
}

// Height that initExcelPolygon leaves out when it makes up for the room lost to the tab.
int Excel::noPaintHeight() const {
	return 0;
}

int Excel::noPaintWidth() const {
	return 0;
}

// For these two types the paint rectangle is inset on four sides, for others just at the left and
// right.
QSizeF Excel::getHandleSize() const {
	const auto size = stretchSize().width();
	const auto kind = type();
	return (kind == kBarCodeType || kind == kQrCodeType)
		? QSizeF(size, size)
		: QSizeF(size, 0.);
}

const QPolygonF &Excel::outline() const {
	return _outline;
}

void Excel::setOutline(const QPolygonF &outline) {
	if (_outline != outline) {
		_outline = outline;
		update();
	}
}

// Rebuilds the outline from the current bounds. The first build is flat even for a bound element,
// because the outline is still empty; later builds add the tab. The variants keep eight points in
// the same roles, since the code below changes them by index.
void Excel::initExcelPolygon() {
	const auto bounds = boundingRect();
	const auto handle = getHandleSize();
	const auto icon = EditIconSize();
	// How far the tab rises above the frame: an icon of 24 and a handle of 8 give 8.
	const auto d = (icon.height() - handle.height()) / 2.;
	const auto previous = _outline.boundingRect();
	const auto x = bounds.x();
	const auto y = bounds.y();
	const auto right = bounds.right();
	const auto bottom = bounds.bottom();
	const auto tabLeft = x + handle.width();
	const auto tabRight = tabLeft + icon.width();
	// A bound element's mirror copy keeps the room of the tab (it paints
	// no icon): its painted frame is its source's.
	if (_outline.isEmpty() || !isMatchExcel()) {
		// No tab: its points lie on the top edge, within an element
		// narrower than the tab would be.
		const auto left = std::min(tabLeft, right);
		const auto end = std::min(tabRight, right);
		_outline = QPolygonF({
			{ x, y }, { left, y }, { left, y }, { end, y },
			{ end, y }, { right, y }, { right, bottom }, { x, bottom },
		});
	} else if (!isRfidItem()) {
		// The top edge drops by d and the tab fills the gap, so the bounds stay the same. The
		// paint rectangle then starts half an icon below y, which puts horEditIconRect exactly on
		// the tab.
		_outline = QPolygonF({
			{ x, y + d }, { tabLeft, y + d }, { tabLeft, y }, { tabRight, y },
			{ tabRight, y + d }, { right, y + d }, { right, bottom }, { x, bottom },
		});
	} else {
		_outline = QPolygonF({
			{ x, y }, { tabLeft, y }, { tabLeft, y - d }, { right, y - d },
			{ tabRight, y }, { right, y }, { right, bottom }, { x, bottom },
		});
	}

	const auto paint = paintRect();
	const auto lostWidth = bounds.width() - handle.width() - paint.width();
	const auto lostHeight = bounds.height() - handle.height() - paint.height();
	// Makes up for the height the tab took. With bounds 100 high, a handle of 8 and d = 8, the
	// paint height is 84 instead of 92, so 8 is added back, less noPaintHeight().
	if (lostWidth > kEpsilon || lostHeight > kEpsilon) {
		const auto dx = lostWidth - noPaintWidth();
		const auto dy = lostHeight - noPaintHeight();
		// With the top left corner unmoved the outline grows downwards; otherwise its upper points
		// move up and the bottom edge keeps its height.
		if (bounds.topLeft() == previous.topLeft()) {
			_outline[5].rx() += dx;
			_outline[6] += QPointF(dx, dy);
			_outline[7].ry() += dy;
		} else {
			for (auto i = 0; i != 6; ++i) {
				_outline[i] -= QPointF(dx, dy);
			}
			_outline[6].rx() -= dx;
			_outline[7].rx() -= dx;
		}
	}
	// During a drag the setters control the rectangle; mouseReleaseEvent rebuilds the outline once
	// pressed is cleared.
	if (!pressed) {
		setRect(_outline.boundingRect(), false);
	}
}

// Insets the outline by half a handle: points 0 at (0, 8) and 6 at (100, 108) with a handle of 8
// by 8 give (4, 12) to (96, 104). Until the outline exists, Base answers.
QRectF Excel::paintRect() const {
	if (_outline.size() != kOutlinePoints) {
		return Base::paintRect();
	}
	const auto handle = getHandleSize();
	const auto a = _outline[0];
	const auto b = _outline[6];
	return QRectF(
		QPointF(a.x() + handle.width() / 2., a.y() + handle.height() / 2.),
		QPointF(b.x() - handle.width() / 2., b.y() - handle.height() / 2.));
}

void Excel::updatePaintRect() {
	// A rebuild makes room for the tab from whatever bounds it finds, so repeating it on an
	// unchanged frame would add that room again.
	if (!SameRect(_outline.boundingRect(), boundingRect())) {
		initExcelPolygon();
	}
}

void Excel::initializedRect() {
	if (!_outline.isEmpty()) {
		const auto half = getHandleSize() / 2.;
		// The reverse of paintRect: grows the painted area by half a handle, without any room for
		// the tab.
		setRect(
			paintRect().adjusted(
				-half.width(),
				-half.height(),
				half.width(),
				half.height()),
			false);
	}
	update();
}

QRectF Excel::horEditIconRect() const {
	const auto paint = paintRect();
	const auto icon = EditIconSize();
	return QRectF(
		QPointF(
			paint.left() + getHandleSize().width() / 2.,
			paint.top() - icon.height() / 2.),
		icon);
}

// Just the spreadsheet icon takes clicks; the serial-number icon that paint() shows in the same
// place does not.
bool Excel::isEditIconHit(QPointF point) const {
	return isMatchExcel()
		&& isSelected()
		&& !isLocked()
		&& !getIsMirrorSelected()
		&& !isMultiSelection()
		&& horEditIconRect().contains(point);
}

// The tab can lie outside the content rectangle, so it is tested separately, in local coordinates
// to allow for rotation.
bool Excel::hitMoveAreaTest(QPointF scenePoint) const {
	return Base::hitMoveAreaTest(scenePoint)
		|| (isSelected() && horEditIconRect().contains(mapFromScene(scenePoint)));
}

QPainterPath Excel::shape() const {
	// Following the outline leaves the empty strip beside the tab out of hit testing.
	auto result = QPainterPath();
	result.addPolygon(_outline);
	result.closeSubpath();
	return result;
}

void Excel::paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) {
	Base::paint(painter, option, widget);
	if (!isSelected()
		|| !(isMatchExcel() || isMatchSerialNumber())
		|| getIsMirrorSelected()
		|| isMultiSelection()) {
		return;
	}
	const auto &st = st::defaultExcelTextItem;
	const auto image = isMatchExcel()
		? st.excelIcon.ensureImage()
		: st.serialNumberIcon.ensureImage();
	painter->save();
	painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
	painter->drawImage(horEditIconRect(), image);
	painter->restore();
}

void Excel::drawCustomBackground(QPainter *painter) {
	if (!(isMatchExcel() || isMatchSerialNumber())
		|| !isSelected()
		|| getIsMirrorSelected()
		|| isMultiSelection()) {
		return;
	}
	const auto paint = paintRect();
	painter->save();
	painter->setClipRect(paint);
	if (isMatchExcel()) {
		const auto width = int(std::ceil(paint.width()));
		const auto height = int(std::ceil(paint.height()));
		auto stripes = QImage(
			width + height + 12,
			height + 12,
			QImage::Format_ARGB32_Premultiplied);
		stripes.fill(Qt::transparent);
		{
			auto p = QPainter(&stripes);
			p.setRenderHint(QPainter::Antialiasing, true);
			p.setPen(QPen(BindingColor(25), 6, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
			// Each line joins (i, 0) and (0, i), a diagonal where x + y = i. The far corner of a
			// 100 by 50 area needs i = 150, which is why the image is as wide as both sides
			// together plus 12.
			for (auto i = -height; i <= stripes.width(); i += 15) {
				p.drawLine(QPointF(i, 0), QPointF(0, i));
			}
		}
		painter->drawImage(
			paint.topLeft(),
			stripes,
			QRectF(0, 3, stripes.width(), stripes.height() - 3));
	} else {
		painter->setRenderHint(QPainter::Antialiasing, true);
		painter->setPen(Qt::NoPen);
		painter->setBrush(BindingColor(26));
		// Dots of radius 2.5 every 9 units, and just whole ones: in a width of 18 the centres are
		// 6.5 and 15.5, the last allowed. The 0.01 absorbs rounding.
		for (auto y = paint.top() + 6.5; y <= paint.bottom() - 2.5 + 0.01; y += 9.) {
			for (auto x = paint.left() + 6.5; x <= paint.right() - 2.5 + 0.01; x += 9.) {
				painter->drawEllipse(QPointF(x, y), 2.5, 2.5);
			}
		}
	}
	painter->restore();
}

void Excel::hoverMoveEvent(QGraphicsSceneHoverEvent *e) {
	Base::hoverMoveEvent(e);
	// Runs after Base, whose cursor it replaces over the icon.
	if (isEditIconHit(e->pos())) {
		setCursor(Qt::PointingHandCursor);
	}
}

// Returns the other half of a mirror pair if both are in the same scene, point to each other, and
// one is a copy and the other a source; otherwise null.
Excel *MirrorPartner(Excel *element) {
	const auto other = dynamic_cast<Excel*>(element->mirrorItem());
	if (!other
		|| other->scene() != element->scene()
		|| other->mirrorItem() != element
		|| other->getIsMirrorSelected() == element->getIsMirrorSelected()) {
		return nullptr;
	}
	return other;
}

void Excel::mousePressEvent(QGraphicsSceneMouseEvent *e) {
	if (isEditIconHit(e->pos())) {
		// The flag keeps the following moves and the release away from Base, so pressing the icon
		// starts no drag.
		_pressedOnEditIcon = true;
		_editEvents.fire({});
		e->accept();
		return;
	}
	_pressedOnEditIcon = false;
	// Saved because mouseMoveEvent sets the alignments to zero; takeAlignAtPress hands the old
	// ones over.
	_alignAtPress = AlignFlags{ horizontalAlign, verticalAlign };
	// A mirror pair moves as one: the other one's alignments go too.
	if (const auto partner = MirrorPartner(this)) {
		partner->_alignAtPress = AlignFlags{
			partner->horizontalAlign,
			partner->verticalAlign,
		};
	}
	Base::mousePressEvent(e);
}

auto Excel::takeAlignAtPress() -> std::optional<AlignFlags> {
	// Gives the value away once: a second call returns nothing until the next press.
	return std::exchange(_alignAtPress, std::nullopt);
}

void Excel::mouseMoveEvent(QGraphicsSceneMouseEvent *e) {
	if (_pressedOnEditIcon) {
		e->accept();
		return;
	}
	Base::mouseMoveEvent(e);
	horizontalAlign = 0;
	verticalAlign = 0;
	if (const auto partner = MirrorPartner(this)) {
		partner->horizontalAlign = 0;
		partner->verticalAlign = 0;
	}
}

void Excel::mouseReleaseEvent(QGraphicsSceneMouseEvent *e) {
	if (_pressedOnEditIcon) {
		_pressedOnEditIcon = false;
		e->accept();
		return;
	}
	Base::mouseReleaseEvent(e);
	// Catches up on the frame update that initExcelPolygon holds back while pressed.
	if (isMatchExcel()
		&& isSelected()
		&& !isLocked()
		&& !getIsMirrorSelected()
		&& !SameRect(_outline.boundingRect(), rect())) {
		initExcelPolygon();
	}
}

void Excel::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e) {
	if (isLocked()) {
		ShowToast(
			Lang::details::Current(lng_existence_element_locked),
			Ui::Toast::Warning,
			3000);
		e->accept();
		return;
	} else if (!isSelected()) {
		// An ignored event goes on to the item beneath.
		e->ignore();
		return;
	} else if (isMatchExcel()) {
		_editEvents.fire({});
		e->accept();
		return;
	}
	Base::mouseDoubleClickEvent(e);
}

void Excel::moveAlign() {
	if (!scene() || getIsMirrorSelected()) {
		return;
	} else if (const auto scene = graphicsScene()) {
		// On such a label the element keeps its position and its alignment values are not applied.
		if (scene->currentLabel().labelType == 1
			&& scene->isNeededAdaptiveContinousLabel()) {
			return;
		}
	}
	switch (horizontalAlign) {
	case 1: alignLeft(); break;
	case 2: alignHorCenter(); break;
	case 3: alignRight(); break;
	default: break;
	}
	switch (verticalAlign) {
	case 1: alignTop(); break;
	case 2: alignVerCenter(); break;
	case 3: alignBottom(); break;
	default: break;
	}
}

// With start 100, index 2, increment 5, length 5 and prefix A the number is 110 and the text
// A00110.
void Excel::updateSerialNumberText() {
	serialNoCurrent = SerialNumberValue(
		serialNoStart,
		serialNoIndex,
		serialNoIncrement);
	setText(SerialNumberText(
		serialNoPrefix,
		serialNoCurrent,
		serialNoLength,
		serialNoSuffix));
	update();
}

void Excel::setNumberLength(int length) {
	if (serialNoLength != length) {
		serialNoLength = length;
		updateSerialNumberText();
	}
}

// The number shown still depends on the index: start 10 with index 2 and increment 1 shows 12.
void Excel::setStart(int start) {
	serialNoStart = start;
	serialNoCurrent = start;
	updateSerialNumberText();
}

void Excel::setIncrement(int increment) {
	serialNoIncrement = increment;
	updateSerialNumberText();
}

double Excel::getItemOffsetHeight() const {
	const auto handle = int(getHandleSize().height());
	// The rise of the tab plus one handle, (icon - handle) / 2 + handle, which equals half their
	// sum. It is an integer division: 24 and 9 give 16.
	return isMatchExcel()
		? double((handle + int(EditIconSize().height())) / 2)
		: double(handle);
}

rpl::producer<> Excel::editEvent() const {
	return _editEvents.events();
}

} // namespace Graphics::Item
