/*
 * Checks which row the table takes as hovered, when the pointer enters and when the row is set
 * directly, and that a change repaints while a repeat does not. The fixture shows a real table,
 * moves the system cursor, sends the enter event itself and counts the viewport's paints with an
 * event filter. A last test covers the default resize hook of a dialog body.
 */
#include "dialogs/hover_event_table_widget.h"

#include "dialogs/dialog_content.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>
#include <QtWidgets/QHeaderView>

#include <gtest/gtest.h>

namespace {

using Dialog::HoverEventTableWidget;

// Counts the paints of a widget.
class PaintCounter final : public QObject {
public:
	int paints = 0;

protected:
	bool eventFilter(QObject *watched, QEvent *event) override {
		if (event->type() == QEvent::Paint) {
			++paints;
		}
		return QObject::eventFilter(watched, event);
	}

};

// Runs several rounds, since handling one event can post another.
void Flush() {
	for (auto i = 0; i != 5; ++i) {
		QCoreApplication::processEvents();
	}
}

// A shown table of three rows and two columns with room below them.
struct Fixture {
	Fixture() {
		table.setRowCount(3);
		table.setColumnCount(2);
		table.resize(300, 400);
		table.show();
		Flush();
		// An item view paints its rows on the viewport, not on the table itself.
		table.viewport()->installEventFilter(&counter);
	}

	int enterAt(int y) {
		// The plain enter event carries no position, so the cursor is placed first. `y` counts
		// from the table's top, header included.
		QCursor::setPos(table.mapToGlobal(QPoint(50, y)));
		auto e = QEvent(QEvent::Enter);
		QCoreApplication::sendEvent(&table, &e);
		return table.tableHoverRow();
	}
	[[nodiscard]] int header() const {
		return table.horizontalHeader()->height();
	}
	[[nodiscard]] int paintsAfter(auto &&action) {
		// Paints still pending from earlier steps must be through before the count starts.
		Flush();
		counter.paints = 0;
		action();
		Flush();
		return counter.paints;
	}

	HoverEventTableWidget table;
	PaintCounter counter;
};

TEST(HoverEventTableWidgetTest, EnterPicksTheRowUnderThePointer) {
	auto f = Fixture();
	const auto row0 = f.table.rowHeight(0);
	const auto row1 = f.table.rowHeight(1);
	const auto rows = row0 + row1 + f.table.rowHeight(2);
	// Keeps the probe 5 pixels below the last row inside the table.
	ASSERT_LT(f.header() + rows + 10, f.table.height());

	EXPECT_EQ(f.enterAt(f.header() + row0 + row1 / 2), 1);
	EXPECT_EQ(f.enterAt(f.header() + 1), 0);
	EXPECT_EQ(f.enterAt(f.header() / 2), -1);
	EXPECT_EQ(f.enterAt(f.header() + row0 + 1), 1);
	EXPECT_EQ(f.enterAt(f.header() + rows + 5), -1);
	EXPECT_EQ(f.enterAt(f.header() + rows - 1), 2);

	auto leave = QEvent(QEvent::Leave);
	QCoreApplication::sendEvent(&f.table, &leave);
	EXPECT_EQ(f.table.tableHoverRow(), -1);

	f.table.setRowCount(0);
	EXPECT_EQ(f.enterAt(f.header() + 1), -1);
}

TEST(HoverEventTableWidgetTest, RepaintsOnlyOnAChange) {
	auto f = Fixture();
	EXPECT_GT(f.paintsAfter([&] { f.table.setTableHoverRow(1); }), 0);
	EXPECT_EQ(f.table.tableHoverRow(), 1);
	EXPECT_EQ(f.paintsAfter([&] { f.table.setTableHoverRow(1); }), 0);
	EXPECT_GT(f.paintsAfter([&] { f.table.setTableHoverRow(2); }), 0);
	// Row 3 is one past the last of three and is stored as -1. That differs from 2, so it
	// repaints; -5 then also means -1 and changes nothing.
	EXPECT_GT(f.paintsAfter([&] { f.table.setTableHoverRow(3); }), 0);
	EXPECT_EQ(f.table.tableHoverRow(), -1);
	EXPECT_EQ(f.paintsAfter([&] { f.table.setTableHoverRow(-5); }), 0);
	EXPECT_EQ(f.table.tableHoverRow(), -1);
	EXPECT_GT(f.paintsAfter([&] { f.table.setTableHoverRow(0); }), 0);
	f.table.setRowCount(1);
	EXPECT_GT(f.paintsAfter([&] { f.table.setTableHoverRow(2); }), 0);
	EXPECT_EQ(f.table.tableHoverRow(), -1);
}

// A body that declares nothing.
class EmptyBody final : public Dialog::Content {
protected:
	void prepare() override {
	}
};

TEST(DialogContentTest, ParentResizedDoesNothingByDefault) {
	auto content = EmptyBody();
	content.resize(50, 40);
	content.parentResized();
	EXPECT_EQ(content.size(), QSize(50, 40));
}

} // namespace
