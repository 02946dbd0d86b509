/*
 * Shows place and size of the canvas selection in four number fields and turns edits of them into
 * change triples. A selection comes in through sceneSelectedItems, which fills the fields with
 * their signals blocked. An edit goes out through positionChanged or sizeChanged to report; moving
 * or resizing the element is left to the subscribers. The four fields share _lastValue, the old
 * side of the next triple in scene units, so it is seeded again when a field gains focus. For a
 * new bar width, fitContent chooses between one row and two.
 */
#include "Graphics/widgets/item_base_info.h"

#include "Graphics/Item/item_base.h"
#include "Graphics/Item/barcode_render.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/info_custom_spin_box.h"
#include "core/application.h"
#include "core/graphics_type.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/toast.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <cmath>

namespace Graphics {
namespace {

[[nodiscard]] bool IsCode(const Item::Base *element) {
	return dynamic_cast<const Item::QrCode*>(element)
		|| dynamic_cast<const Item::BarCode*>(element);
}

// Scene units in a millimetre. PixelsToMM has the inverse, 0.125, written out, so the two have to
// change together.
constexpr auto kDotsPerMM = 8.;
constexpr auto kMMPerInch = 25.4;
constexpr auto kPositionRange = 2000.;
// Design sizes of the fields and their step buttons.
constexpr auto kFieldWidth = 58;
constexpr auto kFieldHeight = 20;
constexpr auto kStepButtonSize = 10;
// Gaps of the row (not scaled) and the right margin of the strip.
constexpr auto kRowSpacing = 4;
constexpr auto kGroupSpacing = 10;
constexpr auto kRowRightMargin = 60;
// Between the two rows of a narrow bar.
constexpr auto kRowsGap = 6;

// Millimetres too while the application is not launched. The constructor reads this once, so a bar
// keeps the unit it was built with.
[[nodiscard]] bool UnitsAreMillimetres() {
	return !Core::IsAppLaunched() || Core::App().isUnitsOfLengthMM();
}

// Which fields a single element of the kind enables: (position, size).
[[nodiscard]] std::pair<bool, bool> EnabledFor(int kind) {
	using Type = Core::GraphicsType;
	switch (Type(kind)) {
	case Type::Time:
	case Type::Text:
	case Type::Line:
	case Type::SerialNumber: return { true, false };
	case Type::Rfid: return { false, false };
	default: return { true, true };
	}
}

} // namespace

void ViewTopBar::onSelectedItemsChanged(const QList<QGraphicsItem*> &items) {
	Q_UNUSED(items);
}

rpl::producer<BaseInfoChange> ViewTopBar::baseInfoChangedNotice() {
	return rpl::never<BaseInfoChange>();
}

bool ViewTopBar::applyDeltaMM(int axis, double delta) {
	Q_UNUSED(axis);
	Q_UNUSED(delta);
	return false;
}

void ViewTopBar::fitToWidth(int width) {
	setFixedWidth(width);
}

ItemBaseInfo::ItemBaseInfo(QWidget *parent)
: ViewTopBar(parent)
, _content(new QWidget(this))
, _outerLayout(new QHBoxLayout(this))
, _rowLayout(new QHBoxLayout(_content.data()))
, _unitsAreMM(UnitsAreMillimetres()) {
	const auto &st = st::baseInfo;
	setFixedHeight(st.height);
	// The paint covers the bar: nothing under it is painted first.
	setAttribute(Qt::WA_OpaquePaintEvent);
	// A press on the bar, a read-only field included, takes the focus
	// from the canvas: typing there never edits the selection.
	setFocusPolicy(Qt::ClickFocus);
	_content->setFixedSize(st.spareWidth, st.spareHeight);
	Ui::SetStyleSheet(_content, "QWidget{background: transparent; border: none;}");
	_outerLayout->setContentsMargins(0, 0, 0, 0);
	_outerLayout->addWidget(_content.data(), 0, Qt::AlignCenter);

	_rowLayout->setContentsMargins(
		0,
		0,
		std::max(1, style::ConvertScale(kRowRightMargin)),
		0);
	_rowLayout->setSpacing(kRowSpacing);
	_rowLayout->addStretch();

	const auto names = std::array<QString, 4>{
		QString("X"),
		QString("Y"),
		Lang::details::Current(lng_template_label_width),
		Lang::details::Current(lng_template_label_height),
	};
	auto labelFont = Ui::PlainLabel().font();
	labelFont.setPixelSize(st.fontSize);
	labelFont.setWeight(QFont::Normal);
	const auto nameColor = QColor(0x53, 0x56, 0x5A);
	const auto unit = _unitsAreMM ? QString("mm") : QString("in");
	for (auto i = 0; i != 4; ++i) {
		_names[i] = object_ptr<Ui::PlainLabel>(new Ui::PlainLabel(names[i], _content.data()));
		_names[i]->setFont(labelFont);
		_names[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
		auto palette = _names[i]->palette();
		palette.setColor(QPalette::All, QPalette::WindowText, nameColor);
		_names[i]->setPalette(palette);
		_names[i]->setFixedWidth(_names[i]->sizeHint().width());

		_fields[i] = object_ptr<InfoCustomSpinBox>(
			new InfoCustomSpinBox(_content.data()));
		const auto field = _fields[i].data();
		// One decimal matches the tenths that PixelsToMM rounds to; an inch is longer, so it gets
		// two.
		field->setDecimals(_unitsAreMM ? 1 : 2);
		if (i < 2) {
			field->setRange(-kPositionRange, kPositionRange);
		} else {
			field->setRange(0., kPositionRange);
		}
		// One whole unit a step: 8 scene units in millimetres, 203.2 in inches.
		field->setSingleStep(1.);
		field->setAlignment(Qt::AlignCenter);
		field->setFixedSize(
			style::ConvertScale(kFieldWidth),
			style::ConvertScale(kFieldHeight));
		auto fieldFont = field->font();
		fieldFont.setPixelSize(st.spareFontSize);
		field->setFont(fieldFont);
		field->setPalette(_names[i]->palette());
		field->setSpecialValueText(QString());

		_units[i] = object_ptr<Ui::PlainLabel>(new Ui::PlainLabel(unit, _content.data()));
		_units[i]->setFont(labelFont);
		_units[i]->setFixedWidth(_units[i]->sizeHint().width());

		if (i > 0) {
			_rowLayout->addSpacing(kGroupSpacing);
		}
		_rowLayout->addWidget(_names[i].data(), 0, Qt::AlignVCenter);
		_rowLayout->addWidget(field, 0, Qt::AlignVCenter);
		_rowLayout->addWidget(_units[i].data(), 0, Qt::AlignVCenter);

		// _lastValue is shared, so the field that takes the focus seeds it with its own value: 10
		// mm in X make it 80. Otherwise the first change in X would carry a size edited in another
		// field as its old value.
		connect(field, &InfoCustomSpinBox::focused, this, [=, this] {
			_lastValue = mmToPixels(field->value());
		});
		const auto which = Field(i);
		connect(
			field,
			qOverload<double>(&QDoubleSpinBox::valueChanged),
			this,
			[=, this](double value) {
				if (which == X || which == Y) {
					positionChanged(which, value, false);
				} else {
					sizeChanged(which, value);
				}
			});
		connect(
			field,
			&InfoCustomSpinBox::editingFinished,
			this,
			[=, this](double value) {
				// A field left with the value it shows commits nothing: the
				// selection may have changed under it (a field disabled by
				// a new selection loses the focus and ends its editing),
				// and a typed value came with its own change already.
				if (value == field->value()) {
					return;
				} else if (which == X || which == Y) {
					positionChanged(which, value, true);
				} else {
					sizeChanged(which, value);
				}
			});
	}
	_rowLayout->addStretch();
	setCustomStyle();

	_lastValue = 0.;
	setEnable(false, false, false, false);
	setValues(0., 0., 0., 0.);
}

ItemBaseInfo::~ItemBaseInfo() {
	_changes.fire_done();
}

// Field unit to scene units: 10 mm give 80, 1 in gives 1 * 25.4 * 8 = 203.2. Nothing is rounded
// here.
double ItemBaseInfo::MmToPixels(double value, bool millimetres) {
	return millimetres
		? (value * kDotsPerMM)
		: (value * kMMPerInch * kDotsPerMM);
}

// Rounds to a tenth of a millimetre, halves upwards, before any change to inches. 101 dots are
// 12.625 mm and come out as 12.6, which MmToPixels turns into 100.8 and not 101. A value read back
// from a field is therefore not exact, and sizeChanged keeps the unrounded size of a code in
// _lastValue.
double ItemBaseInfo::PixelsToMM(double dots, bool millimetres) {
	const auto mm = std::floor(dots * 0.125 * 10. + 0.5) / 10.;
	return millimetres ? mm : (mm / kMMPerInch);
}

double ItemBaseInfo::mmToPixels(double value) const {
	return MmToPixels(value, _unitsAreMM);
}

double ItemBaseInfo::pixelsToMM(double dots) const {
	return PixelsToMM(dots, _unitsAreMM);
}

void ItemBaseInfo::setCustomStyle() {
	const auto plain = QString(
		"QDoubleSpinBox {border: 1px solid #EAEBEF; border-radius: 2px;  "
		"padding-left: 5px; background-color: white; color: #53565A;}");
	const auto focus = QString(
		"QDoubleSpinBox {border: 1px solid %1; border-radius: 2px; "
		"padding-left: 5px; padding-right: 5px; background-color: white; "
		"color: #53565A;}").arg(st::themeColor->c.name(QColor::HexRgb));
	const auto width = style::ConvertScale(kStepButtonSize);
	const auto height = style::ConvertScale(kStepButtonSize);
	// The four-argument arg() fills %1 to %4 with the images in one pass. The two calls after it
	// each fill the lowest marker left, so the width goes to both %5 and the height to both %6.
	const auto buttons = QString(
		"QDoubleSpinBox::up-button:hover {  image: url(%1);}"
		"QDoubleSpinBox::up-button {    subcontrol-origin: border;    "
		"subcontrol-position: top right;    width: %5px; height: %6px; "
		"padding-left: 0px; padding-top: 1px; padding-right: 2px;    "
		"border-top-right-radius: 2px; image: url(%2);}"
		"QDoubleSpinBox::down-button:hover { image: url(%3);}"
		"QDoubleSpinBox::down-button {    subcontrol-origin: border;    "
		"subcontrol-position: bottom right;    width: %5px; height: %6px; "
		"padding-left: 0px; padding-top: 0px; padding-right: 2px; "
		"padding-bottom: 1px;    border-bottom-right-radius: 2px; "
		"image: url(%4);}"
	).arg(
		Ui::imageName(":/Widgets/up_hover"),
		Ui::imageName(":/Widgets/up"),
		Ui::imageName(":/Widgets/down_hover"),
		Ui::imageName(":/Widgets/down")
	).arg(width).arg(height);
	// A field the selection makes read-only shows it.
	const auto disabled = QString(
		"QDoubleSpinBox:disabled {border: 1px solid #EAEBEF; "
		"background-color: #F7F7F9; color: #B4B6BA;}");
	_normalStyle = plain + '\n' + buttons + '\n' + disabled;
	_focusStyle = focus + '\n' + buttons + '\n' + disabled;
	for (const auto &field : _fields) {
		field->setCustomStyle(_focusStyle, _normalStyle);
	}
}

void ItemBaseInfo::onSelectedItemsChanged(const QList<QGraphicsItem*> &items) {
	sceneSelectedItems(items);
}

// Picks _referenceItem, which sizeChanged later takes its limits from, then the values, then which
// fields are enabled. The early returns for a selection without elements or with mirrors only
// leave the fields as they were.
void ItemBaseInfo::sceneSelectedItems(QList<QGraphicsItem*> items) {
	const auto n = items.size();
	if (!n) {
		setEnable(false, false, false, false);
		setValues(0., 0., 0., 0.);
		showCodeTips(nullptr);
		_lastValue = 0.;
		return;
	}
	const auto elements = Item::CovertBaseItems(items);
	if (elements.isEmpty()) {
		return;
	}
	auto reference = elements.front();
	if (n == 1) {
		_referenceItem = reference;
		if (reference->getIsMirrorSelected()) {
			return;
		}
	} else if (reference->getIsMirrorSelected()) {
		// Looks for the first element that is no mirror. When there is none the loop ends on the
		// last element, a mirror, and the check below returns.
		for (const auto element : elements) {
			reference = element;
			if (!element->getIsMirrorSelected()) {
				break;
			}
		}
		_referenceItem = reference;
		if (reference->getIsMirrorSelected()) {
			return;
		}
	} else {
		_referenceItem = reference;
	}
	auto hasMirror = false;
	for (const auto element : elements) {
		hasMirror = hasMirror || element->getIsMirrorSelected();
	}
	// Of two elements with a mirror among them only the other one is counted, so its own box is
	// shown and not the union of both. From three elements on, mirrors count like the rest.
	const auto skipMirrors = (elements.size() == 2) && hasMirror;
	auto counted = QList<Item::Base*>();
	for (const auto element : elements) {
		if (!skipMirrors || !element->getIsMirrorSelected()) {
			counted.push_back(element);
		}
	}
	if (counted.size() == 1) {
		// One element: its content box at its position, unrotated; a
		// table's grid has whole units, and shows the size typed for them.
		const auto rect = counted.front()->paintRect();
		const auto position = counted.front()->scenePos();
		const auto table = dynamic_cast<const Item::Table*>(counted.front());
		const auto asked = table ? table->askedSize().size : QSizeF();
		setValues(
			position.x() + rect.left(),
			position.y() + rect.top(),
			(asked.width() > 0.) ? asked.width() : rect.width(),
			(asked.height() > 0.) ? asked.height() : rect.height());
	} else {
		// Several: the box they take together on the label.
		auto united = QRectF();
		for (const auto element : counted) {
			united |= element->sceneContentRect();
		}
		setValues(united.left(), united.top(), united.width(), united.height());
	}
	// Decided by n and not by counted: an element and a mirror show one box, yet their size fields
	// stay off.
	if (n == 1) {
		const auto [place, size] = EnabledFor(reference->ID());
		setEnable(place, place, size, size);
		showCodeTips(counted.front());
	} else {
		setEnable(true, true, false, false);
		showCodeTips(nullptr);
	}
	// Comes after the choice above, which would enable the fields again. One locked element is
	// enough to turn off all four.
	for (const auto element : elements) {
		if (element->isLocked()) {
			setEnable(false, false, false, false);
			break;
		}
	}
}

rpl::producer<BaseInfoChange> ItemBaseInfo::baseInfoChangedNotice() {
	return _changes.events();
}

// Moves by a step from the value on show, in the unit of the fields, so delta is inches in an inch
// bar. Only axis 0 (X) and 1 (Y) are taken; for any other the caller gets false.
bool ItemBaseInfo::applyDeltaMM(int axis, double delta) {
	if (axis == 0) {
		setXPosMM(_fields[X]->value() + delta);
		return true;
	} else if (axis == 1) {
		setYPosMM(_fields[Y]->value() + delta);
		return true;
	}
	return false;
}

void ItemBaseInfo::report(int field, double old, double now) {
	_changes.fire(BaseInfoChange(field, old, now));
}

// Shows the new X and reports it once: with the signals of the field not blocked, valueChanged
// would make positionChanged report the same move too. The triple is counted from the value given,
// not from what the field rounds it to, so 12.34 mm go out as 98.72.
void ItemBaseInfo::setXPosMM(double value) {
	const auto old = mmToPixels(_fields[X]->value());
	{
		const auto blocker = QSignalBlocker(_fields[X].data());
		_fields[X]->setValue(value);
	}
	const auto now = mmToPixels(value);
	report(1, old, now);
	_lastValue = now;
}

void ItemBaseInfo::setYPosMM(double value) {
	const auto old = mmToPixels(_fields[Y]->value());
	{
		const auto blocker = QSignalBlocker(_fields[Y].data());
		_fields[Y]->setValue(value);
	}
	const auto now = mmToPixels(value);
	report(2, old, now);
	_lastValue = now;
}

// Reports a move from _lastValue and makes the new place the next old one, so that the triples
// join up: from 80, steps to 11 and 12 mm in X give (1, 80, 88) and (1, 88, 96).
void ItemBaseInfo::positionChanged(Field which, double value, bool finished) {
	if (finished && value == _fields[which]->value()) {
		return;
	}
	const auto now = mmToPixels(value);
	report((which == X) ? 1 : 2, _lastValue, now);
	_lastValue = now;
}

// Turns a typed width or height into a report. The limit and _lastValue are sizes of the content,
// while the reported size has the frame offset added, except for a table. With a minimum size of
// 50 and an offset of 10 the limit is 40: typing 3 mm into a larger element asks for 24, is raised
// to 40 and goes out as 50.
void ItemBaseInfo::sizeChanged(Field which, double value) {
	const auto element = _referenceItem.data();
	if (!element) {
		return;
	}
	const auto width = (which == Width);
	const auto frame = element->paintRectOffsetSize();
	auto offset = width ? frame.width() : frame.height();
	if (!width && element->isMatchExcel()) {
		if (const auto bound = dynamic_cast<Item::Excel*>(element)) {
			offset = bound->getItemOffsetHeight();
		}
	}
	const auto minimumSize = element->minimumSize();
	auto minimum = (width ? minimumSize.width() : minimumSize.height())
		- offset;
	if (const auto scene = dynamic_cast<Scene*>(element->scene())) {
		const auto label = scene->currentLabel();
		// A label of adaptive length does not cap the minimum width. Otherwise the minimum never
		// exceeds the label, so that an element can still be brought down to its size: a minimum
		// of 300 on a label 30 mm high drops to 240.
		const auto adaptiveLength = (label.labelType == 1)
			&& (label.isLockLabel != 1);
		if (width) {
			if (!adaptiveLength) {
				minimum = std::min(minimum, label.width * kDotsPerMM);
			}
		} else {
			minimum = std::min(minimum, label.height * kDotsPerMM);
		}
	}
	const auto t = mmToPixels(value);
	if (t == _lastValue) {
		return;
	}
	// The size the element settled on: a code takes whole dots a module
	// and may stop short of the value or above it.
	const auto settled = [&] {
		const auto paint = element->paintRect();
		return width ? paint.width() : paint.height();
	};
	const auto code = IsCode(element);
	auto result = t;
	if (t < minimum) {
		// Already at the limit: nothing is reported and the field goes back to the size it stands
		// for. A code may have settled below the minimum, hence the <= and its real size in place
		// of the limit.
		if (_lastValue == minimum || (code && _lastValue <= minimum)) {
			_fields[which]->showSettled(pixelsToMM(code ? settled() : minimum));
			return;
		}
		result = minimum;
	}
	const auto table = (element->ID() == int(Core::GraphicsType::Table));
	// A subscriber may delete the element or change the selection while report() runs, so the step
	// after it looks again. The null check matters by itself: after a deletion guard and
	// _referenceItem are both null and would compare equal.
	const auto guard = QPointer<Item::Base>(element);
	report(width ? 3 : 4, _lastValue, table ? result : (result + offset));
	_lastValue = result;
	if (code && guard && guard == _referenceItem) {
		// Reads back what the code took: if it was asked for 104 and settled on 100, the field
		// shows 12.5 and not the typed 13, and the next edit is measured from 100.
		_lastValue = settled();
		_fields[which]->showSettled(pixelsToMM(_lastValue));
		showCodeTips(element);
	}
}

// A null element fails both casts and so clears the tips.
void ItemBaseInfo::showCodeTips(Item::Base *element) {
	auto tip = QString();
	if (const auto code = dynamic_cast<Item::QrCode*>(element)) {
		if (code->moduleDots() == Item::QrCode::MinModuleDots()) {
			tip = Lang::details::Current(lng_code_size_floor_2d);
		}
		if (!code->fitsFrame() || Item::CodeRender::PastLabel(*code)) {
			tip += (tip.isEmpty() ? "" : "\n")
				+ Lang::details::Current(lng_code_outgrown_tip);
		}
	} else if (const auto bar = dynamic_cast<Item::BarCode*>(element)) {
		const auto minimum = bar->minimumSize().width()
			- bar->paintRectOffsetSize().width();
		const auto floor = Item::CodeRender::MinModuleDots(bar->codeType());
		// The smallest module alone is not enough, the bar also has to be within one dot of its
		// minimum width. With a minimum of 96, a width of 96.5 gets the tip and 97 does not.
		if (bar->moduleDots() == floor
			&& bar->paintRect().width() < minimum + 1.) {
			tip = Lang::details::Current(floor > 1
				? lng_code_size_floor_1d_two
				: lng_code_size_floor_1d);
		}
		if (Item::CodeRender::PastLabel(*bar)) {
			tip += (tip.isEmpty() ? "" : "\n")
				+ Lang::details::Current(lng_code_outgrown_tip);
		}
	}
	_fields[Width]->setToolTip(tip);
	_fields[Height]->setToolTip(tip);
}

// Takes scene units. Signals are blocked so that showing a selection is not taken for an edit of
// it.
void ItemBaseInfo::setValues(double x, double y, double width, double height) {
	const auto values = std::array<double, 4>{ x, y, width, height };
	for (auto i = 0; i != 4; ++i) {
		const auto field = _fields[i].data();
		const auto blocker = QSignalBlocker(field);
		// Kept for comparison: while the number on show stays the same, _lastValue keeps its exact
		// size, say 101, instead of the 100.8 that a shown 12.6 gives.
		const auto shown = field->value();
		field->showValue(pixelsToMM(values[i]));
		// The focused field's edits are measured from what it shows now.
		if (field->hasFocus() && field->value() != shown) {
			_lastValue = mmToPixels(field->value());
		}
	}
}

void ItemBaseInfo::setEnable(bool x, bool y, bool width, bool height) {
	const auto flags = std::array<bool, 4>{ x, y, width, height };
	for (auto i = 0; i != 4; ++i) {
		_fields[i]->setEnabled(flags[i]);
	}
}

InfoCustomSpinBox *ItemBaseInfo::field(Field which) const {
	return _fields[which].data();
}

double ItemBaseInfo::lastValue() const {
	return _lastValue;
}

bool ItemBaseInfo::unitsAreMM() const {
	return _unitsAreMM;
}

void ItemBaseInfo::paintEvent(QPaintEvent*) {
	auto p = QPainter(this);
	p.fillRect(rect(), Qt::white);
	p.setPen(QPen(QColor(0xE6, 0xEB, 0xE9), 1));
	p.drawLine(0, 0, 0, height());
}

void ItemBaseInfo::keyPressEvent(QKeyEvent *e) {
	// Keys that reach the bar end here, never in the canvas of the view.
	e->accept();
}

void ItemBaseInfo::keyReleaseEvent(QKeyEvent *e) {
	e->accept();
}

void ItemBaseInfo::fitToWidth(int width) {
	setFixedWidth(width);
	// A hidden bar gets its resize event only when shown, and a resize
	// made inside that event comes to nobody: the content is fitted here.
	fitContent();
}

// Runs from fitToWidth and from resizeEvent, and does its work once for each new width.
// setFixedHeight below may bring another resize event with the same width; _fitWidth is already
// set by then and ends it.
void ItemBaseInfo::fitContent() {
	const auto &st = st::baseInfo;
	const auto available = width();
	if (available == _fitWidth) {
		return;
	}
	_fitWidth = available;
	const auto margin = std::max(1, style::ConvertScale(kRowRightMargin));
	// Names and units count by their hints and not their widths, as two rows widen the names to
	// their column. The gaps add 4 * 8 + 3 * 14 = 74 pixels, not scaled.
	auto oneRow = 0;
	for (auto i = 0; i != 4; ++i) {
		oneRow += _names[i]->sizeHint().width()
			+ _fields[i]->width()
			+ _units[i]->sizeHint().width()
			+ 2 * kRowSpacing;
	}
	oneRow += 3 * (kGroupSpacing + kRowSpacing);
	const auto wasTwoRows = _twoRows;
	_twoRows = (available < st.spareWidth) && (available < oneRow);
	if (wasTwoRows && !_twoRows) {
		// Takes back the column widths that placeTwoRows gave the names.
		for (auto i = 0; i != 4; ++i) {
			_names[i]->setFixedWidth(_names[i]->sizeHint().width());
		}
		_rowLayout->setEnabled(true);
		// The row's last geometry may be the one it has again: it would
		// keep the places the two rows gave the widgets.
		_rowLayout->invalidate();
	}
	if (_twoRows) {
		// An active layout would move the widgets off the places set by hand.
		_rowLayout->setEnabled(false);
		placeTwoRows();
		return;
	}
	setFixedHeight(st.height);
	if (available >= st.spareWidth) {
		// The usual strip, centred.
		_rowLayout->setContentsMargins(0, 0, margin, 0);
		_content->setFixedSize(st.spareWidth, st.spareHeight);
	} else {
		// As wide as the bar, the right margin given up first.
		_rowLayout->setContentsMargins(
			0,
			0,
			std::clamp(available - oneRow, 0, margin),
			0);
		_content->setFixedSize(available, st.spareHeight);
	}
	_rowLayout->activate();
}

// Places the widgets by hand in two columns and relies on the caller to have switched the row
// layout off. The size of the first field stands for all four, which the constructor made equal.
void ItemBaseInfo::placeTwoRows() {
	const auto &st = st::baseInfo;
	const auto fieldWidth = _fields[0]->width();
	const auto fieldHeight = _fields[0]->height();
	const auto rowsGap = style::ConvertScale(kRowsGap);
	// Names right-aligned in two columns: X over Width, Y over Height.
	const auto column = [&](int top, int bottom) {
		return std::max(
			_names[top]->sizeHint().width(),
			_names[bottom]->sizeHint().width());
	};
	const auto left = column(X, Width);
	const auto right = column(Y, Height);
	auto unit = 0;
	for (const auto &label : _units) {
		unit = std::max(unit, label->sizeHint().width());
	}
	const auto group = [&](int name) {
		return name + kRowSpacing + fieldWidth + kRowSpacing + unit;
	};
	const auto contentWidth = group(left)
		+ kGroupSpacing
		+ kRowSpacing
		+ group(right);
	const auto contentHeight = 2 * fieldHeight + rowsGap;
	// Keeps the space that one row has above and below: with a bar of 40, fields of 20 and a gap
	// of 6 the content is 46, the padding 10 and the new bar height 66.
	const auto padding = std::max((st.height - fieldHeight) / 2, 0);
	setFixedHeight(contentHeight + 2 * padding);
	_content->setFixedSize(contentWidth, contentHeight);
	for (auto i = 0; i != 4; ++i) {
		const auto first = (i % 2 == 0);
		const auto name = first ? left : right;
		const auto x = first
			? 0
			: (group(left) + kGroupSpacing + kRowSpacing);
		const auto y = (i / 2) * (fieldHeight + rowsGap);
		const auto place = [&](QWidget *widget, int at, int w) {
			const auto h = widget->sizeHint().height();
			widget->setGeometry(at, y + (fieldHeight - h) / 2, w, h);
		};
		_names[i]->setFixedWidth(name);
		place(_names[i].data(), x, name);
		_fields[i]->move(x + name + kRowSpacing, y);
		place(
			_units[i].data(),
			x + name + kRowSpacing + fieldWidth + kRowSpacing,
			_units[i]->width());
	}
}

void ItemBaseInfo::resizeEvent(QResizeEvent *e) {
	if (parentWidget()) {
		move(0, 0);
	}
	fitContent();
	ViewTopBar::resizeEvent(e);
}

} // namespace Graphics
