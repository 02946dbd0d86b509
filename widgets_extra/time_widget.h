#pragma once

#include <QtCore/QTime>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <array>

class QListWidget;

namespace Ui {

// Paints the rows of a time wheel: centred, in the wheel's font, dimmed
// near the wheel's top and bottom edges.
class TimeWidgetListWidgetItemDelegate : public QStyledItemDelegate {
public:
	using QStyledItemDelegate::QStyledItemDelegate;

	void paint(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const override;

};

// Three wheels (hours, minutes, seconds) choosing a time over a band
// behind the middle rows; the middle row of each wheel is its value.
class TimeWidget : public QWidget {
	Q_OBJECT

public:
	// Empty rows above the first and below the last value.
	static constexpr auto kPadding = 3;

	explicit TimeWidget(QWidget *parent = nullptr);

	void setTime(QTime time);
	void setTime(int hours, int minutes);
	void setTime(int hours, int minutes, int seconds);
	[[nodiscard]] QTime selectTime() const;

	[[nodiscard]] QListWidget *wheel(int index) const {
		return _wheels[index];
	}
	[[nodiscard]] QWidget *band() const {
		return _band;
	}

protected:
	// A watched wheel shows its vertical bar only while hovered.
	bool eventFilter(QObject *watched, QEvent *event) override;
	void resizeEvent(QResizeEvent *e) override;
	void showEvent(QShowEvent *e) override;
	void hideEvent(QHideEvent *e) override;

private:
	void setWheel(int index, int value);
	void selectRow(int index, int row);
	void applyScrollBarClip();

	QWidget *_band = nullptr;
	std::array<QListWidget*, 3> _wheels = {};
	std::array<bool, 3> _selecting = {};

};

} // namespace Ui
