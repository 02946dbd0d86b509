/*
 * Tests the page shown for elements bound to a spreadsheet, from its pure mapping and preview
 * calculations up to a whole book being replaced. Most tests go through a small fixture that
 * selects elements and returns the inner page, whose widgets are then read or operated.
 * Confirmations are captured by the test services instead of being answered by a user. The last
 * test runs on a real scene with sheet files, where binding and import finish only after queued
 * work and events have been run.
 */
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/Item/item_text.h"
#include "lang/lang_instance.h"
#include "lang_auto.h"
#include "panel_fixture.h"
#include "scene_excel_fixture.h"
#include "widgets_extra/search_line_edit.h"
#include "panels/excel_page.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/toast.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTextEdit>

#include <gtest/gtest.h>

namespace {

using namespace Graphics::Item;
using RightBar::ExcelPreviewGeometry;
using RightBar::ExcelPreviewInput;
using Inner = RightBar::Excel::Inner;

// The flag after the text is true, which makes the element bound, so selecting it opens the Excel
// page.
[[nodiscard]] Text *BoundText(test::PanelFixture &f) {
	return f.add(new Text(QPointF(), "cell", true, false, false, false, false));
}

[[nodiscard]] QStringList Kinds(Inner *inner) {
	auto result = QStringList();
	const auto list = inner->kindList();
	for (auto i = 0; i != list->count(); ++i) {
		result.push_back(list->itemText(i));
	}
	return result;
}

struct Fixture {
	// Selects first and fetches the page afterwards, since the page depends on the selection.
	// Gives null when the fixture has no such page. Call it again after changing a label or a
	// mirror flag, so that the page is bound to the new state.
	[[nodiscard]] Inner *show(QList<QGraphicsItem*> items) {
		f.select(items);
		page = f.page<RightBar::Excel>();
		return page ? page->inner() : nullptr;
	}

	test::PanelFixture f;
	// Set by show and null until then; the fixture does not own it.
	RightBar::Excel *page = nullptr;
};

TEST(ExcelPageTest, CodeTypesOfTheSpreadsheetMapToTheEmbeddedPage) {
	struct Case {
		int codeType = 0;
		int barCodeIndex = 0;
		int qrCodeFormat = 0;
	};
	// One spreadsheet code type feeds both mappings. For barcodes 0, 1 and 2 become 2, 0 and 1,
	// the values 3, 7 and 13 stay as they are, and -1 and 14 fall back to 2. For QR codes 0 to 2
	// are kept and the other values tested give 0.
	const auto cases = std::vector<Case>{
		{ 0, 2, 0 },
		{ 1, 0, 1 },
		{ 2, 1, 2 },
		{ 3, 3, 0 },
		{ 7, 7, 0 },
		{ 13, 13, 0 },
		{ 14, 2, 0 },
		{ -1, 2, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.codeType);
		EXPECT_EQ(RightBar::ExcelBarCodeIndex(c.codeType), c.barCodeIndex);
		EXPECT_EQ(RightBar::ExcelQrCodeFormat(c.codeType), c.qrCodeFormat);
	}
}

TEST(ExcelPageTest, PreviewHeightFollowsItsLines) {
	// The cases start from one line of height 16 in a box of 40, and each changes only what it is
	// about.
	const auto base = ExcelPreviewInput{
		.lineCount = 1,
		.storedMargin = 4.,
		.documentHeight = 57.6,
		.fontHeight = 16,
		.currentHeight = 40,
		.baseHeight = 40,
		.maxHeight = 120,
	};
	struct Case {
		const char *name;
		std::function<void(ExcelPreviewInput&)> change;
		ExcelPreviewGeometry expected;
	};
	// In the rows without wrapping or a fixed kind, the third number matches half the free height,
	// floored at zero: (40 - 16) / 2 = 12 for one line, while three lines need 48 of 40 and give
	// 0.
	const auto cases = std::vector<Case>{
		{ "one line that fits", [](auto&) {}, { 0., 40, 12 } },
		{ "one long line that wraps", [](auto &input) {
			// Wrapping keeps the stored margin of 4 and takes the height from the document, with
			// 57.6 cut to 57.
			input.overflows = true;
		}, { 4., 57, 0 } },
		{ "three paragraphs", [](auto &input) {
			input.lineCount = 3;
		}, { 0., 60, 0 } },
		{ "never above the maximum", [](auto &input) {
			input.lineCount = 9;
			// The height is capped at 120, but the third number still follows the current height:
			// (180 - 9 * 16) / 2 = 18.
			input.currentHeight = 180;
		}, { 0., 120, 18 } },
		{ "codes and RFID use the maximum", [](auto &input) {
			// A fixed kind ignores the line count for its height and goes straight to the maximum,
			// keeping the stored margin.
			input.fixedKind = true;
			input.lineCount = 3;
		}, { 4., 120, 0 } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// A fresh copy for each case, so one change cannot leak into the next.
		auto input = base;
		c.change(input);
		EXPECT_EQ(RightBar::ComputeExcelPreview(input), c.expected);
	}
}

TEST(ExcelPageTest, KindListFollowsTheLabelStock) {
	auto fixture = Fixture();
	const auto text = BoundText(fixture.f);
	auto inner = fixture.show({ text });
	ASSERT_NE(inner, nullptr);
	EXPECT_EQ(Kinds(inner), (QStringList{ "Text", "Barcode", "QR code", "RFID" }));
	EXPECT_EQ(inner->kindList()->currentIndex(), 0);
	EXPECT_EQ(inner->currentPage()->type(), RightBar::TextPage);
	EXPECT_EQ(inner->pageStack()->currentWidget(), inner->currentPage());

	auto label = fixture.f.scene()->Template()->label();
	// label is a local copy, so the new type takes effect only once it is bound to the template
	// again.
	label.labelType = 1;
	fixture.f.scene()->Template()->bindLabel(label);
	inner = fixture.show({ text });
	// RFID is offered for the fixture's initial label but not for label type 1.
	EXPECT_EQ(Kinds(inner), (QStringList{ "Text", "Barcode", "QR code" }));
}

TEST(ExcelPageTest, SeveralElementsHideThePreviewButMirrorsDoNotCount) {
	auto fixture = Fixture();
	const auto a = BoundText(fixture.f);
	const auto b = BoundText(fixture.f);
	auto inner = fixture.show({ a, b });
	// Two bound elements have no single cell to show, so the preview is emptied as well as hidden.
	EXPECT_TRUE(inner->isMultiple());
	EXPECT_TRUE(inner->preview()->isHidden());
	EXPECT_TRUE(inner->preview()->toPlainText().isEmpty());

	// b is still passed in the selection, but as a mirror it no longer counts, and the preview
	// returns with the text of a.
	b->setIsMirrorSelected(true);
	inner = fixture.show({ a, b });
	EXPECT_FALSE(inner->isMultiple());
	EXPECT_FALSE(inner->preview()->isHidden());
	EXPECT_EQ(inner->preview()->toPlainText(), "cell");
}

TEST(ExcelPageTest, CounterOfALoadedLanguageFillsItsTags) {
	// Loaded texts hold their tags as markers, not in braces.
	test::SetScopeLanguage(":/langs/lang_de.strings");
	// The scope opens between the two language calls, so it starts with the German texts while the
	// setting does not stay behind for later tests.
	const auto scope = test::ServicesScope();
	test::SetScopeLanguage(QString());
	// Built without a page or elements; both tags of the counter must still be filled, giving
	// 0/500.
	const auto inner = Inner(nullptr, nullptr);
	EXPECT_EQ(inner.counter()->text(), "0/500");
}

TEST(ExcelPageTest, AnErrorReplacesTheCounterOfATwoDimensionalCode) {
	auto fixture = Fixture();
	const auto code = fixture.f.add(
		new QrCode(QPointF(), true, false, false, nullptr));
	const auto inner = fixture.show({ code });
	const auto counter = inner->counter();
	fixture.page->updateError(QString());
	fixture.page->updateContentLimit("0/500");
	EXPECT_FALSE(counter->isHidden());

	// Error and counter exclude each other: setting an error hides the counter and turns the
	// preview style to the error colour.
	fixture.page->updateError("Invalid Data");
	EXPECT_TRUE(counter->isHidden());
	EXPECT_FALSE(inner->errorLabel()->isHidden());
	EXPECT_TRUE(inner->preview()->styleSheet().contains("#D43030"));

	fixture.page->updateError(QString());
	EXPECT_TRUE(inner->errorLabel()->isHidden());
	// Clearing the error does not bring the counter back. It stays hidden until the next
	// updateContentLimit, so the limit has to be sent after the error.
	EXPECT_TRUE(counter->isHidden());
	EXPECT_TRUE(inner->preview()->styleSheet().contains("#EAEBEF"));
	fixture.page->updateContentLimit("4/500");
	EXPECT_FALSE(counter->isHidden());
	EXPECT_EQ(fixture.page->contentLimit(), "4/500");
}

TEST(ExcelPageTest, LockedElementsRefuseAKindChange) {
	auto fixture = Fixture();
	const auto a = BoundText(fixture.f);
	const auto locked = BoundText(fixture.f);
	locked->setLocked(true);
	const auto inner = fixture.show({ a, locked });
	// The list stays enabled because a, the reference element, is unlocked; the locked second
	// element is discovered only when a change is tried.
	EXPECT_TRUE(inner->kindList()->isEnabled());
	// Asks for QR code, the entry at index 2, and must be refused for the whole selection.
	inner->kindList()->setCurrentIndex(2);
	auto toast = QString();
	for (const auto shown : fixture.page->window()->findChildren<Ui::Toast*>()) {
		// Toasts that are no longer visible may still be children of the window, so their text is
		// skipped.
		if (shown->isVisible()) {
			toast = shown->text();
		}
	}
	EXPECT_EQ(toast, Lang::details::Current(lng_existence_element_locked));
	// After the refusal both the bound kind and the embedded page must still be those of a text.
	EXPECT_EQ(inner->bindKind(), Core::GraphicsType::Text);
	EXPECT_EQ(inner->currentPage()->type(), RightBar::TextPage);

	// The list follows the reference element's lock.
	a->setLocked(true);
	EXPECT_FALSE(inner->kindList()->isEnabled());
	a->setLocked(false);
	EXPECT_TRUE(inner->kindList()->isEnabled());
}

TEST(ExcelPageTest, UnlinkAsksOnceAndOnlyTheConfirmButtonUnbinds) {
	auto fixture = Fixture();
	const auto inner = fixture.show({ BoundText(fixture.f) });
	// A click on unlink adds a request here with its callback, which lets the test inspect the
	// wording and confirm by hand.
	auto &confirms = fixture.f.services().confirms;
	QTest::mouseClick(inner->unlinkButton(), Qt::LeftButton);
	ASSERT_EQ(confirms.size(), 1);
	const auto &request = confirms.front().request;
	EXPECT_EQ(request.title, "Disconnect from Excel data source?");
	EXPECT_EQ(
		request.text,
		"Once disconnected, template content becomes fixed.");
	EXPECT_EQ(request.confirmText, "Confirm");
	EXPECT_EQ(request.cancelText, "Cancel");
	EXPECT_TRUE(request.header.isEmpty());
	EXPECT_TRUE(request.checkText.isEmpty());
	EXPECT_TRUE(request.confirmTitleBar);
	EXPECT_FALSE(request.checkableConfirm);
	EXPECT_EQ(request.layerOptions, 2);
	ASSERT_TRUE(confirms.front().confirmed != nullptr);
	confirms.front().confirmed();
	// Confirming must not raise a second question.
	EXPECT_EQ(confirms.size(), 1);
}

} // namespace

namespace {

// Row 0 is the header, followed by 20 rows. With prefix A, row 3 holds ANAME3 and ACODE0003, the
// code being padded to four digits, so a value tells both its book and its row.
[[nodiscard]] std::vector<std::vector<QString>> Book(const QString &prefix) {
	auto result = std::vector<std::vector<QString>>{ { "Name", "Code" } };
	for (auto i = 1; i <= 20; ++i) {
		result.push_back({
			prefix + "NAME" + QString::number(i),
			prefix + "CODE" + QString("%1").arg(i, 4, 10, QChar('0')),
		});
	}
	return result;
}

// Binds two columns and turns the second into a QR code, leaving the first as it is. No file name
// is set here; the test adds one for the first book.
[[nodiscard]] std::shared_ptr<Data::DataExcelSelected> NameAndCode() {
	auto result = test::graphics::Binding(2, { 0, 1 }, { 1, 2, 3 });
	result->columnTypes[1] = { test::graphics::Kind(Core::GraphicsType::QrCode) };
	return result;
}

// Another book imported over the bound one: the page of the selected code
// names the new file and shows the new book's first row, as the canvas
// does.
TEST(ExcelPageTest, AnotherBookImportedRefreshesThePage) {
	auto f = test::PanelFixture();
	auto services = test::graphics::SheetServices();
	const auto first = test::graphics::SheetFile(Book("A"));
	const auto second = test::graphics::SheetFile(Book("B"));
	const auto scene = f.scene();
	auto binding = NameAndCode();
	binding->fileName = "rows20.xlsx";
	scene->bindExcelText(first.open(), binding);
	services.runAll();
	// Searches the scene anew on each call, because an import may replace the elements and a kept
	// pointer could dangle. Gives null while no QR element exists, which the waiting code below
	// allows for.
	const auto code = [&]() -> Graphics::Item::Excel* {
		for (const auto element : scene->excelTextItems()) {
			if (element->ID() == int(Core::GraphicsType::QrCode)) {
				return element;
			}
		}
		return nullptr;
	};
	ASSERT_NE(code(), nullptr);
	// The third row shown, as after paging the canvas.
	scene->previewExcelText(2);
	// Leaves the QR element as the sole selection, so the page shown is the one for the code.
	scene->clearSelection();
	code()->setSelected(true);
	f.select(scene->selectedItemList(false));
	const auto page = f.page<RightBar::Excel>();
	ASSERT_NE(page, nullptr);
	EXPECT_EQ(page->inner()->sourceField()->text(), "rows20.xlsx");
	// Preview index 2 counts from zero, so it shows the third data row.
	EXPECT_EQ(page->inner()->preview()->toPlainText(), "ACODE0003");

	scene->importExcel("second.xlsx", second.path(), nullptr, [] {}, nullptr);
	ASSERT_TRUE(services.lastDone);
	// The import does not finish by itself here. The test plays the part of the loader by calling
	// the captured callback with the opened second book and a new binding.
	services.lastDone(second.open(), NameAndCode(), false);
	services.runAll();
	ASSERT_TRUE(test::graphics::TurnUntil([&]() -> bool {
		// The new book starts at its first row, although the old one was showing its third.
		return code() && code()->text() == "BCODE0001";
	}));
	ASSERT_TRUE(test::graphics::TurnUntil([&]() -> bool {
		// The page is fetched inside the condition because it can be absent or a different object
		// while the panel refreshes.
		const auto shown = f.page<RightBar::Excel>();
		return shown
			&& shown->inner()->sourceField()->text() != "rows20.xlsx";
	}));
	const auto shown = f.page<RightBar::Excel>();
	ASSERT_NE(scene->excelSelected(), nullptr);
	EXPECT_EQ(
		shown->inner()->sourceField()->text(),
		scene->excelSelected()->fileName);
	// The page is that of the element now selected, with its new row.
	const auto selected = scene->selectedItemList(false);
	ASSERT_EQ(selected.size(), 1);
	const auto element = dynamic_cast<Graphics::Item::Excel*>(selected.front());
	ASSERT_NE(element, nullptr);
	EXPECT_EQ(int(shown->bindGraphicsType()), element->ID());
	EXPECT_EQ(shown->inner()->preview()->toPlainText(), element->text());
	// Either element may be selected after the import, so both outcomes are accepted: the code
	// with its bare value, or the name text with its column title in front.
	EXPECT_TRUE(element->text().startsWith(
		(element == code()) ? "BCODE0001" : "Name:BNAME1"));
}

} // namespace
