/*
 * Implements the RFID property panel and the help table shown from its tips button. Rfid is the
 * outer page: it owns the scroll area and forwards calls to Rfid::Inner, which edits the first
 * bound element. Choices and typing go from the controls to the element, with record passing the
 * old and new values to PropertyChange. Changes made elsewhere return through the element's
 * streams or onUndoCommand. _dataType selects both the input filter and the validity check, so it
 * has to follow the chosen button. With a spreadsheet or serial number parent, the content
 * controls are hidden and supplied texts are only checked.
 */
#include "panels/rfid_page.h"

#include "Graphics/Item/item_rfid.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Data/data_excel_selected.h"
#include "lang/lang_instance.h"
#include "lang_auto.h"
#include "panels/excel_page.h"
#include "panels/property_change.h"
#include "styles/style_RightBar.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/button_group.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/scroll_area.h"
#include "ui/widgets/text_edit.h"
#include "ui/widgets/toast.h"
#include "util/text_util.h"

#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace RightBar {
namespace {

constexpr auto kContentLimit = 100000;
constexpr auto kToastTime = 3000;

// Column 0 of the tips table takes this share of its width, the two
// sample columns share the rest.
constexpr auto kTypeColumnShare = 0.28;

// The placeholders appear in reverse order in the sheet: %1 is the radius and %2 the border
// colour, so the arguments are passed radius first.
const auto kContentStyle = QStringLiteral("QTextEdit {   background: #FFFFFF;"
	"   border: 1px solid %2;   border-radius: %1;}");

// Used by both the layout and the painting of the table, so the vertical line falls on the edge of
// the first column. The fraction is cut off: a width of 301 gives 84.
[[nodiscard]] int TypeColumnWidth(int width) {
	return int(width * kTypeColumnShare);
}

} // namespace

// Picks the check that belongs to the data type: 0 tests for ASCII and 1 for hexadecimal text.
// Other types are not checked and yield the empty string, which callers read as no error.
QString RfidContentError(const QString &text, int dataType) {
	if (dataType == 0 && Util::TextUtil::hasInvalidAscii(text)) {
		return Lang::details::Current(lng_rfid_content_error_tips2);
	} else if (dataType == 1 && Util::TextUtil::hasInvalidHex(text)) {
		return Lang::details::Current(lng_rfid_content_error_tips1);
	}
	return QString();
}

DataTypeContent::DataTypeContent(QWidget *parent)
: RpWidget(parent) {
	const auto &st = st::rfidDataTypeTipsStyle;
	setFixedSize(st.tableSize);
	const auto text = [](ushort key) {
		return Lang::details::Current(key);
	};
	// Nine cells, row by row: the header, the first data type, the second. resizeEvent finds a
	// cell as row * 3 + column, so the order must not change.
	const auto cells = std::vector<std::pair<QString, const style::Label*>>{
		{ text(lng_rfid_property_data_type), &st.typeHeaderLabel },
		{ text(lng_rfid_data_type_tips_input_title), &st.inputHeaderLabel },
		{ text(lng_rfid_data_type_tips_scan_title), &st.scanHeaderLabel },
		{ text(lng_rfid_property_data_type1), &st.asciiLabel },
		{ text(lng_rfid_example_content1), &st.inputSampleLabel },
		{ text(lng_rfid_example_content2), &st.scanSampleLabel },
		{ text(lng_rfid_property_data_type2), &st.hexLabel },
		{ text(lng_rfid_example_content1), &st.inputSampleLabel },
		{ text(lng_rfid_example_content1), &st.scanSampleLabel },
	};
	for (const auto &[label, style] : cells) {
		_cells.push_back(object_ptr<Ui::Label>(
			new Ui::Label(this, label, *style)));
	}
	// One arrow for each of the two sample rows; the header row has none.
	for (auto i = 0; i != 2; ++i) {
		auto arrow = object_ptr<Ui::PlainLabel>(new Ui::PlainLabel(this));
		arrow->setFixedSize(st.arrowSize);
		arrow->setPixmap(ScaledImage(st.arrowImage, st.arrowSize));
		_arrows.push_back(std::move(arrow));
	}
}

QStringList DataTypeContent::cellTexts() const {
	auto result = QStringList();
	for (const auto &cell : _cells) {
		result.push_back(cell->text());
	}
	return result;
}

// Centres each label in its cell. For a width of 301 the columns are 84, 108 and 109: the last one
// takes what integer division leaves, so together they fill the table exactly.
void DataTypeContent::resizeEvent(QResizeEvent *e) {
	RpWidget::resizeEvent(e);
	const auto c0 = TypeColumnWidth(width());
	const auto c1 = (width() - c0) / 2;
	const auto c2 = width() - c0 - c1;
	const auto lefts = std::array<int, 3>{ 0, c0, c0 + c1 };
	const auto widths = std::array<int, 3>{ c0, c1, c2 };
	// The row height stays fractional and is truncated only at the final position, so rounding
	// errors do not add up from row to row.
	const auto h = height() / 3.;
	for (auto row = 0; row != 3; ++row) {
		for (auto column = 0; column != 3; ++column) {
			const auto cell = _cells[row * 3 + column].data();
			const auto size = cell->size();
			cell->move(
				lefts[column] + (widths[column] - size.width()) / 2,
				int(row * h + (h - size.height()) / 2));
		}
	}
	// The arrow sits on the boundary between the two sample columns. The row index starts at i + 1
	// to skip the header.
	for (auto i = 0; i != 2; ++i) {
		const auto arrow = _arrows[i].data();
		arrow->move(
			c0 + c1 - arrow->width() / 2,
			int((i + 1) * h + (h - arrow->height()) / 2));
	}
}

void DataTypeContent::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	const auto &st = st::rfidDataTypeTipsStyle;
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setRenderHint(QPainter::SmoothPixmapTransform);
	p.setPen(Qt::NoPen);
	p.setBrush(st.tableBg->c);
	p.drawRoundedRect(rect(), st.tableRadius, st.tableRadius);
	p.setPen(QPen(st.tableLineFg->c, st.tableLineWidth));
	const auto h = height() / 3.;
	for (auto row = 1; row != 4; ++row) {
		p.drawLine(QPointF(0, row * h), QPointF(width(), row * h));
	}
	const auto c0 = TypeColumnWidth(width());
	// Only the first column gets a dividing line; the arrows mark the passage between the other
	// two.
	p.drawLine(QPointF(c0, 0), QPointF(c0, height()));
}

// Builds the help popup from a highlighted note, the sample table and a footnote. The icon and
// text are children of _note, so they lie on its coloured background.
RfidDataTypeTips::RfidDataTypeTips(QWidget *parent)
: RpWidget(parent)
, _note(new Ui::RpWidget(this))
, _noteIcon(new Ui::PlainLabel(_note.data()))
, _noteText(new Ui::Label(
	_note.data(),
	Lang::details::Current(lng_rfid_data_type_tips),
	st::rfidDataTypeTipsStyle.headerLabel))
, _table(new DataTypeContent(this))
, _footnote(new Ui::Label(
	this,
	Lang::details::Current(lng_rfid_data_type_tips_last_tips),
	st::rfidDataTypeTipsStyle.noteLabel)) {
	const auto &st = st::rfidDataTypeTipsStyle;
	resize(st.size);
	Ui::SetStyleSheet(_note, QString("QWidget {   background: %1;   "
		"border-radius: %2;}").arg(
			st.headerBg->c.name(QColor::HexArgb),
			QString::number(st.headerRadius)));
	_note->setFixedSize(st.headerSize);
	_noteIcon->setFixedSize(st.headerIconSize);
	_noteIcon->setPixmap(ScaledImage(st.headerIcon, st.headerIconSize));
	_noteText->setTextWrapMode(Qt::TextWordWrap);
	initUI();
}

DataTypeContent *RfidDataTypeTips::table() const {
	return _table.data();
}

void RfidDataTypeTips::initUI() {
	const auto &st = st::rfidDataTypeTipsStyle;
	const auto note = new QHBoxLayout(_note.data());
	note->setContentsMargins(st.headerMargins);
	note->setSpacing(st.headerSpacing);
	const auto column = new QVBoxLayout();
	column->setContentsMargins(0, 0, 0, 0);
	column->setSpacing(0);
	// Pushes the icon down so that it is centred on the first line of the note. With a line height
	// of 20 and an icon of 16 the spacing is 2; a taller icon gives 0 and not a negative value.
	column->addSpacing(std::max(
		(_noteText->lineHeight() - st.headerIconSize.height()) / 2,
		0));
	column->addWidget(_noteIcon.data());
	// The stretch takes the remaining height, so the icon stays beside the first line when the
	// note wraps.
	column->addStretch();
	note->addLayout(column);
	note->addWidget(_noteText.data(), 0, Qt::AlignTop);

	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(st.margins);
	layout->setSpacing(st.spacing);
	layout->addWidget(_note.data(), 0, Qt::AlignHCenter);
	layout->addWidget(_table.data(), 0, Qt::AlignHCenter);
	layout->addWidget(_footnote.data(), 0, Qt::AlignRight);
}

// Lets the popup grow with the wrapped note. If the style plans 40 for the note and the text needs
// 56, the popup becomes 16 taller than its styled height.
void RfidDataTypeTips::resizeEvent(QResizeEvent *e) {
	RpWidget::resizeEvent(e);
	const auto &st = st::rfidDataTypeTipsStyle;
	const auto noteHeight = std::max(
		st.headerIconSize.height(),
		_noteText->height()) + 2 * st::rfidPageStyle.tipsPadding;
	// Setting a fixed height can trigger another resize event, so both heights are compared first;
	// once they agree, the sequence ends.
	if (_note->height() != noteHeight) {
		_note->setFixedHeight(noteHeight);
	}
	const auto height = st.size.height() + (noteHeight - st.headerSize.height());
	if (this->height() != height) {
		setFixedHeight(height);
	}
}

Rfid::Rfid(QWidget *parent)
: Page(parent)
, _scroll(new Ui::ScrollArea(this, st::defaultScrollArea, true)) {
	// The scroll area takes ownership of the content, and _inner keeps only a reference to it.
	_inner = _scroll->setOwnedWidget(object_ptr<Inner>(new Inner(this)));
}

Rfid::~Rfid() = default;

Rfid::Inner *Rfid::inner() const {
	return _inner.data();
}

// Each new selection starts at the top of the page, whatever the scroll position was before.
void Rfid::bind(QList<QGraphicsItem*> items) {
	_scroll->scrollToY(0, -1);
	if (_inner) {
		_inner->bind(ElementsOf<Graphics::Item::Rfid>(items));
	}
}

int Rfid::type() const {
	return RfidPage;
}

void Rfid::onUndoCommand(int id, Graphics::Item::Command::Action action) {
	if (_inner) {
		_inner->onUndoCommand(id, action);
	}
}

// The parent is kept because updateError reports to it; passing null returns the page to its
// standalone layout.
void Rfid::setExcelParent(Excel *excel) {
	_excel = excel;
	if (_inner) {
		_inner->setIsMatchExcel(excel != nullptr);
	}
}

// Uses the same reduced layout as the spreadsheet case, but the parent itself is not stored, so
// errors are not sent to it.
void Rfid::setSerialNumberParent(SerialNumber *parent) {
	if (_inner) {
		_inner->setIsMatchExcel(parent != nullptr);
	}
}

int Rfid::resizeHeight() {
	return _inner ? _inner->height() : 0;
}

// Checks a text supplied from outside. The content box and the element stay as they are; just the
// message is passed on.
void Rfid::checkEditText(const QString &text) {
	if (_inner) {
		_inner->checkInputContent(text);
	}
}

// Does nothing unless a spreadsheet page has been set.
void Rfid::updateError(const QString &text) {
	if (const auto excel = _excel.data()) {
		excel->updateError(text);
	}
}

void Rfid::setDataType(int type) {
	if (_inner) {
		_inner->setDataType(type, true);
	}
}

void Rfid::setStorageArea(int id) {
	if (_inner) {
		_inner->setStorageArea(id, true);
	}
}

void Rfid::resizeEvent(QResizeEvent *e) {
	Page::resizeEvent(e);
	if (_inner) {
		_inner->resizeToWidth(width());
	}
	const auto margins = _scroll->getMargins();
	_scroll->setGeometryToLeft(
		margins.left(),
		margins.top(),
		width() - margins.left() - margins.right(),
		height() - margins.top() - margins.bottom());
}

// Creates the controls, then sets up the groups and finally the content box. The page pointer is
// kept next to the widget parent, because the scroll area becomes the parent in the widget tree
// later.
Rfid::Inner::Inner(Rfid *page)
: RpWidget(page)
, _notice(new QWidget(this))
, _noticeIcon(new Ui::PlainLabel(_notice.data()))
, _noticeText(new Ui::Label(
	_notice.data(),
	Lang::details::Current(lng_rfid_property_tips),
	st::rfidPageStyle.tipsLabel))
, _dataTypeTitle(new Ui::Label(
	this,
	Lang::details::Current(lng_rfid_property_data_type),
	st::rfidPageStyle.titleLabel))
, _tipsButton(new Ui::IconButton(
	this,
	st::rfidPageStyle.helpButton,
	QString(),
	Qt::AlignCenter,
	Ui::RadiusPosition::Right))
, _dataTypeGroup(new Ui::ButtonGroup(this))
, _ascii(new Ui::PushButton(
	Lang::details::Current(lng_rfid_property_data_type1),
	this,
	st::rfidPageStyle.optionButton))
, _hex(new Ui::PushButton(
	Lang::details::Current(lng_rfid_property_data_type2),
	this,
	st::rfidPageStyle.optionButton))
, _storageTitle(new Ui::Label(
	this,
	Lang::details::Current(lng_rfid_property_storage_area),
	st::rfidPageStyle.titleLabel))
, _storageGroup(new Ui::ButtonGroup(this))
, _epc(new Ui::PushButton(
	Lang::details::Current(lng_rfid_property_storage_area1),
	this,
	st::rfidPageStyle.optionButton))
, _user(new Ui::PushButton(
	Lang::details::Current(lng_rfid_property_storage_area2),
	this,
	st::rfidPageStyle.optionButton))
, _contentTitle(new Ui::Label(
	this,
	Lang::details::Current(lng_text_content),
	st::rfidPageStyle.titleLabel))
, _content(new Ui::TextEdit(this))
, _errorIcon(new Ui::PlainLabel(this))
, _errorText(new Ui::Label(this, QString(), st::errorLabel))
, _page(page) {
	const auto &st = st::rfidPageStyle;
	_errorText->setTextWrapMode(Qt::TextWordWrap);
	_noticeText->setTextWrapMode(Qt::TextWordWrap);

	Ui::SetStyleSheet(_notice, QString("QWidget {   background: %1;   "
		"border-radius: %2;}").arg(
			st.tipsBg->c.name(QColor::HexArgb),
			QString::number(st.tipsRadius)));
	_noticeIcon->setFixedSize(st.tipsIconSize);
	_noticeIcon->setPixmap(ScaledImage(st.tipsIcon, st.tipsIconSize));
	_errorIcon->setFixedSize(st.errorIconSize);
	_errorIcon->setPixmap(ScaledImage(st.tipsIcon, st.errorIconSize));
	_errorIcon->hide();
	_errorText->hide();

	_tipsButton->setToggleOnRelease(false);
	_tips = new RfidDataTypeTips(this);
	_tips->hide();
	_tipsButton->setToolTip(_tips.data(), false);

	// These ids equal the data type values that the element stores, 0 for ASCII and 1 for
	// hexadecimal.
	_dataTypeGroup->addButton(_ascii.data(), 0);
	_dataTypeGroup->addButton(_hex.data(), 1);
	_dataTypeGroup->setExclusive(true);
	QObject::connect(
		_dataTypeGroup.data(),
		&Ui::ButtonGroup::idToggled,
		this,
		[this](int id, bool checked) { dataTypeToggled(id, checked); });
	// Unlike above, these ids differ from the stored values: button 0 stands for storage area 1
	// and button 1 for area 3. storageToggled and the readers of the element convert between them.
	_storageGroup->addButton(_epc.data(), 0);
	_storageGroup->addButton(_user.data(), 1);
	_storageGroup->setExclusive(true);
	QObject::connect(
		_storageGroup.data(),
		&Ui::ButtonGroup::idToggled,
		this,
		[this](int id, bool checked) { storageToggled(id, checked); });
	// No element is bound at this point, so a toggle reported by these calls changes no element
	// and leaves no record.
	_dataTypeGroup->setCheckedButton(0);
	_storageGroup->setCheckedButton(0);

	_content->setMaxLength(kContentLimit);
	// Matches the initially checked data type; dataTypeToggled changes the filter later.
	_content->asciiOnly = true;

	// Subscriptions to the box last as long as this widget, whereas those to an element last for
	// one binding.
	_content->textChanges.events(
	) | rpl::start_with_next([this](const QString &text) {
		contentChanged(text);
	}, lifetime());
	_content->invalidInput.events(
	) | rpl::start_with_next([this](rpl::empty_value) {
		invalidInput();
	}, lifetime());
	_content->focusedIn.events(
	) | rpl::start_with_next([this](rpl::empty_value) {
		contentFocusIn();
	}, lifetime());
	_content->focusedOut.events(
	) | rpl::start_with_next([this](rpl::empty_value) {
		contentFocusOut();
	}, lifetime());
}

Rfid::Inner::~Inner() = default;

Ui::TextEdit *Rfid::Inner::contentField() const {
	return _content.data();
}

Ui::ButtonGroup *Rfid::Inner::dataTypeGroup() const {
	return _dataTypeGroup.data();
}

Ui::ButtonGroup *Rfid::Inner::storageGroup() const {
	return _storageGroup.data();
}

// Numbers the four choices in one sequence: 0 and 1 are the data types, 2 and 3 the storage areas.
// Other numbers yield null.
Ui::PushButton *Rfid::Inner::optionButton(int index) const {
	switch (index) {
	case 0: return _ascii.data();
	case 1: return _hex.data();
	case 2: return _epc.data();
	case 3: return _user.data();
	}
	return nullptr;
}

Ui::IconButton *Rfid::Inner::tipsButton() const {
	return _tipsButton.data();
}

RfidDataTypeTips *Rfid::Inner::tips() const {
	return _tips.data();
}

QWidget *Rfid::Inner::notice() const {
	return _notice.data();
}

Ui::Label *Rfid::Inner::errorText() const {
	return _errorText.data();
}

Ui::PlainLabel *Rfid::Inner::errorIcon() const {
	return _errorIcon.data();
}

// The panel shows and edits this one element even when several are bound. It is null for an empty
// binding, and callers test for that.
Graphics::Item::Rfid *Rfid::Inner::element() const {
	return _elements.first();
}

// Loads the controls before it subscribes to the element's streams. An empty list ends the
// previous subscriptions and leaves the controls as they were.
void Rfid::Inner::bind(QList<Graphics::Item::Rfid*> elements) {
	_elements = BoundItems<Graphics::Item::Rfid>(elements);
	// The element streams are followed for the element of this binding
	// only.
	_bindLifetime.destroy();
	const auto first = element();
	if (!first) {
		return;
	}
	resetRfidPropertys();
	updateRfidErrorTips();
	first->textChanges(
	) | rpl::start_with_next([this](const QString &text) {
		// While the user types, the box is the source of the change, and writing the text back
		// would throw the cursor to the end. Equal text needs no update either.
		if (_editing || text == _content->toPlainText()) {
			return;
		}
		setContentText(text);
		updateRfidErrorTips();
	}, _bindLifetime);
	first->dataTypeChanges(
	) | rpl::start_with_next([this](int value) {
		const auto id = (value == 1) ? 1 : 0;
		// The comparison avoids checking a button that is already checked when the change began in
		// this panel.
		if (id != _dataTypeGroup->checkedId()) {
			_dataTypeGroup->setCheckedButton(id);
			updateRfidErrorTips();
		}
	}, _bindLifetime);
	first->storageAreaChanges(
	) | rpl::start_with_next([this](int value) {
		// Area 3 belongs to the second button; other values fall back to the first.
		const auto id = (value == 3) ? 1 : 0;
		if (id != _storageGroup->checkedId()) {
			_storageGroup->setCheckedButton(id);
		}
	}, _bindLifetime);
}

// Replaces the text without emitting the box's Qt signals. setPlainText leaves the cursor at the
// start, so it is moved to the end, where typing would continue.
void Rfid::Inner::setContentText(const QString &text) {
	const auto was = _content->blockSignals(true);
	_content->setPlainText(text);
	auto cursor = _content->textCursor();
	cursor.movePosition(QTextCursor::End);
	_content->setTextCursor(cursor);
	_content->blockSignals(was);
}

// Takes the element as the source for type, area and text. _dataType is updated before the text so
// that a following check uses the right rules.
void Rfid::Inner::resetRfidPropertys() {
	const auto first = element();
	if (!first) {
		return;
	}
	_dataType = first->rfidDataType();
	_dataTypeGroup->setCheckedButton((_dataType == 1) ? 1 : 0);
	_storageGroup->setCheckedButton((first->rfidStorageArea() == 3) ? 1 : 0);
	setContentText(first->text());
}

QString Rfid::Inner::checkContent(const QString &text) const {
	return RfidContentError(text, _dataType);
}

// Reports the result to the page even when it is empty, so that an earlier message can be cleared.
void Rfid::Inner::checkInputContent(const QString &text) {
	if (_page) {
		_page->updateError(checkContent(text));
	}
}

// Checks the box's text and shows the result in three places: the spreadsheet page, the error row
// and the border of the box. It depends on _dataType, so it has to run again after a change of
// type as well as of text.
void Rfid::Inner::updateRfidErrorTips() {
	if (!element()) {
		return;
	}
	const auto text = _content->toPlainText();
	checkInputContent(text);
	const auto error = checkContent(text);
	_errorText->setText(error);
	_errorText->setVisible(!error.isEmpty());
	_errorIcon->setVisible(!error.isEmpty());
	const auto &st = st::rfidPageStyle;
	const auto border = error.isEmpty()
		? st.contentBorder->c
		: st.contentBorderError->c;
	const auto sheet = kContentStyle.arg(
		QString::number(st.contentRadius),
		border.name());
	// This runs on each text change; comparing the sheets avoids restyling the box when the error
	// state is the same.
	if (_content->styleSheet() != sheet) {
		Ui::SetStyleSheet(_content, sheet);
	}
	// Comes last, since the layout depends on whether the error text is shown and on how many
	// lines it wraps to.
	resizeToWidth(width());
}

// Switches between the full and the reduced layout. Leaving the bound mode does not bring back the
// error row; updateRfidErrorTips decides that at its next run. The flag is set first because
// resizeGetHeight reads it.
void Rfid::Inner::setIsMatchExcel(bool bound) {
	_bound = bound;
	_notice->setVisible(!bound);
	_contentTitle->setVisible(!bound);
	_content->setVisible(!bound);
	if (bound) {
		_errorIcon->hide();
		_errorText->hide();
	}
	resizeToWidth(width());
}

void Rfid::Inner::setDataType(int type, bool silent) {
	_dataType = type;
	_dataTypeGroup->setCheckedButton(type);
	if (!silent) {
		dataTypeToggled(type, true);
	}
}

// Expects a button id, 0 or 1, and not the stored area value; storageToggled does the conversion.
void Rfid::Inner::setStorageArea(int id, bool silent) {
	_storageGroup->setCheckedButton(id);
	if (!silent) {
		storageToggled(id, true);
	}
}

// Has to be called before the element's type or area is changed, because the old values of both
// are read from the element here. The old text is passed in separately, since typing has already
// replaced it in the element by the time the edit ends.
void Rfid::Inner::record(
		Graphics::Item::Rfid *element,
		int dataType,
		int storageArea,
		const QString &oldText,
		const QString &newText) {
	const auto change = _page ? _page->propertyChange() : nullptr;
	if (!change) {
		return;
	}
	// Stay null unless the element is tied to a spreadsheet and its scene has a selection.
	// Otherwise they hold that selection and a copy of it.
	auto before = std::shared_ptr<Data::DataExcelSelected>();
	auto after = std::shared_ptr<Data::DataExcelSelected>();
	if (element->isMatchExcel()) {
		if (const auto scene = dynamic_cast<Graphics::Scene*>(
				element->scene())) {
			before = scene->excelSelected();
			after = before ? before->copy() : nullptr;
		}
	}
	change->onRfidPropertysChanged(
		element,
		element->rfidDataType(),
		element->rfidStorageArea(),
		oldText,
		dataType,
		storageArea,
		newText,
		before,
		after);
}

void Rfid::Inner::dataTypeToggled(int id, bool checked) {
	// In an exclusive group one switch reports two toggles, one for the button that is released
	// and one for the button that is checked. Skipping the first leaves one record per switch.
	if (!checked) {
		return;
	}
	const auto type = (id == 1) ? 1 : 0;
	// Exactly one filter is active at a time. Both are set together so that the box never combines
	// the two restrictions.
	_content->hexOnly = (type == 1);
	_content->asciiOnly = (type == 0);
	_dataType = type;
	if (const auto first = element()) {
		const auto text = first->text();
		// The record comes before the setter, since it reads the old type from the element. Old
		// and new text are the same, because changing the type does not convert the content.
		record(first, type, first->rfidStorageArea(), text, text);
		first->setRfidDataType(type);
		updateRfidErrorTips();
	}
}

void Rfid::Inner::storageToggled(int id, bool checked) {
	if (!checked) {
		return;
	}
	// Converts the button id to the stored value: id 1 gives area 3 and id 0 gives area 1.
	// resetRfidPropertys and the area stream apply the reverse mapping.
	const auto area = (id == 1) ? 3 : 1;
	if (const auto first = element()) {
		const auto text = first->text();
		record(first, first->rfidDataType(), area, text, text);
		first->setRfidStorageArea(area);
	}
}

// Opens a typing session: the flag stops the text stream from writing back into the box, and the
// saved text becomes the old value of the record.
void Rfid::Inner::contentFocusIn() {
	_editing = true;
	if (const auto first = element()) {
		_contentBefore = first->text();
	}
}

// Updates the element at once, so the drawing follows the typing, but creates no record yet.
void Rfid::Inner::contentChanged(const QString &text) {
	if (const auto first = element()) {
		first->setText(text);
		updateRfidErrorTips();
	}
}

// Closes the typing session and records it as one change. The flag is cleared before the early
// return, because otherwise an edit without changes would keep later text updates out of the box.
void Rfid::Inner::contentFocusOut() {
	_editing = false;
	const auto first = element();
	if (!first || first->text() == _contentBefore) {
		return;
	}
	record(
		first,
		first->rfidDataType(),
		first->rfidStorageArea(),
		_contentBefore,
		first->text());
	// Moves the reference point forward, so another loss of focus without new text records
	// nothing.
	_contentBefore = first->text();
}

// Called when the box refuses input. The message follows the element's type, or the panel's own
// type when no element is bound.
void Rfid::Inner::invalidInput() {
	const auto first = element();
	const auto type = first ? first->rfidDataType() : _dataType;
	const auto text = (type == 0)
		? Lang::details::Current(lng_rfid_content_error_tips2)
		: (type == 1)
		? Lang::details::Current(lng_rfid_content_error_tips1)
		: QString();
	Ui::Toast::showToast(window(), text, Ui::Toast::Warning, kToastTime);
}

// Reloads the whole panel whatever command ran, so new RFID properties need no case of their own
// here as long as resetRfidPropertys reads them.
void Rfid::Inner::onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) {
	Q_UNUSED(id);
	Q_UNUSED(action);
	resetRfidPropertys();
	updateRfidErrorTips();
}

// Fits the notice to the taller of icon and wrapped text. With an icon of 16, a text of 40 and a
// padding of 8 the height is 56.
void Rfid::Inner::resizeEvent(QResizeEvent *e) {
	RpWidget::resizeEvent(e);
	const auto &st = st::rfidPageStyle;
	const auto height = std::max(
		_noticeIcon->height(),
		_noticeText->height()) + 2 * st.tipsPadding;
	if (_notice->height() != height) {
		_notice->setFixedHeight(height);
	}
}

// Lays out the sections from top to bottom with y as the running offset and returns the height
// needed. In bound mode the notice is skipped and the content section is left out, so the result
// ends below the storage buttons.
int Rfid::Inner::resizeGetHeight(int newWidth) {
	const auto &st = st::rfidPageStyle;
	const auto x0 = st.paddingLeft;
	const auto sectionGap = st.groupSkip;
	const auto titleGap = st.itemSkip;
	const auto buttonGap = st.titleSkip;
	auto y = st.paddingTop;

	if (!_bound) {
		_notice->setGeometry(x0, y, newWidth - 2 * x0, _notice->height());
		const auto padding = st.tipsPadding;
		_noticeIcon->move(padding, padding + style::ConvertScale(2));
		const auto textLeft = _noticeIcon->x()
			+ _noticeIcon->width()
			+ st.tipsIconSkip;
		// The width available to the text can drop to zero or below in a very narrow panel; the
		// lower bound keeps it positive.
		_noticeText->resizeToWidth(std::max(
			_notice->width() - textLeft - padding,
			1));
		// Aligns the middle of the first text line with the middle of the icon. For an icon at 10
		// with height 16 and a line height of 20, the text starts at 10 + 8 - 10 = 8.
		_noticeText->move(
			textLeft,
			_noticeIcon->y()
				+ _noticeIcon->height() / 2
				- _noticeText->lineHeight() / 2);
		y += _notice->height() + sectionGap;
	}

	_dataTypeTitle->moveToLeft(x0, y, newWidth);
	_tipsButton->moveToLeft(
		x0 + _dataTypeTitle->width() + st.tipsIconSkip,
		y + (_dataTypeTitle->height() - _tipsButton->height()) / 2,
		newWidth);
	// The title and the button share one row, so the taller of them sets the row's height.
	y += std::max(_dataTypeTitle->height(), _tipsButton->height())
		+ titleGap;

	_ascii->moveToLeft(x0, y, newWidth);
	_hex->moveToLeft(x0 + _ascii->width() + buttonGap, y, newWidth);
	y += _hex->height() + sectionGap;

	_storageTitle->moveToLeft(x0, y, newWidth);
	y += _storageTitle->height() + titleGap;
	_epc->moveToLeft(x0, y, newWidth);
	_user->moveToLeft(x0 + _epc->width() + buttonGap, y, newWidth);
	y += _user->height() + sectionGap;

	if (_bound) {
		return y;
	}
	_contentTitle->moveToLeft(x0, y, newWidth);
	y += _contentTitle->height() + titleGap;
	_content->setGeometry(x0, y, newWidth - 2 * x0, st.contentHeight);
	const auto iconTop = y + st.contentHeight + st.errorIconTop;
	_errorIcon->move(x0, iconTop);
	const auto textLeft = x0 + _errorIcon->width() + st.errorIconSkip;
	// The label is wrapped to its width first, because its height is used further down for the
	// total.
	_errorText->resizeToWidth(std::max(newWidth - textLeft - x0, 1));
	_errorText->move(
		textLeft,
		iconTop + (_errorIcon->height() - _errorText->lineHeight()) / 2);
	// The base height ends just below the box. A visible error text can extend it, for example
	// when it wraps to several lines, while a hidden one reserves no space of its own.
	auto result = y + st.contentHeight + st::errorLabel.paddingY;
	if (!_errorText->isHidden()) {
		result = std::max(result, _errorText->y() + _errorText->height());
	}
	return result;
}

} // namespace RightBar
