// A template's preview picture is the label as printed: no editor mark of
// the selection shows in it.
#include "main_fixture.h"

#include "Graphics/Item/item_qrcode.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/table_widget.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "main_widget/main_widget.h"
#include "main_widget/main_window.h"
#include "support/settle.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QHeaderView>

#include <gtest/gtest.h>

namespace {

using test::main::Fixture;

// The page the print path renders of the label's document: a print scene
// built from the document, its printable area at the editor's dots.
[[nodiscard]] QImage PrintedPage(Graphics::View *view) {
	const auto source = view->Scene();
	const auto stock = source->currentLabel();
	const auto header = std::make_shared<Graphics::Template>(
		stock.labelName,
		stock);
	header->setPageDirect(view->Template()->getPageDirect());
	auto scene = Graphics::Scene(
		header,
		source->contentsJson(0, false),
		1.f,
		1,
		nullptr,
		false,
		true);
	scene.setCurrentLabel(stock);
	const auto size = QSize(
		int(stock.width * 8) - int(stock.editLeft * 8) - int(stock.editRight * 8),
		int(stock.height * 8) - int(stock.editTop * 8) - int(stock.editBottom * 8));
	return scene.toImage(1.0, false, QImage(), size)
		.convertToFormat(QImage::Format_RGB32);
}

[[nodiscard]] int DifferentPixels(const QImage &a, const QImage &b) {
	auto result = 0;
	for (auto y = 0; y != a.height(); ++y) {
		for (auto x = 0; x != a.width(); ++x) {
			result += (a.pixel(x, y) != b.pixel(x, y)) ? 1 : 0;
		}
	}
	return result;
}

TEST(PreviewPictureTest, SavedWithASelectedTableItIsThePrintedLabel) {
	auto fixture = Fixture();
	fixture.open();
	const auto view = fixture.view(0);
	const auto scene = view->Scene();
	auto stock = scene->currentLabel();
	// The printed area is the whole label.
	stock.editLeft = stock.editTop = stock.editRight = stock.editBottom = 0.f;
	scene->setCurrentLabel(stock);

	const auto text = new Graphics::Item::Text(
		QPointF(),
		"Pantry",
		false,
		false,
		false,
		false,
		false);
	scene->addItem(text);
	text->setPos(16., 8.);
	const auto code = new Graphics::Item::QrCode(
		QPointF(),
		false,
		false,
		false,
		nullptr);
	scene->addItem(code);
	code->setPos(260., 20.);
	const auto table = new Graphics::Item::Table(QPointF(), nullptr);
	scene->addItem(table);
	table->setPos(40., 60.);
	table->item(0, 0)->setText("A1");

	// The table selected by a click on one of its cells, the cell chosen.
	scene->clearSelection();
	test::Settle(static_cast<QWidget*>(fixture.window()));
	const auto cell = table->mapToScene(table->contentRect().center()
		+ QPointF(30., 10.));
	QTest::mouseClick(
		view->viewport(),
		Qt::LeftButton,
		Qt::NoModifier,
		view->mapFromScene(cell));
	test::Settle(static_cast<QWidget*>(fixture.window()));
	if (!table->isSelected()) {
		table->setSelected(true);
	}
	if (table->selectedItems().isEmpty()) {
		table->setSelectedItems({ table->item(1, 1) });
	}
	test::Settle(static_cast<QWidget*>(fixture.window()));
	ASSERT_TRUE(table->isSelected());
	ASSERT_TRUE(table->tableWidget()->horizontalHeader()->isVisible());
	view->setSaved(false);

	fixture.dialogName = "Preview";
	ASSERT_TRUE(fixture.main()->save());
	const auto info = QFileInfo(view->Template()->filename());
	const auto picture = QImage(info.absolutePath() + '/'
		+ info.completeBaseName() + ".png").convertToFormat(QImage::Format_RGB32);
	ASSERT_FALSE(picture.isNull());

	const auto printed = PrintedPage(view);
	ASSERT_EQ(picture.size(), printed.size());
	EXPECT_EQ(DifferentPixels(picture, printed), 0);

	// The editor keeps its selection and chrome.
	EXPECT_TRUE(table->isSelected());
	EXPECT_TRUE(table->tableWidget()->horizontalHeader()->isVisible());
}

} // namespace
