/*
 * Tests the date and time pickers, the calendar and the time wheels, partly alone and partly
 * inside a field on a page of a main widget. The pickers keep a confirmed value apart from the
 * choice on show: opening loads the stored value, confirm() stores the choice and writes it to the
 * field, and closing drops it. Texts and the popup host are set through free functions, so
 * ChineseScope and PickerFixture install them on construction and reset them to null on
 * destruction.
 */
#include "widgets_extra/calendar_widget.h"
#include "widgets_extra/date_picker.h"
#include "widgets_extra/drop_down_controller.h"
#include "widgets_extra/extra_texts.h"
#include "widgets_extra/popup_host.h"
#include "widgets_extra/time_picker.h"
#include "widgets_extra/time_widget.h"

#include "ui/widgets/push_button.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QItemSelectionModel>
#include <QtGui/QHoverEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Ui::DatePicker;
using Ui::DropDownController;
using Ui::TimePicker;

// A Tuesday, the second day in Qt's count, which is why the Chinese rows with a weekday end in 2.
// Day and month are equal, so formats 4 and 5 expect the same English text.
const auto kDate = QDate(2026, 5, 5);

class ChineseTexts final : public Ui::ExtraTextSource {
public:
	bool isChinese() const override {
		return true;
	}
	// Only the year is replaced; other keys fall through to the default texts of the base class.
	QString text(Ui::ExtraText key) const override {
		return (key == Ui::ExtraText::Year)
			? QString::fromUtf8("年")
			: ExtraTextSource::text(key);
	}
	QString monthName(int month) const override {
		return QString::number(month) + QString::fromUtf8("月");
	}
	QString weekdayName(int day) const override {
		return QString::fromUtf8("星期") + QString::number(day);
	}
	QString chineseDatePattern(bool withWeekday) const override {
		return QString::fromUtf8(withWeekday
			? "{year}年{month}月{day}日{week}"
			: "{year}年{month}月{day}日");
	}
};

// The source is handed over as a unique_ptr and null brings back the default texts, so one scope
// must not be nested in another: the inner one would reset the outer one's texts too.
struct ChineseScope {
	ChineseScope() {
		Ui::SetExtraTextSource(std::make_unique<ChineseTexts>());
	}
	~ChineseScope() {
		Ui::SetExtraTextSource(nullptr);
	}
};

// Sends to the given widget without any hit testing. For a list pass its viewport, because item
// views take mouse events there.
void Click(QWidget *widget, QPoint local) {
	for (const auto type : {
			QEvent::MouseButtonPress,
			QEvent::MouseButtonRelease }) {
		auto e = QMouseEvent(
			type,
			local,
			widget->mapToGlobal(local),
			Qt::LeftButton,
			(type == QEvent::MouseButtonPress) ? Qt::LeftButton : Qt::NoButton,
			Qt::NoModifier);
		QCoreApplication::sendEvent(widget, &e);
	}
}

TEST(DatePickerTest, FormatsByIndexAndLanguage) {
	struct Case {
		int index;
		bool chinese;
		const char *text;
	};
	auto chinese = ChineseScope();
	for (const auto &[index, isChinese, text] : {
			// An index outside the list falls back to format 0, as 12 does in English and 10 in
			// Chinese. In English 10 stands for no date and gives an empty text, in Chinese 10005
			// does; the other language treats that number as out of range.
			Case{ 0, false, "Tuesday,May 05,2026" },
			Case{ 1, false, "Tuesday,05 May,2026" },
			Case{ 2, false, "May 05,2026" },
			Case{ 3, false, "05 May,2026" },
			Case{ 4, false, "05/05/2026" },
			Case{ 5, false, "05/05/2026" },
			Case{ 6, false, "05/05/26" },
			Case{ 7, false, "26/05/05" },
			Case{ 8, false, "2026/05/05" },
			Case{ 9, false, "2026-05-05" },
			Case{ 10, false, "" },
			Case{ 12, false, "Tuesday,May 05,2026" },
			Case{ 10005, false, "Tuesday,May 05,2026" },
			Case{ 0, true, "2026年05月05日星期2" },
			Case{ 1, true, "2026年05月05日" },
			Case{ 2, true, "2026/05/05" },
			Case{ 3, true, "26/05/05" },
			Case{ 4, true, "2026-05-05" },
			Case{ 10005, true, "" },
			Case{ 10, true, "2026年05月05日星期2" },
		}) {
		SCOPED_TRACE(index);
		if (isChinese) {
			EXPECT_EQ(
				DatePicker::DateString(kDate, index, true),
				QString::fromUtf8(text));
		} else {
			// The English names come from the default texts.
			Ui::SetExtraTextSource(nullptr);
			EXPECT_EQ(DatePicker::DateString(kDate, index, false), text);
			Ui::SetExtraTextSource(std::make_unique<ChineseTexts>());
		}
	}
	EXPECT_EQ(DatePicker::FormatRows(kDate, true).size(), 5);
}

// A date and a time field on a right panel page inside a main widget.
struct PickerFixture {
	PickerFixture() {
		// Inside the 800 x 600 screen of the offscreen platform.
		main.resize(780, 580);
		page = new QWidget(&main);
		page->setGeometry(480, 20, 300, 540);
		dateField = new DropDownController(page, true, true);
		dateField->setGeometry(20, 10, 260, dateField->height());
		date = new DatePicker(dateField, st::datePicker);
		dateField->setDropDownWidget(date);
		timeField = new DropDownController(page, true, true);
		timeField->setGeometry(20, 60, 260, timeField->height());
		time = new TimePicker(timeField, st::timePicker);
		timeField->setDropDownWidget(time);

		host->window = &main;
		host->main = &main;
		// The page starts below the page title bar of the panel.
		host->bar = QRect(480, 20 - host->rightBarTitleSkip(), 300, 600);
		Ui::SetPopupHost(host);
		main.show();
	}
	// The body runs before the members are destroyed, so the host is no longer installed by the
	// time main, which it points to, is deleted.
	~PickerFixture() {
		Ui::SetPopupHost(nullptr);
	}

	class Host final : public Ui::PopupHost {
	public:
		bool isMainWindow(QObject *object) const override {
			return object == window;
		}
		QWidget *mainWindow() const override {
			return window;
		}
		QWidget *mainWidget() const override {
			return main;
		}
		QRect rightBarGeometry() const override {
			return bar;
		}
		QWidget *window = nullptr;
		QWidget *main = nullptr;
		QRect bar;
	};

	// Owns the page and, through it, the fields; the raw pointers below only refer to them.
	QWidget main;
	QWidget *page = nullptr;
	DropDownController *dateField = nullptr;
	DatePicker *date = nullptr;
	DropDownController *timeField = nullptr;
	TimePicker *time = nullptr;
	std::shared_ptr<Host> host = std::make_shared<Host>();
};

TEST(DatePickerTest, OpensRightAlignedBelowItsFieldAndConfirms) {
	auto f = PickerFixture();
	f.date->setCurrentDate(kDate, 4, false);
	EXPECT_EQ(f.dateField->currentText(), "05/05/2026");

	auto texts = QStringList();
	QObject::connect(f.dateField, &DropDownController::currentTextChanged, [&](
			QString text) {
		texts.push_back(text);
	});
	auto confirmed = std::vector<std::pair<QDate, int>>();
	QObject::connect(f.date, &DatePicker::dateConfirmed, [&](
			QDate date,
			int format) {
		confirmed.emplace_back(date, format);
	});

	f.dateField->showPopup();
	ASSERT_TRUE(f.date->isVisible());
	EXPECT_EQ(f.date->parentWidget(), &f.main);
	EXPECT_EQ(f.date->size(), QSize(st::datePicker.width, st::datePicker.height));
	// Its right edge on the field's, its top just below the field.
	const auto field = QRect(
		f.dateField->mapTo(&f.main, QPoint()),
		f.dateField->size());
	EXPECT_EQ(f.date->geometry().right(), field.right());
	// QRect::bottom() is the last row inside the field, so + 1 is the first row below it, and the
	// scaled gap of 6 follows.
	EXPECT_EQ(f.date->y(), field.bottom() + 1 + style::ConvertScale(6));

	// An unconfirmed choice is forgotten at the next opening.
	f.date->frame().list->setCurrentRow(9);
	f.date->calendar()->setSelectedDate(QDate(2026, 6, 1));
	f.date->close();
	f.dateField->showPopup();
	// Opening loaded the stored format and date again, not row 9 and 1 June.
	EXPECT_EQ(f.date->getDateFormat(), 4);
	EXPECT_EQ(f.date->calendar()->selectedDate(), kDate);

	f.date->frame().list->setCurrentRow(9);
	f.date->calendar()->setSelectedDate(QDate(2026, 6, 1));
	f.date->confirm();
	EXPECT_FALSE(f.date->isVisible());
	EXPECT_EQ(f.dateField->currentText(), "2026-06-01");
	// One entry: the earlier choice, closed without confirm(), never reached the field.
	EXPECT_EQ(texts, QStringList{ "2026-06-01" });
	EXPECT_EQ(confirmed, (std::vector<std::pair<QDate, int>>{
		{ QDate(2026, 6, 1), 9 } }));

	// The no-date index and an index beyond the list keep field and row.
	f.date->setCurrentDate(kDate, 10, false);
	EXPECT_EQ(f.dateField->currentText(), "2026-06-01");
	EXPECT_EQ(f.date->getDateFormat(), 9);
	// 12 has no row, so the list stays on 9, but the field text does change: the format falls back
	// to index 0.
	f.date->setCurrentDate(kDate, 12, false);
	EXPECT_EQ(f.date->getDateFormat(), 9);
	EXPECT_EQ(f.dateField->currentText(), "Tuesday,May 05,2026");

	// Only the text: list and calendar stay.
	f.date->setCurrentDateText(QDate(2027, 1, 2), 8);
	EXPECT_EQ(f.dateField->currentText(), "2027/01/02");
	EXPECT_EQ(f.date->getDateFormat(), 9);
	EXPECT_EQ(f.date->calendar()->selectedDate(), kDate);
}

TEST(DatePickerTest, RealTimeConfirmsToday) {
	auto f = PickerFixture();
	f.date->setCurrentDate(kDate, 9, false);
	f.date->setRealTimeNow(true);
	f.dateField->showPopup();
	// The second page takes the calendar's place, so there is no date to choose.
	EXPECT_EQ(f.date->frame().pages->currentIndex(), 1);
	EXPECT_FALSE(f.date->calendar()->isVisible());
	EXPECT_FALSE(f.date->frame().link->isVisible());
	auto confirmed = QDate();
	QObject::connect(f.date, &DatePicker::dateConfirmed, [&](QDate date, int) {
		confirmed = date;
	});
	f.date->confirm();
	EXPECT_EQ(confirmed, QDate::currentDate());
}

TEST(CalendarTest, GridHeadingAndSteps) {
	auto calendar = Ui::Calendar(nullptr);
	calendar.resize(280, 210);
	calendar.show();
	// Seven columns of 280 / 7 = 40 and seven rows of 210 / 7 = 30, so row 2, column 3 starts at
	// 120, 60. cellAt() answers the other way round, with the column in x and the row in y, and
	// gives -1, -1 outside the grid.
	EXPECT_EQ(calendar.cellRect(2, 3), QRect(120, 60, 40, 30));
	EXPECT_EQ(calendar.cellAt(QPoint(125, 65)), QPoint(3, 2));
	EXPECT_EQ(calendar.cellAt(QPoint(290, 5)), QPoint(-1, -1));
	const auto view = calendar.findChild<QTableView*>();
	ASSERT_NE(view, nullptr);
	EXPECT_EQ(view->y(), 30);
	EXPECT_EQ(calendar.firstDayOfWeek(), Qt::Sunday);

	EXPECT_EQ(Ui::CalendarWidget::HeadingText(2026, 5), "May  2026");
	{
		auto chinese = ChineseScope();
		EXPECT_EQ(
			Ui::CalendarWidget::HeadingText(2026, 5),
			QString::fromUtf8("2026年5月"));
	}
	auto widget = Ui::CalendarWidget(nullptr);
	widget.setSelectedDate(kDate);
	widget.show();
	EXPECT_EQ(widget.heading(), "May  2026");
	widget.calendar()->showNextMonth();
	EXPECT_EQ(widget.heading(), "June  2026");
	// Showing the widget returns to the month of the selected date; paging alone does not change
	// the selection.
	widget.hide();
	widget.show();
	EXPECT_EQ(widget.heading(), "May  2026");
}

TEST(TimePickerTest, FormatsAndConfirms) {
	const auto time = QTime(8, 5, 9);
	EXPECT_EQ(TimePicker::TimeString(time, 0), "08:05:09");
	EXPECT_EQ(TimePicker::TimeString(time, 1), "08:05");
	EXPECT_EQ(TimePicker::TimeString(time, 2), "05:09");
	// Index 3 stands for no time and gives an empty text, while 7 is out of range and falls back
	// to format 0.
	EXPECT_EQ(TimePicker::TimeString(time, 3), "");
	EXPECT_EQ(TimePicker::TimeString(time, 7), "08:05:09");

	auto f = PickerFixture();
	f.time->setCurrentTime(time, 1, false);
	EXPECT_EQ(f.timeField->currentText(), "08:05");
	f.time->setCurrentTime(time, 3, false);
	EXPECT_EQ(f.timeField->currentText(), "08:05");

	f.timeField->showPopup();
	ASSERT_TRUE(f.time->isVisible());
	EXPECT_EQ(f.time->geometry().right(), f.timeField->mapTo(
		&f.main,
		QPoint(f.timeField->width() - 1, 0)).x());
	// "Now" and closing without OK leave the stored time.
	f.time->frame().link->click();
	f.time->close();
	f.timeField->showPopup();
	EXPECT_EQ(f.time->wheels()->selectTime(), time);

	// A popup that would leave the visible area is moved back onto it.
	f.timeField->move(20, 300);
	// The place is worked out on opening, so the popup has to be closed and shown again after the
	// move.
	f.time->close();
	f.timeField->showPopup();
	EXPECT_EQ(
		f.time->mapToGlobal(QPoint(0, f.time->height() - 1)).y(),
		f.main.geometry().intersected(
			f.main.screen()->availableGeometry()).bottom());

	f.time->wheels()->setTime(QTime(23, 59, 1));
	f.time->frame().list->setCurrentRow(0);
	auto confirmed = QTime();
	QObject::connect(f.time, &TimePicker::timeConfirmed, [&](QTime t, int) {
		confirmed = t;
	});
	f.time->confirm();
	EXPECT_EQ(confirmed, QTime(23, 59, 1));
	EXPECT_EQ(f.timeField->currentText(), "23:59:01");
}

TEST(TimeWidgetTest, WheelsClampAtTheirEnds) {
	auto widget = Ui::TimeWidget();
	widget.show();
	widget.setTime(QTime(8, 5, 9));
	EXPECT_EQ(widget.selectTime(), QTime(8, 5, 9));
	const auto hours = widget.wheel(0);
	// 24 hours and 60 minutes, with six empty rows more on a wheel: three before and three after.
	// Seven rows show at a time, so scroll value 8 puts row 8 + 3, the hour 8, in the middle, and
	// the scroll value equals the chosen number.
	EXPECT_EQ(hours->count(), 30);
	EXPECT_EQ(widget.wheel(1)->count(), 66);
	EXPECT_EQ(hours->verticalScrollBar()->value(), 8);

	// Scrolling to the end puts 23 in the middle, never an empty row.
	hours->verticalScrollBar()->setValue(hours->verticalScrollBar()->maximum());
	EXPECT_EQ(widget.selectTime().hour(), 23);
	// 24 is beyond the maximum of 30 - 7 = 23, and the scroll bar cuts it.
	hours->verticalScrollBar()->setValue(24);
	EXPECT_EQ(widget.selectTime().hour(), 23);
	EXPECT_EQ(hours->verticalScrollBar()->value(), 30 - 7);

	// A click on an empty row brings the chosen value back to the middle.
	hours->verticalScrollBar()->setValue(0);
	EXPECT_EQ(widget.selectTime().hour(), 0);
	const auto empty = hours->visualItemRect(hours->item(1));
	Click(hours->viewport(), empty.center());
	EXPECT_EQ(widget.selectTime().hour(), 0);
	EXPECT_EQ(hours->verticalScrollBar()->value(), 0);

	// The band never lies under a scroll bar's painting.
	const auto bar = hours->verticalScrollBar();
	const auto band = QRect(bar->mapFrom(&widget, widget.band()->pos()), widget.band()->size());
	if (band.intersects(bar->rect())) {
		EXPECT_FALSE(bar->mask().intersects(band));
	}
}

// Counts how deep the view's changes of its current row nest.
class NestingSelection final : public QItemSelectionModel {
public:
	using QItemSelectionModel::QItemSelectionModel;

	void setCurrentIndex(
			const QModelIndex &index,
			QItemSelectionModel::SelectionFlags command) override {
		// Counts up before the base call and down after it. The base call emits its change signals
		// before returning, so a change made by a handler arrives here at depth 2, while a plain
		// one stays at 1.
		deepest = std::max(deepest, ++depth);
		QItemSelectionModel::setCurrentIndex(index, command);
		--depth;
	}

	int depth = 0;
	int deepest = 0;
};

// A wheel scrolls from inside its own change of row; that scroll never
// changes the row again while the view is still making the first change.
TEST(TimeWidgetTest, AWheelsScrollNeverReentersItsOwnRowChange) {
	auto widget = Ui::TimeWidget();
	widget.show();
	auto selections = std::vector<NestingSelection*>();
	for (auto i = 0; i != 3; ++i) {
		const auto wheel = widget.wheel(i);
		const auto selection = new NestingSelection(wheel->model(), wheel);
		// Installed before the first setTime(), so that the row changes below pass through the
		// counter.
		wheel->setSelectionModel(selection);
		selections.push_back(selection);
	}
	widget.setTime(QTime(8, 5, 9));
	widget.setTime(QTime(23, 59, 59));
	widget.setTime(QTime(0, 0, 0));
	const auto minutes = widget.wheel(1);
	minutes->verticalScrollBar()->setValue(minutes->verticalScrollBar()->maximum());
	minutes->verticalScrollBar()->setValue(17);
	EXPECT_EQ(widget.selectTime(), QTime(0, 17, 0));
	minutes->verticalScrollBar()->setValue(0);
	Click(minutes->viewport(), minutes->visualItemRect(minutes->item(1)).center());
	EXPECT_EQ(widget.selectTime(), QTime(0, 0, 0));
	for (const auto selection : selections) {
		EXPECT_GT(selection->deepest, 0);
		EXPECT_EQ(selection->deepest, 1);
	}
}

// Sent by hand, so the real pointer's place does not matter.
void SendHover(QWidget *widget, QEvent::Type type) {
	auto e = QHoverEvent(type, QPointF(5, 5), QPointF(-1, -1));
	QCoreApplication::sendEvent(widget, &e);
}

TEST(TimeWidgetTest, WheelsShowTheirBarOnlyWhileHovered) {
	auto time = Ui::TimeWidget();
	time.show();
	const auto wheel = time.wheel(1);
	const auto bar = wheel->verticalScrollBar();
	EXPECT_TRUE(bar->isHidden());
	SendHover(wheel, QEvent::HoverEnter);
	EXPECT_FALSE(bar->isHidden());
	// A neighbouring wheel is not touched by this one's hover.
	EXPECT_TRUE(time.wheel(0)->verticalScrollBar()->isHidden());
	SendHover(wheel, QEvent::HoverLeave);
	EXPECT_TRUE(bar->isHidden());

	// Hidden, the widget no longer watches its wheels.
	time.hide();
	SendHover(wheel, QEvent::HoverEnter);
	EXPECT_TRUE(bar->isHidden());
}

} // namespace
