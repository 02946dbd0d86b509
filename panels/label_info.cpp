/*
 * Shows and edits one Core::Label in a scrolled column of captions and controls. The outer page
 * only lays out the column and forwards calls to the inner widget, which holds the working copy of
 * the label. A label is loaded with the filling flag raised and most controls' signals blocked, so
 * loading is not mistaken for an edit. User edits update the copy and leave through three event
 * streams: the whole label with the kind of change, the template width, and the adaptive state.
 * Sizes stay in millimetres throughout; inches exist only inside the spin boxes.
 */
#include "panels/label_info.h"

#include "core/application.h"
#include "core/global.h"
#include "lang/lang_instance.h"
#include "lang_auto.h"
#include "panels/panel_services.h"
#include "styles/style_RightBar.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/label.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/scroll_area.h"
#include "ui/widgets/switch_button.h"
#include "widgets_extra/custom_double_spin_box.h"
#include "widgets_extra/search_line_edit.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <cmath>

namespace RightBar {
namespace {

// The limits are in millimetres and also bound the inch boxes, after division by kMMPerInch.
constexpr auto kMMPerInch = 25.4;
constexpr auto kMinMM = 10.;
constexpr auto kMaxMM = 1000.;
// Milliseconds between attempts to show the guide, see guideTick().
constexpr auto kGuideInterval = 1500;

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

} // namespace

// The default number format of arg() keeps six significant digits and drops trailing zeros: 50 and
// 30.5 give "50mm*30.5mm", and a float 25.4 widened to double still prints as 25.4.
QString CustomSizeText(double width, double height) {
	return QString("%1mm*%2mm").arg(width).arg(height);
}

// Converts a box value to whole millimetres. The fraction is cut, not rounded, and the clamp comes
// after the cut: 2.5 in is 63.5 mm and gives 63, while 0.39 in is 9.906 mm, is cut to 9 and then
// raised to 10.
int TemplateWidthMM(double value, bool unitsAreMM) {
	const auto mm = unitsAreMM ? value : (value * kMMPerInch);
	return int(std::clamp(std::trunc(mm), kMinMM, kMaxMM));
}

// Rows follow the order in which the constructor adds the items: top, bottom, left, right. Rows 1
// and 2 swap numbers, so bottom is direction 2 and left is direction 1. Any other row, including
// the -1 of an empty selection, gives 0.
int DirectionOfRow(int row) {
	switch (row) {
	case 1: return 2;
	case 2: return 1;
	case 3: return 3;
	}
	return 0;
}

// The inverse of DirectionOfRow(); change both together. An unknown direction selects row 0, the
// top.
int RowOfDirection(int direction) {
	switch (direction) {
	case 1: return 2;
	case 2: return 1;
	case 3: return 3;
	}
	return 0;
}

LabelInfo::LabelInfo(QWidget *parent)
: Page(parent)
, _scroll(new Ui::ScrollArea(this, st::defaultScrollArea, true)) {
	// The scroll area takes ownership of the column. The page keeps only the returned pointer,
	// which is why the forwarding methods check it before use.
	_inner = _scroll->setOwnedWidget(object_ptr<Inner>(new Inner(this)));
}

LabelInfo::~LabelInfo() = default;

int LabelInfo::type() const {
	return LabelInfoPage;
}

LabelInfo::Inner *LabelInfo::inner() const {
	return _inner.data();
}

// The filling flag has to surround setLabel(): selecting the direction row there is not
// signal-blocked, and without the flag it would be published as a user edit. The layout follows
// because a different kind of label shows different rows.
void LabelInfo::setLabelInfo(Core::Label label) {
	if (!_inner) {
		return;
	}
	_inner->setFilling(true);
	_inner->setLabel(std::move(label));
	_inner->setFilling(false);
	updateLayout();
}

void LabelInfo::setLabelSize(const QSizeF &size) {
	if (_inner) {
		_inner->setLabelSize(size);
	}
}

// With silent false, a changed value is also published through labelWidthChanged().
void LabelInfo::setTemplateWidth(int width, bool silent) {
	if (_inner) {
		_inner->setTemplateWidth(width, silent);
	}
}

bool LabelInfo::labelWidthAdaptive() const {
	return _inner ? _inner->labelWidthAdaptive() : true;
}

void LabelInfo::setLabelWidthAdaptive(bool adaptive) {
	if (_inner) {
		_inner->setLabelWidthAdaptive(adaptive);
	}
}

// Without the column the stream never fires, so callers can subscribe without checking.
rpl::producer<int> LabelInfo::labelWidthChanged() const {
	return _inner ? _inner->labelWidthChanged() : rpl::never<int>();
}

rpl::producer<bool> LabelInfo::labelWidthAdaptiveChanged() const {
	return _inner ? _inner->labelWidthAdaptiveChanged() : rpl::never<bool>();
}

auto LabelInfo::labelInfoChangeEvent() const
-> rpl::producer<std::tuple<int, Core::Label>> {
	return _inner
		? _inner->labelInfoChangeEvent()
		: rpl::never<std::tuple<int, Core::Label>>();
}

void LabelInfo::resizeEvent(QResizeEvent *e) {
	Page::resizeEvent(e);
	updateLayout();
}

void LabelInfo::showEvent(QShowEvent *e) {
	Page::showEvent(e);
	updateLayout();
}

// Resizing the column to the page width runs its resizeGetHeight(), which gives it its natural
// height; the scroll area then covers the page.
void LabelInfo::updateLayout() {
	if (_inner) {
		_inner->resizeToWidth(width());
	}
	_scroll->setGeometryToLeft(0, 0, width(), height());
}

// The length unit is read once here into _mm. It must be set before setupBoxes(), which picks the
// suffix, step and range from it.
LabelInfo::Inner::Inner(QWidget *parent)
: RpWidget(parent)
, _modelCaption(new Ui::Label(
	this,
	Text(lng_label_info_model),
	st::labelInfoStyle.titleLabel))
, _model(new Ui::TextSwitchEditor(this))
, _widthCaption(new Ui::Label(
	this,
	Text(lng_label_info_width),
	st::labelInfoStyle.titleLabel))
, _width(new Ui::CustomDoubleSpinBox(this))
, _heightCaption(new Ui::Label(
	this,
	Text(lng_label_info_height),
	st::labelInfoStyle.titleLabel))
, _height(new Ui::CustomDoubleSpinBox(this))
, _sizeCaption(new Ui::Label(
	this,
	Text(lng_label_info_size_label),
	st::labelInfoStyle.titleLabel))
, _size(new QLineEdit(this))
, _fixedCaption(new Ui::Label(
	this,
	Text(lng_label_info_fixed_print_length),
	st::labelInfoStyle.switchLabel))
, _fixed(new Ui::SwitchButton(this, st::labelInfoStyle.switchButton))
, _templateWidth(new Ui::CustomDoubleSpinBox(this))
, _tip(new QWidget(this))
, _tipIcon(new Ui::PlainLabel(_tip.data()))
, _tipText(new Ui::Label(
	_tip.data(),
	Text(lng_label_info_fixed_print_tips),
	st::labelInfoStyle.warningLabel))
, _directionCaption(new Ui::Label(
	this,
	Text(lng_label_info_direct),
	st::labelInfoStyle.titleLabel))
, _direction(new Ui::ComboBox(this))
, _paperCaption(new Ui::Label(
	this,
	Text(lng_label_info_paper_type),
	st::labelInfoStyle.titleLabel))
, _paper(new QLineEdit(this))
, _mm(Services().isUnitsOfLengthMM()) {
	const auto &st = st::labelInfoStyle;
	// Each arg() fills the lowest marker left, so the calls must keep the order radius, border,
	// background, text. The colours are written into the string here, once.
	const auto sheet = QString(
		"QLineEdit{border-radius:%1; border:1px solid %2; "
		"background-color:%3; color:%4;}");
	_enabledSheet = sheet
		.arg(st.inputRadius)
		.arg(st.inputBorder->c.name())
		.arg(st.inputBg->c.name())
		.arg(st.inputFg->c.name());
	_disabledSheet = sheet
		.arg(st.inputRadius)
		.arg(st.inputBorder->c.name())
		.arg(st.inputDisabledBg->c.name())
		.arg(st.inputDisabledFg->c.name());

	{
		// Switch off and width box disabled belong together: the length is adaptive until a fixed
		// one is asked for.
		const auto blocker = QSignalBlocker(_fixed.data());
		_fixed->setChecked(false);
	}
	_templateWidth->setEnabled(false);
	setupBoxes();
	const auto font = _modelCaption->font();
	_width->setFont(font);
	_height->setFont(font);
	_templateWidth->setFont(font);
	_size->setFont(font);
	_paper->setFont(font);
	_model->setFont(font);
	_size->setEnabled(false);
	_paper->setEnabled(false);

	Ui::SetStyleSheet(_tip, QString("QWidget {   background: %1;   "
		"border-radius: %2;}")
		.arg(st.warningBg->c.name())
		.arg(st.warningRadius));
	_tipIcon->setPixmap(QPixmap::fromImage(st.warningIcon.ensureImage()));
	_tipIcon->setFixedSize(st.warningIconSize);
	_tipIcon->setScaledContents(true);
	_tipText->setTextWrapMode(Qt::TextWordWrap);
	// The tip's top edge is laid out beneath the template width box, so the box has to stay above
	// it.
	_tip->stackUnder(_templateWidth.data());

	const auto addDirection = [&](ushort key, const style::internal::Image &image) {
		_direction->addItem(
			QIcon(QPixmap::fromImage(image.ensureImage())),
			Text(key));
	};
	// The order of these calls defines the row numbers used by DirectionOfRow() and
	// RowOfDirection(). The index signal is connected afterwards, so filling the list does not
	// reach clickDirectButton().
	addDirection(lng_label_info_direct_top, st.directionUpIcon);
	addDirection(lng_label_info_direct_bottom, st.directionDownIcon);
	addDirection(lng_label_info_direct_left, st.directionLeftIcon);
	addDirection(lng_label_info_direct_right, st.directionRightIcon);
	_direction->setShowIconPostion(Ui::IconAfterText);

	QObject::connect(
		_direction.data(),
		&Ui::CustomComboBox::currentIndexChanged,
		this,
		[this](int index) { clickDirectButton(index); });
	QObject::connect(
		_width.data(),
		qOverload<double>(&QDoubleSpinBox::valueChanged),
		this,
		[this] { refreshLabelInfo(int(LabelInfoChange::Width)); });
	QObject::connect(
		_height.data(),
		qOverload<double>(&QDoubleSpinBox::valueChanged),
		this,
		[this] { refreshLabelInfo(int(LabelInfoChange::Height)); });
	// editingFinished also comes on loss of focus, which can happen during shutdown, hence the
	// quit check. It does not need a changed value, so listeners must accept the same size twice.
	QObject::connect(
		_width.data(),
		&QAbstractSpinBox::editingFinished,
		this,
		[this] {
			if (!Global::isQuitingApp()) {
				refreshLabelInfo(int(LabelInfoChange::Width));
			}
		});
	QObject::connect(
		_height.data(),
		&QAbstractSpinBox::editingFinished,
		this,
		[this] {
			if (!Global::isQuitingApp()) {
				refreshLabelInfo(int(LabelInfoChange::Height));
			}
		});
	QObject::connect(
		_templateWidth.data(),
		qOverload<double>(&QDoubleSpinBox::valueChanged),
		this,
		[this] { fireTemplateWidth(); });
	QObject::connect(
		_templateWidth.data(),
		&QAbstractSpinBox::editingFinished,
		this,
		[this] {
			if (!Global::isQuitingApp()) {
				fireTemplateWidth();
			}
		});
	_model->modelSwitchClicked(
	) | rpl::start_with_next([](rpl::empty_value) {
		Services().showLabelLibrary();
	}, _lifetime);
	// The switch means "fixed", the stream means "adaptive", so the value is inverted. The
	// controls are updated first, so listeners run when the new state is already in place.
	_fixed->statusChanged(
	) | rpl::start_with_next([this](bool on) {
		setLabelWidthAdaptive(!on);
		_adaptiveChanges.fire_copy(!on);
	}, _lifetime);
}

LabelInfo::Inner::~Inner() = default;

void LabelInfo::Inner::setupBoxes() {
	const auto minInch = kMinMM / kMMPerInch;
	const auto maxInch = kMaxMM / kMMPerInch;
	const auto setup = [&](
			Ui::CustomDoubleSpinBox *box,
			double mmStep,
			double inchStep) {
		// Setting a range can move the current value into it, which would otherwise be signalled
		// as an edit.
		const auto blocker = QSignalBlocker(box);
		if (_mm) {
			box->setSuffix(QStringLiteral(" mm"));
			box->setSingleStep(mmStep);
			box->setDecimals(0);
			box->setRange(kMinMM, kMaxMM);
		} else {
			box->setSuffix(QStringLiteral(" in"));
			box->setSingleStep(inchStep);
			box->setDecimals(2);
			// The box rounds its limits to two decimals, so it runs from 0.39 to 39.37 in. The
			// lower end is slightly under 10 mm, which is why values read back are clamped again.
			box->setRange(minInch, maxInch);
		}
	};
	setup(_width.data(), 1., 0.01);
	setup(_height.data(), 1., 0.01);
	setup(_templateWidth.data(), 5., 0.05);
}

// Inverse of toMM() apart from the box's own rounding: 50.8 mm is shown as 2 in.
double LabelInfo::Inner::toDisplay(double mm) const {
	return _mm ? mm : (mm / kMMPerInch);
}

double LabelInfo::Inner::toMM(double value) const {
	return _mm ? value : (value * kMMPerInch);
}

// Has to be called after the enabled state is set, since that picks the sheet. The comparison
// avoids restyling the field when nothing changed.
void LabelInfo::Inner::applySheet(QLineEdit *edit) {
	const auto &sheet = edit->isEnabled() ? _enabledSheet : _disabledSheet;
	if (edit->styleSheet() != sheet) {
		Ui::SetStyleSheet(edit, sheet);
	}
}

// Custom labels show editable width and height, others a read-only size text. Type 1 labels add
// the fixed length controls. Visibility is set before the widths because setLabelWidthAdaptive()
// lays the column out again and skips hidden rows.
void LabelInfo::Inner::setLabel(Core::Label label) {
	_label = std::move(label);
	const auto custom = _label.isCustom;
	const auto continuous = (_label.labelType == 1);

	_direction->setEnabled(custom);
	_direction->setCurrentIndex(RowOfDirection(_label.direction));

	_widthCaption->setVisible(custom);
	_width->setVisible(custom);
	_heightCaption->setVisible(custom);
	_height->setVisible(custom);
	_sizeCaption->setVisible(!custom);
	_size->setVisible(!custom);
	_size->setEnabled(false);

	// For type 2 the text is built from the numbers; other types use their stored size text.
	const auto sizeText = (_label.labelType == 2)
		? CustomSizeText(_label.width, _label.height)
		: _label.labelSize;
	{
		const auto blocker = QSignalBlocker(_size.data());
		_size->setText(Core::labelSizeToInch(sizeText, _mm));
	}

	_fixedCaption->setVisible(continuous);
	_fixed->setVisible(continuous);
	_templateWidth->setVisible(continuous);
	_tip->setVisible(continuous && _label.isLockLabel == 0);
	if (continuous) {
		setLabelWidthAdaptive(_label.isLockLabel != 1);
		// The box gets whole millimetres, silently: a width of 50.8 becomes 50, shown as 1.97 in
		// an inch box.
		setTemplateWidth(int(std::trunc(_label.width)), true);
	}

	_paper->setEnabled(false);
	{
		const auto blocker = QSignalBlocker(_paper.data());
		_paper->setText(Text(continuous
			? lng_label_info_paper_type2
			: lng_label_info_paper_type1));
	}
	_model->setText(custom ? Text(lng_new_label_custom) : _label.labelName);
	{
		// Blocking keeps the display rounding out of _label: 25 mm is shown as 0.98 in, which
		// would read back as 24.892 mm.
		const auto blocker = QSignalBlocker(_height.data());
		_height->setValue(toDisplay(_label.height));
	}
	{
		const auto blocker = QSignalBlocker(_width.data());
		_width->setValue(toDisplay(_label.width));
	}
	applySheet(_size.data());
	applySheet(_paper.data());
}

// Updates the two boxes only; _label is untouched and nothing is published.
void LabelInfo::Inner::setLabelSize(const QSizeF &size) {
	{
		const auto blocker = QSignalBlocker(_height.data());
		_height->setValue(toDisplay(size.height()));
	}
	const auto blocker = QSignalBlocker(_width.data());
	_width->setValue(toDisplay(size.width()));
}

void LabelInfo::Inner::setTemplateWidth(int width, bool silent) {
	// The previous blocking state is restored, so a caller that already blocked the box keeps it
	// blocked.
	const auto was = _templateWidth->blockSignals(silent);
	_templateWidth->setValue(toDisplay(width));
	_templateWidth->blockSignals(was);
}

// Sets the state without publishing it; only the switch handler fires the adaptive stream. The tip
// appears or disappears here, which changes the column height, so the layout is redone.
void LabelInfo::Inner::setLabelWidthAdaptive(bool adaptive) {
	_widthAdaptive = adaptive;
	{
		const auto blocker = QSignalBlocker(_fixed.data());
		_fixed->setChecked(!adaptive);
	}
	_templateWidth->setEnabled(!adaptive);
	_tip->setVisible((_label.labelType == 1) && adaptive);
	resizeToWidth(width());
}

void LabelInfo::Inner::fireTemplateWidth() {
	_widthChanges.fire_copy(TemplateWidthMM(_templateWidth->value(), _mm));
}

// Copies an edit into _label and publishes the result. A direction change arrives with the
// direction already stored and leaves both sizes as they are.
void LabelInfo::Inner::refreshLabelInfo(int what) {
	if (_filling) {
		return;
	}
	const auto clampMM = [](double mm) {
		return float(std::clamp(mm, kMinMM, kMaxMM));
	};
	// Only the edited side is read back: a box in inches holds two
	// decimals, so the other side would lose its exact millimetres.
	if (what == int(LabelInfoChange::Width)) {
		_label.width = clampMM(toMM(_width->value()));
	} else if (what == int(LabelInfoChange::Height)) {
		_label.height = clampMM(toMM(_height->value()));
	}
	// The text is written in millimetres even when the boxes show inches, and both size strings
	// are kept equal to the numbers.
	const auto text = CustomSizeText(_label.width, _label.height);
	_label.labelSize = text;
	_label.savedLabelSize = text;
	_labelInfoChanges.fire(std::make_tuple(what, _label));
}

// The direction of a label that is not custom is fixed, so index changes are ignored for it.
void LabelInfo::Inner::clickDirectButton(int index) {
	if (!_label.isCustom) {
		return;
	}
	_label.direction = DirectionOfRow(index);
	refreshLabelInfo(int(LabelInfoChange::Direction));
}

rpl::producer<int> LabelInfo::Inner::labelWidthChanged() const {
	return _widthChanges.events();
}

rpl::producer<bool> LabelInfo::Inner::labelWidthAdaptiveChanged() const {
	return _adaptiveChanges.events();
}

auto LabelInfo::Inner::labelInfoChangeEvent() const
-> rpl::producer<std::tuple<int, Core::Label>> {
	return _labelInfoChanges.events();
}

Ui::TextSwitchEditor *LabelInfo::Inner::modelField() const {
	return _model.data();
}

Ui::CustomDoubleSpinBox *LabelInfo::Inner::widthBox() const {
	return _width.data();
}

Ui::CustomDoubleSpinBox *LabelInfo::Inner::heightBox() const {
	return _height.data();
}

QLineEdit *LabelInfo::Inner::sizeField() const {
	return _size.data();
}

Ui::SwitchButton *LabelInfo::Inner::fixedLengthSwitch() const {
	return _fixed.data();
}

Ui::CustomDoubleSpinBox *LabelInfo::Inner::templateWidthBox() const {
	return _templateWidth.data();
}

QWidget *LabelInfo::Inner::tipBox() const {
	return _tip.data();
}

Ui::ComboBox *LabelInfo::Inner::directionBox() const {
	return _direction.data();
}

QLineEdit *LabelInfo::Inner::paperField() const {
	return _paper.data();
}

// Stacks the visible rows from top to bottom and returns the total height. It tests isHidden(),
// the widget's own flag, rather than isVisible(), so it also works before the page is on screen.
int LabelInfo::Inner::resizeGetHeight(int newWidth) {
	const auto &st = st::labelInfoStyle;
	const auto x0 = st.paddingLeft;
	const auto g1 = st.itemSkip;
	const auto g2 = st.groupSkip;
	const auto h = st.rowHeight;
	const auto w = std::max(newWidth - 2 * x0, 0);
	auto y = st.paddingTop;
	// Only the caption's flag is checked, so a caption and its control must be shown and hidden
	// together.
	const auto row = [&](QWidget *caption, QWidget *control) {
		if (caption->isHidden()) {
			return;
		}
		caption->move(x0, y);
		control->setGeometry(x0, y + caption->height() + g1, w, h);
		y = control->y() + control->height() + g2;
	};
	row(_modelCaption.data(), _model.data());
	row(_sizeCaption.data(), _size.data());
	row(_widthCaption.data(), _width.data());
	row(_heightCaption.data(), _height.data());
	if (!_fixedCaption->isHidden()) {
		_fixedCaption->move(x0, y);
		// Right-aligned and centred on the caption's height; a switch taller than its caption
		// starts above y.
		_fixed->move(
			newWidth - x0 - _fixed->width(),
			y + (_fixedCaption->height() - _fixed->height()) / 2);
		y += g1 + std::max(_fixedCaption->height(), _fixed->height());
		_templateWidth->setGeometry(x0, y, w, h);
		if (!_tip->isHidden()) {
			const auto padding = st.warningPadding;
			// The tip starts 4 scaled pixels above the box's bottom edge, so that the box overlaps
			// it.
			_tip->setGeometry(
				x0,
				y + _templateWidth->height() - style::ConvertScale(4),
				w,
				_tip->height());
			_tipIcon->move(padding, padding + style::ConvertScale(3));
			_tipText->move(
				_tipIcon->x() + _tipIcon->width() + st.warningSpacing,
				_tipIcon->y()
					+ (_tipIcon->height() - _tipText->lineHeight()) / 2);
			y = _tip->y() + _tip->height() + g2;
		} else {
			y += _templateWidth->height() + g2;
		}
	}
	row(_directionCaption.data(), _direction.data());
	row(_paperCaption.data(), _paper.data());
	// Each visible group ends with groupSkip, so the result includes that gap as the bottom
	// margin.
	return y;
}

void LabelInfo::Inner::resizeEvent(QResizeEvent *e) {
	RpWidget::resizeEvent(e);
	const auto padding = st::labelInfoStyle.warningPadding;
	// resizeGetHeight() reads this height and does not compute it. With an icon of 16, a text of
	// 20 and a padding of 8 it is 20 + 2 * 8 = 36.
	_tip->setFixedHeight(std::max(_tipIcon->height(), _tipText->height())
		+ 2 * padding);
}

void LabelInfo::Inner::showEvent(QShowEvent *e) {
	RpWidget::showEvent(e);
	startGuideIfNeeded();
}

void LabelInfo::Inner::hideEvent(QHideEvent *e) {
	RpWidget::hideEvent(e);
	auto &services = Services();
	// Closes the guide layer only if this widget opened it, leaving a guide opened elsewhere
	// alone.
	if (_guideShown && services.isGuideLayerShowing()) {
		_guideShown = false;
		services.closeGuideLayer();
	}
}

// The timer pointer is not reset here or in guideTick(), so the guide is scheduled at most once
// per widget. A state above 1 means no guide is started.
void LabelInfo::Inner::startGuideIfNeeded() {
	const auto state = Services().labelGuideState();
	if (state > 1
		|| _guideTimer
		|| !isVisible()
		|| !_templateWidth->isVisible()) {
		return;
	}
	_guideTimer = new QTimer(this);
	_guideTimer->setInterval(kGuideInterval);
	QObject::connect(_guideTimer, &QTimer::timeout, this, [this, state] {
		guideTick(state);
	});
	_guideTimer->start();
}

void LabelInfo::Inner::guideTick(int state) {
	auto &services = Services();
	// The timer keeps running on this return, so a busy guide layer or a hidden width box only
	// delays the guide to a later tick, 1500 ms apart.
	if (services.isGuideLayerShowing()
		|| !isVisible()
		|| !_templateWidth->isVisible()) {
		return;
	}
	// Stopped before showing, so the guide is not opened twice. The flag set afterwards lets
	// hideEvent() close it.
	_guideTimer->stop();
	services.showLabelLengthGuide(
		_templateWidth.data(),
		(state == 1) ? Text(lng_user_guidance_msg26) : QString());
	_guideShown = true;
}

} // namespace RightBar
