/*
 * Drives the dialog that shows one decoded barcode, from opening it through its choice buttons to
 * what OK puts on the label. The fixture's helper opens the page and hands back a guarded pointer,
 * so a test can work its buttons and later see that it is gone. The tests that press OK first
 * create a canvas, because the chosen items are added to the scene of that canvas and to its undo
 * stack. Queued work is flushed after opening and after closing, before the top dialog is looked
 * at.
 */
#include "dialogs/identify/show_single_result.h"

#include "Graphics/Item/item_text.h"
#include "dialogs/dialog_fixture.h"
#include "graphics_fixture.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/text_edit.h"

#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Dialog::BarcodeFormat;
using Dialog::BarcodeResult;
using Dialog::ShowSingleResult;

class ShowSingleResultTest : public test::dialogs::DialogsTest {
public:
	// Gives null when the top body is of another type, and the returned pointer turns null by
	// itself once the page is destroyed, so callers assert it before use.
	QPointer<ShowSingleResult> open(BarcodeResult result) {
		Dialog::ShowSingleResultPage(result);
		test::dialogs::Flush();
		return QPointer<ShowSingleResult>(
			dynamic_cast<ShowSingleResult*>(topBody()));
	}
};

TEST_F(ShowSingleResultTest, PresetsByClassAndOkFollowsTheChoice) {
	struct Case {
		BarcodeFormat format;
		bool text;
		bool barcode;
		bool qrcode;
	};
	// Aztec and MaxiCode preset plain text, as None does, though both are two-dimensional codes;
	// PDF417 and DataMatrix preset the QR code.
	for (const auto &c : {
			Case{ BarcodeFormat::EAN13, false, true, false },
			Case{ BarcodeFormat::Code128, false, true, false },
			Case{ BarcodeFormat::PDF417, false, false, true },
			Case{ BarcodeFormat::DataMatrix, false, false, true },
			Case{ BarcodeFormat::QRCode, false, false, true },
			Case{ BarcodeFormat::Aztec, true, false, false },
			Case{ BarcodeFormat::MaxiCode, true, false, false },
			Case{ BarcodeFormat::None, true, false, false } }) {
		SCOPED_TRACE(int(c.format));
		const auto page = open({ "a.png", "12345", int(c.format) });
		ASSERT_NE(page, nullptr);
		EXPECT_EQ(page->textBox()->toPlainText(), "12345");
		EXPECT_EQ(page->textButton()->isChecked(), c.text);
		EXPECT_EQ(page->barcodeButton()->isChecked(), c.barcode);
		EXPECT_EQ(page->qrcodeButton()->isChecked(), c.qrcode);
		EXPECT_TRUE(page->okButton()->isEnabled());
		Dialog::hideDialog();
		test::dialogs::Flush();
	}

	const auto page = open({ "a.png", "12345", int(BarcodeFormat::EAN13) });
	ASSERT_NE(page, nullptr);
	// The preset barcode is the sole choice here, so clicking it off leaves nothing chosen and OK
	// goes disabled.
	test::dialogs::Click(page->barcodeButton());
	EXPECT_FALSE(page->barcodeButton()->isChecked());
	EXPECT_FALSE(page->okButton()->isEnabled());
	test::dialogs::Click(page->textButton());
	EXPECT_TRUE(page->okButton()->isEnabled());
	// Text is already on, so this makes two choices; the next click takes text off and the QR code
	// alone keeps OK enabled.
	test::dialogs::Click(page->qrcodeButton());
	test::dialogs::Click(page->textButton());
	EXPECT_TRUE(page->okButton()->isEnabled());
}

TEST_F(ShowSingleResultTest, OkAddsEachChosenKindAsItsOwnStep) {
	auto canvas = test::graphics::Canvas();
	const auto scene = canvas.scene();
	const auto page = open({ "a.png", "decoded", int(BarcodeFormat::QRCode) });
	ASSERT_NE(page, nullptr);
	// The QR code is preset by the format, so this click adds text as a second choice instead of
	// replacing the first.
	test::dialogs::Click(page->textButton());
	// Differs from the decoded string, so the text found in the scene shows that OK reads the box
	// and not the result passed in.
	page->textBox()->setPlainText("edited");
	test::dialogs::Click(page->okButton());
	test::dialogs::Flush();
	EXPECT_EQ(page, nullptr);
	EXPECT_EQ(topBody(), nullptr);

	EXPECT_EQ(canvas.view()->undoStack()->count(), 2);
	auto kinds = std::vector<int>();
	auto text = QString();
	for (const auto item : scene->itemList(false)) {
		const auto element = dynamic_cast<Graphics::Item::Base*>(item);
		ASSERT_NE(element, nullptr);
		kinds.push_back(element->ID());
		if (const auto t = dynamic_cast<Graphics::Item::Text*>(element)) {
			text = t->text();
			EXPECT_TRUE(t->isEdited());
		}
	}
	// Sorted so that the check does not depend on the order of items in the scene.
	std::sort(kinds.begin(), kinds.end());
	EXPECT_EQ(kinds, (std::vector<int>{
		int(Core::GraphicsType::Text),
		int(Core::GraphicsType::QrCode) }));
	EXPECT_EQ(text, "edited");
	// One undo takes back one of the two items, not both.
	canvas.view()->undoStack()->undo();
	EXPECT_EQ(scene->itemList(false).size(), 1);
}

TEST_F(ShowSingleResultTest, EmptyTextOrNoLabelAddsNothing) {
	auto canvas = test::graphics::Canvas();
	auto page = open({ "a.png", "x", int(BarcodeFormat::EAN13) });
	ASSERT_NE(page, nullptr);
	// Barcode stays chosen, so OK still closes the dialog, but there is no content to add.
	page->textBox()->clear();
	test::dialogs::Click(page->okButton());
	test::dialogs::Flush();
	EXPECT_EQ(topBody(), nullptr);
	EXPECT_TRUE(canvas.scene()->itemList(false).isEmpty());

	// No current label: the dialog closes and nothing breaks.
	{
		auto none = test::graphics::HooksGuard();
		page = open({ "a.png", "x", int(BarcodeFormat::EAN13) });
		ASSERT_NE(page, nullptr);
		test::dialogs::Click(page->okButton());
		test::dialogs::Flush();
		EXPECT_EQ(topBody(), nullptr);
	}
	EXPECT_TRUE(canvas.scene()->itemList(false).isEmpty());
}

} // namespace
