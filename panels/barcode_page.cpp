/*
 * Edits the bound barcode elements through type, text position, content, size and alignment
 * controls. bind() fills the controls from the first element with their signals blocked. After
 * that a choice goes to the page's property change together with the old values, while typed
 * content is written straight to the unlocked elements and pushed as one edit when the field loses
 * focus. onUndoCommand() runs the other way and reads the first element back into the controls.
 * The index of the type box ties this together: it selects the row in kTypes, the length limit,
 * the checks and the usable buttons.
 */
#include "panels/barcode_page.h"

#include "Data/data_excel_selected.h"
#include "Graphics/Item/barcode_render.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/widgets/graphics_scene.h"
#include "lang/lang_instance.h"
#include "lang_auto.h"
#include "panels/data_pages.h"
#include "panels/panel_services.h"
#include "panels/property_change.h"
#include "panels/text_property.h"
#include "styles/style_RightBar.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "util/code_util.h"
#include "widgets_extra/drop_down_controller.h"

#include <QtGui/QPainter>

namespace RightBar {
namespace {

using Element = Graphics::Item::BarCode;
using Graphics::Item::BarCodeType;
using Graphics::Item::BarCodeTextPos;

constexpr auto kTypeCount = 14;

struct TypeRow {
	const char *text = nullptr;
	const char *event = nullptr;
};

// A row's position is both its index in the type box and the number cast to BarCodeType, so the
// order must match that enum. Row 3, for example, is shown as "EAN-8" but reported in events as
// "Ean-8".
constexpr TypeRow kTypes[kTypeCount] = {
	{ "Code39", "Code39" },
	{ "Code93", "Code93" },
	{ "Code128", "Code128" },
	{ "EAN-8", "Ean-8" },
	{ "EAN-13", "Ean-13" },
	{ "Code128A", "Code128A" },
	{ "Code128B", "Code128B" },
	{ "Code128C", "Code128C" },
	{ "UPC-A", "UPC-A" },
	{ "UPC-E", "UPC-E" },
	{ "GS1-128", "GS1-128" },
	{ "Codabar", "Codabar" },
	{ "ITF-14", "ITF-14" },
	{ "Interleaved 2 of 5(ITF-25)", "Interleaved 2 of 5(ITF-25)" },
};

// The range is tested before the cast, so the index -1 of an empty choice is simply outside the
// group. For types in the group the text stays below the bars and the controls offer left
// alignment only.
[[nodiscard]] bool InGroup(int index) {
	return (index >= 0 && index < kTypeCount)
		&& Graphics::Item::isEanUpcBarCodeType(BarCodeType(index));
}

// Compares the whole flag value: AlignCenter is the horizontal and vertical centre flags together,
// so AlignHCenter alone matches no case and gives an empty string.
[[nodiscard]] QString AlignValue(Qt::Alignment alignment) {
	switch (int(alignment)) {
	case Qt::AlignLeft: return QString::fromUtf8("左对齐");
	case Qt::AlignCenter: return QString::fromUtf8("居中对齐");
	case Qt::AlignRight: return QString::fromUtf8("右对齐");
	case Qt::AlignJustify: return QString::fromUtf8("两端对齐");
	}
	return QString();
}

// The numbers are those of the elements' text position: 0 below, 1 above, 2 no text. The buttons
// stand on screen in the order 0, 2, 1.
[[nodiscard]] QString PositionValue(int position) {
	switch (position) {
	case 0: return QString::fromUtf8("文字靠下");
	case 2: return QString::fromUtf8("没有文字");
	case 1: return QString::fromUtf8("文字靠上");
	}
	return QString();
}

[[nodiscard]] QString NormalSheet() {
	return "QTextEdit#barcodeContextInput {background: #FFFFFF; "
		"color: #1F2124; padding-left: 12px; border: 1px solid #EAEBEF; "
		"border-radius: 4px; padding-top: 6px;}";
}

// Differs from the normal sheet in the border colour alone, so switching between the two does not
// shift the text in the field.
[[nodiscard]] QString ErrorSheet() {
	return "QTextEdit#barcodeContextInput {background: #FFFFFF; "
		"color: #1F2124; padding-left: 12px; border: 1px solid #D43030; "
		"border-radius: 4px; padding-top: 6px;}";
}

} // namespace

// Returns the message to show, or an empty string when the content is accepted. The order of the
// tests decides which message wins: empty, then too long, then invalid.
QString CheckBarCodeContent(
		const QString &text,
		BarCodeType type,
		bool complete) {
	if (text.isEmpty()) {
		return Lang::details::Current(lng_barcode_error_empty);
	}
	const auto max = Util::CodeUtil::barcodeMaxLength(type);
	auto display = QString();
	auto encoded = QString();
	const auto ok = Util::CodeUtil::deriveBarcode(
		text,
		type,
		complete,
		&display,
		&encoded);
	// The longer of the typed and the encoded form is measured. If 12 typed characters encode to
	// 13, a maximum of 12 gives the length error; if nothing was encoded, the typed length counts.
	auto n = encoded.isEmpty() ? text.size() : encoded.size();
	n = std::max(n, text.size());
	if (max < n) {
		return Lang::details::Current(lng_barcode_error_long);
	}
	return ok ? QString() : Lang::details::Current(lng_barcode_error_invalid);
}

QString BarCodeTypeText(int index) {
	return (index >= 0 && index < kTypeCount)
		? QString::fromLatin1(kTypes[index].text)
		: QString();
}

QString BarCodeTypeEventValue(int index) {
	return (index >= 0 && index < kTypeCount)
		? QString::fromLatin1(kTypes[index].event)
		: QString();
}

BarCode::BarCode(QWidget *parent)
: EmbeddablePage(parent) {
	setInner(object_ptr<Inner>(new Inner(this)));
}

BarCode::~BarCode() = default;

int BarCode::type() const {
	return BarCodePage;
}

// Runs the same check as validate() but passes the outcome to updateError() only; the inner
// message label and the elements' error flags are left alone.
void BarCode::checkEditText(const QString &text) {
	if (const auto inner = this->inner()) {
		updateError(inner->checkError(text));
	}
}

void BarCode::setCodeFormat(BarCodeType type) {
	if (const auto inner = this->inner()) {
		inner->setCodeFormat(type);
	}
}

BarCode::Inner *BarCode::inner() const {
	return static_cast<Inner*>(pageInner());
}

BarCode::Inner::Inner(QWidget *parent)
: ElementPageInner(parent)
, _typeTitle(new Ui::Label(
	this,
	Lang::details::Current(lng_barcode_type),
	st::textPageStyle.titleLabel))
, _typeBox(new Ui::ComboBox(this))
, _positionTitle(new Ui::Label(
	this,
	Lang::details::Current(lng_barcode_textpos),
	st::textPageStyle.titleLabel))
, _below(new Ui::IconButton(this, st::barCodeStyle.textPositionButtons[0]))
, _hidden(new Ui::IconButton(this, st::barCodeStyle.textPositionButtons[2]))
, _above(new Ui::IconButton(this, st::barCodeStyle.textPositionButtons[1]))
, _contentTitle(new Ui::Label(
	this,
	Lang::details::Current(lng_barcode_context),
	st::textPageStyle.titleLabel))
, _input(new BarCodeInput(this))
, _message(new Ui::Label(this, QString(), st::errorLabel))
, _counter(new Ui::Label(this, "0/0", st::qrCodeStyle.counterLabel))
, _property(new TextProperty(this, true, 1000))
, _page(dynamic_cast<BarCode*>(parent)) {
	// The text block loses its font type, slant, bold and underline controls here; its size and
	// alignment controls are connected below.
	_property->fontTypeBox()->hide();
	_property->slantBtn()->hide();
	_property->boldBtn()->hide();
	_property->underLineBtn()->hide();

	_titleFont = _typeTitle->font();
	// QFont rejects a pixel size of 0 or less, so a very small scale still yields 1.
	_titleFont.setPixelSize(std::max(style::ConvertScale(14), 1));
	_titleFont.setWeight(QFont::Medium);
	for (const auto title : {
			_typeTitle.data(),
			_positionTitle.data(),
			_contentTitle.data() }) {
		title->setFont(_titleFont);
		title->setColor(QColor(0x1F, 0x21, 0x24));
	}
	// Filled before currentIndexChanged is connected further down, so adding the rows does not
	// reach typeChosen().
	for (auto i = 0; i != kTypeCount; ++i) {
		_typeBox->addItem(BarCodeTypeText(i));
	}

	_property->fontAlignLeftBtn()->assignClickCallback([=, this] {
		alignClicked(Qt::AlignLeft);
	});
	_property->fontAlignRightBtn()->assignClickCallback([=, this] {
		alignClicked(Qt::AlignRight);
	});
	_property->fontAlignCenterBtn()->assignClickCallback([=, this] {
		alignClicked(Qt::AlignCenter);
	});
	_property->fontAlignJustifyBtn()->assignClickCallback([=, this] {
		alignClicked(Qt::AlignJustify);
	});
	QObject::connect(
		_property->fontSizeBox(),
		&Ui::CustomComboBox::currentTextChanged,
		this,
		[=, this](const QString &text) { sizeChanged(text); });
	_below->assignClickCallback([=, this] { positionClicked(0); });
	_hidden->assignClickCallback([=, this] { positionClicked(2); });
	_above->assignClickCallback([=, this] { positionClicked(1); });
	QObject::connect(_input.data(), &QTextEdit::textChanged, this, [=, this] {
		contentChanged();
	});
	// Keystrokes reach the elements at once through contentChanged(). Focus in and focus out frame
	// them as a single edit, which commit() pushes to the property change.
	_input->focusedIn.events(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		snapshot();
	}, lifetime());
	_input->focusedOut.events(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		commit();
	}, lifetime());
	QObject::connect(
		_typeBox.data(),
		&Ui::CustomComboBox::currentIndexChanged,
		this,
		[=, this](int index) { typeChosen(index); });

	_normalSheet = NormalSheet();
	_errorSheet = ErrorSheet();
	// Both sheets select the field by this object name; under another name neither would apply.
	_input->setObjectName("barcodeContextInput");
	_message->hide();
	// Must agree with the sheet set on the next line, because syncErrorSheet() acts only when the
	// wanted state differs from this flag.
	_errorShown = false;
	Ui::SetStyleSheet(_input, _normalSheet);
}

BarCode::Inner::~Inner() = default;

Ui::ComboBox *BarCode::Inner::typeBox() const {
	return _typeBox.data();
}

Ui::IconButton *BarCode::Inner::positionButton(int position) const {
	switch (position) {
	case 0: return _below.data();
	case 1: return _above.data();
	case 2: return _hidden.data();
	}
	return nullptr;
}

BarCodeInput *BarCode::Inner::input() const {
	return _input.data();
}

Ui::Label *BarCode::Inner::message() const {
	return _message.data();
}

Ui::Label *BarCode::Inner::counter() const {
	return _counter.data();
}

TextProperty *BarCode::Inner::property() const {
	return _property.data();
}

// Null when the parent is not a BarCode page. The type, position, alignment and size handlers then
// return early, and commit() skips its push.
PropertyChange *BarCode::Inner::change() const {
	return _page ? _page->propertyChange() : nullptr;
}

// With nothing chosen the box reports -1, which is clamped to 0, the Code39 row.
BarCodeType BarCode::Inner::currentType() const {
	return BarCodeType(std::clamp(_typeBox->currentIndex(), 0, kTypeCount - 1));
}

bool BarCode::Inner::isMultiple() const {
	return _items.isMultiple();
}

// Moves the box without running typeChosen(), which would pass on a new type change. The checks,
// the counter and the button states are not refreshed here; a caller that needs them does so
// afterwards.
void BarCode::Inner::setCodeFormat(BarCodeType type) {
	const auto blocker = QSignalBlocker(_typeBox.data());
	_typeBox->setCurrentIndex(int(type));
}

// One element matched to Excel is enough to have the text checked as incomplete for the whole
// selection. With no elements bound it is checked as complete.
QString BarCode::Inner::checkError(const QString &text) const {
	auto complete = true;
	for (const auto item : _items.all()) {
		if (item->isMatchExcel()) {
			complete = false;
			break;
		}
	}
	return CheckBarCodeContent(text, currentType(), complete);
}

void BarCode::Inner::syncErrorSheet() {
	// isHidden() tells whether the label itself was hidden, whatever its parents do, so the result
	// is also right while the page is not on screen.
	const auto visible = !_message->isHidden();
	// validate() comes here on each keystroke; the style sheet is set again only when the error
	// state flips.
	if (_errorShown != visible) {
		_errorShown = visible;
		Ui::SetStyleSheet(_input, visible ? _errorSheet : _normalSheet);
	}
}

// Returns true when the text has an error, not when it is valid; revalidate() hands that value to
// setError() as it is. The page gets the message even in the bound state, in which the label here
// stays hidden.
bool BarCode::Inner::validate(const QString &text) {
	const auto message = checkError(text);
	if (_page) {
		_page->updateError(message);
	}
	_message->setText(message);
	_message->setVisible(!_bound && !message.isEmpty());
	resizeToWidth(width());
	syncErrorSheet();
	return !message.isEmpty();
}

void BarCode::Inner::revalidate(Element *element) {
	element->setError(validate(element->text()));
}

void BarCode::Inner::updateCounter(const QString &text) {
	_counter->setText(QString("%1/%2")
		.arg(text.size())
		.arg(Util::CodeUtil::barcodeMaxLength(currentType())));
}

// Works from the number of elements that are not mirror-selected, so one element selected along
// with its mirrors still counts as single. A single element of a group type gets "below" and
// "left" checked and the other position and alignment buttons disabled. With two such elements the
// type box, the content field and the position buttons are disabled, while the alignment buttons
// stay usable.
void BarCode::Inner::updateCodeControlState() {
	const auto all = _items.all();
	auto count = 0;
	for (const auto item : all) {
		count += item->getIsMirrorSelected() ? 0 : 1;
	}
	const auto group = InGroup(_typeBox->currentIndex());
	const auto single = (count == 1);
	const auto first = _items.first();
	_typeBox->setDisabled(!single);
	_input->setEnabled(single);
	for (const auto button : { _below.data(), _hidden.data(), _above.data() }) {
		button->setDisabled(false);
	}
	if (single && first) {
		// For a group type the position is shown as 0 whatever the element has stored.
		const auto pos = group ? 0 : int(first->textPos());
		_below->setChecked(pos == 0);
		_hidden->setChecked(pos == 2);
		_above->setChecked(pos == 1);
	}
	_below->setDisabled(!single);
	_hidden->setDisabled(!single || group);
	_above->setDisabled(!single || group);
	const auto aligns = {
		_property->fontAlignLeftBtn(),
		_property->fontAlignCenterBtn(),
		_property->fontAlignRightBtn(),
		_property->fontAlignJustifyBtn(),
	};
	for (const auto button : aligns) {
		button->setEnabled(true);
		button->setDisabled(false);
	}
	if (single && first) {
		const auto a = group
			? Qt::Alignment(Qt::AlignLeft)
			: first->barCodeAlignType();
		_property->fontAlignLeftBtn()->setChecked(a == Qt::AlignLeft);
		_property->fontAlignCenterBtn()->setChecked(a == Qt::AlignCenter);
		_property->fontAlignRightBtn()->setChecked(a == Qt::AlignRight);
		_property->fontAlignJustifyBtn()->setChecked(a == Qt::AlignJustify);
	}
	_property->fontAlignCenterBtn()->setDisabled(single && group);
	_property->fontAlignRightBtn()->setDisabled(single && group);
	_property->fontAlignJustifyBtn()->setDisabled(single && group);
}

// The order matters: an open edit is committed while _items still holds the old elements, and the
// old subscriptions end before the new list is looked at. An empty list returns early and leaves
// the controls showing their last values.
void BarCode::Inner::bind(QList<Element*> items) {
	if (_edit.active()) {
		// A content edit still open belongs to the elements shown so far.
		commit();
	}
	_bindLifetime.destroy();
	_items = BoundItems<Element>(items);
	const auto first = _items.first();
	if (!first) {
		return;
	}
	// Without these blockers filling the controls would look like user input: typeChosen() and
	// sizeChanged() would pass on changes, and contentChanged() would write the first element's
	// text to the other unlocked ones.
	const auto typeBlocker = QSignalBlocker(_typeBox.data());
	const auto inputBlocker = QSignalBlocker(_input.data());
	const auto sizeBlocker = QSignalBlocker(_property->fontSizeBox());
	// With several elements the type box and the size box keep what they showed before.
	if (!isMultiple()) {
		_typeBox->setCurrentIndex(int(first->codeType()));
		_property->fontSizeBox()->setCurrentText(
			QString::number(first->pixelSize()));
	}
	_input->setPlainText(first->text());
	updateCodeControlState();
	setEnabled(!first->isLocked());
	first->lockedChanges(
	) | rpl::start_with_next([=, this](bool locked) {
		setEnabled(!locked);
	}, _bindLifetime);
	if (!isMultiple()) {
		for (const auto item : _items.all()) {
			revalidate(item);
		}
	}
	// Uses the first element's own type and not currentType(), since the box may still show an
	// earlier type when several elements are bound.
	_counter->setText(QString("%1/%2")
		.arg(first->text().size())
		.arg(Util::CodeUtil::barcodeMaxLength(first->codeType())));
}

// Writes the text to the unlocked elements at once. The result of validate() is not stored in them
// here; commit() sets their error flags when the edit ends.
void BarCode::Inner::contentChanged() {
	const auto text = _input->toPlainText();
	updateCounter(text);
	validate(text);
	for (const auto item : _items.unlocked()) {
		item->setText(text);
	}
}

void BarCode::Inner::snapshot() {
	// Covers the unlocked elements, the same set that contentChanged() writes to.
	_edit.start(_items.unlocked());
}

void BarCode::Inner::commit() {
	// Both bind() and the loss of focus call this, so it may run with no edit open.
	if (!_edit.active()) {
		return;
	}
	const auto entries = _edit.finish();
	// Comes before the push and does not depend on it, so the error flags are updated even without
	// a property change object.
	for (const auto item : _items.all()) {
		revalidate(item);
	}
	if (const auto converter = change()) {
		_edit.Push(converter, entries, _input->toPlainText());
	}
}

void BarCode::Inner::typeChosen(int index) {
	const auto converter = change();
	const auto first = _items.first();
	if (!converter || !first) {
		return;
	}
	Services().addEvent(
		"barcode_set_format",
		BarCodeTypeEventValue(index),
		QString(),
		QString());
	const auto all = _items.all();
	auto selection = PropertyChange::Selection();
	auto copy = PropertyChange::Selection();
	// The first element decides whether the Excel selection goes along; otherwise, or without a
	// scene, both pointers stay null.
	if (first->isMatchExcel()) {
		const auto scene = Services().currentScene();
		selection = scene ? scene->excelSelected() : nullptr;
		copy = selection ? selection->copy() : nullptr;
	}
	// The old types are read while the arguments are built, before the converter can change an
	// element.
	converter->onBarCodeTypeChanged(
		ToItems(all),
		ValuesOf<int>(all, [](Element *e) { return int(e->codeType()); }),
		index,
		selection,
		copy);
	// The box already holds the new index when its signal arrives, so these checks and the counter
	// below use the new type.
	for (const auto item : _items.all()) {
		revalidate(item);
	}
	updateCounter(_input->toPlainText());
	updateCodeControlState();
}

void BarCode::Inner::positionClicked(int position) {
	const auto converter = change();
	if (!converter || _items.empty()) {
		return;
	} else if (InGroup(_typeBox->currentIndex()) && position != 0) {
		return;
	}
	Services().addEvent(
		"barcode_set_text_position",
		PositionValue(position),
		QString(),
		QString());
	auto elements = QList<Element*>();
	// Elements already at the wanted position are left out. If none remain no change is passed on,
	// although the event above has been sent.
	for (const auto item : _items.all()) {
		if (int(item->textPos()) != position) {
			elements.push_back(item);
		}
	}
	if (elements.isEmpty()) {
		return;
	}
	// The rectangles and places from before the change go along with the old positions, in the
	// same element order.
	converter->onBarCodePositionChanged(
		ToItems(elements),
		ValuesOf<int>(elements, [](Element *e) { return int(e->textPos()); }),
		ValuesOf<QRectF>(elements, [](Element *e) {
			return e->boundingRect();
		}),
		ValuesOf<QPointF>(elements, [](Element *e) { return e->pos(); }),
		position);
}

void BarCode::Inner::alignClicked(Qt::Alignment alignment) {
	const auto converter = change();
	if (!converter || _items.empty()) {
		// The group rule applies to a single element only, since with several the type box may
		// show the type of an earlier selection.
		return;
	} else if (!isMultiple() && InGroup(_typeBox->currentIndex())) {
		return;
	}
	Services().addEvent(
		"barcode_set_text_align",
		AlignValue(alignment),
		QString::fromUtf8("条形码"),
		QString());
	auto elements = QList<Element*>();
	for (const auto item : _items.all()) {
		if (item->barCodeAlignType() != alignment) {
			elements.push_back(item);
		}
	}
	if (elements.isEmpty()) {
		return;
	}
	converter->onFontAlignChanged(
		ToItems(elements),
		ValuesOf<Qt::Alignment>(elements, [](Element *e) {
			return e->barCodeAlignType();
		}),
		alignment);
}

void BarCode::Inner::sizeChanged(const QString &text) {
	const auto converter = change();
	auto ok = false;
	// " 12 " gives 12, while an empty text, "12.5", "0" and "-3" all end at the test below without
	// a change.
	const auto size = text.trimmed().toInt(&ok, 10);
	if (!converter || !ok || size <= 0 || _items.empty()) {
		return;
	}
	Services().addEvent(
		"barcode_set_fontsize",
		text,
		QString::fromUtf8("条形码"),
		QString());
	const auto all = _items.all();
	converter->onFontSizeChanged(
		ToItems(all),
		ValuesOf<int>(all, [](Element *e) { return e->pixelSize(); }),
		size,
		QList<bool>());
}

// Refreshes the controls from the first element after a command has run. Signals are blocked
// wherever a box or the field is set, so the refresh does not become a new change.
void BarCode::Inner::onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) {
	namespace Id = Graphics::Item::Command::Id;
	Q_UNUSED(action);
	const auto first = _items.first();
	if (!first) {
		return;
	}
	switch (id) {
	case Id::FontSize: {
		const auto box = _property->fontSizeBox();
		const auto blocker = QSignalBlocker(box);
		box->setCurrentText(QString::number(first->pixelSize()));
	} break;
	case Id::FontAlign:
		updateCodeControlState();
		// updateCodeControlState() sets the check marks for a single element only, so for several
		// they are set here from the first one.
		if (isMultiple()) {
			const auto a = first->barCodeAlignType();
			_property->fontAlignLeftBtn()->setChecked(a == Qt::AlignLeft);
			_property->fontAlignCenterBtn()->setChecked(a == Qt::AlignCenter);
			_property->fontAlignRightBtn()->setChecked(a == Qt::AlignRight);
			_property->fontAlignJustifyBtn()->setChecked(
				a == Qt::AlignJustify);
		}
		break;
	case Id::BarCodeType:
		// Has to come first: the checks, the counter and the button states below all read the type
		// from the box.
		setCodeFormat(first->codeType());
		for (const auto item : _items.all()) {
			revalidate(item);
		}
		updateCounter(_input->toPlainText());
		updateCodeControlState();
		break;
	case Id::BarCodeTextPos:
		updateCodeControlState();
		break;
	case Id::BarCodeContent: {
		{
			// Unblocked, setPlainText() would run contentChanged() and copy the first element's
			// text into the other unlocked elements.
			const auto blocker = QSignalBlocker(_input.data());
			_input->setPlainText(first->text());
		}
		for (const auto item : _items.all()) {
			revalidate(item);
		}
		updateCounter(_input->toPlainText());
	} break;
	}
}

void BarCode::Inner::setIsMatchExcel(bool bound) {
	_bound = bound;
	_contentTitle->setVisible(!bound);
	_input->setVisible(!bound);
	_counter->setVisible(!bound);
	// The label keeps its text while hidden, so a message still pending comes back when the
	// binding ends.
	_message->setVisible(!bound && !_message->text().isEmpty());
	resizeToWidth(width());
	// Runs after the label's visibility is settled, because the sheet is chosen from it.
	syncErrorSheet();
}

int BarCode::Inner::resizeGetHeight(int newWidth) {
	const auto &st = st::barCodeStyle;
	const auto m = st.paddingLeft;
	const auto content = newWidth - 2 * m;
	auto y = st.paddingTop;
	_typeTitle->setGeometryToLeft(m, y, content, _typeTitle->height(), newWidth);
	y += _typeTitle->height() + st.titleSkip;
	_typeBox->setGeometryToLeft(m, y, content, st.rowHeight, newWidth);
	y += _typeBox->height() + st.groupSkip;
	_positionTitle->setGeometryToLeft(
		m,
		y,
		content,
		_positionTitle->height(),
		newWidth);
	y += _positionTitle->height() + st.titleSkip;
	const auto buttonWidth = _below->width();
	// With a content width of 300 and buttons 90 wide the gap is (300 - 270) / 2 = 15, so the
	// buttons start at m + 1, m + 106 and m + 211.
	const auto gap = (content - 3 * buttonWidth) / 2;
	auto x = m + 1;
	for (const auto button : { _below.data(), _hidden.data(), _above.data() }) {
		button->moveToLeft(x, y + 1, newWidth);
		x += buttonWidth + gap;
	}
	// Encloses the three buttons with one pixel to spare on each side; paintEvent() draws it.
	_frame = QRectF(
		m,
		y,
		3 * buttonWidth + 2 * gap + 2,
		_below->height() + 2);
	y += _below->height() + st.groupSkip;
	// In the bound state the content block takes no room and the text block moves up into its
	// place.
	if (!_bound) {
		_contentTitle->setGeometryToLeft(
			m,
			y,
			content,
			_contentTitle->height(),
			newWidth);
		y += _contentTitle->height() + st.titleSkip;
		_input->setGeometryToLeft(
			m + 1,
			y + 1,
			content - 2,
			st.contentHeight - 2,
			newWidth);
		y += st.contentHeight;
		_counter->moveToLeft(newWidth - m - _counter->width(), y, newWidth);
		// The message shares the counter's row and only the counter's height is added to y, so
		// showing an error does not move the text block.
		_message->setGeometryToLeft(
			_input->x(),
			_input->y() + _input->height(),
			_input->width(),
			_message->height(),
			newWidth);
		y += _counter->height() + st.groupSkip;
	}
	_property->resizeToWidth(content);
	_property->moveToLeft(m, y, newWidth);
	return y + _property->height();
}

void BarCode::Inner::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	// The frame has no width until the first layout has run.
	if (_frame.width() <= 0) {
		return;
	}
	const auto &st = st::textPageStyle;
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	auto pen = QPen(QColor(0xEA, 0xEB, 0xEF));
	pen.setWidth(st.frameWidth);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::BevelJoin);
	p.setPen(pen);
	p.setBrush(Qt::NoBrush);
	// A line is drawn centred on its path, so with a pen 1 wide the half-pixel inset puts it on
	// whole pixels and keeps it sharp.
	p.drawRoundedRect(
		_frame.adjusted(0.5, 0.5, -0.5, -0.5),
		st.frameRadius,
		st.frameRadius);
}

} // namespace RightBar
