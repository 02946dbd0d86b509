/*
 * Edits the serial-number settings of the selected elements and embeds the page of the kind the
 * number is shown as. The outer page filters the selection and holds the scroll area; the inner
 * widget fills its fields from the first element. Typing writes to the unlocked elements at once
 * with their signals blocked, and a commit later sends one list of old and new values to the
 * property converter. The commit needs remembered values, since the elements already hold the new
 * ones by then. The format buttons swap the embedded page, borrowed from the panel, and have the
 * scene change the elements.
 */
#include "panels/serial_number_page.h"

#include "Graphics/Item/Command/command_data.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_serial_number.h"
#include "Graphics/widgets/graphics_scene.h"
#include "base/safe_round.h"
#include "lang/lang_instance.h"
#include "lang_auto.h"
#include "panels/property_change.h"
#include "panels/right_bar.h"
#include "styles/style_RightBar.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/quitting_check.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/line_edit.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/scroll_area.h"
#include "widgets_extra/number_picker.h"

#include <algorithm>
#include <utility>

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QIntValidator>
#include <QtGui/QPainter>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QStackedWidget>

namespace RightBar {
namespace {

using ItemParm = Graphics::Item::Command::SerialNumber::ItemParm;

constexpr auto kAffixLimit = 10;
constexpr auto kFitDelay = 200;

const auto kNumberFieldStyle = QStringLiteral("QLineEdit{border-radius: 4px; "
	"border: 1px solid #EAEBEF; background: #FFFFFF;}");

// Refuses emoji and pictographic symbols.
const auto kAffixPattern = QString::fromUtf8("^[^"
	"\\x{1F600}-\\x{1F64F}\\x{1F300}-\\x{1F5FF}\\x{1F680}-\\x{1F6FF}"
	"\\x{1F700}-\\x{1F77F}\\x{1F780}-\\x{1F7FF}\\x{1F800}-\\x{1F8FF}"
	"\\x{1F900}-\\x{1F9FF}\\x{1FA00}-\\x{1FA6F}\\x{1FA70}-\\x{1FAFF}"
	"\\x{2600}-\\x{26FF}\\x{2700}-\\x{27BF}\\x{FE00}-\\x{FE0F}]*$");

// The selector carries the object name, so the name passed here must match the one set on the
// field, or the style applies to nothing.
[[nodiscard]] QString AffixStyle(const QString &name, bool empty) {
	return QString("QLineEdit#%1{color: %2 !important; border-radius: 4px; "
		"border: 1px solid #EAEBEF; background: #FFFFFF;}").arg(
			name,
			empty ? QStringLiteral("#CCCCCC") : QStringLiteral("#1F2124"));
}

// The width a line edit of the given width leaves for its text.
[[nodiscard]] int PlaceholderRoom(QLineEdit *field, int width) {
	// The field draws its text inside the style's contents rectangle,
	// less its text margins and a margin of 2 on each side.
	constexpr auto kInnerMargin = 2;
	// The option takes the asked width, not the field's present one, so the layout can test a
	// column before sizing the field to it. A contents rectangle 90 wide, for instance, leaves 86
	// for the text.
	auto option = QStyleOptionFrame();
	option.initFrom(field);
	option.rect = QRect(0, 0, width, std::max(field->height(), 1));
	option.lineWidth = field->hasFrame()
		? field->style()->pixelMetric(
			QStyle::PM_DefaultFrameWidth,
			&option,
			field)
		: 0;
	option.midLineWidth = 0;
	option.state |= QStyle::State_Sunken;
	const auto contents = field->style()->subElementRect(
		QStyle::SE_LineEditContents,
		&option,
		field).marginsRemoved(field->textMargins());
	return contents.width() - 2 * kInnerMargin;
}

// Fills a control without letting it report.
template <typename Widget, typename Change>
void Silently(Widget *widget, Change &&change) {
	// The earlier state is put back, not plain false, so a nested call does not unblock the widget
	// too soon. Slots tied to the change do not run, so the caller has to refresh whatever they
	// would have refreshed.
	const auto was = widget->blockSignals(true);
	change();
	widget->blockSignals(was);
}

// Writes the parameters of an element without letting it report.
template <typename Change>
void SilentlyOn(Graphics::Item::Excel *element, Change &&change) {
	const auto was = element->blockSignals(true);
	change(element);
	element->blockSignals(was);
}

// Fills only the old half, from what the element holds now. Typing has already reached the
// element, so a commit replaces the old values that the typing changed with the remembered ones.
[[nodiscard]] ItemParm CurrentRecord(Graphics::Item::Excel *element) {
	auto result = ItemParm();
	result.item = element;
	auto &parms = result.parms;
	parms.oldStart = element->serialNoStart;
	parms.oldIncrement = element->serialNoIncrement;
	parms.oldPrefix = element->serialNoPrefix;
	parms.oldSuffix = element->serialNoSuffix;
	parms.oldLength = element->serialNoLength;
	return result;
}

} // namespace

PageType SerialNumberPageOfKind(Core::GraphicsType kind) {
	switch (kind) {
	case Core::GraphicsType::BarCode: return BarCodePage;
	case Core::GraphicsType::Rfid: return RfidPage;
	case Core::GraphicsType::QrCode: return QrCodePage;
	default: return TextPage;
	}
}

Core::GraphicsType SerialNumberKindOfPage(PageType type) {
	switch (type) {
	case BarCodePage: return Core::GraphicsType::BarCode;
	case QrCodePage: return Core::GraphicsType::QrCode;
	case RfidPage: return Core::GraphicsType::Rfid;
	default: return Core::GraphicsType::Text;
	}
}

// The order text, bar code, QR code, RFID is shared by both arrays here, by the array in setType
// and by index 3 in setRfidVisible and resizeEvent. A button moved in one place has to move in the
// others.
SearialNumberFormatView::SearialNumberFormatView(
	PageType type,
	QWidget *parent)
: QWidget(parent) {
	const auto &st = st::serialNumberStyle;
	const auto styles = std::array<const style::IconButton*, 4>{
		&st.textButton,
		&st.barCodeButton,
		&st.qrCodeButton,
		&st.rfidButton,
	};
	const auto types = std::array<PageType, 4>{
		TextPage,
		BarCodePage,
		QrCodePage,
		RfidPage,
	};
	resize(st.formatViewSize);
	Ui::SetStyleSheet(this, "QWidget{background: transparent; border: none;}");
	for (auto i = 0; i != 4; ++i) {
		_buttons[i] = object_ptr<Ui::IconButton>(
			new Ui::IconButton(this, *styles[i]));
		const auto chosenType = types[i];
		_buttons[i]->assignClickCallback([=, this] {
			chosen(chosenType);
		});
	}
	setType(type);
}

SearialNumberFormatView::~SearialNumberFormatView() = default;

Ui::IconButton *SearialNumberFormatView::button(int index) const {
	return (index >= 0 && index < 4) ? _buttons[index].data() : nullptr;
}

// Sets the checks without emitting, so a new binding can show its kind without starting a format
// change.
void SearialNumberFormatView::setType(PageType type) {
	_type = type;
	const auto types = std::array<PageType, 4>{
		TextPage,
		BarCodePage,
		QrCodePage,
		RfidPage,
	};
	for (auto i = 0; i != 4; ++i) {
		_buttons[i]->setChecked(types[i] == type);
	}
}

void SearialNumberFormatView::setRfidVisible(bool visible) {
	_buttons[3]->setVisible(visible);
}

void SearialNumberFormatView::setButtonsDisabled(bool disabled) {
	for (const auto &button : _buttons) {
		button->setDisabled(disabled);
	}
	setEnabled(!disabled);
}

void SearialNumberFormatView::chosen(PageType type) {
	// A click on the current type only sets the checks again. The signal is kept for a real
	// change, as it makes the scene change the type of its elements.
	if (_type == type) {
		setType(type);
		return;
	}
	setType(type);
	Q_EMIT onValueChanged(type);
}

void SearialNumberFormatView::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	// Three buttons run from the left with gaps of 1: at a width of 30 they stand at 1, 32 and 63.
	// The last is held at the right edge, so hiding it leaves no hole between the others.
	auto x = 1;
	for (auto i = 0; i != 3; ++i) {
		_buttons[i]->move(x, 1);
		x += _buttons[i]->width() + 1;
	}
	_buttons[3]->move(width() - _buttons[3]->width() - 1, 1);
}

void SearialNumberFormatView::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	const auto &picker = st::defaultNumberPicker;
	auto pen = QPen(picker.borderFg->c, 1.);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::MiterJoin);
	p.setPen(pen);
	p.setBrush(picker.bg->c);
	// The half-pixel inset puts the centre of the pen, 1 wide, in the middle of the edge pixels,
	// so the straight sides stay sharp under antialiasing.
	p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1., height() - 1.), 4., 4.);
}

SerialNumber::SerialNumber(QWidget *parent)
: Page(parent)
, _scroll(new Ui::ScrollArea(this, st::defaultScrollArea, true)) {
	// The cast gives null for a parent that is not the panel; the inner widget then has no element
	// pages to embed.
	_inner = _scroll->setOwnedWidget(object_ptr<Inner>(new Inner(
		this,
		this,
		dynamic_cast<RightBar*>(parent))));
}

SerialNumber::~SerialNumber() = default;

void SerialNumber::bind(QList<QGraphicsItem*> items) {
	_scroll->scrollToY(0, -1);
	auto elements = QList<Graphics::Item::Excel*>();
	for (const auto element : ElementsOf<Graphics::Item::Excel>(items)) {
		if (element && element->isMatchSerialNumber()) {
			elements.push_back(element);
		}
	}
	// The second pass runs only if no element bound to a serial number was found. In a mixed
	// selection the bound elements win, and the page edits just those.
	if (elements.isEmpty()) {
		for (const auto element
			: ElementsOf<Graphics::Item::SerialNumber>(items)) {
			elements.push_back(element);
		}
	}
	if (_inner) {
		_inner->bind(elements);
	}
}

int SerialNumber::type() const {
	return SerialNumberPage;
}

void SerialNumber::onSelectChanged(bool selected) {
	if (_inner) {
		_inner->onSelectChanged(selected);
	}
}

void SerialNumber::onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) {
	if (_inner) {
		_inner->onUndoCommand(id, action);
	}
}

void SerialNumber::setCurrentPage(Page *page) {
	_page = page;
	if (_inner) {
		_inner->setCurrentPage(page);
	}
}

Page *SerialNumber::currentPage() const {
	return _page.data();
}

SerialNumber::Inner *SerialNumber::inner() const {
	return _inner.data();
}

void SerialNumber::resizeEvent(QResizeEvent *e) {
	Page::resizeEvent(e);
	if (_inner) {
		_inner->resizeToWidth(width());
	}
	// The scroll area is made larger than the page by its own margins, so that the area inside the
	// margins covers the page exactly.
	const auto margins = _scroll->getMargins();
	_scroll->setGeometryToLeft(
		-margins.left(),
		-margins.top(),
		width() + margins.left() + margins.right(),
		height() + margins.top() + margins.bottom());
}

// Builds the controls and wires each text field twice: a change of text goes to the elements at
// once, the end of an edit makes the record. The panel's text page becomes the first element page
// and is told that it is embedded, but it enters the stack only through setCurrentPage.
SerialNumber::Inner::Inner(QWidget *parent, SerialNumber *page, RightBar *bar)
: RpWidget(parent)
, _page(page)
, _formatTitle(new Ui::PlainLabel(Lang::details::Current(lng_msg_1_9_0_14), this))
, _contentTitle(new Ui::PlainLabel(
	Lang::details::Current(lng_excel_property_content),
	this))
, _startTitle(new Ui::PlainLabel(
	Lang::details::Current(lng_leftbar_serialNo_Start),
	this))
, _incrementTitle(new Ui::PlainLabel(
	Lang::details::Current(lng_leftbar_serialNo_Increment),
	this))
, _prefixTitle(new Ui::PlainLabel(
	Lang::details::Current(lng_leftbar_serialNo_Prefix),
	this))
, _suffixTitle(new Ui::PlainLabel(
	Lang::details::Current(lng_leftbar_serialNo_Suffix),
	this))
, _lengthTitle(new Ui::PlainLabel(
	Lang::details::Current(lng_leftbar_serialNo_number_length),
	this))
, _start(new Ui::LineEdit(this))
, _increment(new Ui::LineEdit(this))
, _prefix(new Ui::LineEdit(this))
, _suffix(new Ui::LineEdit(this))
, _picker(new Ui::NumberPicker(this, st::defaultNumberPicker))
, _format(new SearialNumberFormatView(TextPage, this))
, _startValidator(new QIntValidator(0, 99999999, this))
, _incrementValidator(new QIntValidator(0, 1000, this))
, _affixValidator(new QRegularExpressionValidator(
	QRegularExpression(kAffixPattern),
	this))
, _bar(bar)
, _elementPage(bar ? bar->getPage(TextPage) : nullptr)
, _stack(new QStackedWidget(this)) {
	if (_elementPage) {
		_elementPage->setSerialNumberParent(_page);
	}

	QObject::connect(
		_format.data(),
		&SearialNumberFormatView::onValueChanged,
		this,
		[this](PageType type) { formatChanged(type); });

	// The validators bound what is typed, not what setText puts in. The largest start, 99999999,
	// has eight digits and fits an int.
	_start->setValidator(_startValidator.data());
	_increment->setValidator(_incrementValidator.data());
	for (const auto field : { _prefix.data(), _suffix.data() }) {
		field->setMaxLength(kAffixLimit);
		field->setValidator(_affixValidator.data());
	}

	_labelFont = _startTitle->font();
	// The 0.01 makes exact halves round down: scale 100 gives 14.99 and so 15 pixels, scale 150
	// gives 22.49 and so 22. The lower bound of 1 is there because QFont refuses a pixel size of
	// zero or less.
	_labelFont.setPixelSize(std::max(
		int(base::SafeRound(style::Scale() * 15 / 100. - 0.01)),
		1));
	_labelFont.setWeight(57);
	auto palette = _startTitle->palette();
	for (const auto group
		: { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
		palette.setColor(group, QPalette::WindowText, QColor(0x1F, 0x21, 0x24));
	}
	for (const auto title : {
			_formatTitle.data(),
			_contentTitle.data(),
			_startTitle.data(),
			_incrementTitle.data(),
			_prefixTitle.data(),
			_suffixTitle.data(),
			_lengthTitle.data() }) {
		title->setFont(_labelFont);
		title->setPalette(palette);
		title->adjustSize();
		title->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
	}
	// These four stand in half-width columns. Word wrap has to be on for heightForWidth to report
	// the second line that the layout makes room for.
	for (const auto title : {
			_startTitle.data(),
			_incrementTitle.data(),
			_prefixTitle.data(),
			_suffixTitle.data() }) {
		title->setWordWrap(true);
	}
	_contentTitle->hide();

	Ui::SetStyleSheet(_start, kNumberFieldStyle);
	Ui::SetStyleSheet(_increment, kNumberFieldStyle);
	_prefix->setObjectName("specialPrefix");
	_suffix->setObjectName("specialSuffix");
	applyPrefixStyle();
	applySuffixStyle();
	const auto prompt = Lang::details::Current(lng_leftbar_serialNo_Prompt);
	_prefix->setPlaceholderText(prompt);
	_suffix->setPlaceholderText(prompt);

	// QIntValidator does not accept empty text, so QLineEdit would not emit editingFinished for an
	// emptied field. The focus callbacks run the commit in that case too, and it can put 1 back.
	_start->focusOutCallback = [this] { startCommit(); };
	_increment->focusOutCallback = [this] { incrementCommit(); };
	_start->focusInCallback = [this] {
		_rememberedStart = _start->text().toInt();
	};
	_increment->focusInCallback = [this] {
		_rememberedIncrement = _increment->text().toInt();
	};
	_prefix->focusInCallback = [this] {
		_rememberedPrefix = _prefix->text();
	};
	_suffix->focusInCallback = [this] {
		_rememberedSuffix = _suffix->text();
	};

	_rememberedLength = _picker->value();

	QObject::connect(_start.data(), &QLineEdit::textChanged, this, [this](
			const QString &text) {
		startChanged(text);
	});
	QObject::connect(_increment.data(), &QLineEdit::textChanged, this, [this](
			const QString &text) {
		incrementChanged(text);
	});
	QObject::connect(_prefix.data(), &QLineEdit::textChanged, this, [this](
			const QString &text) {
		prefixChanged(text);
	});
	QObject::connect(_suffix.data(), &QLineEdit::textChanged, this, [this](
			const QString &text) {
		suffixChanged(text);
	});
	// The affix pattern accepts empty text, so editingFinished also arrives for a cleared prefix
	// or suffix, which is a valid value here.
	QObject::connect(
		_prefix.data(),
		&QLineEdit::editingFinished,
		this,
		[this] { prefixCommit(); });
	QObject::connect(
		_suffix.data(),
		&QLineEdit::editingFinished,
		this,
		[this] { suffixCommit(); });
	QObject::connect(
		_picker.data(),
		&Ui::NumberPicker::onValueChanged,
		this,
		[this](int previous, int value, bool byUser) {
			numberLengthChanged(previous, value, byUser);
		});
}

SerialNumber::Inner::~Inner() = default;

Ui::LineEdit *SerialNumber::Inner::startField() const {
	return _start.data();
}

Ui::LineEdit *SerialNumber::Inner::incrementField() const {
	return _increment.data();
}

Ui::LineEdit *SerialNumber::Inner::prefixField() const {
	return _prefix.data();
}

Ui::LineEdit *SerialNumber::Inner::suffixField() const {
	return _suffix.data();
}

Ui::NumberPicker *SerialNumber::Inner::picker() const {
	return _picker.data();
}

SearialNumberFormatView *SerialNumber::Inner::formatView() const {
	return _format.data();
}

QStackedWidget *SerialNumber::Inner::pageStack() const {
	return _stack.data();
}

Page *SerialNumber::Inner::elementPage() const {
	return _elementPage.data();
}

// Live edits and records go through this list, so locked elements keep their values even when
// selected with unlocked ones. The embedded page is bound to the locked ones as well.
QList<Graphics::Item::Excel*> SerialNumber::Inner::editable() const {
	return _elements.unlocked();
}

// Drops the former elements and the watch on their lock before anything else, so an empty list
// leaves nothing to edit while the fields keep their last text. Fields, kind and lock state then
// come from the first element alone.
void SerialNumber::Inner::bind(QList<Graphics::Item::Excel*> elements) {
	_elements = BoundItems<Graphics::Item::Excel>();
	_bindLifetime.destroy();
	if (elements.isEmpty()) {
		return;
	}
	_elements = BoundItems<Graphics::Item::Excel>(elements);
	const auto first = _elements.first();
	if (!first) {
		return;
	}
	_scene = dynamic_cast<Graphics::Scene*>(first->scene());
	if (!_scene) {
		return;
	}
	_format->setRfidVisible(_scene->currentLabel().labelType != 1);
	_kind = Core::GraphicsType(first->ID());
	// A plain serial-number element has no button of its own and is shown as text.
	if (_kind == Core::GraphicsType::SerialNumber) {
		_kind = Core::GraphicsType::Text;
	}
	setValues(
		first->serialNoStart,
		first->serialNoIncrement,
		first->serialNoPrefix,
		first->serialNoSuffix,
		first->serialNoLength);
	// The length has no focus callback to remember it, so it is taken at each bind, from the
	// picker and not from the element, to match what is shown.
	_rememberedLength = _picker->value();

	_format->setButtonsDisabled(first->isLocked());
	// The line above sets the present state, this follows later changes. The subscription lives in
	// _bindLifetime, so the next bind ends it.
	first->lockedChanges(
	) | rpl::start_with_next([this](bool locked) {
		_format->setButtonsDisabled(locked);
	}, _bindLifetime);

	switchGraphicsType(_kind);
}

void SerialNumber::Inner::setValues(
		int start,
		int increment,
		const QString &prefix,
		const QString &suffix,
		int numberLength) {
	// Unblocked, each setText would run the change handler and write the first element's value to
	// the other selected elements. As the handlers are skipped, the affix styles are applied by
	// hand below.
	Silently(_start.data(), [&] { _start->setText(QString::number(start)); });
	Silently(_increment.data(), [&] {
		_increment->setText(QString::number(increment));
	});
	Silently(_prefix.data(), [&] { _prefix->setText(prefix); });
	Silently(_suffix.data(), [&] { _suffix->setText(suffix); });
	applyPrefixStyle();
	applySuffixStyle();
	Silently(_picker.data(), [&] { _picker->setValue(numberLength, false); });
}

void SerialNumber::Inner::applyPrefixStyle() {
	Ui::SetStyleSheet(_prefix,
		AffixStyle("specialPrefix", _prefix->text().isEmpty()));
}

void SerialNumber::Inner::applySuffixStyle() {
	Ui::SetStyleSheet(_suffix,
		AffixStyle("specialSuffix", _suffix->text().isEmpty()));
}

void SerialNumber::Inner::startChanged(const QString &typed) {
	// An empty field is a passing state: the elements keep their last start until startCommit puts
	// 1 in. Otherwise "007" gives the value 7 and a minimum of three digits, while "000" is cut to
	// "0" and gives a minimum of one.
	if (typed.isEmpty()) {
		return;
	}
	auto text = typed;
	const auto value = text.toInt();
	if (value == 0) {
		text = QStringLiteral("0");
		Silently(_start.data(), [&] { _start->setText(text); });
	}
	// The digit count follows the start's own length, leading zeros
	// included; a raised count reaches the elements through the picker.
	_picker->setMinValue(text.size());
	for (const auto element : editable()) {
		SilentlyOn(element, [&](auto *e) { e->setStart(value); });
	}
}

void SerialNumber::Inner::incrementChanged(const QString &typed) {
	if (typed.isEmpty()) {
		return;
	}
	const auto value = typed.toInt();
	// Shortens a run of zeros such as "00" to a single one; the field is blocked so that this
	// handler does not run again.
	if (value == 0) {
		Silently(_increment.data(), [&] { _increment->setText("0"); });
	}
	for (const auto element : editable()) {
		SilentlyOn(element, [&](auto *e) { e->setIncrement(value); });
	}
}

void SerialNumber::Inner::prefixChanged(const QString &text) {
	applyPrefixStyle();
	for (const auto element : editable()) {
		// The prefix is a plain field of the element, so its shown text has to be rebuilt by a
		// separate call.
		SilentlyOn(element, [&](auto *e) {
			e->serialNoPrefix = text;
			e->updateSerialNumberText();
		});
	}
}

void SerialNumber::Inner::suffixChanged(const QString &text) {
	applySuffixStyle();
	for (const auto element : editable()) {
		SilentlyOn(element, [&](auto *e) {
			e->serialNoSuffix = text;
			e->updateSerialNumberText();
		});
	}
}

void SerialNumber::Inner::numberLengthChanged(
		int previous,
		int value,
		bool byUser) {
	for (const auto element : editable()) {
		SilentlyOn(element, [&](auto *e) { e->setNumberLength(value); });
	}
	// A length raised by a longer start is not the user's own step. It makes no record here;
	// startCommit stores it together with the start.
	if (byUser) {
		numberLengthCommit(previous, value);
	}
}

void SerialNumber::Inner::push(const QList<ItemParm> &list) {
	const auto change = _page ? _page->propertyChange() : nullptr;
	// The list is empty when the bound elements are locked or gone; no command is made then.
	if (change && !list.isEmpty()) {
		change->onSerialNumberParamChanged(list);
	}
}

void SerialNumber::Inner::startCommit() {
	// This setText is not silenced, so startChanged writes the 1 to the elements and lowers the
	// picker's minimum before the value is compared below.
	if (_start->text().isEmpty()) {
		_start->setText(QStringLiteral("1"));
	}
	const auto value = _start->text().toInt();
	if (value == _rememberedStart) {
		return;
	}
	auto list = QList<ItemParm>();
	const auto length = _picker->value();
	for (const auto element : editable()) {
		auto record = CurrentRecord(element);
		auto &parms = record.parms;
		// With start 5 and length 1 remembered and 120 typed, the picker is raised to 3: the
		// record holds 5 and 1 as old, 120 and 3 as new. The element alone would give 120 and 3
		// for both halves.
		parms.oldStart = _rememberedStart;
		parms.oldLength = _rememberedLength;
		parms.newStart = value;
		parms.newIncrement = _increment->text().toInt();
		parms.newPrefix = _prefix->text();
		parms.newSuffix = _suffix->text();
		parms.newLength = length;
		list.push_back(record);
		SilentlyOn(element, [&](auto *e) { e->setNumberLength(length); });
	}
	_rememberedStart = value;
	_rememberedLength = length;
	push(list);
}

void SerialNumber::Inner::incrementCommit() {
	if (_increment->text().isEmpty()) {
		_increment->setText(QStringLiteral("1"));
	}
	const auto value = _increment->text().toInt();
	if (value == _rememberedIncrement) {
		return;
	}
	auto list = QList<ItemParm>();
	for (const auto element : editable()) {
		auto record = CurrentRecord(element);
		auto &parms = record.parms;
		// The rest of the old half stays as the element has it. The new half is complete too,
		// taken from the controls, so a record describes the five settings before and after the
		// edit.
		parms.oldIncrement = _rememberedIncrement;
		parms.newStart = _start->text().toInt();
		parms.newIncrement = value;
		parms.newPrefix = _prefix->text();
		parms.newSuffix = _suffix->text();
		parms.newLength = _picker->value();
		list.push_back(record);
	}
	_rememberedIncrement = value;
	push(list);
}

void SerialNumber::Inner::prefixCommit() {
	// Losing focus while the application closes also ends an edit; no command is made that late.
	if (Ui::IsQuitting()) {
		return;
	}
	const auto text = _prefix->text();
	if (text == _rememberedPrefix) {
		return;
	}
	auto list = QList<ItemParm>();
	for (const auto element : editable()) {
		auto record = CurrentRecord(element);
		auto &parms = record.parms;
		parms.oldPrefix = _rememberedPrefix;
		parms.newStart = _start->text().toInt();
		parms.newIncrement = _increment->text().toInt();
		parms.newPrefix = text;
		parms.newSuffix = _suffix->text();
		parms.newLength = _picker->value();
		list.push_back(record);
	}
	// Return and the later loss of focus can both emit editingFinished. Once the text is
	// remembered, the second call finds no difference and makes no second record.
	_rememberedPrefix = text;
	push(list);
}

void SerialNumber::Inner::suffixCommit() {
	if (Ui::IsQuitting()) {
		return;
	}
	const auto text = _suffix->text();
	if (text == _rememberedSuffix) {
		return;
	}
	auto list = QList<ItemParm>();
	for (const auto element : editable()) {
		auto record = CurrentRecord(element);
		auto &parms = record.parms;
		parms.oldSuffix = _rememberedSuffix;
		parms.newStart = _start->text().toInt();
		parms.newIncrement = _increment->text().toInt();
		parms.newPrefix = _prefix->text();
		parms.newSuffix = text;
		parms.newLength = _picker->value();
		list.push_back(record);
	}
	_rememberedSuffix = text;
	push(list);
}

void SerialNumber::Inner::numberLengthCommit(int previous, int value) {
	auto list = QList<ItemParm>();
	for (const auto element : editable()) {
		auto record = CurrentRecord(element);
		auto &parms = record.parms;
		// The former length comes from the picker's signal, because numberLengthChanged has
		// already written the new one to the elements.
		parms.oldLength = previous;
		parms.newStart = _start->text().toInt();
		parms.newIncrement = _increment->text().toInt();
		parms.newPrefix = _prefix->text();
		parms.newSuffix = _suffix->text();
		parms.newLength = value;
		list.push_back(record);
	}
	_rememberedLength = value;
	push(list);
}

void SerialNumber::Inner::formatChanged(PageType type) {
	const auto kind = SerialNumberKindOfPage(type);
	switchGraphicsType(kind);
	// The new element page may differ in height, so the whole column is laid out again at the same
	// width before the scene changes its elements.
	resizeToWidth(width());
	if (_scene) {
		_scene->changeSerialNumberItemsType(kind);
	}
}

// Used both by a bind and by a click on a format button. It emits nothing, so it cannot call
// itself back through formatChanged. If the panel has no page for the kind, the buttons change but
// the embedded page stays as it was.
void SerialNumber::Inner::switchGraphicsType(Core::GraphicsType kind) {
	_kind = kind;
	const auto type = SerialNumberPageOfKind(kind);
	_format->setType(type);
	const auto page = _bar ? _bar->getPage(type) : nullptr;
	if (!page) {
		return;
	}
	_elementPage = page;
	page->resizeToWidth(width());
	page->bind(graphicsItems());
	setCurrentPage(page);
}

void SerialNumber::Inner::setCurrentPage(Page *page) {
	if (!page) {
		return;
	}
	_elementPage = page;
	// The order matters: in an embeddable page both calls write the same flag, so clearing the
	// spreadsheet parent afterwards would mark the page as standing alone.
	page->setExcelParent(nullptr);
	page->setSerialNumberParent(_page);
	// The stack holds one page at a time. QStackedWidget does not delete a removed widget, so the
	// former page stays usable for the panel, which lends it out.
	if (_stack->count() > 0 && _stack->widget(0) != page) {
		_stack->removeWidget(_stack->widget(0));
	}
	if (_stack->indexOf(page) < 0) {
		_stack->addWidget(page);
	}
	_stack->setCurrentWidget(page);
	page->show();
	// Before the first layout this widget may have no width, so the outer page's width stands in.
	// If that is zero too, the height is left to the next resize.
	const auto width = (this->width() > 0)
		? this->width()
		: _page
		? _page->width()
		: 0;
	if (width > 0) {
		page->resizeToWidth(width);
		_stack->setFixedHeight(std::max(page->resizeHeight(), 1));
	}
	page->update();
}

QList<QGraphicsItem*> SerialNumber::Inner::graphicsItems() const {
	return ToItems(_elements.all());
}

void SerialNumber::Inner::onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) {
	const auto first = _elements.first();
	if (!first) {
		return;
	}
	// Undo and redo have changed the elements behind the controls, so the fields are read again
	// from the first one, silently, to avoid writing the values back. Other commands concern the
	// embedded page.
	if (id == Graphics::Item::Command::Id::SerialNumber) {
		Silently(_start.data(), [&] {
			_start->setText(QString::number(first->serialNoStart));
		});
		Silently(_increment.data(), [&] {
			_increment->setText(QString::number(first->serialNoIncrement));
		});
		Silently(_prefix.data(), [&] {
			_prefix->setText(first->serialNoPrefix);
		});
		Silently(_suffix.data(), [&] {
			_suffix->setText(first->serialNoSuffix);
		});
		applyPrefixStyle();
		applySuffixStyle();
		Silently(_picker.data(), [&] {
			// The minimum comes first, from the start restored above. When 120 goes back to 5 it
			// drops from three digits to one, and a stored length of 1 can be shown again.
			_picker->setMinValue(_start->text().size());
			_picker->setValue(first->serialNoLength, false);
		});
		_rememberedLength = _picker->value();
	} else if (_elementPage) {
		_elementPage->onUndoCommand(id, action);
	}
}

void SerialNumber::Inner::onSelectChanged(bool selected) {
	Q_UNUSED(selected);
}

// Measures the embedded page again and adjusts only the height of the stack and of this widget. It
// relies on _stackTop from the last layout: a top of 400 and a page of 250 give 650.
void SerialNumber::Inner::fitElementPage() {
	const auto page = _elementPage.data();
	if (!page || _stack->indexOf(page) < 0) {
		return;
	}
	page->resizeToWidth(width());
	const auto height = std::max(page->resizeHeight(), 1);
	_stack->setFixedHeight(height);
	resize(width(), _stackTop + height);
}

int SerialNumber::Inner::resizeGetHeight(int newWidth) {
	const auto &st = st::serialNumberStyle;
	const auto m = st::textPageStyle.paddingLeft;
	const auto gap = st.columnSpacing;
	const auto titleSkip = st.titleSkip;
	const auto rowSkip = st.groupSkip;
	const auto fieldHeight = st.rowHeight;
	// With a width of 300, a margin of 10 and a gap of 8, each column is 136 wide and the right
	// one starts at 154. An odd pixel is lost in the division.
	const auto column = (newWidth - 2 * m - gap) / 2;
	const auto full = newWidth - 2 * m;
	const auto h = _startTitle->height();
	auto y = st::textPageStyle.paddingTop;

	_formatTitle->setGeometry(m, y, full, h);
	y += h + titleSkip;
	_format->move(m, y);
	y += _format->height() + rowSkip;

	// A title longer than its column takes a second line; both titles of
	// a row share the height.
	const auto row = [&](Ui::PlainLabel *left, Ui::PlainLabel *right) {
		const auto height = std::max({
			h,
			left->heightForWidth(column),
			right->heightForWidth(column),
		});
		left->setGeometry(m, y, column, height);
		right->setGeometry(m + column + gap, y, column, height);
		return height;
	};
	_contentTitle->setGeometry(m, y, full, h);
	y += row(_startTitle.data(), _incrementTitle.data()) + titleSkip;
	_start->setGeometry(m, y, column, fieldHeight);
	_increment->setGeometry(m + column + gap, y, column, fieldHeight);
	y += fieldHeight + rowSkip;

	// Prefix and suffix side by side while a column shows the whole
	// placeholder; one under the other, each as wide as the page, where
	// it would be cut.
	const auto placeholder = _prefix->placeholderText();
	// The text comes back from elidedText unchanged only if it fits, so comparing the two is the
	// test.
	if (QFontMetrics(_prefix->font()).elidedText(
			placeholder,
			Qt::ElideRight,
			PlaceholderRoom(_prefix.data(), column)) == placeholder) {
		y += row(_prefixTitle.data(), _suffixTitle.data()) + titleSkip;
		_prefix->setGeometry(m, y, column, fieldHeight);
		_suffix->setGeometry(m + column + gap, y, column, fieldHeight);
		y += fieldHeight + rowSkip;
	} else {
		for (const auto &[title, field] : {
				std::pair{ _prefixTitle.data(), _prefix.data() },
				std::pair{ _suffixTitle.data(), _suffix.data() } }) {
			const auto height = std::max(h, title->heightForWidth(full));
			title->setGeometry(m, y, full, height);
			y += height + titleSkip;
			field->setGeometry(m, y, full, fieldHeight);
			y += fieldHeight + rowSkip;
		}
	}

	_lengthTitle->setGeometry(m, y, full, _lengthTitle->height());
	y += _lengthTitle->height() + titleSkip;
	_picker->move(m, y);
	y += _picker->height() + rowSkip;

	const auto page = _elementPage.data();
	// The element page is known before it enters the stack. Until then it is not resized here and
	// the stack takes no height.
	const auto embedded = page && _stack->indexOf(page) >= 0;
	if (embedded && newWidth > 0) {
		page->resizeToWidth(newWidth);
	}
	const auto stackHeight = embedded
		? std::max(page->resizeHeight(), 1)
		: 0;
	_stackTop = y;
	// The stack starts left of the margin by the bar-code page's padding, so content which a page
	// indents by that amount lines up with the fields above.
	_stack->setGeometry(
		m - st::barCodeStyle.paddingLeft,
		y,
		newWidth,
		stackHeight);
	// Needed after setGeometry, because a fixed height from an earlier pass would hold the stack
	// at its old size and the sum returned below would be wrong.
	_stack->setFixedHeight(stackHeight);

	// Fits the height once more after a short delay, in case the embedded page's height has
	// changed since this pass. With this widget as context, the timer does nothing if the widget
	// is destroyed first.
	QTimer::singleShot(kFitDelay, this, [this] { fitElementPage(); });
	return y + _stack->height();
}

} // namespace RightBar
