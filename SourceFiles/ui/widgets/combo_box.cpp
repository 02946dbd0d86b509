/*
 * Implements a drop-down selector: a line edit and an arrow button in the widget and a list in a
 * popup, working over an item model. A row chosen by key, press or list click goes through
 * setCurrentIndex, which updates the stored index, the list and the line edit before it emits the
 * change signals; activateIndex adds the activated signals. In editable mode, typed text is marked
 * by _textEdited and resolved by commitEditableText on Enter or on loss of focus. Signal handlers
 * may destroy the combo, so code that continues after a signal first checks a QPointer or the
 * result of fire.
 */
#include "ui/widgets/combo_box.h"

#include "ui/plain_text.h"
#include "ui/quitting_check.h"
#include "ui/widgets/combo_popup.h"

#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QFocusEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QHoverEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QValidator>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtGui/QScreen>

#include <algorithm>

namespace Ui {
namespace {

constexpr auto kSearchTimeout = crl::time(1000);

[[nodiscard]] QColor ColorOf(const style::internal::Color &color) {
	return color ? color->c : QColor();
}

[[nodiscard]] QIcon IconOf(const style::internal::Image &image) {
	return image.empty()
		? QIcon()
		: QIcon(QPixmap::fromImage(image.ensureImage()));
}

[[nodiscard]] bool IsNavigationKey(int key) {
	return key == Qt::Key_Up
		|| key == Qt::Key_Down
		|| key == Qt::Key_PageUp
		|| key == Qt::Key_PageDown;
}

} // namespace

Qt::Alignment itemAlignment(ComboBoxAlignment align) {
	switch (align) {
	case AlignmentCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
	case AlignmentRight: return Qt::AlignRight | Qt::AlignVCenter;
	default: return Qt::AlignLeft | Qt::AlignVCenter;
	}
}

// A hidden widget contains no point, so a closed popup does not count as being under the cursor.
bool widgetContainsGlobalPos(const QWidget *widget, const QPoint &globalPos) {
	if (!widget || widget->isHidden()) {
		return false;
	}
	return QRect(widget->mapToGlobal(QPoint()), widget->size()).contains(
		globalPos);
}

CustomComboBox::CustomComboBox(QWidget *parent, const style::ComboBox &st)
: QWidget(parent)
, _comboStyle(st)
, _comboFont(st.font ? st.font->font : QFont()) {
	setAttribute(Qt::WA_Hover);
	setAttribute(Qt::WA_MouseTracking);
	setCursor(Qt::PointingHandCursor);
	// Fills the _state colors, which lineEditStyleSheet reads further down.
	initComboBoxStyle();
	// Qt delays the resize event of a widget not yet shown, so resizeEvent, which uses the line
	// edit and the arrow button, does not run before they are created.
	resize(_comboStyle.width, _comboStyle.height);
	setMinimumHeight(_comboStyle.height);

	const auto s1 = style::ConvertScale(1);
	const auto s2 = style::ConvertScale(2);
	const auto arrowSize = QSize(
		_comboStyle.arrowWidth,
		_comboStyle.arrowHeight);

	_lineEdit = new QLineEdit(this);
	_lineEdit->installEventFilter(this);
	_lineEdit->setReadOnly(true);
	_lineEdit->setEnabled(false);
	_lineEdit->setGeometry(
		s1,
		s1,
		_comboStyle.width - arrowSize.width() - _comboStyle.arrowSkip - s2,
		_comboStyle.height - s2);
	Ui::SetStyleSheet(_lineEdit, lineEditStyleSheet());
	_lineEdit->setFont(_comboFont);
	_lineEdit->setTextMargins(
		_comboStyle.textMarginLeft,
		0,
		_comboStyle.textMarginRight,
		0);

	_arrowButton = new QPushButton(this);
	_arrowButton->setFixedSize(arrowSize);
	_arrowButton->setIcon(IconOf(_comboStyle.arrow));
	_arrowButton->setIconSize(arrowSize);
	_arrowButton->move(
		_lineEdit->width(),
		(height() - _arrowButton->height()) / 2);
	Ui::SetStyleSheet(_arrowButton, "QPushButton {border: none; "
		"background: transparent;}QPushButton:hover, focus, disabled "
		"{background:transparent;}");

	_popup = new PopupWidget(this, window());
	_listView = new ListViewWidget(this, _popup);
	_itemModel = new QStandardItemModel(this);
	_itemDelegate = new ItemViewDelegate(this);

	const auto list = _listView.data();
	list->setFont(_comboFont);
	list->setModel(_itemModel);
	list->setEditTriggers(QAbstractItemView::NoEditTriggers);
	list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	list->setObjectName("ComboBox");
	_popup->layout()->addWidget(list);
	Ui::SetStyleSheet(list, QString("QListView#ComboBox {background: %1; "
		"color: %2;}QListView#ComboBox::item {height: %3; border: none; "
		"border-radius: %6;}QListView#ComboBox::item:hover {background: "
		"%4;}QListView#ComboBox::item:selected {background: %5; color: "
		"%7;}"
	).arg(ColorOf(_comboStyle.popupBg).name()
	).arg(ColorOf(_comboStyle.itemFg).name()
	).arg(_comboStyle.itemHeight
	).arg(ColorOf(_comboStyle.itemBgHover).name()
	).arg(ColorOf(_comboStyle.itemBgSelected).name()
	).arg(_comboStyle.popupRadius
	).arg(ColorOf(_comboStyle.itemFgSelected).name()));
	Ui::SetStyleSheet(list->verticalScrollBar(), QString("QScrollBar "
		"{background: transparent; width:%1px; height: auto;}"
		"QScrollBar::handle:vertical {background: #EBEBEB;}"
		"QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical "
		"{background: none;}QScrollBar::add-line:vertical,"
		"QScrollBar::sub-line:vertical {height: 0px;}"
	).arg(_comboStyle.scrollBarWidth));
	list->setItemDelegate(_itemDelegate);
	initPopupWidgetMargins();

	connect(_lineEdit, &QLineEdit::textChanged, this, [this](
			const QString &text) {
		handleTextChanged(text);
	});
	// Queued: a handler of activated may destroy the combo, and with it
	// the list, which still works on its mouse release after clicked.
	connect(
		list,
		&QAbstractItemView::clicked,
		this,
		&CustomComboBox::onItemClicked,
		Qt::QueuedConnection);
	connectSelection();
	// A click of the arrow button becomes a left press on the combo itself, at the button's center
	// in combo coordinates, so that handlePress sees it as a press on the arrow. Posting it lets
	// the button finish its own click handling before the popup opens or closes.
	connect(_arrowButton, &QPushButton::clicked, this, [this] {
		const auto center = _arrowButton->geometry().center();
		QCoreApplication::postEvent(this, new QMouseEvent(
			QEvent::MouseButtonPress,
			center,
			mapToGlobal(center),
			Qt::LeftButton,
			Qt::LeftButton,
			Qt::NoModifier));
	});

	setFocusPolicy(Qt::StrongFocus);
	hidePopup();
}

CustomComboBox::~CustomComboBox() {
	// _popup is cleared before the popup closes, so anything that the closing calls back into
	// finds no popup and does not use one that is being deleted.
	const auto popup = _popup.data();
	_popup = nullptr;
	if (popup) {
		popup->close();
		delete popup;
	}
}

QString CustomComboBox::rowText(int row) const {
	const auto model = this->model();
	return (model && row >= 0 && row < model->rowCount())
		? model->index(row, 0).data(Qt::DisplayRole).toString()
		: QString();
}

// The && stops textActivated when the first fire returns false. The row text is read only after
// the handlers of activated have run, so it reflects what they changed.
bool CustomComboBox::fireActivated(int row) {
	return fire(&CustomComboBox::activated, row)
		&& fire(&CustomComboBox::textActivated, rowText(row));
}

QString CustomComboBox::lineEditStyleSheet() const {
	return QString("QLineEdit {border: none; background: transparent; "
		"color: %1; font-size: %2;}QLineEdit:hover, focus, disabled "
		"{background: transparent;}"
	).arg(ColorOf(_stateText).name()
	).arg(_comboFont.pixelSize());
}

// A view gets a new selection model with each new model, so setModel calls this again. The unique
// connection keeps a repeated call on the same selection model from reporting every highlight
// twice.
void CustomComboBox::connectSelection() {
	const auto list = _listView.data();
	if (!list || !list->selectionModel()) {
		return;
	}
	connect(
		list->selectionModel(),
		&QItemSelectionModel::currentChanged,
		this,
		&CustomComboBox::onListCurrentChanged,
		Qt::UniqueConnection);
}

// Alignment is stored in the model, row by row. Rows added later do not pass through here and get
// theirs in addItem or insertEditableText.
void CustomComboBox::applyItemAlignment() {
	const auto model = this->model();
	const auto list = _listView.data();
	if (!model || !list) {
		return;
	}
	const auto column = list->modelColumn();
	const auto align = int(itemAlignment(_itemAlign));
	for (auto row = 0, rows = model->rowCount(); row != rows; ++row) {
		model->setData(model->index(row, column), align, Qt::TextAlignmentRole);
	}
	list->viewport()->update();
}

void CustomComboBox::addItem(const QString &text, const QVariant &userData) {
	addItem(QIcon(), text, userData);
}

void CustomComboBox::addItem(
		const QIcon &icon,
		const QString &text,
		const QVariant &userData) {
	const auto model = this->model();
	if (!model) {
		return;
	}
	// The popup is sized from the row count when it is shown, so it is closed before that count
	// changes.
	if (_popupShown) {
		hidePopup();
	}
	const auto wasEmpty = (model->rowCount() == 0);
	auto item = new QStandardItem(text);
	if (!icon.isNull()) {
		item->setData(icon, Qt::DecorationRole);
	}
	item->setData(userData, Qt::UserRole);
	item->setTextAlignment(itemAlignment(_itemAlign));
	model->appendRow(item);
	// The first row added to an empty combo becomes current at once. This emits the change
	// signals, hence the check afterwards.
	if (wasEmpty && !_currentModelIndex.isValid()) {
		const auto weak = QPointer<CustomComboBox>(this);
		setCurrentIndex(0);
		if (!weak) {
			return;
		}
	}
	update();
}

void CustomComboBox::addItems(const QStringList &texts) {
	const auto weak = QPointer<CustomComboBox>(this);
	for (const auto &text : texts) {
		addItem(text, QVariant());
		// Adding the first text can select row 0 and run handlers that destroy the combo, so the
		// loop checks after each text.
		if (!weak) {
			return;
		}
	}
}

void CustomComboBox::clear() {
	if (_popupShown) {
		hidePopup();
	}
	// The old row and text are kept for comparison. All state is reset before the first signal, so
	// a handler already sees an empty combo, and clearing one that had no row and no text emits
	// nothing.
	const auto previousRow = currentIndex();
	const auto previousText = _lastText;
	if (const auto model = this->model()) {
		model->clear();
	}
	_currentModelIndex = QModelIndex();
	_highlightedIndex = -1;
	applyLineEditText(QString());
	if (previousRow != -1 && !fire(&CustomComboBox::currentIndexChanged, -1)) {
		return;
	}
	if (!previousText.isEmpty()
		&& !fire(&CustomComboBox::currentTextChanged, QString())) {
		return;
	}
	update();
}

void CustomComboBox::removeItem(int index) {
	const auto model = this->model();
	if (!model || index < 0 || index >= model->rowCount()) {
		return;
	}
	if (_popupShown) {
		hidePopup();
	}
	const auto weak = QPointer<CustomComboBox>(this);
	const auto previous = currentIndex();
	const auto previousText = _lastText;
	// The list moves its current row off the removed one, numbered as
	// before the removal: that is not reported as a highlight.
	_removingRow = true;
	model->removeRow(index);
	if (!weak) {
		return;
	}
	_removingRow = false;
	const auto rows = model->rowCount();
	// With 5 rows and row 3 current, removing row 1 moves the current one to 2 and reports the
	// index. Removing row 3 itself keeps 3, now holding the next item, so only a changed text is
	// reported. Removing a current last row 4 falls back to 3, and removing the only row gives -1.
	const auto now = (index == previous)
		? (rows ? std::min(index, rows - 1) : -1)
		: (previous > index)
		? (previous - 1)
		: previous;
	// Row numbers have shifted, so the old highlight must not suppress a report for a different
	// item with the same number.
	_highlightedIndex = -1;
	const auto list = _listView.data();
	if (now >= 0) {
		const auto modelIndex = model->index(now, 0);
		_currentModelIndex = modelIndex;
		if (list) {
			// Moving the list's current row can reach reportHighlighted and its handlers, so the
			// combo is checked afterwards.
			list->setCurrentIndex(modelIndex);
			if (!weak) {
				return;
			}
		}
		applyLineEditText(rowText(now));
		if (now != previous
			&& !fire(&CustomComboBox::currentIndexChanged, now)) {
			return;
		}
		if (_lastText != previousText
			&& !fire(&CustomComboBox::currentTextChanged, _lastText)) {
			return;
		}
	} else {
		_currentModelIndex = QModelIndex();
		if (list) {
			list->setCurrentIndex(QModelIndex());
			if (!weak) {
				return;
			}
		}
		applyLineEditText(QString());
		if (previous != -1
			&& !fire(&CustomComboBox::currentIndexChanged, -1)) {
			return;
		}
		if (!previousText.isEmpty()
			&& !fire(&CustomComboBox::currentTextChanged, QString())) {
			return;
		}
	}
	update();
}

int CustomComboBox::count() const {
	const auto model = this->model();
	return model ? model->rowCount() : 0;
}

QString CustomComboBox::itemText(int index) const {
	return itemData(index, Qt::DisplayRole).toString();
}

QVariant CustomComboBox::itemData(int index, int role) const {
	const auto model = this->model();
	if (!model || index < 0 || index >= model->rowCount()) {
		return QVariant();
	}
	return model->index(index, 0).data(role);
}

void CustomComboBox::setItemData(int index, const QVariant &value, int role) {
	const auto model = this->model();
	if (!model || index < 0 || index >= model->rowCount()) {
		return;
	}
	model->setData(model->index(index, 0), value, role);
	update();
}

int CustomComboBox::currentIndex() const {
	return _currentModelIndex.isValid() ? _currentModelIndex.row() : -1;
}

// Takes -1 to clear the selection; lower values and rows past the end are ignored. The index, the
// list and the text are all updated before currentIndexChanged and currentTextChanged, and each of
// the two is emitted only for a real change.
void CustomComboBox::setCurrentIndex(int index) {
	const auto model = this->model();
	if (index < -1 || !model || index >= model->rowCount()) {
		return;
	}
	const auto modelIndex = (index < 0)
		? QModelIndex()
		: model->index(index, 0);
	const auto list = _listView.data();
	const auto weak = QPointer<CustomComboBox>(this);
	// The highlight may have wandered while the popup was open. With row 2 current and the list
	// left on row 5, choosing row 2 again only brings the list back and emits no index change.
	if (modelIndex == _currentModelIndex) {
		if (list && list->currentIndex() != modelIndex) {
			list->setCurrentIndex(modelIndex);
		}
		return;
	}
	const auto previous = currentIndex();
	const auto previousText = _lastText;
	_currentModelIndex = modelIndex;
	if (list) {
		list->setCurrentIndex(modelIndex);
		if (!weak) {
			return;
		}
	}
	// Clearing the row of an editable combo leaves its text in place, since that text need not
	// belong to a row.
	if (modelIndex.isValid()) {
		applyLineEditText(rowText(index));
	} else if (!_editable) {
		applyLineEditText(QString());
	}
	if (index != previous
		&& !fire(&CustomComboBox::currentIndexChanged, index)) {
		return;
	}
	if (_lastText != previousText
		&& !fire(&CustomComboBox::currentTextChanged, _lastText)) {
		return;
	}
	update();
}

QString CustomComboBox::currentText() const {
	return _lineEdit->text();
}

// A text that matches a row selects the first such row. Otherwise a read-only combo ignores the
// call, while an editable one drops its current row and keeps the free text.
void CustomComboBox::setCurrentText(const QString &text) {
	const auto model = this->model();
	const auto found = model
		? model->findItems(text, Qt::MatchExactly, 0)
		: QList<QStandardItem*>();
	if (!found.isEmpty()) {
		setCurrentIndex(found.front()->row());
		return;
	} else if (!_editable) {
		return;
	}
	const auto weak = QPointer<CustomComboBox>(this);
	const auto hadCurrent = _currentModelIndex.isValid();
	const auto previousText = _lastText;
	if (hadCurrent) {
		clearCurrentSelection();
		if (!weak) {
			return;
		}
	}
	// The row is already cleared and the text is now set, so handlers of either signal below see
	// the final state of both.
	applyLineEditText(text);
	if (text != previousText
		&& !fire(&CustomComboBox::currentTextChanged, text)) {
		return;
	}
	if (hadCurrent && !fire(&CustomComboBox::currentIndexChanged, -1)) {
		return;
	}
	update();
}

QVariant CustomComboBox::currentData(int role) const {
	const auto row = currentIndex();
	return (row >= 0) ? itemData(row, role) : QVariant();
}

void CustomComboBox::setModel(QAbstractItemModel *model) {
	// A standard item model is used directly and null is passed on as it is. Any other model is
	// copied into a new standard one, with only the display texts of its cells and column headers,
	// so later changes in the source do not show here.
	auto result = static_cast<QStandardItemModel*>(nullptr);
	if (model) {
		result = qobject_cast<QStandardItemModel*>(model);
		if (!result) {
			result = dynamic_cast<QStandardItemModel*>(model);
		}
	}
	if (model && !result) {
		// The copy belongs to the combo.
		const auto rows = model->rowCount();
		const auto columns = model->columnCount();
		result = new QStandardItemModel(rows, columns, this);
		for (auto column = 0; column != columns; ++column) {
			result->setHorizontalHeaderItem(column, new QStandardItem(
				model->headerData(
					column,
					Qt::Horizontal,
					Qt::DisplayRole).toString()));
			for (auto row = 0; row != rows; ++row) {
				auto item = new QStandardItem();
				item->setData(
					model->index(row, column).data(Qt::DisplayRole),
					Qt::DisplayRole);
				result->setItem(row, column, item);
			}
		}
	}
	_itemModel = result;
	if (const auto list = _listView.data()) {
		list->setModel(result);
	}
	// The list has a new selection model after setModel, so highlight reports must be connected
	// again.
	connectSelection();
	applyItemAlignment();
}

void CustomComboBox::setModelColumn(int column) {
	if (const auto list = _listView.data()) {
		list->setModelColumn(column);
	}
	applyItemAlignment();
}

void CustomComboBox::setEditable(bool editable) {
	if (_editable == editable) {
		return;
	}
	_editable = editable;
	updateLineEditInputState();
}

void CustomComboBox::setValidator(const QValidator *validator) {
	_lineEdit->setValidator(validator);
}

const QValidator *CustomComboBox::validator() const {
	return _lineEdit->validator();
}

void CustomComboBox::setInsertPolicy(InsertPolicy policy) {
	_insertPolicyValue = policy;
}

void CustomComboBox::setComboBoxSelectAllOnFocus(bool selectAll) {
	_selectAllOnFocus = selectAll;
}

void CustomComboBox::setFont(const QFont &font) {
	if (font == _comboFont) {
		return;
	}
	_comboFont = font;
	_lineEdit->setFont(font);
	if (const auto list = _listView.data()) {
		list->setFont(font);
	}
	update();
}

void CustomComboBox::setComboBoxNoBoder(bool noBorder) {
	if (_noBorder == noBorder) {
		return;
	}
	_noBorder = noBorder;
	update();
}

void CustomComboBox::setComboBoxItemAlign(ComboBoxAlignment align) {
	_itemAlign = align;
	applyItemAlignment();
}

void CustomComboBox::setComboBoxEditorAlign(ComboBoxAlignment align) {
	if (_editorAlign == align) {
		return;
	}
	_editorAlign = align;
	const auto left = _comboStyle.textMarginLeft;
	// Only right alignment replaces the style's right margin by a small one, which sets the text
	// close to the arrow; the other two restore it.
	if (align == AlignmentRight) {
		_lineEdit->setAlignment(Qt::AlignRight);
		_lineEdit->setTextMargins(left, 0, style::ConvertScale(2), 0);
	} else {
		_lineEdit->setAlignment((align == AlignmentCenter)
			? Qt::AlignCenter
			: Qt::AlignLeft);
		_lineEdit->setTextMargins(left, 0, _comboStyle.textMarginRight, 0);
	}
}

void CustomComboBox::setPopupArrowDirection(PopupArrowDirection direction) {
	if (_arrowDirection == direction) {
		return;
	}
	_arrowDirection = direction;
	if (const auto popup = _popup.data()) {
		popup->setArrowDirection(direction);
		popup->update();
	}
}

void CustomComboBox::setShowIconPostion(ShowIconPosition position) {
	if (_itemDelegate->showIconPosition() == position) {
		return;
	}
	_itemDelegate->setShowIconPosition(position);
	update();
}

void CustomComboBox::setEnabled(bool enabled) {
	QWidget::setEnabled(enabled);
	changeComboBoxStatus();
}

void CustomComboBox::setDisabled(bool disabled) {
	setEnabled(!disabled);
}

// Does nothing for an empty or disabled combo. The geometry is computed before the popup is shown,
// so that it appears in place and at the right size for the current rows.
void CustomComboBox::showPopup() {
	const auto model = this->model();
	const auto popup = _popup.data();
	const auto list = _listView.data();
	if (!model || !model->rowCount() || !isEnabled() || !popup || !list) {
		return;
	}
	syncPopupGeometry();
	popup->show();
	popup->raise();
	if (_editable) {
		// Focus goes to the part of the combo that handles keys: the line edit when typing is
		// allowed, otherwise the combo itself.
		_lineEdit->setFocus(Qt::OtherFocusReason);
	} else {
		setFocus(Qt::OtherFocusReason);
	}
	const auto index = _currentModelIndex.isValid()
		? QModelIndex(_currentModelIndex)
		: list->currentIndex();
	if (index.isValid()) {
		list->scrollTo(index, QAbstractItemView::PositionAtTop);
		// Setting the index that the list already has emits no currentChanged, so in that case the
		// highlight is reported by hand.
		if (list->currentIndex() == index) {
			reportHighlighted(index.row());
		} else {
			list->setCurrentIndex(index);
		}
	}
}

void CustomComboBox::hidePopup() {
	if (const auto popup = _popup.data()) {
		popup->close();
	}
}

CustomComboBox::PopupWidget *CustomComboBox::popupWidget() const {
	return _popup.data();
}

QListView *CustomComboBox::view() const {
	return _listView.data();
}

void CustomComboBox::setView(QListView *view) {
	const auto list = _listView.data();
	if (!view || !list) {
		return;
	}
	// Takes over the font and the model of the given view and keeps the combo's own list.
	list->setFont(view->font());
	if (const auto model = view->model()) {
		list->setModel(model);
	}
}

void CustomComboBox::setItemDelegate(QAbstractItemDelegate *delegate) {
	if (const auto list = _listView.data()) {
		list->setItemDelegate(delegate);
	}
}

// The last reported row is remembered and a repeat is dropped, so the list and showPopup may both
// report the same row. Negative rows are ignored.
void CustomComboBox::reportHighlighted(int row) {
	if (row < 0 || row == _highlightedIndex) {
		return;
	}
	_highlightedIndex = row;
	if (fire(&CustomComboBox::highlighted, row)) {
		(void)fire(&CustomComboBox::textHighlighted, rowText(row));
	}
}

void CustomComboBox::setHighlightedIndex(int row) {
	reportHighlighted(row);
}

void CustomComboBox::setHighlightedText(const QString &text) {
	// With no highlighted row rowText gives an empty string, so an empty text then emits nothing.
	if (text != rowText(_highlightedIndex)) {
		(void)fire(&CustomComboBox::textHighlighted, text);
	}
}

// An invalid index asks for the list's current row, which is how the Enter handlers call it; -1
// means that there is none.
int CustomComboBox::getHighlightedIndex(const QModelIndex &index) const {
	if (index.isValid()) {
		return index.row();
	}
	const auto list = _listView.data();
	if (!list || !list->currentIndex().isValid()) {
		return -1;
	}
	return list->currentIndex().row();
}

QString CustomComboBox::getHighlightedText(const QModelIndex &index) const {
	return rowText(getHighlightedIndex(index));
}

void CustomComboBox::onItemClicked(const QModelIndex &index) {
	if (!index.isValid()) {
		return;
	}
	// The handlers of the change and activated signals may destroy the combo, so the popup is
	// closed only if it is still there.
	const auto weak = QPointer<CustomComboBox>(this);
	activateIndex(index.row());
	if (weak) {
		hidePopup();
	}
}

void CustomComboBox::onListCurrentChanged(
		const QModelIndex &current,
		const QModelIndex &previous) {
	Q_UNUSED(previous);
	if (_removingRow) {
		return;
	} else if (current.isValid()) {
		reportHighlighted(current.row());
	} else {
		// Forgets the last row, so that highlighting the same row later is reported again.
		_highlightedIndex = -1;
	}
}

// A choice made by the user: the row becomes current first and the activated signals follow, also
// when that row was current already.
void CustomComboBox::activateIndex(int row) {
	const auto model = this->model();
	if (!model || row < 0 || row >= model->rowCount()) {
		return;
	}
	const auto weak = QPointer<CustomComboBox>(this);
	setCurrentIndex(row);
	if (weak) {
		(void)fireActivated(row);
	}
}

void CustomComboBox::applyLineEditText(const QString &text) {
	{
		// With its signals blocked, text set by the code does not reach handleTextChanged and is
		// not taken for typing.
		const auto blocker = QSignalBlocker(_lineEdit);
		_lineEdit->setText(text);
		_lineEdit->setCursorPosition(text.size());
	}
	// _lastText is the text that later changes are compared with, and to which a rejected edit
	// returns.
	_lastText = text;
	_textEdited = false;
}

bool CustomComboBox::isClearable() const {
	// Row 0 is the one a clear returns to, so only the rows after it can be cleared.
	return currentIndex() > 0;
}

void CustomComboBox::updateCursorShape() {
	const auto inside = rect().contains(mapFromGlobal(QCursor::pos()));
	if (!inside) {
		unsetCursor();
		_lineEdit->unsetCursor();
		_arrowButton->unsetCursor();
	} else if (_editable) {
		_lineEdit->setCursor(Qt::IBeamCursor);
		setCursor(Qt::IBeamCursor);
		_arrowButton->setCursor(Qt::PointingHandCursor);
	} else {
		_lineEdit->setCursor(Qt::PointingHandCursor);
		setCursor(Qt::PointingHandCursor);
		_arrowButton->setCursor(Qt::PointingHandCursor);
	}
}

// The first matching state wins: disabled, then open popup, then hover, then normal. A disabled
// combo under the cursor therefore keeps its disabled colors. This only picks the values;
// changeComboBoxStatus applies them to the children.
void CustomComboBox::initComboBoxStyle() {
	const auto &st = _comboStyle;
	if (!isEnabled()) {
		_stateBg = st.bgDisabled;
		_stateBorder = st.borderFgDisabled;
		_stateText = st.textFgDisabled;
		_stateArrow = st.arrowDisabled;
	} else if (_popupShown) {
		_stateBg = st.bgFocus;
		_stateBorder = st.borderFgFocus;
		_stateText = st.textFgFocus;
		_stateArrow = isClearable() ? st.clear : st.arrowFocus;
	} else if (_hovered) {
		_stateBg = st.bgHover;
		_stateBorder = st.borderFgHover;
		_stateText = st.textFgHover;
		_stateArrow = st.arrowHover;
	} else {
		_stateBg = st.bg;
		_stateBorder = st.borderFg;
		_stateText = st.textFg;
		_stateArrow = st.arrow;
	}
}

void CustomComboBox::changeComboBoxStatus() {
	initComboBoxStyle();
	if (_arrowButton) {
		_arrowButton->setIcon(IconOf(_stateArrow));
	}
	if (_lineEdit) {
		const auto sheet = lineEditStyleSheet();
		// Setting a style sheet makes Qt restyle the widget, so an unchanged one is not set again
		// on each hover or popup change.
		if (sheet != _lineEdit->styleSheet()) {
			Ui::SetStyleSheet(_lineEdit, sheet);
		}
	}
	update();
}

void CustomComboBox::clearCurrentSelection() {
	// The stored index is dropped before the list's, so handlers called through the list already
	// see no current row. No index or text signal is emitted here; the caller does that.
	_currentModelIndex = QModelIndex();
	_highlightedIndex = -1;
	if (const auto list = _listView.data()) {
		list->clearSelection();
		list->setCurrentIndex(QModelIndex());
	}
}

void CustomComboBox::handlePress(const QPoint &position) {
	const auto onArrow = _arrowButton->geometry().contains(position);
	// Presses on the text of an editable combo are left for editing; only the arrow works the
	// popup.
	if (_editable && !onArrow) {
		return;
	}
	if (_popupShown) {
		// While the popup is open and a row after 0 is current, the arrow shows the clear image
		// and a press on it returns to row 0. With row 3 current, the press selects row 0 and
		// closes the popup; with row 0 current it just closes it.
		if (onArrow && isClearable()) {
			const auto weak = QPointer<CustomComboBox>(this);
			setCurrentIndex(0);
			if (!weak) {
				return;
			}
		}
		hidePopup();
		if (_editable) {
			_lineEdit->setFocus(Qt::OtherFocusReason);
		}
	} else {
		showPopup();
	}
	changeComboBoxStatus();
}

bool CustomComboBox::event(QEvent *e) {
	// Handled before the check below, because a combo that has just been disabled must still
	// change its colors. It also covers a change that comes from a parent widget.
	if (e->type() == QEvent::EnabledChange) {
		changeComboBoxStatus();
	}
	if (!isEnabled()) {
		return QWidget::event(e);
	}
	switch (e->type()) {
	case QEvent::MouseButtonPress: {
		const auto mouse = static_cast<QMouseEvent*>(e);
		if (mouse->button() == Qt::LeftButton) {
			handlePress(mouse->pos());
		}
	} return true;
	case QEvent::HoverEnter:
	case QEvent::HoverLeave:
	case QEvent::HoverMove: {
		// The state comes from the position and not from the event type, and the colors are
		// recomputed only when it flips, not on every move.
		const auto hovered = rect().contains(
			static_cast<QHoverEvent*>(e)->pos());
		updateCursorShape();
		if (_hovered != hovered) {
			_hovered = hovered;
			changeComboBoxStatus();
		}
	} break;
	case QEvent::KeyPress:
		if (handleComboKey(static_cast<QKeyEvent*>(e))) {
			return true;
		}
		break;
	case QEvent::FocusIn: {
		const auto reason = static_cast<QFocusEvent*>(e)->reason();
		if (reason != Qt::PopupFocusReason && !_popupShown) {
			selectAllOnFocusIfNeeded();
		}
	} break;
	case QEvent::FocusOut:
		// Focus that moves into the combo or its popup does not close the popup, and neither does
		// a loss while the cursor is over it, as when a list row is being pressed.
		if (_popupShown
			&& !isFocusInsideCombo(QApplication::focusWidget())
			&& !widgetContainsGlobalPos(_popup.data(), QCursor::pos())) {
			hidePopup();
		}
		break;
	default:
		break;
	}
	return QWidget::event(e);
}

bool CustomComboBox::eventFilter(QObject *watched, QEvent *e) {
	// While the application quits, events pass straight through, so a loss of focus then commits
	// no text.
	if (watched != _lineEdit || IsQuitting()) {
		return QWidget::eventFilter(watched, e);
	}
	switch (e->type()) {
	case QEvent::KeyPress:
		if (_editable && handleLineEditKey(static_cast<QKeyEvent*>(e))) {
			return true;
		}
		break;
	case QEvent::FocusIn: {
		const auto reason = static_cast<QFocusEvent*>(e)->reason();
		if (reason != Qt::PopupFocusReason && !_popupShown) {
			selectAllOnFocusIfNeeded();
		}
	} break;
	case QEvent::FocusOut:
		// Leaving the whole combo commits typed text. The arrow and the popup are exempt, because
		// a press there would otherwise commit a half-typed text before the user has picked a row.
		if (_editable
			&& !isFocusInsideCombo(QApplication::focusWidget())
			&& !widgetContainsGlobalPos(_arrowButton, QCursor::pos())
			&& !widgetContainsGlobalPos(_popup.data(), QCursor::pos())) {
			const auto weak = QPointer<CustomComboBox>(this);
			if (_textEdited) {
				// False keeps activated silent unless the commit changes the row or the text.
				commitEditableText(false);
				if (!weak) {
					// The line edit went with the combo: the event
					// must not reach it.
					return true;
				}
			}
			if (_popupShown) {
				hidePopup();
			}
		}
		break;
	default:
		break;
	}
	return QWidget::eventFilter(watched, e);
}

void CustomComboBox::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setRenderHint(QPainter::SmoothPixmapTransform);
	if (!_noBorder) {
		p.setBrush(ColorOf(_stateBg));
		p.setPen(QPen(
			ColorOf(_stateBorder),
			_comboStyle.borderWidth,
			Qt::SolidLine,
			Qt::SquareCap,
			Qt::BevelJoin));
		p.drawRoundedRect(
			QRectF(0.5, 0.5, width() - 1, height() - 1),
			_comboStyle.radius,
			_comboStyle.radius);
	}
	const auto row = currentIndex();
	if (row < 0) {
		return;
	}
	const auto icon = itemData(row, Qt::DecorationRole).value<QIcon>();
	if (icon.isNull()) {
		return;
	}
	const auto metrics = QFontMetrics(_lineEdit->font());
	// The icon is placed after the text. At 100% scale, with the line edit at 1, a text margin of
	// 8, no contents margin and a text 60 wide, it starts at 1 + 8 + 60 + 14 = 83. The line edit
	// lies above it with a transparent background, so the icon shows through.
	const auto x = _lineEdit->x()
		+ _lineEdit->textMargins().left()
		+ _lineEdit->contentsMargins().left()
		+ metrics.horizontalAdvance(rowText(row))
		+ style::ConvertScale(14);
	icon.paint(
		&p,
		QRect(x, 0, style::ConvertScale(16), height()),
		Qt::AlignCenter,
		isEnabled() ? QIcon::Normal : QIcon::Disabled,
		QIcon::Off);
}

void CustomComboBox::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	const auto s1 = style::ConvertScale(1);
	const auto s2 = style::ConvertScale(2);
	// The same layout as in the constructor, for the current size. A combo 120 wide with an arrow
	// of 16, a skip of 6 and s2 of 2 gets a line edit of 96, and the arrow button starts at x =
	// 96.
	_lineEdit->setGeometry(
		s1,
		s1,
		width() - _comboStyle.arrowWidth - _comboStyle.arrowSkip - s2,
		height() - s2);
	_arrowButton->move(
		_lineEdit->width(),
		(height() - _arrowButton->height()) / 2);
}

// Editing and keys.

void CustomComboBox::updateLineEditInputState() {
	_lineEdit->setReadOnly(!_editable);
	_lineEdit->setEnabled(_editable);
	updateCursorShape();
}

void CustomComboBox::handleTextChanged(const QString &text) {
	// During a commit the text is reported by commitEditableText itself.
	if (!_editable || _committing) {
		return;
	}
	_textEdited = true;
	if (!fire(&CustomComboBox::editTextChanged, text)) {
		return;
	}
	// With a validator, a half-typed text may not be acceptable yet, so currentTextChanged waits
	// for the commit. Without one, each keystroke counts as the current text.
	if (!_lineEdit->validator()) {
		_lastText = text;
		(void)fire(&CustomComboBox::currentTextChanged, text);
	}
}

// Tries the text as typed, then the validator's own fixup of it, and falls back to the last
// accepted text. Blank input also falls back, before the validator is asked. Without a validator
// any text passes.
QString CustomComboBox::sanitizeEditableText(const QString &text) const {
	const auto validator = _lineEdit->validator();
	if (!validator) {
		return text;
	} else if (text.trimmed().isEmpty()) {
		return _lastText;
	}
	auto position = 0;
	auto copy = text;
	if (validator->validate(copy, position) == QValidator::Acceptable) {
		return copy;
	}
	auto fixed = text;
	validator->fixup(fixed);
	position = 0;
	return (validator->validate(fixed, position) == QValidator::Acceptable)
		? fixed
		: _lastText;
}

void CustomComboBox::commitEditableText(bool emitAlways) {
	// _committing stops a second commit from starting inside the first, for example when a handler
	// opens a window and the line edit loses focus.
	if (!_editable || !_lineEdit || IsQuitting() || _committing) {
		return;
	}
	const auto before = _lineEdit->text();
	const auto text = _lineEdit->validator()
		? sanitizeEditableText(before)
		: before;
	// Nothing was typed, so there is nothing to commit. Enter still activates the current row
	// again; a loss of focus does not.
	if (!_textEdited && before == _lastText && text == _lastText) {
		if (emitAlways && currentIndex() >= 0) {
			(void)fireActivated(currentIndex());
		}
		return;
	}
	_committing = true;
	const auto weak = QPointer<CustomComboBox>(this);
	const auto previousText = _lastText;
	const auto previousRow = currentIndex();
	const auto model = this->model();
	const auto found = model
		? model->findItems(text, Qt::MatchExactly, 0)
		: QList<QStandardItem*>();
	if (!found.isEmpty()) {
		const auto row = found.front()->row();
		// The text belongs to the row that is already current. setCurrentIndex would return early
		// and leave the line edit alone, so the text is applied and reported here.
		if (row == previousRow) {
			applyLineEditText(text);
			if (text != previousText
				&& !fire(&CustomComboBox::currentTextChanged, text)) {
				return;
			}
		} else {
			setCurrentIndex(row);
		}
	} else if (insertEditableText(text) < 0 && weak) {
		// No row took the text, as with NoInsert, so it stays as free text without a current row.
		// Inserting may have emitted signals, hence the check of weak before this call.
		setCurrentText(text);
	}
	if (!weak) {
		return;
	}
	// The validator has changed what was typed, so listeners to the editor's text are told the
	// final form.
	if (text != before && !fire(&CustomComboBox::editTextChanged, text)) {
		return;
	}
	// A text that ended up without a row activates nothing. Otherwise Enter always activates, and
	// a loss of focus only after a change of row or text.
	const auto row = currentIndex();
	if (row >= 0
		&& (emitAlways || row != previousRow || _lastText != previousText)
		&& !fireActivated(row)) {
		return;
	}
	_committing = false;
}

// Returns the row that took the text, or -1 when the policy adds none. The text matched no row
// before the call, so no duplicate arises here.
int CustomComboBox::insertEditableText(const QString &text) {
	const auto model = this->model();
	if (!model) {
		return -1;
	}
	const auto current = currentIndex();
	const auto rows = model->rowCount();
	auto row = -1;
	switch (_insertPolicyValue) {
	case InsertAtCurrent:
		// The current row is overwritten and stays current, so only the text change is reported.
		// With no current row, a new one is inserted at the top.
		if (current >= 0) {
			model->setData(model->index(current, 0), text, Qt::DisplayRole);
			const auto previousText = _lastText;
			applyLineEditText(text);
			if (text != previousText) {
				(void)fire(&CustomComboBox::currentTextChanged, text);
			}
			return current;
		}
		row = 0;
		break;
	case InsertAtTop: row = 0; break;
	case InsertAtBottom: row = rows; break;
	case InsertAfterCurrent:
		// With row 2 current, the new item becomes row 3 here and row 2 under InsertBeforeCurrent,
		// where the old one moves to 3.
		row = (current >= 0) ? (current + 1) : rows;
		break;
	case InsertBeforeCurrent:
		row = (current >= 0) ? current : 0;
		break;
	case InsertAlphabetically: {
		const auto lower = text.toLower();
		// Goes before the first row that compares greater without regard to case: "Fig" between
		// "apple" and "pear" becomes row 1. Rows that are not already sorted are not reordered,
		// and a text greater than none goes to the end.
		row = rows;
		for (auto i = 0; i != rows; ++i) {
			if (rowText(i).toLower() > lower) {
				row = i;
				break;
			}
		}
	} break;
	case NoInsert:
	default:
		return -1;
	}
	auto item = new QStandardItem(text);
	item->setTextAlignment(itemAlignment(_itemAlign));
	model->insertRow(row, item);
	setCurrentIndex(row);
	return row;
}

bool CustomComboBox::handleComboKey(QKeyEvent *e) {
	const auto key = e->key();
	const auto modifiers = e->modifiers();
	// With the popup open, keys move only the highlight and Enter confirms it; with it closed,
	// each move selects and activates a row at once.
	const auto navigate = [&] {
		if (_popupShown) {
			moveListHighlight(key);
		} else {
			moveCurrentByKey(key);
		}
	};
	// A key the line edit ignores comes back to its parent, the combo:
	// it is not sent there again.
	const auto sendToLineEdit = [&] {
		if (_forwardingKey || QApplication::focusWidget() == _lineEdit) {
			return;
		}
		const auto weak = QPointer<CustomComboBox>(this);
		_forwardingKey = true;
		QCoreApplication::sendEvent(_lineEdit, e);
		if (weak) {
			_forwardingKey = false;
		}
	};
	switch (key) {
	case Qt::Key_Tab:
	case Qt::Key_Backtab:
		// Focus moves on as with any widget.
		return false;
	case Qt::Key_Escape:
		if (_popupShown) {
			hidePopup();
		}
		return true;
	case Qt::Key_F4:
		if (modifiers == Qt::NoModifier) {
			_popupShown ? hidePopup() : showPopup();
			return true;
		}
		break;
	case Qt::Key_Down:
		if (modifiers & Qt::AltModifier) {
			if (!_popupShown) {
				showPopup();
			}
			return true;
		}
		navigate();
		return true;
	case Qt::Key_Up:
		if (modifiers & Qt::AltModifier) {
			break;
		}
		navigate();
		return true;
	case Qt::Key_PageUp:
	case Qt::Key_PageDown:
		navigate();
		return true;
	case Qt::Key_Return:
	case Qt::Key_Enter:
		if (_editable) {
			sendToLineEdit();
		} else if (_popupShown) {
			const auto weak = QPointer<CustomComboBox>(this);
			// The highlighted row is taken from the list. With none, the row is -1 and
			// activateIndex does nothing, but the popup still closes.
			activateIndex(getHighlightedIndex(QModelIndex()));
			if (weak) {
				hidePopup();
			}
		} else if (currentIndex() >= 0) {
			(void)fireActivated(currentIndex());
		}
		return true;
	case Qt::Key_Home:
	case Qt::Key_End:
		if (_editable) {
			sendToLineEdit();
		} else {
			navigate();
		}
		return true;
	default:
		break;
	}
	if (_editable) {
		sendToLineEdit();
	} else {
		const auto text = e->text();
		// Only printable text starts a search, so control characters do not spoil the collected
		// prefix.
		if (!text.isEmpty() && text.front().isPrint()) {
			keyboardSearch(text);
		}
	}
	return true;
}

// Sees keys of the editable line edit before it does, through eventFilter. True consumes the key;
// false leaves it to the line edit, so Home, End and plain characters keep their editing meaning.
bool CustomComboBox::handleLineEditKey(QKeyEvent *e) {
	const auto key = e->key();
	const auto modifiers = e->modifiers();
	const auto alt = (modifiers & Qt::AltModifier);
	if (key == Qt::Key_Escape) {
		if (_popupShown) {
			hidePopup();
		}
		return true;
	} else if (key == Qt::Key_F4 && modifiers == Qt::NoModifier) {
		_popupShown ? hidePopup() : showPopup();
		return true;
	} else if (key == Qt::Key_Down && alt) {
		if (!_popupShown) {
			showPopup();
		}
		return true;
	} else if (IsNavigationKey(key) && !alt) {
		if (_popupShown) {
			moveListHighlight(key);
		} else {
			moveCurrentByKey(key);
		}
		return true;
	} else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
		const auto weak = QPointer<CustomComboBox>(this);
		// With the popup open, Enter takes the highlighted row unless the user has typed since the
		// text was last set. Typed text wins over the highlight and is committed.
		if (_popupShown && !_textEdited) {
			activateIndex(getHighlightedIndex(QModelIndex()));
			if (weak) {
				hidePopup();
			}
		} else {
			commitEditableText(true);
			if (weak && _popupShown) {
				hidePopup();
			}
		}
		return true;
	}
	return false;
}

void CustomComboBox::selectAllOnFocusIfNeeded() {
	if (_selectAllOnFocus && _editable) {
		// Delayed to the next turn of the event loop, because the mouse press that brought the
		// focus would otherwise place the cursor and drop the selection. With the line edit as
		// context, the call is dropped if it is destroyed first.
		QTimer::singleShot(0, _lineEdit, &QLineEdit::selectAll);
	}
}

bool CustomComboBox::isFocusInsideCombo(QWidget *widget) const {
	if (!widget) {
		return false;
	} else if (widget == this || isAncestorOf(widget)) {
		return true;
	}
	// isAncestorOf does not look past the bounds of a window, so the popup is asked separately.
	const auto popup = _popup.data();
	return popup && (widget == popup || popup->isAncestorOf(widget));
}

void CustomComboBox::keyboardSearch(const QString &text) {
	const auto rows = count();
	if (_editable || text.isEmpty() || !rows) {
		return;
	}
	const auto now = crl::now();
	// Letters typed within the timeout add up to one prefix; a longer pause starts a new one.
	if (now - _lastSearchTime > kSearchTimeout) {
		_searchText.clear();
	}
	_lastSearchTime = now;
	_searchText += text;

	const auto current = currentIndex();
	// The search starts after the current row and wraps round. With 5 rows and row 3 current, the
	// order is 4, 0, 1, 2, 3, so the current row comes last and is kept if it is the only match.
	const auto start = std::max(current, 0) + 1;
	const auto matches = [&](int row) {
		return rowText(row).startsWith(_searchText, Qt::CaseInsensitive);
	};
	auto found = -1;
	for (auto row = start; row < rows && found < 0; ++row) {
		if (matches(row)) {
			found = row;
		}
	}
	for (auto row = 0; row < std::min(start, rows) && found < 0; ++row) {
		if (matches(row)) {
			found = row;
		}
	}
	if (found >= 0 && found != current) {
		setCurrentIndex(found);
	}
}

int CustomComboBox::popupPageStep() const {
	const auto list = _listView.data();
	if (!list) {
		return 1;
	}
	const auto height = list->viewport()->height();
	if (height <= 0) {
		return 1;
	}
	// Whole rows that fit the viewport: 200 high with items of 36 gives 5. The inner limit avoids
	// division by zero, the outer one makes a page key move by at least one row.
	return std::max(height / std::max(_comboStyle.itemHeight, 1), 1);
}

// The result is held inside the list: with 10 rows and a page of 5, Page Down from row 8 gives 13
// and ends at 9. Other keys give no value, which callers treat as no move.
std::optional<int> CustomComboBox::movedRow(int from, int key) const {
	const auto last = count() - 1;
	auto result = from;
	switch (key) {
	case Qt::Key_Home: result = 0; break;
	case Qt::Key_End: result = last; break;
	case Qt::Key_Up: result = from - 1; break;
	case Qt::Key_Down: result = from + 1; break;
	case Qt::Key_PageUp: result = from - popupPageStep(); break;
	case Qt::Key_PageDown: result = from + popupPageStep(); break;
	default: return std::nullopt;
	}
	// For an empty list last is -1; the upper bound is raised to 0 because std::clamp needs its
	// bounds in order.
	return std::clamp(result, 0, std::max(last, 0));
}

void CustomComboBox::moveCurrentByKey(int key) {
	if (!count()) {
		return;
	}
	const auto current = currentIndex();
	const auto moved = movedRow(std::max(current, 0), key);
	// At either end the clamped row equals the current one, so holding the key does not activate
	// it again. With no current row, Up gives 0, which differs from -1 and is activated.
	if (moved && *moved != current) {
		activateIndex(*moved);
	}
}

void CustomComboBox::moveListHighlight(int key) {
	const auto list = _listView.data();
	const auto model = this->model();
	if (!list || !model || !model->rowCount()) {
		return;
	}
	const auto listRow = list->currentIndex().isValid()
		? list->currentIndex().row()
		: -1;
	// Continues from the highlighted row and not from the current one, so repeated keys walk on
	// through the list. The current row is the start only when the list has none.
	const auto from = (listRow >= 0) ? listRow : std::max(currentIndex(), 0);
	const auto moved = movedRow(from, key);
	if (!moved) {
		return;
	}
	const auto index = model->index(*moved, 0);
	// The highlight handlers may destroy the combo and its list, so the list is checked before it
	// scrolls.
	const auto weak = QPointer<ListViewWidget>(list);
	list->setCurrentIndex(index);
	if (weak) {
		list->scrollTo(index, QAbstractItemView::EnsureVisible);
	}
}

// Popup placement.

int CustomComboBox::popupRowHeight() const {
	const auto list = _listView.data();
	// The height of the first row stands for all rows when the popup is placed.
	return list ? list->sizeHintForRow(0) : 0;
}

int CustomComboBox::popupMarginsHeight() const {
	// Must equal the sum of the top and bottom margins set in initPopupWidgetMargins for an open
	// popup: a border of 1, padding of 4 and an arrow of 6 give 2 * 5 + 6 = 16.
	return 2 * (_comboStyle.popupBorderWidth + _comboStyle.popupPadding)
		+ _comboStyle.popupArrowHeight;
}

int CustomComboBox::calculatePopupHeightByMaxHeight(int limit) const {
	return ComboPopupHeightByMaxHeight(
		popupRowHeight(),
		popupMarginsHeight(),
		limit);
}

QRect CustomComboBox::calculatePopupRect() {
	const auto center = mapToGlobal(rect().center());
	auto screen = QGuiApplication::screenAt(center);
	// The center can lie outside every screen, as when the window is partly dragged off; the
	// primary screen is used then.
	if (!screen) {
		screen = QGuiApplication::primaryScreen();
	}
	const auto available = screen ? screen->availableGeometry() : QRect();
	const auto top = mapToGlobal(QPoint(0, height())) - QPoint(0, height());
	const auto placement = PlaceComboPopup({
		.combo = QRect(top, size()),
		.bounds = window()->geometry().intersected(available),
		.screen = available,
		.rowHeight = popupRowHeight(),
		.rows = count(),
		.margins = popupMarginsHeight(),
		.arrowHeight = st::defaultComboBox.popupArrowHeight,
	});
	// The side is stored before the margins are set, because initPopupWidgetMargins reads it to
	// decide which edge leaves room for the arrow.
	if (const auto popup = _popup.data()) {
		popup->setOpenBelow(placement.below ? 1 : 0);
	}
	initPopupWidgetMargins();
	return placement.rect;
}

void CustomComboBox::initPopupWidgetMargins() {
	const auto popup = _popup.data();
	if (!popup || !popup->layout()) {
		return;
	}
	const auto m = _comboStyle.popupBorderWidth + _comboStyle.popupPadding;
	const auto arrow = _comboStyle.popupArrowHeight;
	switch (popup->openBelow()) {
	// A popup below the combo has its arrow at the top, one above has it at the bottom. With m of
	// 5 and an arrow of 6, the top margin is 11 in the first case and 5 in the second. Before any
	// placement no room is left for an arrow.
	case 1:
		popup->layout()->setContentsMargins(m, m + arrow, m, m);
		break;
	case 0:
		popup->layout()->setContentsMargins(m, m, m, m + arrow);
		break;
	default:
		popup->layout()->setContentsMargins(m, m, m, m);
		break;
	}
}

void CustomComboBox::syncPopupGeometry() {
	const auto popup = _popup.data();
	if (!popup) {
		return;
	}
	const auto rect = calculatePopupRect();
	popup->setFixedSize(rect.size());
	popup->move(rect.topLeft());
	// If the popup already has a native window, that window is given the same position as the
	// widget.
	if (const auto handle = popup->windowHandle()) {
		handle->setPosition(rect.topLeft());
	}
}

// The reactive wrappers.

ComboBox::ComboBox(QWidget *parent)
: RpWidgetBase(parent, st::defaultComboBox) {
	setCursor(Qt::PointingHandCursor);
	// Text typed into this combo does not add rows; unmatched text is kept as free text.
	setInsertPolicy(NoInsert);
}

void ComboBox::wheelEvent(QWheelEvent *e) {
	// Accepting the event without acting on it keeps the wheel from changing the row and from
	// scrolling a parent while the cursor is over the combo.
	e->accept();
}

ProgressBar::ProgressBar(QWidget *parent)
: RpWidgetBase(parent) {
}

} // namespace Ui
