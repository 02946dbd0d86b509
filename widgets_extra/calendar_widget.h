#pragma once

#include "styles/style_widgets.h"

#include <QtWidgets/QCalendarWidget>

class QTableView;

namespace Ui {

class IconButton;
class Label;

// A month grid that paints its own weekday header and day cells, with a
// highlight on the day under the mouse. The grid is 7 x 7 cells over the
// whole widget; row 0 is the weekday header.
class Calendar : public QCalendarWidget {
public:
	explicit Calendar(QWidget *parent);

	[[nodiscard]] QRect cellRect(int row, int column) const;
	// (column, row), or (-1, -1) outside every cell.
	[[nodiscard]] QPoint cellAt(QPoint point) const;
	[[nodiscard]] QPoint hoveredCell() const {
		return _hovered;
	}

	void drawWeekDayHeader(QPainter &p);
	void drawDateCell(
		QPainter &p,
		const QRect &rect,
		const QDate &date,
		bool hovered);

protected:
	void mouseMoveEvent(QMouseEvent *e) override;
	void leaveEvent(QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void paintCell(
		QPainter *painter,
		const QRect &rect,
		const QDate &date) const override;
	bool eventFilter(QObject *watched, QEvent *e) override;

private:
	void setHovered(QPoint cell);

	const style::Calendar &_st;
	QPoint _hovered = QPoint(0, 0);
	QTableView *_view = nullptr;

};

// The month calendar of the date popup: a heading between the year and
// month steps above the month grid.
class CalendarWidget : public QWidget {
public:
	explicit CalendarWidget(QWidget *parent);

	[[nodiscard]] QDate selectedDate() const;
	void setSelectedDate(const QDate &date);
	void updateNavigationLabels(int year, int month);

	[[nodiscard]] Calendar *calendar() const {
		return _calendar;
	}
	[[nodiscard]] QString heading() const;

	// The heading text of a month in the current language.
	[[nodiscard]] static QString HeadingText(int year, int month);

protected:
	void showEvent(QShowEvent *e) override;

private:
	IconButton *_previousYear = nullptr;
	IconButton *_previousMonth = nullptr;
	IconButton *_nextMonth = nullptr;
	IconButton *_nextYear = nullptr;
	Label *_heading = nullptr;
	Calendar *_calendar = nullptr;

};

} // namespace Ui
