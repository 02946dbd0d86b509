/*
 * Checks which page the side panel shows for a selection, how the tabs follow it, and how a page
 * is lent to the spreadsheet or serial-number page and returned. A table of selections runs
 * through a new panel each time, and two further tests follow one panel through several
 * selections. The elements carry their binding as constructor flags, and the panel is handed the
 * selection directly, so the scene's own selection plays no part.
 */
#include "Graphics/Item/item_address.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_image.h"
#include "Graphics/Item/item_line.h"
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/Item/item_rfid.h"
#include "Graphics/Item/item_serial_number.h"
#include "Graphics/Item/item_shape.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/Item/item_time.h"
#include "panel_fixture.h"
#include "panels/data_pages.h"
#include "panels/label_info.h"
#include "panels/text_page.h"
#include "ui/widgets/push_button.h"

#include <QtTest/QTest>
#include <QtWidgets/QStackedWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Graphics::Item;
using RightBar::PageType;

// Builds the elements of a selection into the fixture's scene.
using Maker = std::function<QList<QGraphicsItem*>(test::PanelFixture&)>;

[[nodiscard]] Text *MakeText(
		test::PanelFixture &f,
		bool excel = false,
		bool serial = false) {
	// The third argument marks the text as bound to a spreadsheet and the fifth as bound to a
	// serial number; the panel's choice of page depends on them.
	return f.add(new Text(QPointF(), "abc", excel, false, serial, false, false));
}

[[nodiscard]] Image *MakeImage(test::PanelFixture &f, bool mirror = false) {
	const auto image = f.add(new Image(QPointF(), f.scene()->Template(), nullptr));
	image->setIsMirrorSelected(mirror);
	return image;
}

// Page 0 stands for a selection without a page of its own, and inside is the page expected within
// the shown one, with -1 for no such check. An empty title also means that the label tab must be
// the checked one.
struct DispatchCase {
	const char *name = nullptr;
	Maker selection;
	int page = 0;
	int inside = -1;
	QString title;
};

TEST(RightBarTest, DispatchTable) {
	const auto cases = std::vector<DispatchCase>{
		{ "empty", [](auto&) { return QList<QGraphicsItem*>(); }, 0, -1, "" },
		{ "text", [](auto &f) {
			return QList<QGraphicsItem*>{ MakeText(f) };
		}, PageType::TextPage, -1, "Text" },
		{ "bound text", [](auto &f) {
			return QList<QGraphicsItem*>{ MakeText(f, true) };
		}, PageType::ExcelPage, PageType::TextPage, "Text" },
		{ "bound bar code", [](auto &f) {
			return QList<QGraphicsItem*>{
				f.add(new BarCode(QPointF(), true, false, false, nullptr)) };
		}, PageType::ExcelPage, PageType::BarCodePage, "Barcode" },
		{ "bound 2-D code", [](auto &f) {
			return QList<QGraphicsItem*>{
				f.add(new QrCode(QPointF(), true, false, false, nullptr)) };
		}, PageType::ExcelPage, PageType::QrCodePage, "QR code" },
		{ "bound RFID", [](auto &f) {
			return QList<QGraphicsItem*>{ f.add(new Rfid(true, false)) };
		}, PageType::ExcelPage, PageType::RfidPage, "RFID" },
		{ "bar code on a serial number", [](auto &f) {
			return QList<QGraphicsItem*>{
				f.add(new BarCode(QPointF(), false, true, false, nullptr)) };
		}, PageType::SerialNumberPage, PageType::BarCodePage, "Serial No." },
		{ "serial-number element", [](auto &f) {
			return QList<QGraphicsItem*>{
				f.add(new Graphics::Item::SerialNumber(QPointF())) };
		}, PageType::SerialNumberPage, -1, "Serial No." },
		{ "bound both ways", [](auto &f) {
			// With both bindings the spreadsheet page takes precedence over the serial-number
			// page.
			return QList<QGraphicsItem*>{ MakeText(f, true, true) };
		}, PageType::ExcelPage, PageType::TextPage, "Text" },
		{ "one of two texts bound", [](auto &f) {
			// Two texts share a page only if their bindings agree; with one bound and one free the
			// panel falls back to page 0.
			return QList<QGraphicsItem*>{ MakeText(f, true), MakeText(f) };
		}, 0, -1, "" },
		{ "image and text", [](auto &f) {
			return QList<QGraphicsItem*>{ MakeImage(f), MakeText(f) };
		}, 0, -1, "" },
		{ "two images", [](auto &f) {
			return QList<QGraphicsItem*>{ MakeImage(f), MakeImage(f) };
		}, 0, -1, "" },
		{ "image and its mirror copy", [](auto &f) {
			// The mirror copy does not count as a second image, so this pair gets the image page
			// while two plain images do not.
			return QList<QGraphicsItem*>{ MakeImage(f), MakeImage(f, true) };
		}, PageType::ImagePage, -1, "Sticker" },
		{ "table and text", [](auto &f) {
			return QList<QGraphicsItem*>{
				f.add(new Table(QPointF(), nullptr)),
				MakeText(f) };
		}, 0, -1, "" },
		{ "address", [](auto &f) {
			// An address has a page but no title, so the label tab stays checked and the last page
			// type stays 0 although the address page is shown.
			return QList<QGraphicsItem*>{
				f.add(new Address(QPointF(), "Street")) };
		}, PageType::AddressPage, -1, "" },
		{ "time", [](auto &f) {
			return QList<QGraphicsItem*>{ f.add(new Time(QPointF())) };
		}, PageType::TimePage, -1, "Time" },
		{ "line", [](auto &f) {
			return QList<QGraphicsItem*>{
				f.add(new Line(QLineF(0, 0, 50, 0), nullptr)) };
		}, PageType::LinePage, -1, "Line" },
		{ "shape", [](auto &f) {
			return QList<QGraphicsItem*>{
				f.add(new Shape(QPointF(), QSize(40, 40), nullptr)) };
		}, PageType::ShapePage, -1, "Shape" },
	};
	for (const auto &[name, selection, page, inside, title] : cases) {
		SCOPED_TRACE(name);
		// A new panel for each case, so that neither a page lent out nor a remembered page type
		// carries over from the case before.
		auto f = test::PanelFixture();
		const auto bar = f.bar();
		const auto titles = bar->titleBar();
		bar->onSelectedItemsChanged(selection(f));
		EXPECT_EQ(bar->currentPageType(), page);
		EXPECT_EQ(bar->pageStack()->currentWidget(), bar->getPage(page));
		EXPECT_EQ(titles->pageTab()->text(), title);
		EXPECT_EQ(titles->labelTab()->isChecked(), title.isEmpty());
		EXPECT_EQ(titles->pageTab()->isChecked(), !title.isEmpty());
		if (inside >= 0) {
			// A page shown inside another one can still be found by its type, and it must be the
			// very object the outer page reports.
			const auto own = bar->getPage(inside);
			ASSERT_NE(own, nullptr);
			const auto excel = dynamic_cast<RightBar::Excel*>(
				bar->currentPage());
			const auto serial = dynamic_cast<RightBar::SerialNumber*>(
				bar->currentPage());
			// In the table a page inside occurs only with the spreadsheet and serial-number pages,
			// so when the first cast gives null the second one applies.
			EXPECT_EQ(
				excel ? excel->currentPage() : serial->currentPage(),
				own);
		}
		if (title.isEmpty()) {
			EXPECT_EQ(titles->lastPageType(), 0);
		}
		// Selecting alone must not record a call or a usage event, nor push an undo command.
		EXPECT_TRUE(f.quiet());
	}
}

TEST(RightBarTest, EmbeddedPageComesBackAndTabsReturn) {
	auto f = test::PanelFixture();
	const auto bar = f.bar();
	const auto textPage = bar->getPage(PageType::TextPage);
	bar->onSelectedItemsChanged({ MakeText(f, true) });
	// QStackedWidget::indexOf() gives -1 for a widget it does not hold: the text page has moved
	// into the spreadsheet page.
	EXPECT_LT(bar->pageStack()->indexOf(textPage), 0);

	bar->onSelectedItemsChanged({ MakeText(f) });
	// A free text needs the page by itself, so the same object must be back in the stack, with its
	// content field available again.
	EXPECT_GE(bar->pageStack()->indexOf(textPage), 0);
	EXPECT_EQ(bar->currentPage(), textPage);
	const auto text = dynamic_cast<RightBar::Text*>(textPage);
	EXPECT_FALSE(text->inner()->isContentHidden());

	// The label tab shows the label settings, the page tab goes back.
	const auto titles = bar->titleBar();
	QTest::mouseClick(titles->labelTab(), Qt::LeftButton);
	EXPECT_EQ(bar->currentPageType(), PageType::LabelInfoPage);
	// The page tab keeps its title while the label settings are shown, which is what lets the next
	// click return to the text page without a new selection.
	EXPECT_EQ(titles->pageTab()->text(), "Text");
	QTest::mouseClick(titles->pageTab(), Qt::LeftButton);
	EXPECT_EQ(bar->currentPage(), textPage);

	// An undo notice reaches the shown page only.
	bar->onSelectedItemsChanged({ MakeText(f, true) });
	const auto excel = dynamic_cast<RightBar::Excel*>(bar->currentPage());
	ASSERT_NE(excel, nullptr);
	EXPECT_EQ(excel->bindGraphicsType(), Core::GraphicsType::Text);
	bar->setExcelPreviewContent("row 2");
	EXPECT_EQ(excel->excelContent(), "row 2");
	// Clearing the selection takes the spreadsheet page off the screen, so the next preview text
	// must not reach it.
	bar->onSelectedItemsChanged({});
	bar->setExcelPreviewContent("row 3");
	EXPECT_EQ(excel->excelContent(), "row 2"); // Hidden: nothing.
}

TEST(RightBarTest, CablePanelHasTextAndLabelPagesOnly) {
	auto f = test::PanelFixture(
		RightBar::CableConfig(),
		Graphics::View::EditorKind::Cable);
	const auto bar = f.bar();
	EXPECT_EQ(bar->getPage(PageType::ExcelPage), nullptr);
	// The text is marked as bound to a spreadsheet, but this panel has no such page, so the plain
	// text page is shown with its content field.
	bar->onSelectedItemsChanged({ MakeText(f, true) });
	EXPECT_EQ(bar->currentPageType(), PageType::TextPage);
	const auto text = dynamic_cast<RightBar::Text*>(bar->currentPage());
	EXPECT_FALSE(text->inner()->isContentHidden());
	bar->onSelectedItemsChanged({
		f.add(new Line(QLineF(0, 0, 50, 0), nullptr)) });
	// A line has no page in this configuration either, and the panel shows the label settings
	// instead.
	EXPECT_EQ(bar->currentPageType(), PageType::LabelInfoPage);
	EXPECT_EQ(bar->config().maxFontSize, 150);
}

} // namespace
