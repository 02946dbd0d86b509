/*
 * Drives a table through its overlay, menu, headers and corner with simulated pointer events, and
 * checks the signals, sizes and undo steps that result. Most tests start from a fixture that grows
 * the default table to the wanted grid, empties the undo stack and selects the table, so counts of
 * commands start at zero. Two helpers render a scene and look for a colour in it, for the tests
 * about what is painted. Points pass from overlay, table or viewport coordinates to the scene
 * before the canvas uses them.
 */
#include "table_fixture.h"

#include "Graphics/Item/table_delegate.h"
#include "Graphics/Item/table_helper.h"
#include "Graphics/Item/table_overlay.h"
#include "Graphics/Item/table_parts.h"
#include "styles/style_Graphics.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsSceneContextMenuEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;

struct OverlayFixture : TableCanvas {
	explicit OverlayFixture(int rows = 2, int columns = 3) {
		// A new table is 2 by 2, so only the difference is added: for 2 rows and 3 columns that is
		// no row and one column of 80. Counts below 2 would make the difference negative.
		table->insertRow(table->rowCount(), rows - table->rowCount(), 40);
		table->insertColumn(table->columnCount(), columns - table->columnCount(), 80);
		// Clearing comes after the growth, so a test that counts commands sees just its own.
		stack()->clear();
		selectTable();
	}
	[[nodiscard]] OverlayItem *overlay() const {
		return table->overlayItem();
	}
	[[nodiscard]] QPointF sceneOf(QPointF overlayPoint) const {
		return overlay()->mapToScene(overlayPoint);
	}
	// Hovers an insert point and clicks the badge that shows there.
	void clickInsert(QPointF point) {
		canvas.hover(sceneOf(point));
		// The badge's place is known only after the hover, so its rectangle is read here and not
		// before. A failed assertion leaves this method alone; the calling test goes on.
		const auto badge = overlay()->hoverIconRect();
		ASSERT_FALSE(badge.isEmpty());
		canvas.click(sceneOf(badge.center()));
	}
};

// One index covers both kinds of boundary, columns first. With 3 columns the column points take 0
// to 3, so row point 2 becomes 4 + 2 = 6.
TEST(TableOverlay, HoverIndicesNameColumnsThenRows) {
	auto f = OverlayFixture(2, 3);
	const auto overlay = f.overlay();
	ASSERT_EQ(overlay->columnInsertPoints().size(), 4u);
	ASSERT_EQ(overlay->rowInsertPoints().size(), 3u);
	auto columns = std::vector<int>();
	auto rows = std::vector<int>();
	auto order = QString();
	auto lifetime = rpl::lifetime();
	overlay->hoveredColumnBoundary() | rpl::start_with_next([&](int i) {
		columns.push_back(i);
		order += 'c';
	}, lifetime);
	overlay->hoveredRowBoundary() | rpl::start_with_next([&](int j) {
		rows.push_back(j);
		order += 'r';
	}, lifetime);

	overlay->checkHover(overlay->columnInsertPoints()[3].center());
	EXPECT_EQ(overlay->hoverIndex(), 3);
	EXPECT_EQ(f.widget()->hoverInsertColumn(), 3);
	overlay->checkHover(overlay->rowInsertPoints()[2].center());
	EXPECT_EQ(overlay->hoverIndex(), 6);
	// Going from a column point to a row point first reports -1 for the column and then the row,
	// hence two column signals before the single row signal.
	EXPECT_EQ(columns, (std::vector{ 3, -1 }));
	EXPECT_EQ(rows, (std::vector{ 2 }));
	EXPECT_EQ(order, "ccr");
	EXPECT_EQ(f.widget()->hoverInsertRow(), 2);
	// The badge keeps the hover while the pointer is on it.
	overlay->checkHover(overlay->hoverIconRect().center());
	EXPECT_EQ(overlay->hoverIndex(), 6);
	overlay->checkHover(QPointF(-1000., -1000.));
	EXPECT_EQ(overlay->hoverIndex(), -1);
	EXPECT_EQ(rows.back(), -1);
	EXPECT_TRUE(overlay->isInsertIconArea(overlay->columnInsertPoints()[1].center()));
	f.table->setLocked(true);
	EXPECT_FALSE(overlay->isInsertIconArea(overlay->columnInsertPoints()[1].center()));
}

TEST(TableOverlay, BadgesInsertNextToTheirBoundaryUpToTen) {
	auto f = OverlayFixture(4, 2);
	f.table->setRowHeight(0, 44, true);
	f.table->setRowHeight(3, 66, true);
	f.clickInsert(f.overlay()->rowInsertPoints()[0].center());
	ASSERT_EQ(f.table->rowCount(), 5);
	// The row put in at the top boundary takes the height of the row below it, 44. At the bottom
	// boundary there is no row below, and the new last row has the 66 of the row above.
	EXPECT_EQ(f.rowHeights(), (std::vector{ 44, 44, 40, 40, 66 }));
	f.clickInsert(f.overlay()->rowInsertPoints()[5].center());
	EXPECT_EQ(f.rowHeights().back(), 66);
	f.clickInsert(f.overlay()->columnInsertPoints()[0].center());
	EXPECT_EQ(f.table->columnCount(), 3);
	EXPECT_EQ(f.stack()->count(), 3);

	f.table->insertRow(f.table->rowCount(), 10 - f.table->rowCount(), 40);
	// The count is taken after the direct insertion, so the comparison covers the refused click
	// alone: a full table shows the toast and pushes no command.
	const auto pushed = f.stack()->count();
	f.clickInsert(f.overlay()->rowInsertPoints()[3].center());
	EXPECT_EQ(f.table->rowCount(), 10);
	EXPECT_EQ(f.stack()->count(), pushed);
	EXPECT_EQ(ToastTexts(f.canvas.mainWidget()), (QStringList{ "Maximum 10 rows" }));
}

TEST(TableOverlay, TheHandleResizesAndTheLockIconClicksOnlyInside) {
	auto f = OverlayFixture(2, 2);
	auto finished = 0;
	auto lifetime = rpl::lifetime();
	f.overlay()->resizeFinished() | rpl::start_with_next([&](rpl::empty_value) {
		++finished;
	}, lifetime);
	const auto width = f.table->rect().width();
	const auto handle = f.table->mapToScene(f.table->bottomRightRect().center());
	f.canvas.drag(handle, handle + QPointF(15., -5.));
	EXPECT_EQ(finished, 1);
	EXPECT_EQ(f.table->rect().width(), width + 15.);
	// The 15 dots are shared out in whole numbers: 160 + 15 = 175 gives 87 and 88. The upward 5
	// has no effect, as both rows are already at their minimum of 40.
	EXPECT_EQ(f.columnWidths(), (std::vector{ 87, 88 }));
	EXPECT_EQ(f.rowHeights(), (std::vector{ 40, 40 }));
	EXPECT_EQ(f.table->minimumSize(), f.table->implMinimumSize());

	f.table->setLocked(true);
	f.canvas.settle();
	auto clicks = 0;
	f.table->lockIconClicked() | rpl::start_with_next([&](rpl::empty_value) {
		++clicks;
	}, lifetime);
	const auto icon = f.table->mapToScene(f.table->lockIconRect().center());
	f.canvas.press(icon);
	// A press on the icon counts as a click only if the release is on it too; here the release is
	// 60 dots away in both directions.
	f.canvas.release(icon + QPointF(60., 60.));
	EXPECT_EQ(clicks, 0);
	f.canvas.click(icon);
	EXPECT_EQ(clicks, 1);
}

TEST(TableOverlay, ChromeWaitsForTheReleaseAndLeavesMultipleSelections) {
	auto f = TableCanvas();
	const auto header = f.widget()->horizontalHeader();
	const auto cell = f.sceneAt(f.cellCentre(0, 0));
	f.canvas.press(cell);
	EXPECT_TRUE(f.table->isSelected());
	// The press already selects the table, but the headers stay hidden until the button is up.
	EXPECT_TRUE(header->isHidden());
	f.canvas.release(cell);
	f.canvas.settle();
	EXPECT_FALSE(header->isHidden());
	EXPECT_FALSE(f.widget()->topLeftWidget()->isHidden());

	f.selectCells(0, 0, 0, 0);
	auto other = std::make_unique<PlainElement>();
	const auto second = f.canvas.add(std::move(other), QRectF(400., 300., 40., 40.));
	second->setSelected(true);
	f.table->setSelected(true);
	f.canvas.settle();
	EXPECT_TRUE(f.table->isMultiSelection());
	EXPECT_TRUE(header->isHidden());
	// Joining a multiple selection also drops the selected cells. The headers return once the
	// table is the only element selected.
	EXPECT_TRUE(f.table->selectedItems().isEmpty());
	second->setSelected(false);
	f.canvas.settle();
	EXPECT_FALSE(header->isHidden());

	// Locked: no chrome at all.
	f.table->setLocked(true);
	EXPECT_TRUE(header->isHidden());
	EXPECT_TRUE(f.widget()->toolView()->isHidden());
}

TEST(TableOverlay, TheMenuShowsTheEntriesTheSelectionAllows) {
	auto f = OverlayFixture(3, 3);
	const auto open = [&](std::function<void(QMenu*)> check) {
		auto seen = false;
		// The check is queued before the event is sent, because the menu runs its own event loop
		// inside sendEvent. The timer fires in that loop and closes the menu, which lets sendEvent
		// return; seen then proves that the menu was open.
		QTimer::singleShot(0, [&] {
			const auto menu = Table::SharedMenu();
			ASSERT_NE(menu, nullptr);
			check(menu);
			seen = true;
			menu->close();
		});
		auto e = QGraphicsSceneContextMenuEvent(QEvent::GraphicsSceneContextMenu);
		e.setPos(f.table->contentRect().center());
		e.setScenePos(f.table->mapToScene(e.pos()));
		f.canvas.scene()->sendEvent(f.table, &e);
		EXPECT_TRUE(seen);
	};
	const auto visible = [](QMenu *menu) {
		auto result = QStringList();
		for (const auto action : menu->actions()) {
			if (!action->isSeparator() && action->isVisible()) {
				result.push_back(action->text());
			}
		}
		return result;
	};
	f.selectCells(1, 1, 1, 1);
	open([&](QMenu *menu) {
		// A single cell can be neither merged nor split, so two of the eight actions are hidden
		// and six remain.
		EXPECT_EQ(visible(menu).size(), 6);
		EXPECT_FALSE(visible(menu).contains("Merge cells"));
		EXPECT_FALSE(visible(menu).contains("Split cells"));
		EXPECT_EQ(menu->parentWidget(), f.canvas.mainWidget());
	});
	f.selectCells(0, 0, 1, 1);
	open([&](QMenu *menu) {
		EXPECT_TRUE(visible(menu).contains("Merge cells"));
		EXPECT_FALSE(visible(menu).contains("Split cells"));
	});
	// The same block of cells now offers the opposite entry, since the span turns it into one
	// merged cell.
	f.table->setSpan(0, 0, 2, 2);
	f.selectCells(0, 0, 1, 1);
	open([&](QMenu *menu) {
		EXPECT_FALSE(visible(menu).contains("Merge cells"));
		EXPECT_TRUE(visible(menu).contains("Split cells"));
	});
	// A chosen entry runs on the table that opened the menu.
	f.selectCells(2, 0, 2, 0);
	open([&](QMenu *menu) {
		menu->actions().front()->trigger();
	});
	EXPECT_EQ(f.table->rowCount(), 4);
	// No menu without a cell selection.
	f.table->clearSelection();
	auto e = QGraphicsSceneContextMenuEvent(QEvent::GraphicsSceneContextMenu);
	e.setPos(f.table->contentRect().center());
	f.canvas.scene()->sendEvent(f.table, &e);
	// The event is accepted even though no menu opens.
	EXPECT_TRUE(e.isAccepted());
	// Actions outside the table of eight do nothing.
	f.table->menuAction(TableMenuAction(42));
	// The one command is the row insertion triggered from the menu; setting the span directly and
	// the unknown action added none.
	EXPECT_EQ(f.stack()->count(), 1);
}

// Each channel may differ by up to 39 from the ink, so smoothed edges of text and lines still
// count, while mostly transparent pixels do not. The area's last row and column are included, and
// it must lie inside the image.
[[nodiscard]] bool HasInk(const QImage &image, const QRect &area, const QColor &ink) {
	for (auto y = area.top(); y <= area.bottom(); ++y) {
		for (auto x = area.left(); x <= area.right(); ++x) {
			const auto color = image.pixelColor(x, y);
			if (std::abs(color.red() - ink.red()) < 40
				&& std::abs(color.green() - ink.green()) < 40
				&& std::abs(color.blue() - ink.blue()) < 40
				&& color.alpha() > 200) {
				return true;
			}
		}
	}
	return false;
}

QImage Render(Graphics::Scene *scene, const QRectF &area) {
	auto image = QImage(area.size().toSize(), QImage::Format_ARGB32);
	// A new image has undefined pixels, so it is filled first; otherwise chance values could pass
	// for ink.
	image.fill(Qt::white);
	auto p = QPainter(&image);
	scene->render(&p, QRectF(QPointF(), area.size()), area);
	// The painter has to let go of the image before it is returned.
	p.end();
	return image;
}

TEST(TableOverlay, APrintRenderShowsOnlyTheCellsAndABlackFrame) {
	auto scene = Graphics::Scene(MakeHeader(80., 60.), nullptr, true, true);
	auto context = ReadContext();
	context.printRendering = true;
	auto record = TableRecord(2, 2);
	auto table = dynamic_cast<Table*>(BuildFromRecord(record, context).release());
	ASSERT_NE(table, nullptr);
	scene.addItem(table);
	table->setSelected(false);
	QApplication::processEvents();
	const auto cells = table->sceneContentRect();
	// The margins put the corner of the cells at 30, 70 in the image. The frame is looked for from
	// there, and the space above is checked down to row 65, which keeps four rows clear of the
	// frame.
	const auto image = Render(&scene, cells.adjusted(-30., -70., 30., 30.));
	const auto theme = st::themeColor->c;
	EXPECT_FALSE(HasInk(image, image.rect(), theme));
	// The frame is black; nothing is drawn above the cells (no headers).
	EXPECT_TRUE(HasInk(image, QRect(30, 70, 3, 40), Qt::black));
	EXPECT_FALSE(HasInk(image, QRect(0, 0, image.width(), 66), Qt::black));
	EXPECT_FALSE(HasInk(image, QRect(0, 0, image.width(), 66), st::defaultTableItem.topLeftBg->c));
}

TEST(TableOverlay, StoredLinesAreDrawnUntilTheCellIsEdited) {
	auto record = TableRecord(1, 1, 160, 80);
	record["formAttribution"][0]["text"] = "";
	record["formAttribution"][0]["stringList"] = { "MMMM" };
	auto f = TableCanvas(record);
	ASSERT_NE(f.table, nullptr);
	// The text itself is empty, so ink in this 80 by 20 box around the centre can only come from
	// the stored line.
	const auto area = QRect(f.cellCentre(0, 0) - QPoint(40, 10), QSize(80, 20));
	const auto shot = [&] {
		auto image = QImage(f.widget()->viewport()->size(), QImage::Format_ARGB32);
		image.fill(Qt::white);
		f.widget()->viewport()->render(&image);
		return image;
	};
	EXPECT_TRUE(HasInk(shot(), area, Qt::black));
	f.table->item(0, 0)->setText("");
	// Setting the text does not end the drawing of stored lines here; the state is cleared
	// separately, and then the empty text is what gets painted.
	clearJsonInitDrawState(f.table->item(0, 0));
	EXPECT_FALSE(HasInk(shot(), area, Qt::black));
}

TEST(TableOverlay, TheCornerMovesASelectedTableAndCellsDoNot) {
	auto f = OverlayFixture(2, 2);
	const auto header = f.widget()->horizontalHeader();
	const auto corner = f.widget()->topLeftWidget();
	const auto start = f.table->pos();
	// The corner's geometry counts from the widget, and sceneAt adds the viewport's offset, so
	// that offset is taken off beforehand.
	const auto handle = f.sceneAt(
		corner->geometry().center() - f.widget()->viewport()->pos());
	ASSERT_TRUE(f.table->hitMoveAreaTest(handle));
	f.canvas.press(handle);
	f.canvas.move(handle + QPointF(10., 5.));
	f.canvas.move(handle + QPointF(20., 10.));
	// Headers and overlay are hidden while the table is being moved and come back after the
	// release.
	EXPECT_TRUE(header->isHidden());
	EXPECT_FALSE(f.overlay()->isVisible());
	f.canvas.release(handle + QPointF(20., 10.));
	f.canvas.settle();
	EXPECT_EQ(f.table->pos(), start + QPointF(20., 10.));
	EXPECT_FALSE(header->isHidden());
	EXPECT_TRUE(f.overlay()->isVisible());

	const auto moved = f.table->pos();
	const auto cell = f.sceneAt(f.cellCentre(0, 0));
	EXPECT_FALSE(f.table->hitMoveAreaTest(cell));
	f.canvas.drag(cell, cell + QPointF(60., 40.));
	EXPECT_EQ(f.table->pos(), moved);
	// The drag from the first cell's centre, about 40, 20 in the grid, ends near 100, 60. That is
	// in row 1, column 1, so it selects all four cells and leaves the table in place.
	EXPECT_EQ(f.table->selectedItems().size(), 4);
}

} // namespace
