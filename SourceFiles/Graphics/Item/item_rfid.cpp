/*
 * Shows RFID data as a text within rings over the whole label, with a tab below the label that
 * stands for the element. The item's rectangle unites the two, while _content keeps the label part
 * alone for painting and saving. Entering a scene creates the delete button and fits the content
 * to that scene, and a change of position is answered with the origin, so item and scene
 * coordinates agree while the element is not rotated. Text, storage area and data type each
 * repaint, notify and fire their stream when the value really changes.
 */
#include "Graphics/Item/item_rfid.h"

#include "Graphics/Item/item_font.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_top_button.h"
#include "Graphics/widgets/graphics_scene.h"
#include "gsl/gsl"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/tooltip_widget.h"
#include "util/text_util.h"

#include <QtCore/QTimer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsSceneHoverEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <cmath>

namespace Graphics::Item {
namespace {

constexpr auto kRfidType = 14;
constexpr auto kShrink = 2.5;
constexpr auto kDots = 8.;
constexpr auto kPlacementDelay = 10;
const auto kEllipsis = QStringLiteral("...");

[[nodiscard]] QColor WithAlpha(QColor color, int alpha) {
	color.setAlpha(alpha);
	return color;
}

// Eight scene units to a millimetre, the fraction dropped: 1.3 gives 10.
[[nodiscard]] int Dots(double millimetres) {
	return int(kDots * millimetres);
}

} // namespace

// A data type other than these two is never in error.
bool IsErrorRfidContent(const QString &text, int dataType) {
	switch (dataType) {
	case Rfid::Ascii: return Util::TextUtil::hasInvalidAscii(text);
	case Rfid::Hex: return Util::TextUtil::hasInvalidHex(text);
	}
	return false;
}

Rfid::Rfid(bool matchExcel, bool matchSerialNumber, QGraphicsItem *parent)
: Excel(parent, matchExcel, matchSerialNumber, false, true) {
}

Rfid::Rfid(
	const nlohmann::json &record,
	double ratio,
	bool matchExcel,
	bool matchSerialNumber,
	QGraphicsItem *parent)
: Excel(parent, matchExcel, matchSerialNumber, false, true) {
	setZValue(0.);
	setText(Json::OptionalString(record, "rfidString").value_or(QString()));
	setRfidStorageArea(Json::OptionalInt(record, "rfidStorageArea").value_or(0));
	setRfidDataType(Json::OptionalInt(record, "rfidDataType").value_or(0));
	const auto number = [&](const char *key) {
		return Json::OptionalNumber(record, key).value_or(0.) * ratio;
	};
	// Without a scene there is no tab to unite with, and a missing or zero size leaves the
	// rectangle untouched. Entering a scene replaces what is set here with the label's area.
	resetRect(QRectF(number("x"), number("y"), number("width"), number("height")));
	// A lock is written, so it is read back.
	setLocked(Json::OptionalBool(record, "locked").value_or(false));
	if (matchSerialNumber) {
		setMatchSerialNumber(true);
		serialNoStart = Json::OptionalInt(record, "serialNoStart").value_or(0);
		serialNoIncrement = Json::OptionalInt(record, "serialNoIncrement").value_or(0);
		serialNoLength = Json::OptionalInt(record, "serialNoLength").value_or(0);
		serialNoPrefix = Json::OptionalString(record, "serialNoPrefix").value_or(QString());
		serialNoSuffix = Json::OptionalString(record, "serialNoSuffix").value_or(QString());
		serialNoCurrent = Json::OptionalInt(record, "serialNoCurrent").value_or(serialNoStart);
		// The text is rebuilt here for a record that has an index, after the other serial fields
		// are read.
		if (Json::Find(record, "serialNoIndex")) {
			serialNoIndex = Json::OptionalInt(record, "serialNoIndex").value_or(0);
			updateSerialNumberText();
		}
	}
}

Rfid::~Rfid() {
	// The callback is cleared first, so that deleting the button does not call back into an
	// element being destroyed. The button then leaves the scene and is deleted while the element's
	// base is still whole.
	if (_deleteButton) {
		_deleteButton->setDestroyedCallback(nullptr);
		dropDeleteButton();
		_deleteButton = nullptr;
	}
}

int Rfid::part() const {
	// The element always spans the label: nothing to resize.
	return 0;
}

int Rfid::ID() const {
	return kRfidType;
}

QString Rfid::text() const {
	return _text;
}

int Rfid::rfidStorageArea() const {
	return _storageArea;
}

int Rfid::rfidDataType() const {
	return _dataType;
}

void Rfid::setText(const QString &text) {
	// Setting an equal value does nothing, so a listener that writes the same value back causes no
	// loop. The value is stored before anyone is told, so listeners read the new one. The two
	// setters below keep the same order.
	if (_text != text) {
		_text = text;
		update();
		notifyChanged();
		_textChanges.fire_copy(_text);
	}
}

void Rfid::setRfidStorageArea(int area) {
	if (_storageArea != area) {
		_storageArea = area;
		update();
		notifyChanged();
		_storageAreaChanges.fire_copy(_storageArea);
	}
}

void Rfid::setRfidDataType(int type) {
	if (_dataType != type) {
		_dataType = type;
		update();
		notifyChanged();
		_dataTypeChanges.fire_copy(_dataType);
	}
}

rpl::producer<QString> Rfid::textChanges() const {
	return _textChanges.events();
}

rpl::producer<int> Rfid::storageAreaChanges() const {
	return _storageAreaChanges.events();
}

rpl::producer<int> Rfid::dataTypeChanges() const {
	return _dataTypeChanges.events();
}

// The general code format of an element stands for the data type here.
void Rfid::setCodeFormat(int format) {
	setRfidDataType(format);
}

int Rfid::codeFormat() const {
	return _dataType;
}

bool Rfid::isErrorRfidContent() const {
	return IsErrorRfidContent(_text, _dataType);
}

nlohmann::json Rfid::serialization() const {
	auto result = nlohmann::json::object();
	const auto corner = getTopLeft();
	// The size saved leaves the tab out; otherwise each saving and reading would unite the tab
	// with an already enlarged rectangle.
	const auto content = paintRect();
	result["type"] = kRfidType;
	result["x"] = double(corner.x());
	result["y"] = double(corner.y());
	result["width"] = double(content.width());
	result["height"] = double(content.height());
	result["rotationAngle"] = double(rotation());
	result["locked"] = isLocked();
	result["zIndex"] = double(zValue());
	result["scale"] = 1;
	result["rfidString"] = _text.toStdString();
	result["rfidStorageArea"] = _storageArea;
	result["rfidDataType"] = _dataType;
	result["isMatchExcel"] = isMatchExcel();
	result["excelTextColumn"] = excelTextColumn;
	if (isMatchSerialNumber()) {
		result["serialNoType"] = QString::number(kRfidType).toStdString();
		result["serialNoStart"] = serialNoStart;
		result["serialNoIncrement"] = serialNoIncrement;
		result["serialNoPrefix"] = serialNoPrefix.toStdString();
		result["serialNoSuffix"] = serialNoSuffix.toStdString();
		result["serialNoLength"] = serialNoLength;
		result["serialNoCurrent"] = serialNoCurrent;
		result["serialNoIndex"] = serialNoIndex;
	}
	return result;
}

QRectF Rfid::rfidContentRect() const {
	if (const auto scene = graphicsScene()) {
		const auto area = scene->sceneRect();
		return QRectF(0., 0., area.width(), area.height());
	}
	return QRectF();
}

QRectF Rfid::rfidButtonRect() const {
	const auto scene = graphicsScene();
	if (!scene) {
		return QRectF();
	}
	const auto &st = st::defaultRfidItem;
	const auto label = scene->currentLabel();
	// The tab ends editLeft short of the background's width: with a background of 480, an editLeft
	// of 2 and a tab 60 wide, x is 480 - 16 - 60 = 404.
	const auto x = scene->sceneBackgroundRect().width()
		- Dots(label.editLeft)
		- st.buttonWidth;
	const auto y = scene->sceneRect().bottom()
		+ Dots(label.editBottom)
		+ st.buttonMargin;
	return QRectF(x, y, st.buttonWidth, st.buttonHeight);
}

QRectF Rfid::paintRect() const {
	return _content;
}

void Rfid::updatePaintRect() {
	// The element spans the label and the tab; no outline fitting.
}

QPainterPath Rfid::shape() const {
	auto result = QPainterPath();
	result.addRect(boundingRect());
	return result;
}

int Rfid::noPaintWidth() const {
	if (const auto scene = graphicsScene()) {
		return Dots(scene->currentLabel().editRight);
	}
	return 0;
}

int Rfid::noPaintHeight() const {
	const auto scene = graphicsScene();
	const auto margin = scene ? Dots(scene->currentLabel().editBottom) : 0;
	// The same terms that rfidButtonRect() stacks below the label, plus the tab's height; they
	// have to change together.
	return int(margin + st::defaultRfidItem.buttonMargin + rfidButtonRect().height());
}

// Takes a rectangle with a positive size as it is; any other one means the label's whole area, and
// then setRect is told to notify. The flag stops a call that comes back here while the rectangle
// is being set, and the guard clears it on the early return too.
void Rfid::resetRect(const QRectF &rect) {
	if (_resetting) {
		return;
	}
	_resetting = true;
	const auto guard = gsl::finally([&] { _resetting = false; });
	auto used = rect;
	auto notify = false;
	if (rect.width() <= 0. || rect.height() <= 0.) {
		if (!scene()) {
			return;
		}
		used = rfidContentRect();
		notify = true;
	}
	_content = used;
	// Content of 400 by 240 at the origin and a tab of 60 by 24 at (404, 250) give an item of 464
	// by 274. The delete button is placed after this, since the rectangle may have moved under it.
	setRect(used.united(rfidButtonRect()), notify);
	if (_deleteButton) {
		_deleteButton->fixPosition();
	}
}

ItemTopButton *Rfid::deleteButton() const {
	return _deleteButton.get();
}

bool Rfid::hitMoveAreaTest(QPointF scenePoint) const {
	if (Excel::hitMoveAreaTest(scenePoint)) {
		return true;
	}
	const auto point = mapFromScene(scenePoint);
	auto area = rfidButtonRect();
	if (area.contains(point)) {
		return true;
	} else if (isSelected() && _deleteButton && _deleteButton->isVisible()) {
		// The rectangle around both the tab and the delete button counts, so the gap between them
		// belongs to the element as well.
		area = mapRectToScene(area) | _deleteButton->sceneBoundingRect();
		return area.contains(scenePoint);
	}
	return false;
}

// Runs at each entry into a scene; the button is made once and used again after it was taken out
// of a scene.
void Rfid::addDeleteButton() {
	if (!_deleteButton) {
		_deleteButton = std::make_unique<ItemTopButton>(this, [=, this] {
			// Out of the button's own press: the button leaves the scene.
			QTimer::singleShot(0, this, [=, this] {
				// The selection may have changed before the timer fires, so it is looked at again.
				// With the element as the timer's context, nothing runs once the element is gone.
				if (isSelected()) {
					if (const auto scene = graphicsScene()) {
						scene->removeRfidItemByUndo();
					}
				}
			});
		}, ItemTopButtonShape::RoundedRect);
		// A scene deletes the items it holds. When the button goes that way, the pointer lets go
		// of it instead of deleting it a second time.
		_deleteButton->setDestroyedCallback([=, this] {
			(void)_deleteButton.release();
		});
	}
	_deleteButton->resetImage();
	if (const auto scene = this->scene(); scene && !_deleteButton->scene()) {
		scene->addItem(_deleteButton.get());
	}
	_deleteButton->setShowOrHide();
	QTimer::singleShot(kPlacementDelay, this, [=, this] {
		// The button may have been destroyed during the delay.
		if (_deleteButton) {
			_deleteButton->fixPosition();
		}
	});
}

// Takes the button out of its scene but keeps the object: removeItem hands ownership back to the
// caller, here the unique pointer. The tooltip is closed separately, before the button leaves.
void Rfid::dropDeleteButton() {
	if (!_deleteButton) {
		return;
	}
	if (const auto tip = _deleteButton->toolTip()) {
		tip->closeToolTip();
		tip->hide();
	}
	if (const auto scene = _deleteButton->scene()) {
		scene->removeItem(_deleteButton.get());
	}
}

QVariant Rfid::itemChange(GraphicsItemChange change, const QVariant &value) {
	switch (change) {
	case ItemSceneHasChanged:
		if (scene()) {
			// The button comes first, because resetRect places it. The empty rectangle asks for
			// the label's area.
			addDeleteButton();
			resetRect(QRectF());
		} else {
			dropDeleteButton();
		}
		break;
	case ItemPositionChange:
		// The element spans the label wherever a move of the selection
		// would take it: it stands at the label's origin.
		return QVariant(QPointF());
	case ItemSelectedHasChanged:
		if (_deleteButton) {
			_deleteButton->fixPosition();
			_deleteButton->setShowOrHide();
		}
		break;
	default:
		break;
	}
	return Excel::itemChange(change, value);
}

void Rfid::hoverEnterEvent(QGraphicsSceneHoverEvent *e) {
	if (rfidButtonRect().contains(e->pos())) {
		_hover = true;
		update();
	}
	Excel::hoverEnterEvent(e);
}

void Rfid::hoverMoveEvent(QGraphicsSceneHoverEvent *e) {
	const auto tab = rfidButtonRect().contains(e->pos());
	// Repaints when the pointer crosses the tab's edge, not at each move.
	if (_hover != tab) {
		_hover = tab;
		update();
	}
	Excel::hoverMoveEvent(e);
	// Set after the base handler, so this cursor is the one that stays.
	setCursor((tab || paintRect().contains(e->pos()))
		? Qt::PointingHandCursor
		: Qt::ArrowCursor);
}

void Rfid::hoverLeaveEvent(QGraphicsSceneHoverEvent *e) {
	_hover = false;
	update();
	Excel::hoverLeaveEvent(e);
}

void Rfid::mouseMoveEvent(QGraphicsSceneMouseEvent *e) {
	// Excel's handler is not called, so its dragging never starts from here.
	e->ignore();
}

void Rfid::mousePressEvent(QGraphicsSceneMouseEvent *e) {
	// The item's rectangle also covers empty corners beside the tab. A press there is ignored,
	// which lets Qt offer it to an item below; the release is tested the same way.
	if (!paintRect().contains(e->pos()) && !rfidButtonRect().contains(e->pos())) {
		e->ignore();
		return;
	}
	Excel::mousePressEvent(e);
}

void Rfid::mouseReleaseEvent(QGraphicsSceneMouseEvent *e) {
	if (!paintRect().contains(e->pos()) && !rfidButtonRect().contains(e->pos())) {
		e->ignore();
		return;
	}
	Excel::mouseReleaseEvent(e);
}

void Rfid::paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) {
	Excel::paint(painter, option, widget);
	const auto content = paintRect();
	const auto invalid = isErrorRfidContent();
	painter->save();
	painter->setRenderHint(QPainter::Antialiasing, true);
	painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
	paintRings(*painter, content, invalid);
	// Gives paintTab the painter's own font back, from which it derives the tab's font.
	painter->restore();
	painter->save();
	painter->setRenderHint(QPainter::Antialiasing, true);
	paintTab(*painter, invalid);
	painter->restore();
}

void Rfid::paintRings(QPainter &p, QRectF content, bool invalid) {
	const auto &st = st::defaultRfidItem;
	auto font = QFont(st.font);
	font.setStyleStrategy(QFont::PreferQuality);
	const auto metrics = QFontMetricsF(font);
	const auto wc = content.width();
	const auto hc = content.height();
	auto a = double(st.ringMargin);
	auto b = double(st.ringGap);
	auto c = double(st.ringWidth);
	// The room three rings take on both sides together: each side has the margin, three widths and
	// two gaps. With a margin of 10, a gap of 4 and a width of 6 that is 20 + 16 + 36 = 72. When
	// what is left cannot hold one line or an ellipsis, all three are divided by 2.5, and 72
	// becomes 28.8.
	const auto total = 2. * a + 4. * b + 6. * c;
	if (hc - total < metrics.lineSpacing()
		|| wc - total < metrics.horizontalAdvance(kEllipsis)) {
		a /= kShrink;
		b /= kShrink;
		c /= kShrink;
	}
	const auto selected = isSelected();
	const auto color = invalid
		? st.ringColorError->c
		: selected
		? st.ringColorSelected->c
		: st.ringColor->c;
	const auto base = QRectF(
		content.topLeft(),
		QSizeF(std::floor(wc), std::floor(hc)));
	auto inner = base;
	for (auto i = 0; i != st.ringCount; ++i) {
		// With the same 10, 4 and 6 the rings are inset by 16, 26 and 36; twice the last is the
		// total above.
		const auto d = a + std::floor((i + 1) * c + i * b);
		const auto ring = base.adjusted(d, d, -d, -d);
		// Set before the size is tested, so the text gets the last ring's area even when that ring
		// is too small to draw.
		inner = ring;
		if (ring.width() <= 0. || ring.height() <= 0.) {
			continue;
		}
		// Faint when neither selected nor invalid, strong throughout when both. With just one of
		// the two, the first two rings are lighter than the rest.
		const auto alpha = (!selected && !invalid)
			? 20
			: (selected && invalid)
			? 102
			: (i < 2)
			? 51
			: 102;
		p.setPen(QPen(WithAlpha(color, alpha), c, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
		p.setBrush(Qt::NoBrush);
		p.drawRoundedRect(ring, st.ringRadius, st.ringRadius);
	}
	p.setFont(font);
	paintContent(p, content, inner, invalid);
}

void Rfid::paintContent(QPainter &p, QRectF content, QRectF inner, bool invalid) {
	const auto &st = st::defaultRfidItem;
	// Hexadecimal data is shown in capitals; the stored text keeps its case.
	const auto text = (_dataType == Hex) ? _text.toUpper() : _text;
	p.setPen(invalid
		? WithAlpha(st.textFgError->c, 51)
		: isSelected()
		? WithAlpha(st.textFgSelected->c, 51)
		: WithAlpha(st.textFg->c, 20));
	const auto description = Font(p.font());
	const auto metrics = QFontMetricsF(p.font());
	const auto wi = inner.width();
	const auto hi = inner.height();
	const auto spacing = metrics.lineSpacing();
	auto lines = QStringList();
	auto icon = 0.;
	auto f = 0.;
	if (invalid) {
		icon = spacing - style::ConvertScale(4);
		// The icon stands before the first line alone. The text is split at the narrower width to
		// get that line, and what follows it is split again at the full width: after a first line
		// of 12 characters out of 40, the other 28. This relies on the first line being an
		// unchanged beginning of the text.
		lines = Util::TextUtil::autoSplitText(text, wi - icon, description);
		if (lines.size() > 1) {
			const auto first = lines.front();
			lines = Util::TextUtil::autoSplitText(text.mid(first.size()), wi, description);
			lines.push_front(first);
		}
		f = icon + st.iconTextSpacing;
	} else {
		lines = Util::TextUtil::autoSplitText(text, wi, description);
	}
	// An empty text still gets one line, as front() below needs one.
	if (lines.isEmpty()) {
		lines.push_back(QString());
	}
	const auto lineHeight = Util::TextUtil::paintMeasureTextSize(
		lines.front(),
		description,
		true).height();
	// A function, not a value, because it is asked again after lines were dropped.
	const auto widest = [&] {
		auto result = 0.;
		for (const auto &line : lines) {
			result = std::max(result, metrics.horizontalAdvance(line));
		}
		return result;
	};
	if (lines.size() * lineHeight > hi || widest() + f > wi) {
		auto cut = false;
		// Lines go from the end until the height fits, though one stays in any case: four lines of
		// 20 in a height of 50 become two.
		while (lines.size() > 1 && lines.size() * lineHeight > hi) {
			lines.pop_back();
			cut = true;
		}
		// Dropped lines are marked by an ellipsis even when the last line left has room. That line
		// loses characters until it fits together with the ellipsis, down to the ellipsis alone.
		if (cut || widest() + f > wi) {
			auto last = lines.back();
			while (!last.isEmpty()
				&& metrics.horizontalAdvance(last + kEllipsis) > wi - f) {
				last.chop(1);
			}
			lines.back() = last + kEllipsis;
		}
	}
	const auto count = int(lines.size());
	// drawText takes a baseline, and the bounding rectangle's top is normally negative, measured
	// from it. For a height of 240, two lines with a spacing of 20 and a top of -15, the first
	// baseline is at 100 + 15 = 115 and the second at 135.
	auto y = (content.height() - spacing * count) / 2.
		- metrics.boundingRect(text).top();
	for (auto i = 0; i != count; ++i) {
		const auto &line = lines[i];
		const auto width = std::min(wi, metrics.horizontalAdvance(line));
		auto x = (content.width() - width) / 2.;
		if (i == 0 && invalid) {
			// Icon and first line are centred as one block; the lines after it are centred by
			// themselves.
			x = (content.width() - (width + f)) / 2.;
			// Goes back from the baseline to the line's top, to centre the icon in the line's
			// height.
			const auto top = y + metrics.boundingRect(text).top();
			const auto iconRect = QRectF(
				content.left() + int(x),
				content.top() + int(top + (spacing - icon) / 2.),
				icon,
				icon);
			p.drawImage(iconRect, st.icon.ensureImage());
			x += f;
		}
		p.drawText(
			QPointF(content.left() + int(x), content.top() + int(y)),
			line);
		y += spacing;
	}
}

void Rfid::paintTab(QPainter &p, bool invalid) {
	const auto &st = st::defaultRfidItem;
	const auto tab = rfidButtonRect();
	// Without a scene there is no tab to draw.
	if (tab.isEmpty()) {
		return;
	}
	const auto selected = isSelected();
	// Hovering lights the icon and the text; the border changes with the selection alone.
	const auto lit = selected || _hover;
	// Half the width of the 0.5 border, which is drawn centred on its path and so stays within the
	// tab.
	const auto shrunk = tab.adjusted(0.25, 0.25, -0.25, -0.25);
	const auto border = selected
		? (invalid ? st.buttonBorderErrorSelected->c : st.buttonBorderSelected->c)
		: st.buttonBorder->c;
	p.setPen(QPen(border, 0.5));
	p.setBrush(st.buttonBg->c);
	p.drawRoundedRect(shrunk, st.buttonRadius, st.buttonRadius);

	// The error look needs the tab lit: invalid data leaves an unlit tab as it is.
	const auto &image = (lit && invalid)
		? st.buttonIconError
		: lit
		? st.buttonIconSelected
		: st.buttonIcon;
	const auto iconRect = QRectF(
		tab.left() + st.buttonIconSkip,
		tab.top() + (tab.height() - st.buttonIconHeight) / 2.,
		st.buttonIconWidth,
		st.buttonIconHeight);
	p.drawImage(iconRect, image.ensureImage());

	auto font = p.font();
	font.setPixelSize(QFont(st.buttonFont).pixelSize());
	font.setWeight(50);
	p.setFont(font);
	p.setPen((lit && invalid)
		? st.buttonTextFgError->c
		: lit
		? st.buttonTextFgSelected->c
		: st.buttonTextFg->c);
	const auto left = iconRect.right() + st.buttonTextSkip;
	p.drawText(
		QRectF(left, tab.top(), tab.right() - left, tab.height()),
		Qt::AlignLeft | Qt::AlignVCenter,
		Lang::details::Current(lng_rfid_button_text));
}

} // namespace Graphics::Item
