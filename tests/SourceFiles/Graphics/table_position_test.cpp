// A table's position names its grid: the position bar's box, X 0 and Y 0,
// the stored "x" and "y" and the printed page all put the cells' outer
// corner at the same point, and the header strips lie outside it.
#include "table_fixture.h"

#include "Graphics/graphics_template.h"
#include "Graphics/Item/table_parts.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/info_custom_spin_box.h"
#include "Graphics/widgets/item_base_info.h"

#include <QtGui/QImage>
#include <QtWidgets/QHeaderView>

#include <gtest/gtest.h>

namespace test::graphics {
namespace {

using Graphics::ItemBaseInfo;

// The first dark pixel, row by row, of the image's top-left corner.
[[nodiscard]] QPoint FirstInk(const QImage &image) {
	for (auto y = 0; y != std::min(image.height(), 80); ++y) {
		for (auto x = 0; x != std::min(image.width(), 80); ++x) {
			if (qGray(image.pixel(x, y)) < 128) {
				return QPoint(x, y);
			}
		}
	}
	return QPoint(-1, -1);
}

// The label's page as the print path renders it from the document.
[[nodiscard]] QImage PrintedPage(Graphics::Scene *scene) {
	const auto stock = scene->currentLabel();
	const auto header = std::make_shared<Graphics::Template>(
		stock.labelName,
		stock);
	auto print = Graphics::Scene(
		header,
		scene->contentsJson(0, false),
		1.f,
		1,
		nullptr,
		false,
		true);
	print.setCurrentLabel(stock);
	return print.toImage(
		1.0,
		false,
		QImage(),
		QSize(int(stock.width * 8), int(stock.height * 8)));
}

TEST(TablePosition, XAndYZeroPutTheGridAtTheCorner) {
	auto t = TableCanvas();
	t.selectTable();
	ASSERT_TRUE(t.widget()->horizontalHeader()->isVisible());
	const auto scene = t.canvas.scene();
	auto bar = ItemBaseInfo(nullptr);
	const auto shown = [&](ItemBaseInfo::Field field) {
		bar.onSelectedItemsChanged(scene->selectedItemList(true));
		return bar.field(field)->value();
	};
	// The box is the grid: 160 x 80 dots, 20 x 10 mm, strips left out.
	EXPECT_DOUBLE_EQ(shown(ItemBaseInfo::Width), 20.);
	EXPECT_DOUBLE_EQ(shown(ItemBaseInfo::Height), 10.);

	// X 0 and Y 0 from where the grid is (the bar shows 0.1 mm steps).
	const auto was = t.table->sceneContentRect().topLeft();
	EXPECT_NEAR(shown(ItemBaseInfo::X) * 8., was.x(), 0.41);
	EXPECT_NEAR(shown(ItemBaseInfo::Y) * 8., was.y(), 0.41);
	scene->baseInfoChanged({ 1, was.x(), 0. });
	scene->baseInfoChanged({ 2, was.y(), 0. });
	t.canvas.settle();
	EXPECT_DOUBLE_EQ(shown(ItemBaseInfo::X), 0.);
	EXPECT_DOUBLE_EQ(shown(ItemBaseInfo::Y), 0.);
	EXPECT_EQ(t.table->sceneContentRect(), QRectF(0., 0., 160., 80.));
	// The header strips stand out of the label, left of and above it.
	const auto strip = t.widget()->verticalHeader();
	EXPECT_LT(t.table->mapToScene(t.table->proxyWidget()->mapToParent(
		QPointF(strip->mapTo(t.widget(), QPoint()))
	)).x(), 0.);

	// Stored and printed at the same corner.
	const auto record = t.table->serialization();
	EXPECT_EQ(record.value("x", -1.), 0.);
	EXPECT_EQ(record.value("y", -1.), 0.);
	EXPECT_EQ(FirstInk(PrintedPage(scene)), QPoint(0, 0));
	scene->clearSelection();
	t.canvas.settle();
	EXPECT_EQ(FirstInk(PrintedPage(scene)), QPoint(0, 0));
}

TEST(TablePosition, AStoredTableKeepsItsGridWhereItsRecordPutsIt) {
	for (const auto &[x, y] : { std::pair{ 0, 0 }, std::pair{ 24, 16 } }) {
		SCOPED_TRACE(x);
		auto record = TableRecord(2, 3);
		record["x"] = x;
		record["y"] = y;
		auto t = TableCanvas(record);
		ASSERT_NE(t.table, nullptr);
		EXPECT_EQ(t.table->sceneContentRect().topLeft(), QPointF(x, y));
		EXPECT_EQ(FirstInk(PrintedPage(t.canvas.scene())), QPoint(x, y));
		// Selected, with its strips shown, it stays where it was.
		t.selectTable();
		EXPECT_EQ(t.table->sceneContentRect().topLeft(), QPointF(x, y));
		const auto written = t.table->serialization();
		EXPECT_EQ(written.value("x", -1.), double(x));
		EXPECT_EQ(written.value("y", -1.), double(y));
	}
}

} // namespace
} // namespace test::graphics
