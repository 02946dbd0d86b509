/*
 * Turns a table item's state into panel controls and the user's edits back into changes of that
 * table. The page wraps a scrolled inner widget; bind() keeps the tables handed over, but reads
 * and edits go to the first alone. Selection is stored as cell positions, and the working set
 * derived from it (the selected cells, or with none selected every cell item) is what text edits
 * apply to. Most text edits collect one old value per cell and hand them with the new value to the
 * page's PropertyChange, while row and column counts, live typing and the font preview write to
 * the table directly. Undo notifications and table signals then refresh the controls, with signals
 * blocked where an echo would count as an edit.
 */
#include "panels/table_page.h"

#include "Graphics/Item/Command/command_base.h"
#include "Graphics/Item/item_table.h"
#include "lang/lang_instance.h"
#include "lang_auto.h"
#include "panels/font_property.h"
#include "panels/number_widget.h"
#include "panels/page_items.h"
#include "panels/panel_services.h"
#include "panels/property_change.h"
#include "panels/text_property.h"
#include "styles/style_RightBar.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/scroll_area.h"
#include "ui/widgets/text_edit.h"
#include "widgets_extra/custom_double_spin_box.h"
#include "widgets_extra/drop_down_controller.h"

#include <QtWidgets/QTableWidgetItem>

namespace RightBar {
namespace {

constexpr auto kContentLimit = 100000;
// Compared with a strict "greater than", so a weight of exactly 57 still counts as not bold.
constexpr auto kBoldWeight = 57;

// The element name sent along with the usage events of this page, see addEvent().
const auto kElement = QString::fromUtf8("表格");

// Oblique counts as italic too: anything but the normal style does.
[[nodiscard]] bool IsItalic(const QFont &font) {
	return font.style() != QFont::StyleNormal;
}

[[nodiscard]] bool IsBold(const QFont &font) {
	return font.weight() > kBoldWeight;
}

// One value per cell in the order of the cells, so that index i of the result belongs to cells[i].
// The edit handlers rely on this when they pass cells and old values side by side. The getters
// used here dereference the cell, so the list must hold no null.
template <typename Value, typename Getter>
[[nodiscard]] QList<Value> CellValues(
		const QList<QTableWidgetItem*> &cells,
		Getter &&getter) {
	auto result = QList<Value>();
	result.reserve(cells.size());
	for (const auto cell : cells) {
		result.push_back(Value(getter(cell)));
	}
	return result;
}

// Runs the change at once with the widget's own Qt signals blocked, and restores them on return.
// The combo and spin boxes are connected to the edit handlers, so filling one without this would
// be taken for a user edit and sent on as a change.
template <typename Widget, typename Change>
void Silently(Widget *widget, Change &&change) {
	const auto blocker = QSignalBlocker(widget);
	change();
}

} // namespace

// A selected position that has no item now is dropped, so the result can be shorter than the
// selection, even empty. A null table gives an empty list. The pointers are looked up for the
// moment of use and shouldn't be stored.
QList<QTableWidgetItem*> TableWorkingSet(
		const Graphics::Item::Table *table,
		const QList<TableCell> &selected) {
	auto result = QList<QTableWidgetItem*>();
	if (!table) {
		return result;
	}
	if (!selected.isEmpty()) {
		for (const auto &cell : selected) {
			if (const auto item = table->item(cell.row, cell.column)) {
				result.push_back(item);
			}
		}
		return result;
	}
	const auto rows = table->rowCount();
	const auto columns = table->columnCount();
	for (auto row = 0; row != rows; ++row) {
		for (auto column = 0; column != columns; ++column) {
			if (const auto item = table->item(row, column)) {
				result.push_back(item);
			}
		}
	}
	return result;
}

// Tests the bits of a Qt alignment one by one. Centre looks for either centring flag: 132 is 4
// (horizontal) + 128 (vertical), so it checks centre and none of the others, while 1 checks left
// alone.
TableAlignButtons TableAlignButtonsOf(int alignment) {
	return {
		.left = (alignment & Qt::AlignLeft) != 0,
		.center = (alignment & (Qt::AlignHCenter | Qt::AlignVCenter)) != 0,
		.right = (alignment & Qt::AlignRight) != 0,
		.justify = (alignment & Qt::AlignJustify) != 0,
	};
}

Table::Table(QWidget *parent)
: Page(parent)
, _scroll(new Ui::ScrollArea(this, st::defaultScrollArea, true)) {
	// The scroll area owns the inner widget; the page keeps a QPointer to it, which turns null
	// once the widget is gone. Hence the checks of _inner in the methods below.
	_inner = _scroll->setOwnedWidget(object_ptr<Inner>(new Inner(this, this)));
}

Table::~Table() = default;

Table::Inner *Table::inner() const {
	return _inner.data();
}

// Scrolls back to the top first, so a newly bound table isn't shown at the offset left by the
// former one.
void Table::bind(QList<QGraphicsItem*> items) {
	_scroll->scrollToY(0);
	if (_inner) {
		_inner->bind(ElementsOf<Graphics::Item::Table>(items));
	}
}

int Table::type() const {
	return TablePage;
}

void Table::onSelectChanged(bool selected) {
	if (_inner) {
		_inner->onSelectChanged(selected);
	}
}

void Table::onUndoCommand(int id, Graphics::Item::Command::Action action) {
	if (_inner) {
		_inner->onUndoCommand(id, action);
	}
}

void Table::resizeEvent(QResizeEvent *e) {
	Page::resizeEvent(e);
	if (_inner) {
		_inner->resizeToWidth(width());
	}
	_scroll->setGeometryToLeft(0, 0, width(), height());
}

// Asks for the font popup again on each show; initFontProperty() returns early while the present
// one is alive, so this only replaces a lost popup.
void Table::showEvent(QShowEvent *e) {
	Page::showEvent(e);
	if (_inner) {
		_inner->initFontProperty();
	}
}

Table::Inner::Inner(QWidget *parent, Table *page)
: RpWidget(parent)
, _rowsCaption(new Ui::Label(
	this,
	Lang::details::Current(lng_row_numbers),
	st::textPageStyle.titleLabel))
, _rows(new NumberWidget(this, st::tablePageStyle.rowsWidget))
, _columnsCaption(new Ui::Label(
	this,
	Lang::details::Current(lng_column_numbers),
	st::textPageStyle.titleLabel))
, _columns(new NumberWidget(this, st::tablePageStyle.columnsWidget))
, _contentCaption(new Ui::Label(
	this,
	Lang::details::Current(lng_text_content),
	st::textPageStyle.titleLabel))
, _content(new Ui::TextEdit(this))
, _property(new TextProperty(this, false, 1000))
, _page(page) {
	_content->setMaxLength(kContentLimit);
	Ui::SetStyleSheet(_content, "QTextEdit {   background: #FFFFFF;   "
		"border: 1px solid #EAEBEF;   border-radius: 4px;}");
	initFontProperty();
	// The direction and highlight parts of the shared text block are hidden, as this page connects
	// no handler for them.
	_property->setDirectionVisible(false);
	_property->setTextHighlightVisible(false);
	showContent(false);

	_rows->numChanges(
	) | rpl::start_with_next([this](int n) {
		rowsChanged(n);
	}, lifetime());
	_columns->numChanges(
	) | rpl::start_with_next([this](int n) {
		columnsChanged(n);
	}, lifetime());

	// The content box works in three steps: focus in remembers the old text, typing writes to the
	// cell, focus out reports old and new text as one change.
	_content->focusedIn.events(
	) | rpl::start_with_next([this](rpl::empty_value) {
		contentFocusIn();
	}, lifetime());
	_content->textChanges.events(
	) | rpl::start_with_next([this](const QString &text) {
		contentChanged(text);
	}, lifetime());
	_content->focusedOut.events(
	) | rpl::start_with_next([this](rpl::empty_value) {
		contentFocusOut();
	}, lifetime());

	// The numbers select the case in styleClicked(): 0 italic, 1 bold, 2 underline.
	_property->slantBtn()->assignClickCallback([this] { styleClicked(0); });
	_property->boldBtn()->assignClickCallback([this] { styleClicked(1); });
	_property->underLineBtn()->assignClickCallback([this] {
		styleClicked(2);
	});
	_property->fontAlignLeftBtn()->assignClickCallback([this] {
		alignClicked(TableAlign::Left);
	});
	_property->fontAlignCenterBtn()->assignClickCallback([this] {
		alignClicked(TableAlign::Center);
	});
	_property->fontAlignRightBtn()->assignClickCallback([this] {
		alignClicked(TableAlign::Right);
	});
	_property->fontAlignJustifyBtn()->assignClickCallback([this] {
		alignClicked(TableAlign::Justify);
	});

	QObject::connect(
		_property->fontSizeBox(),
		&Ui::CustomComboBox::currentTextChanged,
		this,
		[this](const QString &text) { sizeChanged(text); });
	QObject::connect(
		_property->fontSpaceBox(),
		&QDoubleSpinBox::textChanged,
		this,
		[this](const QString &text) { letterSpacingChanged(text); });
	QObject::connect(
		_property->rowSpaceBox(),
		&QDoubleSpinBox::textChanged,
		this,
		[this](const QString &text) { lineSpacingChanged(text); });

	// The family list has a preview as well as a choice: highlighting an entry tries it on the
	// cells, choosing one commits it, and leaving the drop-down puts the saved families back.
	const auto family = _property->fontTypeBox();
	QObject::connect(
		family,
		&Ui::DropDownController::textHighlighted,
		this,
		[this](const QString &text) { familyHighlighted(text); });
	QObject::connect(
		family,
		&Ui::DropDownController::currentTextChanged,
		this,
		[this](const QString &text) { familyChosen(text); });
	family->recevieDropDownWidgetLeaveEvent(
	) | rpl::start_with_next([this](const QString&) {
		familyPreviewEnded();
	}, lifetime());
}

Table::Inner::~Inner() = default;

NumberWidget *Table::Inner::rowsCounter() const {
	return _rows.data();
}

NumberWidget *Table::Inner::columnsCounter() const {
	return _columns.data();
}

Ui::TextEdit *Table::Inner::contentBox() const {
	return _content.data();
}

TextProperty *Table::Inner::property() const {
	return _property.data();
}

// Null without a page. The handlers that edit check this before they touch the table.
PropertyChange *Table::Inner::change() const {
	return _page ? _page->propertyChange() : nullptr;
}

// The first bound table, or null when none is bound or when the item was deleted since, as the
// list holds QPointers.
Graphics::Item::Table *Table::Inner::currentTable() const {
	return _tables.isEmpty() ? nullptr : _tables.front().data();
}

// No selected cell means the edit is meant for the whole table; this flag goes to PropertyChange
// together with the cells.
bool Table::Inner::wholeTable() const {
	return _selected.isEmpty();
}

// Empty when nothing is selected, unlike workingSet(), which then falls back to every cell item.
QList<QTableWidgetItem*> Table::Inner::selectedCells() const {
	return _selected.isEmpty()
		? QList<QTableWidgetItem*>()
		: TableWorkingSet(currentTable(), _selected);
}

QList<QTableWidgetItem*> Table::Inner::workingSet() const {
	return TableWorkingSet(currentTable(), _selected);
}

// The first selected cell stands for the selection in the controls. Null both when nothing is
// selected and when that position no longer has an item, so callers that need to tell these apart
// must also look at _selected.
QTableWidgetItem *Table::Inner::currentSelectedCell() const {
	const auto table = currentTable();
	if (!table || _selected.isEmpty()) {
		return nullptr;
	}
	const auto &first = _selected.front();
	return table->item(first.row, first.column);
}

// Keeps positions instead of pointers. An item that isn't in a table reports row and column -1 and
// is skipped, like a null.
void Table::Inner::setSelection(const QList<QTableWidgetItem*> &cells) {
	_selected.clear();
	for (const auto cell : cells) {
		if (cell && cell->row() >= 0 && cell->column() >= 0) {
			_selected.push_back({ cell->row(), cell->column() });
		}
	}
}

// Takes the families that a preview is undone to, index by index along workingSet(). It has to run
// again whenever the working set or its committed families change, and after _selected is up to
// date.
void Table::Inner::saveFamilies() {
	_savedFamilies = CellValues<QString>(workingSet(), [](auto cell) {
		return cell->font().family();
	});
}

// Creates the popup unless a live one is already attached to the field. Hiding the popup ends the
// preview as leaving the drop-down does, so the tried family doesn't stay on the cells.
void Table::Inner::initFontProperty() {
	const auto field = _property->fontTypeBox();
	if (_fontPopup && field->dropDownWidget()) {
		return;
	}
	_fontPopup = new FontProperty(field, st::fontPageStyle);
	field->setDropDownWidget(_fontPopup);
	QObject::connect(
		_fontPopup.data(),
		&FontProperty::hidden,
		this,
		[this] { familyPreviewEnded(); });
}

void Table::Inner::bind(QList<Graphics::Item::Table*> tables) {
	_tables.clear();
	_savedFamilies.clear();
	_selected.clear();
	if (tables.isEmpty()) {
		return;
	}
	for (const auto table : tables) {
		if (table) {
			_tables.push_back(table);
		}
	}
	// Ends the subscriptions to the former table before new ones are made; otherwise its signals
	// would go on changing the controls and handlers would pile up with each bind.
	_bindLifetime.destroy();
	const auto table = currentTable();
	if (!table) {
		return;
	}
	_rows->setNumber(table->rowCount(), false);
	_columns->setNumber(table->columnCount(), false);
	// The selection goes first: saveFamilies() reads the working set, which depends on it.
	setSelection(table->selectedItems());
	saveFamilies();
	if (_selected.isEmpty()) {
		updateTableData(table);
	} else if (const auto cell = currentSelectedCell()) {
		updateCellData(table, cell);
	}

	table->rowCountChanges(
	) | rpl::start_with_next([this](int n) {
		_rows->setNumber(n, false);
		// Without a selection the working set is the whole table, so added or removed cells shift
		// its indexes and the saved families must be taken anew.
		if (wholeTable()) {
			saveFamilies();
		}
	}, _bindLifetime);
	table->columnCountChanges(
	) | rpl::start_with_next([this](int n) {
		_columns->setNumber(n, false);
		if (wholeTable()) {
			saveFamilies();
		}
	}, _bindLifetime);
	table->selectedItemChanges(
	) | rpl::start_with_next([this](const QList<QTableWidgetItem*> &cells) {
		selectionChanged(cells);
	}, _bindLifetime);
	// Typing in the table's own editor is mirrored in the content box, with the box's signals
	// blocked.
	table->editorTextChanges(
	) | rpl::start_with_next([this](const QString &text) {
		Silently(_content.data(), [&] { _content->setPlainText(text); });
	}, _bindLifetime);
}

// Positions, then families, then controls: each step reads what the one before it stored.
void Table::Inner::selectionChanged(const QList<QTableWidgetItem*> &cells) {
	setSelection(cells);
	const auto table = currentTable();
	if (!table) {
		return;
	}
	saveFamilies();
	if (!_selected.isEmpty()) {
		if (const auto cell = currentSelectedCell()) {
			updateCellData(table, cell);
		}
		update();
	} else {
		updateTableData(table);
	}
}

// Only deselection matters here. It drops the tables, the selection and the subscriptions, after
// which currentTable() is null and the edit handlers return early.
void Table::Inner::onSelectChanged(bool selected) {
	if (selected) {
		return;
	}
	_tables.clear();
	_savedFamilies.clear();
	_selected.clear();
	_bindLifetime.destroy();
}

// Sets what the button shows and nothing else; the fonts of the cells are changed through
// styleClicked(). The same holds for the bold and underline setters.
void Table::Inner::setItalic(bool checked) {
	_property->slantBtn()->setChecked(checked);
}

void Table::Inner::setBold(bool checked) {
	_property->boldBtn()->setChecked(checked);
}

void Table::Inner::setUnderline(bool checked) {
	_property->underLineBtn()->setChecked(checked);
}

void Table::Inner::showAlignment(int alignment) {
	const auto buttons = TableAlignButtonsOf(alignment);
	_property->fontAlignLeftBtn()->setChecked(buttons.left);
	_property->fontAlignCenterBtn()->setChecked(buttons.center);
	_property->fontAlignRightBtn()->setChecked(buttons.right);
	_property->fontAlignJustifyBtn()->setChecked(buttons.justify);
}

void Table::Inner::showFamily(const QString &family) {
	const auto field = _property->fontTypeBox();
	Silently(field, [&] { field->setCurrentText(family); });
}

void Table::Inner::showSize(int size) {
	const auto field = _property->fontSizeBox();
	Silently(field, [&] { field->setCurrentText(QString::number(size)); });
}

// Fills the controls from one cell, the first of the selection. With several cells selected their
// differing values aren't shown, and the content box is hidden because it edits the text of a
// single cell.
void Table::Inner::updateCellData(
		Graphics::Item::Table *table,
		QTableWidgetItem *cell) {
	if (!table || !cell) {
		return;
	}
	const auto font = cell->font();
	setItalic(IsItalic(font));
	setBold(IsBold(font));
	setUnderline(font.underline());
	if (_selected.size() == 1) {
		showContent(true);
		_content->setPlainText(cell->text());
	} else {
		showContent(false);
	}
	showFamily(font.family());
	showSize(font.pixelSize());
	showAlignment(cell->textAlignment());
	const auto letter = _property->fontSpaceBox();
	Silently(letter, [&] { letter->setValue(font.letterSpacing()); });
	const auto line = _property->rowSpaceBox();
	// Line spacing isn't part of the font, so it's asked from the table for this cell.
	Silently(line, [&] { line->setValue(table->itemLineSpacing(cell)); });
}

// The counterpart of updateCellData() for no selection: values come from the table's defaults
// instead of a cell, and the content box is hidden.
void Table::Inner::updateTableData(Graphics::Item::Table *table) {
	if (!table) {
		return;
	}
	const auto font = table->defaultFont();
	setItalic(IsItalic(font));
	setBold(IsBold(font));
	setUnderline(font.underline());
	showContent(false);
	showFamily(font.family());
	showSize(font.pixelSize());
	showAlignment(int(table->textAlignment()));
	const auto letter = _property->fontSpaceBox();
	Silently(letter, [&] { letter->setValue(font.letterSpacing()); });
	const auto line = _property->rowSpaceBox();
	Silently(line, [&] { line->setValue(table->rowSpacing()); });
}

void Table::Inner::showContent(bool shown) {
	_contentCaption->setVisible(shown);
	_content->setVisible(shown);
	// The height depends on whether the content box is shown, so the layout is run again at the
	// same width.
	resizeToWidth(width());
}

// Adds or removes rows at the end, directly on the table; PropertyChange is only checked for, not
// called. With 5 rows, n = 3 calls deleteRow(3, 2), and n = 7 calls insertRow(5, 2, height of row
// 4), so new rows copy the last row's height. An equal count does nothing, which also stops an
// echo of the table's own count.
void Table::Inner::rowsChanged(int n) {
	const auto table = currentTable();
	if (!table || !change()) {
		return;
	}
	const auto rows = table->rowCount();
	if (n < rows) {
		table->deleteRow(n, rows - n);
	} else if (n > rows) {
		table->insertRow(rows, n - rows, table->rowHeight(rows - 1));
	}
}

// Works as rowsChanged() does: from 4 columns to 6 it calls insertColumn(4, 2, width of column 3).
void Table::Inner::columnsChanged(int n) {
	const auto table = currentTable();
	if (!table || !change()) {
		return;
	}
	const auto columns = table->columnCount();
	if (n < columns) {
		table->deleteColumn(n, columns - n);
	} else if (n > columns) {
		table->insertColumn(
			columns,
			n - columns,
			table->columnWidth(columns - 1));
	}
}

// Remembers the text before typing starts, since contentChanged() overwrites the cell with every
// change and the old value couldn't be read from it later.
void Table::Inner::contentFocusIn() {
	if (const auto cell = (_selected.size() == 1)
			? currentSelectedCell()
			: nullptr) {
		_savedContent = cell->text();
	}
}

// Writes straight to the cell so the table follows the typing. No change is reported yet;
// contentFocusOut() does that once for the whole edit.
void Table::Inner::contentChanged(const QString &text) {
	if (_selected.size() != 1) {
		return;
	}
	if (const auto cell = currentSelectedCell()) {
		cell->setData(Qt::DisplayRole, text);
	}
}

void Table::Inner::contentFocusOut() {
	const auto table = currentTable();
	const auto converter = change();
	if (!table || !converter || _selected.size() != 1) {
		return;
	}
	const auto cells = selectedCells();
	const auto text = _content->toPlainText();
	// Text equal to the remembered one means nothing to report.
	if (cells.isEmpty() || text == _savedContent) {
		return;
	}
	converter->onTableContentChanged(table, cells, { _savedContent }, text);
	// The reported text becomes the new base, so another focus out without typing reports nothing.
	_savedContent = text;
}

void Table::Inner::addEvent(
		const QString &key,
		const QString &value,
		const QString &type) {
	Services().addEvent(key, value, kElement, type);
}

// Preview only: the family is set on the cells directly, past PropertyChange, and _savedFamilies
// is left alone so that familyPreviewEnded() can put the old ones back.
void Table::Inner::familyHighlighted(const QString &family) {
	if (!currentTable()) {
		return;
	}
	for (const auto cell : workingSet()) {
		auto font = cell->font();
		font.setFamily(family);
		cell->setFont(font);
	}
}

// Puts the saved families back on the working set. It can run more than once for one preview, on
// leaving and on hiding, and then finds nothing to change. After a choice the saved list already
// holds the chosen family, so the choice survives the closing of the popup.
void Table::Inner::familyPreviewEnded() {
	if (!currentTable()) {
		return;
	}
	const auto cells = workingSet();
	if (cells.isEmpty()) {
		return;
	}
	// Restores just the indexes both lists have, should their lengths differ.
	const auto count = std::min(cells.size(), _savedFamilies.size());
	for (auto i = 0; i != count; ++i) {
		auto font = cells[i]->font();
		if (font.family() != _savedFamilies[i]) {
			font.setFamily(_savedFamilies[i]);
			cells[i]->setFont(font);
		}
	}
}

void Table::Inner::familyChosen(const QString &family) {
	const auto table = currentTable();
	const auto converter = change();
	if (!table || !converter) {
		return;
	}
	// A family with a remote name is logged by that name as a cloud font, one without by its own
	// name as a local font.
	const auto remote = Services().remoteFontName(family);
	if (remote.isEmpty()) {
		addEvent("text_set_font", family, QString::fromUtf8("本地"));
	} else {
		addEvent("text_set_font", remote, QString::fromUtf8("云端"));
	}
	const auto cells = workingSet();
	if (cells.isEmpty()) {
		return;
	}
	// The old values come from the saved list and not from the cells, which may already wear a
	// previewed family. With A saved, B previewed and C chosen, the change is reported as A to C.
	auto olds = _savedFamilies;
	// Old values line up with the cells even if a preview left the list
	// out of step.
	while (olds.size() < cells.size()) {
		// Fills a short list from the cells themselves: with 3 cells and 1 saved family, cells[1]
		// and then cells[2] give the missing entries.
		olds.push_back(cells[olds.size()]->font().family());
	}
	// Cuts off surplus entries, so there's exactly one old family per cell.
	olds = olds.mid(0, cells.size());
	// From here on the chosen family is what a preview falls back to; keeping the former list
	// would let the closing popup revert the choice.
	_savedFamilies = QList<QString>();
	for (auto i = 0; i != cells.size(); ++i) {
		_savedFamilies.push_back(family);
	}
	converter->onTableFontFamilyChanged(
		table,
		wholeTable(),
		cells,
		olds,
		family);
}

// The old sizes are read from the cells now, before the change is handed over. The panel fills
// this box with its signals blocked, so its own updates don't arrive here.
void Table::Inner::sizeChanged(const QString &text) {
	const auto table = currentTable();
	const auto converter = change();
	if (!table || !converter) {
		return;
	}
	addEvent("text_set_fontSize", text);
	const auto cells = workingSet();
	if (cells.isEmpty()) {
		return;
	}
	converter->onTableFontSizeChanged(
		table,
		wholeTable(),
		cells,
		CellValues<int>(cells, [](auto cell) {
			return cell->font().pixelSize();
		}),
		text.toInt());
}

// The new value is the opposite of what the button shows, one value for every cell. As the button
// reflects the first selected cell, a bold first cell and a plain second one give false for both.
// Old values are kept per cell, so a mixed selection can be described exactly.
void Table::Inner::styleClicked(int which) {
	const auto table = currentTable();
	const auto converter = change();
	if (!table || !converter) {
		return;
	}
	const auto cells = workingSet();
	if (cells.isEmpty()) {
		return;
	}
	const auto whole = wholeTable();
	switch (which) {
	case 0:
		addEvent("text_set_fontstyle", QString::fromUtf8("斜体"));
		converter->onTableFontItalicChanged(
			table,
			whole,
			cells,
			CellValues<bool>(cells, [](auto cell) {
				return IsItalic(cell->font());
			}),
			!_property->slantBtn()->isChecked());
		break;
	case 1:
		addEvent("text_set_fontstyle", QString::fromUtf8("加粗"));
		converter->onTableFontBoldChanged(
			table,
			whole,
			cells,
			CellValues<bool>(cells, [](auto cell) {
				return IsBold(cell->font());
			}),
			!_property->boldBtn()->isChecked());
		break;
	case 2:
		addEvent("text_set_fontstyle", QString::fromUtf8("下划线"));
		converter->onTableFontUnderlineChanged(
			table,
			whole,
			cells,
			CellValues<bool>(cells, [](auto cell) {
				return cell->font().underline();
			}),
			!_property->underLineBtn()->isChecked());
		break;
	}
}

// The event is logged for each click with a table bound, even if the cells turn out to have this
// alignment already.
void Table::Inner::alignClicked(TableAlign value) {
	const auto table = currentTable();
	const auto converter = change();
	if (!table || !converter) {
		return;
	}
	const auto name = [&] {
		switch (value) {
		case TableAlign::Left: return QString::fromUtf8("左对齐");
		case TableAlign::Right: return QString::fromUtf8("右对齐");
		case TableAlign::Center: return QString::fromUtf8("居中对齐");
		case TableAlign::Justify: return QString::fromUtf8("两端对齐");
		}
		return QString();
	}();
	addEvent("text_set_fontAlign", name);
	const auto cells = workingSet();
	if (cells.isEmpty()) {
		return;
	}
	const auto olds = CellValues<int>(cells, [](auto cell) {
		return cell->textAlignment();
	});
	// Compares the full value, not the button it checks. One differing cell is enough, and then
	// the whole working set is passed: for old values 1 and 132, a click on left reports both
	// cells.
	const auto differs = std::any_of(olds.begin(), olds.end(), [&](int old) {
		return old != int(value);
	});
	if (differs) {
		converter->onTableFontAlignChanged(
			table,
			wholeTable(),
			cells,
			olds,
			int(value));
	}
}

void Table::Inner::letterSpacingChanged(const QString &text) {
	const auto table = currentTable();
	const auto converter = change();
	if (!table || !converter) {
		return;
	}
	addEvent("text_set_spacing", text, QString::fromUtf8("字间距"));
	const auto cells = workingSet();
	if (cells.isEmpty()) {
		return;
	}
	converter->onTableLetterSpacingChanged(
		table,
		wholeTable(),
		cells,
		CellValues<int>(cells, [](auto cell) {
			return int(cell->font().letterSpacing());
		}),
		text.toInt());
}

// Reads the old spacing per cell from the table, as the cell's font doesn't carry it.
void Table::Inner::lineSpacingChanged(const QString &text) {
	const auto table = currentTable();
	const auto converter = change();
	if (!table || !converter) {
		return;
	}
	addEvent("text_set_spacing", text, QString::fromUtf8("行间距"));
	const auto cells = workingSet();
	if (cells.isEmpty()) {
		return;
	}
	converter->onTableRowSpacingChanged(
		table,
		wholeTable(),
		cells,
		CellValues<double>(cells, [&](auto cell) {
			return table->itemLineSpacing(cell);
		}),
		double(text.toFloat()));
}

// Refreshes the one control that the command id concerns by reading the table's present state.
// This is why the action isn't needed: whichever way the command went, the current value is the
// one to show.
void Table::Inner::onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) {
	Q_UNUSED(action);
	namespace Id = Graphics::Item::Command::Id;
	const auto table = currentTable();
	if (!table) {
		return;
	}
	const auto cell = currentSelectedCell();
	// Cells are selected but the first has no item now; the table defaults would be wrong for
	// them, so nothing is refreshed.
	if (!_selected.isEmpty() && !cell) {
		return;
	}
	const auto font = cell ? cell->font() : table->defaultFont();
	switch (id) {
	case Id::TableFontFamily:
		showFamily(font.family());
		// The command changed the committed families, so the saved ones are taken again; otherwise
		// the next preview would end by restoring outdated families.
		saveFamilies();
		break;
	case Id::TableFontSize:
		showSize(font.pixelSize());
		break;
	case Id::TableFontItalic:
		setItalic(IsItalic(font));
		break;
	case Id::TableFontBold:
		setBold(IsBold(font));
		break;
	case Id::TableFontUnderline:
		setUnderline(font.underline());
		break;
	case Id::TableFontAlign:
		showAlignment(cell
			? cell->textAlignment()
			: int(table->textAlignment()));
		break;
	case Id::TableLetterSpacing: {
		const auto box = _property->fontSpaceBox();
		Silently(box, [&] { box->setValue(int(font.letterSpacing())); });
	} break;
	case Id::TableRowSpacing: {
		const auto box = _property->rowSpaceBox();
		Silently(box, [&] {
			box->setValue(cell
				? table->itemLineSpacing(cell)
				: table->rowSpacing());
		});
	} break;
	}
	// Reached for any command id, including those without a case above.
	table->notifyChanged();
}

// Lays the blocks out from top to bottom, with y as the running offset, and returns the total
// height. The side padding is taken off twice: a width of 300 with a padding of 16 would leave 268
// for the controls.
int Table::Inner::resizeGetHeight(int newWidth) {
	const auto &st = st::tablePageStyle;
	const auto m = st.paddingLeft;
	const auto w = newWidth - 2 * m;
	const auto caption = style::ConvertScale(10);
	const auto counter = st::defaultNumberWidget.size.height();
	auto y = st.paddingTop;
	_rowsCaption->setGeometryToLeft(m, y, w, caption);
	y += caption + st.itemSkip;
	_rows->setGeometryToLeft(m, y, w, counter);
	y += counter + st.groupSkip;
	_columnsCaption->setGeometryToLeft(m, y, w, caption);
	y += caption + st.itemSkip;
	_columns->setGeometryToLeft(m, y, w, counter);
	y += counter;
	// Asks for isHidden() because it reflects the box's own flag; isVisible() would also be false
	// while the page itself isn't shown, and the box would get no room.
	if (!_content->isHidden()) {
		y += st.groupSkip;
		_contentCaption->setGeometryToLeft(m, y, w, caption);
		y += caption + st.itemSkip;
		_content->setGeometryToLeft(m, y, w, st.rowHeight);
		y += st.rowHeight;
	}
	y += st.groupSkip;
	// The text block gets its width before its height is used for the result, since the height may
	// depend on it.
	_property->resizeToWidth(w);
	_property->moveToLeft(m, y, newWidth);
	return y + _property->height();
}

} // namespace RightBar
