/*
 * Drives the barcode and QR code pages of the side panel through a panel fixture and compares what
 * they record with exact expected values. A test adds elements, selects them, fetches the page,
 * operates its widgets and then drains the recorded commands and usage events. Because takeCalls
 * and takeEvents hand over what has gathered since the previous drain, the order of drains decides
 * which action an assertion is about. Content tests also need an active window and processed
 * events, since a commit hangs on focus leaving the input. The two content checkers are plain
 * functions and are tested by tables.
 */
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_qrcode.h"
#include "panel_fixture.h"
#include "panels/barcode_page.h"
#include "panels/data_pages.h"
#include "panels/qrcode_page.h"
#include "panels/text_property.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/text_edit.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

using namespace Graphics::Item;

// The first flag passed to the constructor is false, which gives an element with a page of its
// own. The QR test that passes true finds its page nested in the Excel page instead.
[[nodiscard]] BarCode *MakeBarCode(
		test::PanelFixture &f,
		BarCodeType type = BarCodeType::code128,
		const QString &text = "123") {
	const auto code = f.add(new BarCode(QPointF(), false, false, false, nullptr));
	code->setCodeType(type);
	code->setText(text);
	return code;
}

TEST(BarCodeContentTest, Checks) {
	const auto services = test::ServicesScope();
	const auto missing = QString("Data missing");
	const auto invalid = QString("Invalid format");
	const auto tooLong = QString("Data too long");
	struct Case {
		QString text;
		BarCodeType type = BarCodeType::code128;
		bool complete = true;
		QString message;
	};
	// For EAN-13, twelve digits pass. The check digit of 123456789012 is 8, so a thirteenth digit
	// of 3 is a format error, and length becomes the complaint at fourteen. The short text 12345
	// passes when complete is true and fails when it is false. For code128, 71 characters exceed
	// the limit of 70 that the page counter shows.
	for (const auto &[text, type, complete, message] : {
			Case{ "", BarCodeType::ean13, true, missing },
			Case{ "123456789012", BarCodeType::ean13, true, "" },
			Case{ "1234567890123", BarCodeType::ean13, true, invalid },
			Case{ "12345678901234", BarCodeType::ean13, true, tooLong },
			Case{ "12345", BarCodeType::ean13, true, "" },
			Case{ "12345", BarCodeType::ean13, false, invalid },
			Case{ "A B", BarCodeType::code128, true, invalid },
			Case{ "A B", BarCodeType::code128b, true, "" },
			Case{ QString(71, 'A'), BarCodeType::code128, true, tooLong },
			Case{ "abc", BarCodeType::code39, true, "" },
			Case{ "ABC", BarCodeType::ean8, true, invalid },
		}) {
		SCOPED_TRACE(text.toStdString());
		EXPECT_EQ(RightBar::CheckBarCodeContent(text, type, complete), message);
	}
}

TEST(BarCodePageTest, BindControlsAndContent) {
	auto f = test::PanelFixture();
	const auto code = MakeBarCode(f, BarCodeType::code128, "ABC");
	f.select({ code });
	const auto page = f.page<RightBar::BarCode>();
	ASSERT_NE(page, nullptr);
	const auto inner = page->inner();
	EXPECT_EQ(inner->counter()->text(), "3/70");
	// Replays undo notifications for ids 28 to 76. Refreshing the controls from them must record
	// nothing, or an undo would itself produce new commands.
	for (auto id = 28; id != 77; ++id) {
		page->onUndoCommand(id, Command::Action::Undo);
	}
	EXPECT_TRUE(f.quiet());

	// The symbology: its event, then one call; the check follows.
	inner->typeBox()->setCurrentIndex(int(BarCodeType::ean8));
	auto calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].operation, "onBarCodeTypeChanged");
	EXPECT_EQ(calls[0].newValue, int(BarCodeType::ean8));
	EXPECT_EQ(
		f.takeEvents(),
		(std::vector<test::UsageEvent>{
			{ "barcode_set_format", "Ean-8", "", "" } }));
	// ABC stays in the element when the symbology changes. Letters are invalid in EAN-8, and the
	// counter limit drops from 70 to 8 with the type.
	EXPECT_EQ(inner->message()->text(), "Invalid format");
	EXPECT_EQ(inner->counter()->text(), "3/8");
	EXPECT_TRUE(inner->errorShown());

	// Returns to a symbology for which ABC is valid and drains both records, so the next checks
	// see the position click alone.
	inner->typeBox()->setCurrentIndex(int(BarCodeType::code128));
	f.takeCalls();
	f.takeEvents();
	QTest::mouseClick(inner->positionButton(1), Qt::LeftButton);
	calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].operation, "onBarCodePositionChanged");
	EXPECT_EQ(calls[0].newValue, 1);
	EXPECT_EQ(
		f.takeEvents(),
		(std::vector<test::UsageEvent>{
			{ "barcode_set_text_position", "文字靠上", "", "" } }));

	inner->property()->fontSizeBox()->setCurrentText("20");
	calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].operation, "onFontSizeChanged");
	EXPECT_EQ(
		f.takeEvents(),
		(std::vector<test::UsageEvent>{
			{ "barcode_set_fontsize", "20", "条形码", "" } }));

	// A content edit: typing reaches the element, focus-out commits once,
	// also when nothing changed.
	QApplication::setActiveWindow(f.bar()->window());
	const auto input = inner->input();
	// Focus-in is where the old value is captured; ABC must be remembered before typing overwrites
	// the element.
	input->setFocus();
	QApplication::processEvents();
	// The tags must arrive as literal characters, not be taken as rich text.
	input->setPlainText("<b>1</b>");
	EXPECT_EQ(code->text(), "<b>1</b>");
	input->clearFocus();
	QApplication::processEvents();
	calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].operation, "onContentChanged");
	// The element already holds the new text by now, so ABC can only come from the state kept
	// since focus-in.
	EXPECT_EQ(calls[0].oldValues, QVariantList{ "ABC" });
	EXPECT_EQ(calls[0].newValue, "<b>1</b>");
	input->setFocus();
	QApplication::processEvents();
	input->clearFocus();
	QApplication::processEvents();
	EXPECT_EQ(f.takeCalls().size(), 1u);
}

// The set of elements a commit covers is fixed at focus-in. An element locked at that moment stays
// out of the command even if it is unlocked before focus leaves.
TEST(BarCodePageTest, SnapshotElementsMakeTheCommit) {
	auto f = test::PanelFixture();
	const auto a = MakeBarCode(f, BarCodeType::code128, "AAA");
	const auto b = MakeBarCode(f, BarCodeType::code128, "BBB");
	b->setIsMirrorSelected(true); // With its copy the input stays enabled.
	b->setLocked(true);
	f.select({ a, b });
	const auto input = f.page<RightBar::BarCode>()->inner()->input();
	QApplication::setActiveWindow(f.bar()->window());
	input->setFocus();
	QApplication::processEvents();
	// If the lock were read at focus-out, b would join the commit and the items would be a and b.
	b->setLocked(false); // Between focus in and out.
	input->clearFocus();
	QApplication::processEvents();
	const auto calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].items, QList<QGraphicsItem*>{ a });
	EXPECT_EQ(calls[0].oldValues, QVariantList{ "AAA" });
}

// A content edit is one undo step over the unlocked elements only.
TEST(BarCodePageTest, ContentEditIsOneUndoStep) {
	auto f = test::PanelFixture();
	const auto a = MakeBarCode(f, BarCodeType::code128, "AAA");
	const auto b = MakeBarCode(f, BarCodeType::code128, "BBB");
	b->setIsMirrorSelected(true);
	b->setLocked(true);
	f.select({ a, b });
	const auto stack = f.view()->undoStack();
	const auto base = stack->count();
	// Taken before the edit, because undo has to restore the geometry along with the text.
	const auto oldRect = a->rect();
	const auto input = f.page<RightBar::BarCode>()->inner()->input();
	QApplication::setActiveWindow(f.bar()->window());
	input->setFocus();
	QApplication::processEvents();
	// Stands for typing in steps. Each text goes through the input, yet the undo stack may grow by
	// one entry, not three.
	for (const auto text : { "1", "12", "1234567890" }) {
		input->setPlainText(text);
	}
	input->clearFocus();
	QApplication::processEvents();
	ASSERT_EQ(stack->count(), base + 1);
	EXPECT_EQ(a->text(), "1234567890");
	EXPECT_EQ(b->text(), "BBB");
	const auto newRect = a->rect();

	stack->undo();
	EXPECT_EQ(a->text(), "AAA");
	EXPECT_EQ(a->rect(), oldRect);
	EXPECT_EQ(b->text(), "BBB");
	// Undo must also write the old text back to the input, or the page and the element would
	// disagree.
	EXPECT_EQ(input->toPlainText(), "AAA");
	stack->redo();
	EXPECT_EQ(a->text(), "1234567890");
	EXPECT_EQ(a->rect(), newRect);
	EXPECT_EQ(b->text(), "BBB");
}

TEST(BarCodePageTest, EanUpcAndTwoCodes) {
	auto f = test::PanelFixture();
	const auto ean = MakeBarCode(f, BarCodeType::ean13, "123456789012");
	f.select({ ean });
	const auto inner = f.page<RightBar::BarCode>()->inner();
	// With EAN-13 the position at index 0 is selected and index 2 is not on offer. Centre
	// alignment is disabled too, and a click on left alignment must leave no record.
	EXPECT_TRUE(inner->positionButton(0)->isChecked());
	EXPECT_TRUE(inner->positionButton(2)->isDisabled());
	EXPECT_TRUE(inner->property()->fontAlignCenterBtn()->isDisabled());
	QTest::mouseClick(inner->property()->fontAlignLeftBtn(), Qt::LeftButton);
	EXPECT_TRUE(f.quiet());

	const auto a = MakeBarCode(f);
	const auto b = MakeBarCode(f);
	// The pointer to the inner page is kept across this selection, so the test relies on the same
	// page being rebound, not replaced.
	f.select({ a, b });
	// With two codes the type, position and content are closed to editing, while the font size
	// still applies to both elements through one command.
	EXPECT_FALSE(inner->typeBox()->isEnabled());
	EXPECT_TRUE(inner->positionButton(0)->isDisabled());
	EXPECT_FALSE(inner->input()->isEnabled());
	inner->property()->fontSizeBox()->setCurrentText("18");
	const auto calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].items, (QList<QGraphicsItem*>{ a, b }));

	// Locked first element: the whole page is off, unlocking brings it back.
	a->setLocked(true);
	EXPECT_FALSE(inner->isEnabled());
	a->setLocked(false);
	EXPECT_TRUE(inner->isEnabled());
}

TEST(QrCodeContentTest, Checks) {
	const auto services = test::ServicesScope();
	struct Case {
		QString text;
		QrcodeFormat format = QrcodeFormat::QR;
		QString message;
	};
	// Data Matrix accepts the ASCII rows, including a newline, but refuses an accented letter, a
	// Chinese character and a long dash. The same accented word passes as a QR code, so the
	// verdict depends on the format as well as the text.
	for (const auto &[text, format, message] : {
			Case{ "", QrcodeFormat::QR, "Data missing" },
			Case{ QString(600, 'x'), QrcodeFormat::PDF417, "Data too long" },
			Case{ "Ab1 .,;!$%&*+-/<=>?@[]^_`{|}~", QrcodeFormat::DataMatrix, "" },
			Case{ "caf\u00e9", QrcodeFormat::DataMatrix, "Invalid Data" },
			Case{ "\u4e2d", QrcodeFormat::DataMatrix, "Invalid Data" },
			Case{ "a\u2014b", QrcodeFormat::DataMatrix, "Invalid Data" },
			Case{ "line\n", QrcodeFormat::DataMatrix, "" },
			Case{ "caf\u00e9", QrcodeFormat::QR, "" },
		}) {
		SCOPED_TRACE(text.toStdString());
		EXPECT_EQ(RightBar::CheckQrContent(text, format), message);
	}
	// UTF-16 units: an emoji counts two.
	EXPECT_EQ(RightBar::CheckQrContent(
		QString(250, QChar(0xD83D)).replace(QChar(0xD83D), "\U0001F600"),
		QrcodeFormat::QR), "");
	// 251 emoji make 502 units, just over the limit of 500; the 250 above make exactly 500 and
	// pass.
	EXPECT_EQ(RightBar::CheckQrContent(
		QString(251, QChar('x')).replace('x', "\U0001F600"),
		QrcodeFormat::QR), "Data too long");
}

TEST(QrCodePageTest, BindControlsAndCounter) {
	auto f = test::PanelFixture();
	const auto code = f.add(new QrCode(QPointF(), false, false, false, nullptr));
	// The overlong text is set on the element directly, so the page meets it when binding rather
	// than through typing.
	code->setText(QString(600, 'x'));
	f.select({ code });
	const auto page = f.page<RightBar::QrCode>();
	ASSERT_NE(page, nullptr);
	const auto text = page->inner()->textPage();
	EXPECT_EQ(text->counter()->text(), "600/500");
	EXPECT_EQ(text->errorLabel()->text(), "Data too long");
	// The page reports the excess but must not shorten the element's text.
	EXPECT_EQ(code->text().size(), 600);
	for (auto id = 28; id != 77; ++id) {
		page->onUndoCommand(id, Command::Action::Redo);
	}
	EXPECT_TRUE(f.quiet());

	// The list index is itself the format value sent in the command, so the order of the entries
	// matters.
	text->formatList()->setCurrentIndex(2);
	auto calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].operation, "onQrCodeFormatChanged");
	EXPECT_EQ(calls[0].newValue, 2);
	EXPECT_EQ(
		f.takeEvents(),
		(std::vector<test::UsageEvent>{
			{ "qrcode_set_format", "DataMatrix", "", "" } }));

	// As with the format, the command carries the index 3, while the usage event carries the label
	// 30%.
	text->levelBar()->setCurrentIndex(3);
	calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].operation, "onQrCodeErrLevelChanged");
	EXPECT_EQ(calls[0].newValue, 3);
	EXPECT_EQ(
		f.takeEvents(),
		(std::vector<test::UsageEvent>{
			{ "qrcode_set_fault", "30%", "", "" } }));
}

TEST(QrCodePageTest, EqualTabsAndBoundReports) {
	auto f = test::PanelFixture();
	auto bar = RightBar::EqualWidthTabBar();
	for (const auto tab : { "7%", "15%", "25%", "30%" }) {
		bar.addTab(tab);
	}
	// Four tabs share the width by whole division: 300 / 4 and 302 / 4 both give 75, and the two
	// spare pixels are not handed to a tab.
	for (const auto width : { 300, 302 }) {
		bar.resize(width, 40);
		EXPECT_EQ(bar.tabSizeHint(1), QSize(75, 40)) << width;
	}

	// The first flag is true here, so the panel opens the Excel page and the QR page sits inside
	// it.
	const auto code = f.add(new QrCode(QPointF(), true, false, false, nullptr));
	f.select({ code });
	const auto excel = dynamic_cast<RightBar::Excel*>(f.bar()->currentPage());
	ASSERT_NE(excel, nullptr);
	const auto page = dynamic_cast<RightBar::QrCode*>(excel->currentPage());
	ASSERT_NE(page, nullptr);
	// The embedded page hides its own content box; error and counter are read from the surrounding
	// Excel page below.
	EXPECT_FALSE(page->inner()->textPage()->contentBox()->isVisible());
	page->checkEditText("caf\u00e9");
	page->setCodeFormat(QrcodeFormat::DataMatrix);
	// The text is checked again after the format change, because the accented letter is refused by
	// Data Matrix. Its four characters give the counter 4/500.
	page->checkEditText("caf\u00e9");
	EXPECT_EQ(excel->errorText(), "Invalid Data");
	EXPECT_EQ(excel->contentLimit(), "4/500");
}

} // namespace
