#pragma once

#include "ui/widgets/combo_box.h"

#include <QtCore/QRect>
#include <QtGui/QPainterPath>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

namespace Ui {

// What the popup placement needs, all in global coordinates.
struct ComboPopupPlacementArgs {
	QRect combo;
	// The combo's window intersected with the screen's available area.
	QRect bounds;
	// The screen's available area; the popup is shifted back onto it.
	QRect screen;
	int rowHeight = 0;
	int rows = 0;
	// Top and bottom margins of the popup together.
	int margins = 0;
	int arrowHeight = 0;
};

struct ComboPopupPlacement {
	QRect rect;
	bool below = true;
};

// Below the combo when from three to ten rows fit there, else above,
// else the roomier side.
[[nodiscard]] ComboPopupPlacement PlaceComboPopup(
	const ComboPopupPlacementArgs &args);

// The height of as many whole rows as fit in the limit, at least three.
[[nodiscard]] int ComboPopupHeightByMaxHeight(
	int rowHeight,
	int margins,
	int limit);

class CustomComboBox::PopupWidget : public QWidget {
public:
	PopupWidget(CustomComboBox *owner, QWidget *parent);
	~PopupWidget();

	[[nodiscard]] int openBelow() const {
		return _openBelow;
	}
	void setOpenBelow(int openBelow) {
		_openBelow = openBelow;
	}
	[[nodiscard]] PopupArrowDirection arrowDirection() const {
		return _arrowDirection;
	}
	void setArrowDirection(PopupArrowDirection direction) {
		_arrowDirection = direction;
	}

	// The outline that paintEvent fills and strokes.
	[[nodiscard]] QPainterPath framePath() const;

protected:
	bool eventFilter(QObject *watched, QEvent *e) override;
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void closeEvent(QCloseEvent *e) override;
	void showEvent(QShowEvent *e) override;
	void hideEvent(QHideEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void handleClosed();

	int _openBelow = 1;
	PopupArrowDirection _arrowDirection = ArrowLeft;
	CustomComboBox *_owner = nullptr;

};

class CustomComboBox::ListViewWidget : public QListView {
public:
	ListViewWidget(CustomComboBox *owner, QWidget *parent);

protected:
	bool eventFilter(QObject *watched, QEvent *e) override;
	void showEvent(QShowEvent *e) override;
	void hideEvent(QHideEvent *e) override;

private:
	void showScrollBar(bool shown);

	CustomComboBox *_owner = nullptr;

};

class CustomComboBox::ItemViewDelegate : public QStyledItemDelegate {
public:
	explicit ItemViewDelegate(QObject *parent);

	[[nodiscard]] ShowIconPosition showIconPosition() const {
		return _showIconPosition;
	}
	void setShowIconPosition(ShowIconPosition position) {
		_showIconPosition = position;
	}

	void paint(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const override;

	// Where a row with an icon puts its text and its icon.
	struct Layout {
		QRect text;
		QRect icon;
		QString shownText;
		Qt::Alignment textFlags;
	};
	[[nodiscard]] Layout layout(
		const QStyleOptionViewItem &option,
		const QString &text) const;

private:
	ShowIconPosition _showIconPosition = IconLeft;
	const style::ComboBox _delegateStyle;

};

} // namespace Ui
