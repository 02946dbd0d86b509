/*
 * Joins a line edit, an arrow button and a popup window of its own into a combo box, and builds
 * the themed variants on top of it. Rows live in a QStandardItemModel, and the list view inside
 * the popup shows them. The popup and the list are friends: they write open and hover state
 * straight into the combo and call its private methods when a row is chosen or the window closes.
 * Signal handlers may destroy the combo, so the fire helper emits a signal and reports whether the
 * object is still there. The state colours and the arrow image are kept as fields apart from the
 * constant style.
 */
#pragma once

#include "crl/crl_time.h"
#include "styles/style_widgets.h"
#include "ui/rp_widget.h"

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QProgressBar>

#include <functional>
#include <optional>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QLineEdit;
class QListView;
class QPushButton;
class QValidator;

namespace Ui {

enum ComboBoxAlignment {
	AlignmentLeft = 0,
	AlignmentCenter = 1,
	AlignmentRight = 2,
};

// Names the side of the popup that carries the arrow, not the way the arrow points. With an arrow
// 12 wide, ArrowLeft puts the tip at x = 18, one arrow width plus half of another from the left
// edge.
enum PopupArrowDirection {
	ArrowLeft = 0,
	ArrowRight = 1,
};

// IconLeft and IconRight pin the icon to an edge of the row. IconAfterText and IconBeforeText keep
// it beside the text, and the pair is then aligned as one block.
enum ShowIconPosition {
	IconLeft = 0,
	IconRight = 1,
	IconAfterText = 2,
	IconBeforeText = 3,
};

[[nodiscard]] Qt::Alignment itemAlignment(ComboBoxAlignment align);
// Takes screen coordinates. The popup asks this about itself and about the combo, and closes on a
// press that is inside neither.
[[nodiscard]] bool widgetContainsGlobalPos(
	const QWidget *widget,
	const QPoint &globalPos);

// A combo box on a line edit and an arrow button, with its own popup
// window, type-ahead search and a look for normal, hovered, open and
// disabled states. The interface follows QComboBox.
class CustomComboBox : public QWidget {
	Q_OBJECT

public:
	// The names and numbers match QComboBox::InsertPolicy, so code moved over from the Qt class
	// keeps its meaning.
	enum InsertPolicy {
		NoInsert = 0,
		InsertAtTop = 1,
		InsertAtCurrent = 2,
		InsertAtBottom = 3,
		InsertAfterCurrent = 4,
		InsertBeforeCurrent = 5,
		InsertAlphabetically = 6,
	};

	class PopupWidget;
	class ListViewWidget;
	class ItemViewDelegate;

	CustomComboBox(QWidget *parent, const style::ComboBox &st);
	// The popup's destructor writes to fields of its owner. It therefore has to run while those
	// fields are alive, before QWidget deletes the remaining children.
	~CustomComboBox();

	// Tells whether a watched object is the application's main window,
	// whose moving closes an open popup.
	static void SetMainWindowCheck(std::function<bool(QObject*)> check);

	void addItem(const QString &text, const QVariant &userData = QVariant());
	void addItem(
		const QIcon &icon,
		const QString &text,
		const QVariant &userData = QVariant());
	void addItems(const QStringList &texts);
	void clear();
	void removeItem(int index);
	[[nodiscard]] int count() const;
	[[nodiscard]] QString itemText(int index) const;
	[[nodiscard]] QVariant itemData(int index, int role = Qt::UserRole) const;
	void setItemData(int index, const QVariant &value, int role = Qt::UserRole);

	[[nodiscard]] int currentIndex() const;
	void setCurrentIndex(int index);
	[[nodiscard]] QString currentText() const;
	void setCurrentText(const QString &text);
	[[nodiscard]] QVariant currentData(int role = Qt::UserRole) const;

	void setModel(QAbstractItemModel *model);
	void setModelColumn(int column);

	[[nodiscard]] bool isEditable() const {
		return _editable;
	}
	void setEditable(bool editable);
	void setValidator(const QValidator *validator);
	[[nodiscard]] const QValidator *validator() const;
	void setInsertPolicy(InsertPolicy policy);
	[[nodiscard]] InsertPolicy insertPolicy() const {
		return _insertPolicyValue;
	}
	void setComboBoxSelectAllOnFocus(bool selectAll);

	// Hides the non-virtual QWidget::setFont, as setEnabled and setDisabled below hide theirs. A
	// call through a QWidget pointer runs the base version and skips whatever these do in
	// addition.
	void setFont(const QFont &font);
	void setComboBoxNoBoder(bool noBorder);
	void setComboBoxItemAlign(ComboBoxAlignment align);
	void setComboBoxEditorAlign(ComboBoxAlignment align);
	void setPopupArrowDirection(PopupArrowDirection direction);
	void setShowIconPostion(ShowIconPosition position);

	void setEnabled(bool enabled);
	void setDisabled(bool disabled);

	void showPopup();
	void hidePopup();
	[[nodiscard]] bool isPopupShown() const {
		return _popupShown;
	}
	[[nodiscard]] PopupWidget *popupWidget() const;
	[[nodiscard]] QLineEdit *lineEdit() const {
		return _lineEdit;
	}
	[[nodiscard]] QPushButton *arrowButton() const {
		return _arrowButton;
	}

	[[nodiscard]] QListView *view() const;
	void setView(QListView *view);
	void setItemDelegate(QAbstractItemDelegate *delegate);

	void setHighlightedIndex(int row);
	void setHighlightedText(const QString &text);
	// On Return the popup list passes an empty index here and hands the result to activateIndex.
	[[nodiscard]] int getHighlightedIndex(const QModelIndex &index) const;
	[[nodiscard]] QString getHighlightedText(const QModelIndex &index) const;

	// Places the popup for the current geometry of the combo.
	[[nodiscard]] QRect calculatePopupRect();

Q_SIGNALS:
	void currentIndexChanged(int index);
	void currentTextChanged(const QString &text);
	void editTextChanged(const QString &text);
	void activated(int index);
	void textActivated(const QString &text);
	void highlighted(int index);
	void textHighlighted(const QString &text);

private Q_SLOTS:
	void onItemClicked(const QModelIndex &index);
	void onListCurrentChanged(
		const QModelIndex &current,
		const QModelIndex &previous);

protected:
	bool event(QEvent *e) override;
	bool eventFilter(QObject *watched, QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	// The popup sets _popupShown and _hovered and then calls changeComboBoxStatus. The list calls
	// activateIndex. Renaming or reordering that private state affects both classes.
	friend class PopupWidget;
	friend class ListViewWidget;

	void activateIndex(int row);
	void applyLineEditText(const QString &text);
	[[nodiscard]] bool isClearable() const;
	void updateCursorShape();
	void initComboBoxStyle();
	void changeComboBoxStatus();
	void clearCurrentSelection();
	void reportHighlighted(int row);
	void handleTextChanged(const QString &text);
	void handlePress(const QPoint &position);
	void connectSelection();
	void applyItemAlignment();
	[[nodiscard]] QString lineEditStyleSheet() const;
	// Null until a model is stored and null again once that model is destroyed, because the field
	// is a QPointer.
	[[nodiscard]] QStandardItemModel *model() const {
		return _itemModel.data();
	}
	[[nodiscard]] QString rowText(int row) const;

	// Emits unless signals are blocked; false once a handler destroyed
	// the combo.
	template <typename ...Params, typename ...Args>
	[[nodiscard]] bool fire(
			void (CustomComboBox::*signal)(Params...),
			Args &&...args) {
		// Blocked signals run no handler, so nothing can have destroyed the combo and the answer
		// is true.
		if (signalsBlocked()) {
			return true;
		}
		// The guard has to be taken before the emit, since afterwards this may already dangle. On
		// false a caller must return without touching a member.
		const auto weak = QPointer<CustomComboBox>(this);
		(this->*signal)(std::forward<Args>(args)...);
		return !weak.isNull();
	}
	[[nodiscard]] bool fireActivated(int row);

	// The popup calls this right after changing _popupShown, both on opening and on closing, so it
	// runs with the new state in place.
	void updateLineEditInputState();
	[[nodiscard]] QString sanitizeEditableText(const QString &text) const;
	void commitEditableText(bool emitAlways);
	int insertEditableText(const QString &text);
	[[nodiscard]] bool handleComboKey(QKeyEvent *e);
	[[nodiscard]] bool handleLineEditKey(QKeyEvent *e);
	void selectAllOnFocusIfNeeded();
	[[nodiscard]] bool isFocusInsideCombo(QWidget *widget) const;
	void keyboardSearch(const QString &text);
	void moveCurrentByKey(int key);
	void moveListHighlight(int key);
	[[nodiscard]] int popupPageStep() const;
	[[nodiscard]] std::optional<int> movedRow(int from, int key) const;

	// Called from the popup's showEvent. The window shape is cut right after it, so the final size
	// has to be set by the time this returns.
	void syncPopupGeometry();
	[[nodiscard]] int calculatePopupHeightByMaxHeight(int limit) const;
	void initPopupWidgetMargins();
	[[nodiscard]] int popupMarginsHeight() const;
	[[nodiscard]] int popupRowHeight() const;

	QLineEdit *_lineEdit = nullptr;
	QPushButton *_arrowButton = nullptr;
	QPointer<PopupWidget> _popup;
	QPointer<ListViewWidget> _listView;
	QPointer<QStandardItemModel> _itemModel;
	ItemViewDelegate *_itemDelegate = nullptr;

	// Decides who owns the keyboard while the mouse is over the popup. When false, focus moves to
	// the list on enter and back to the combo on leave; when true, it stays where it is.
	bool _editable = false;
	const style::ComboBox _comboStyle;
	InsertPolicy _insertPolicyValue = InsertAtBottom;
	QString _searchText;
	crl::time _lastSearchTime = 0;
	// Reset by the popup when it closes or is destroyed, so a combo left through its popup does
	// not keep the hovered look.
	bool _hovered = false;
	// Written by the popup's show, close, hide and destructor code, so it follows the real window
	// even when that window disappears together with its parent.
	bool _popupShown = false;
	style::internal::Color _stateBg;
	style::internal::Color _stateBorder;
	style::internal::Color _stateText;
	style::internal::Image _stateArrow;
	// Follows rows inserted before it, so a commit that inserts at the
	// current row still reports the new item.
	QPersistentModelIndex _currentModelIndex;
	QFont _comboFont;
	QString _lastText;
	int _highlightedIndex = -1;
	bool _textEdited = false;
	bool _committing = false;
	bool _forwardingKey = false;
	bool _removingRow = false;
	bool _noBorder = false;
	bool _selectAllOnFocus = false;
	ComboBoxAlignment _itemAlign = AlignmentLeft;
	ComboBoxAlignment _editorAlign = AlignmentLeft;
	PopupArrowDirection _arrowDirection = ArrowLeft;

};

// The combo box of dialogs and panels: the stock style, a pointing hand,
// no insertion of typed text and a wheel that does nothing.
class ComboBox : public RpWidgetBase<CustomComboBox, RpWidgetDefaultTraits> {
public:
	explicit ComboBox(QWidget *parent);

protected:
	void wheelEvent(QWheelEvent *e) override;

};

// A plain QProgressBar with the reactive side.
class ProgressBar : public RpWidgetBase<QProgressBar, RpWidgetDefaultTraits> {
public:
	explicit ProgressBar(QWidget *parent);

};

} // namespace Ui
