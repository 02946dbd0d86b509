/*
 * Shows one month at a time, with its own weekday header, day cells and mouse highlight on top of
 * QCalendarWidget. Mouse moves reach Calendar directly over the header and through eventFilter
 * over the days; both end in setHovered, which repaints the cells, and paintCell compares each
 * cell with _hovered. CalendarWidget puts step buttons and a heading above the grid: the buttons
 * turn the page, and currentPageChanged rewrites the heading.
 */
#include "widgets_extra/calendar_widget.h"

#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "widgets_extra/extra_texts.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>

namespace Ui {

Calendar::Calendar(QWidget *parent)
: QCalendarWidget(parent)
, _st(st::calendar)
, _view(findChild<QTableView*>()) {
	setMouseTracking(true);
	// The table view is QCalendarWidget's own child and stays owned by it. Its viewport receives
	// the mouse over the days, hence the filter; without tracking, moves would arrive only while a
	// button is pressed.
	if (_view) {
		_view->setMouseTracking(true);
		_view->viewport()->setMouseTracking(true);
		_view->viewport()->installEventFilter(this);
		_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
		_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	}
	setNavigationBarVisible(false);
	setGridVisible(false);
	setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
	setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
	setFirstDayOfWeek(Qt::Sunday);
}

QRect Calendar::cellRect(int row, int column) const {
	// Integer division can leave a strip at the right and bottom that belongs to no cell: at width
	// 300, w is 42 and the columns end at 294, so cellAt gives (-1, -1) for x = 296.
	const auto w = width() / 7;
	const auto h = height() / 7;
	return QRect(column * w, row * h, w, h);
}

QPoint Calendar::cellAt(QPoint point) const {
	for (auto row = 0; row != 7; ++row) {
		for (auto column = 0; column != 7; ++column) {
			if (cellRect(row, column).contains(point)) {
				return QPoint(column, row);
			}
		}
	}
	return QPoint(-1, -1);
}

void Calendar::setHovered(QPoint cell) {
	if (_hovered != cell) {
		_hovered = cell;
		updateCells();
	}
}

void Calendar::mouseMoveEvent(QMouseEvent *e) {
	setHovered(cellAt(e->localPos().toPoint()));
	QCalendarWidget::mouseMoveEvent(e);
}

void Calendar::leaveEvent(QEvent *e) {
	setHovered(QPoint(-1, -1));
	QCalendarWidget::leaveEvent(e);
}

bool Calendar::eventFilter(QObject *watched, QEvent *e) {
	// The grid's own view takes the mouse over the day rows.
	if (_view && watched == _view->viewport()) {
		if (e->type() == QEvent::MouseMove) {
			// The position is relative to the viewport, while cellAt counts from the calendar's
			// corner, header row included.
			const auto mouse = static_cast<QMouseEvent*>(e);
			setHovered(cellAt(_view->viewport()->mapTo(
				this,
				mouse->localPos().toPoint())));
		} else if (e->type() == QEvent::Leave) {
			// Going from the days up to the header leaves the viewport but not the calendar, and
			// mouseMoveEvent takes over there. The highlight is cleared only once the pointer is
			// outside the whole widget.
			if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
				setHovered(QPoint(-1, -1));
			}
		}
	}
	return QCalendarWidget::eventFilter(watched, e);
}

void Calendar::paintEvent(QPaintEvent *e) {
	QCalendarWidget::paintEvent(e);
	auto p = QPainter(this);
	drawWeekDayHeader(p);
}

void Calendar::resizeEvent(QResizeEvent *e) {
	QCalendarWidget::resizeEvent(e);
	if (_view) {
		// Moves the top of the view below the header row and keeps its bottom edge. In a calendar
		// 210 high, a view at y 0 with height 210 goes to y 30 with height 180.
		const auto geometry = _view->geometry();
		const auto top = height() / 7;
		_view->setGeometry(
			geometry.x(),
			top,
			geometry.width(),
			geometry.y() + geometry.height() - top);
	}
}

void Calendar::drawWeekDayHeader(QPainter &p) {
	const auto w = width() / 7;
	const auto h = height() / 7;
	p.fillRect(QRect(0, 0, width(), h), _st.bg->c);
	p.setFont(_st.weekFont->font);
	p.setPen(_st.weekFg->c);
	const auto first = int(firstDayOfWeek());
	for (auto i = 0; i != 7; ++i) {
		const auto cell = QRect(i * w, 0, w, h);
		p.fillRect(cell, _st.bg->c);
		// Qt numbers the days from Monday = 1 to Sunday = 7. With first = 7, column 0 gives (6 %
		// 7) + 1 = 7 and column 1 gives (7 % 7) + 1 = 1.
		const auto day = ((i - 1 + first) % 7) + 1;
		p.drawText(cell, Qt::AlignCenter, ExtraTexts().weekdaySmall(day));
	}
}

void Calendar::drawDateCell(
		QPainter &p,
		const QRect &rect,
		const QDate &date,
		bool hovered) {
	// The painter comes from the caller, so its pen, brush, font and hints are restored at the
	// end.
	p.save();
	p.setRenderHint(QPainter::Antialiasing);
	const auto selected = (date == selectedDate());
	p.setPen(Qt::NoPen);
	if (selected || hovered) {
		p.setBrush(selected ? _st.cellBgSelected->b : _st.cellBgHover->b);
		p.drawRoundedRect(rect, _st.cellRadius, _st.cellRadius);
	}
	p.setFont(_st.dayFont->font);
	p.setPen(selected
		? _st.dayFgSelected->c
		: (date.month() == monthShown())
		? _st.dayFg->c
		: _st.dayFgOtherMonth->c);
	p.drawText(rect, Qt::AlignCenter, QString::number(date.day()));
	p.restore();
}

void Calendar::paintCell(
		QPainter *painter,
		const QRect &rect,
		const QDate &date) const {
	if (!date.isValid()) {
		return;
	}
	// rect is relative to the viewport, which starts one row below the calendar's top, so calendar
	// row 2 is row 1 here. Without a hovered cell the row compared is -1 - 1 = -2, which cellAt
	// does not return, so no day is highlighted.
	const auto cell = cellAt(rect.topLeft());
	const auto hovered = (cell.x() == _hovered.x())
		&& (cell.y() == _hovered.y() - 1);
	const_cast<Calendar*>(this)->drawDateCell(*painter, rect, date, hovered);
}

CalendarWidget::CalendarWidget(QWidget *parent)
: QWidget(parent)
, _previousYear(new IconButton(this, st::calendar.leftOuterButton))
, _previousMonth(new IconButton(this, st::calendar.leftInnerButton))
, _nextMonth(new IconButton(this, st::calendar.rightInnerButton))
, _nextYear(new IconButton(this, st::calendar.rightOuterButton))
, _heading(new Label(this, QString(), st::calendar.title))
, _calendar(new Calendar(this)) {
	setFixedSize(st::calendar.width, st::calendar.height);

	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	const auto row = new QHBoxLayout();
	const auto side = style::ConvertScale(5);
	row->setContentsMargins(side, 0, side, 0);
	row->addWidget(_previousYear);
	row->addWidget(_previousMonth);
	row->addWidget(_heading, 1, Qt::AlignHCenter);
	row->addWidget(_nextMonth);
	row->addWidget(_nextYear);
	layout->addLayout(row);
	layout->addWidget(_calendar, 1);

	_previousYear->assignClickCallback([this] { _calendar->showPreviousYear(); });
	_previousMonth->assignClickCallback([this] { _calendar->showPreviousMonth(); });
	_nextMonth->assignClickCallback([this] { _calendar->showNextMonth(); });
	_nextYear->assignClickCallback([this] { _calendar->showNextYear(); });
	connect(_calendar, &QCalendarWidget::currentPageChanged, this, [this](
			int year,
			int month) {
		updateNavigationLabels(year, month);
	});
	const auto selected = _calendar->selectedDate();
	updateNavigationLabels(selected.year(), selected.month());
}

QDate CalendarWidget::selectedDate() const {
	return _calendar->selectedDate();
}

void CalendarWidget::setSelectedDate(const QDate &date) {
	_calendar->setSelectedDate(date);
	// Brings the month of the date into view even if the buttons had moved the page elsewhere.
	_calendar->setCurrentPage(date.year(), date.month());
}

QString CalendarWidget::HeadingText(int year, int month) {
	const auto &texts = ExtraTexts();
	if (texts.isChinese()) {
		// All values go in with one arg() call, so a "%1" inside an inserted text would not be
		// replaced in turn.
		return QCoreApplication::translate("Ui::CalendarWidget", "%1%2%3").arg(
			QString::number(year),
			texts.text(ExtraText::Year),
			texts.monthName(month));
	}
	return QCoreApplication::translate("Ui::CalendarWidget", "%1  %2").arg(
		texts.monthName(month),
		QString::number(year));
}

void CalendarWidget::updateNavigationLabels(int year, int month) {
	_heading->setText(HeadingText(year, month));
}

QString CalendarWidget::heading() const {
	return _heading->text();
}

void CalendarWidget::showEvent(QShowEvent *e) {
	const auto selected = _calendar->selectedDate();
	updateNavigationLabels(selected.year(), selected.month());
	QWidget::showEvent(e);
}

} // namespace Ui
