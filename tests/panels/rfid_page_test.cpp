/*
 * Checks the RFID page against a real element in a shown panel: which characters its two data
 * types accept, when an edit is recorded, and how the page behaves inside the spreadsheet page.
 * Mouse clicks and synthetic key and focus events go to the widgets, and the results are read from
 * the element, the field, the toasts and the recorded calls. The fixture clears what the setup
 * recorded, so a test sees only its own calls.
 */
#include "Graphics/Item/item_rfid.h"
#include "lang/lang_instance.h"
#include "lang_auto.h"
#include "panel_fixture.h"
#include "panels/excel_page.h"
#include "panels/rfid_page.h"
#include "ui/widgets/button_group.h"
#include "ui/widgets/label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/text_edit.h"
#include "ui/widgets/toast.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

using Graphics::Item::Rfid;
using Inner = RightBar::Rfid::Inner;

// Delivered straight to the widget and handled before sendEvent() returns, so the tests do not
// depend on the window system giving the window focus.
void FocusIn(QWidget *widget) {
	auto e = QFocusEvent(QEvent::FocusIn, Qt::OtherFocusReason);
	QApplication::sendEvent(widget, &e);
}

void FocusOut(QWidget *widget) {
	auto e = QFocusEvent(QEvent::FocusOut, Qt::OtherFocusReason);
	QApplication::sendEvent(widget, &e);
}

// Types the text key by key, as a keyboard would.
void Type(QWidget *widget, const QString &text) {
	for (const auto ch : text) {
		// Qt's key codes for ASCII characters are those of the upper-case form, so 'a' is sent as
		// 0x41, Qt::Key_A. An accented letter goes as an unknown key, and the event's text alone
		// carries the character.
		const auto key = (ch.unicode() < 0x80)
			? int(ch.toUpper().unicode())
			: int(Qt::Key_unknown);
		auto press = QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, ch);
		QApplication::sendEvent(widget, &press);
		auto release = QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, ch);
		QApplication::sendEvent(widget, &release);
	}
}

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

// The text of the toast shown over the window, empty when none is.
[[nodiscard]] QString ShownToast(QWidget *window) {
	for (const auto toast : window->findChildren<Ui::Toast*>()) {
		if (toast->isVisible()) {
			return toast->text();
		}
	}
	return QString();
}

void CloseToasts(QWidget *window) {
	for (const auto toast : window->findChildren<Ui::Toast*>()) {
		toast->close();
		// Hiding makes isVisible() false at once, so ShownToast() cannot pick up an old message
		// even if the object still exists.
		toast->hide();
	}
}

struct Fixture {
	Fixture() {
		element = f.add(new Rfid(false, false));
		f.select({ element });
		page = f.page<RightBar::Rfid>();
		// The page is null when the panel chose a different one, and the null is passed on so that
		// a test can assert on it.
		inner = page ? page->inner() : nullptr;
		f.takeCalls();
	}

	// Options are numbered across both groups: 1 chooses data type 1, while 2 and 3 choose the
	// storage areas stored as 1 and 3.
	void click(int option) {
		QTest::mouseClick(inner->optionButton(option), Qt::LeftButton);
	}

	test::PanelFixture f;
	Rfid *element = nullptr;
	RightBar::Rfid *page = nullptr;
	Inner *inner = nullptr;
};

TEST(RfidPageTest, ContentIsCheckedAgainstTheDataType) {
	// No panel is built here, so the scope has to install the texts before the expected messages
	// are looked up.
	const auto texts = test::ServicesScope();
	const auto ascii = Text(lng_rfid_content_error_tips2);
	const auto hex = Text(lng_rfid_content_error_tips1);
	struct Case {
		QString text;
		int type = 0;
		QString error;
	};
	// Empty content fails for both types. An odd number of hex digits passes, as with "ABC", and
	// in ASCII the space and the tilde pass while a tab or an accented letter does not.
	const auto cases = std::vector<Case>{
		{ "", 0, ascii },
		{ "", 1, hex },
		{ "12ab", 1, "" },
		{ "12G", 1, hex },
		{ "ABC", 1, "" },
		{ "a\tb", 0, ascii },
		{ QString::fromUtf8("caf\u00e9"), 0, ascii },
		{ "Tag 01!~", 0, "" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(c.type));
		EXPECT_EQ(RightBar::RfidContentError(c.text, c.type), c.error);
	}
}

TEST(RfidPageTest, NewElementShowsAsciiAndEpcWithoutError) {
	auto fixture = Fixture();
	ASSERT_NE(fixture.inner, nullptr);
	EXPECT_EQ(fixture.inner->dataTypeGroup()->checkedId(), 0);
	EXPECT_EQ(fixture.inner->storageGroup()->checkedId(), 0);
	EXPECT_EQ(fixture.inner->contentField()->toPlainText(), "123456");
	EXPECT_TRUE(fixture.inner->errorText()->isHidden());
	EXPECT_FALSE(fixture.inner->notice()->isHidden());
}

TEST(RfidPageTest, InputModesDropCharactersWithAToast) {
	auto fixture = Fixture();
	const auto field = fixture.inner->contentField();
	const auto window = fixture.page->window();
	field->clear();
	Type(field, QString::fromUtf8("a\u00e9b"));
	EXPECT_EQ(field->toPlainText(), "ab");
	EXPECT_EQ(ShownToast(window), Text(lng_rfid_content_error_tips2));
	// Removes the first message so that the check after the hex input can find only a newer one.
	CloseToasts(window);

	// HEX: recorded at once, the error shows for the letters that are no
	// digits; typed a-f come out in upper case, a G is dropped.
	fixture.click(1);
	const auto calls = fixture.f.takeCalls();
	ASSERT_EQ(calls.size(), 1);
	EXPECT_EQ(calls[0].operation, "onRfidPropertysChanged");
	EXPECT_EQ(calls[0].oldValues, QVariantList{ 0 });
	// The new value pairs the data type with the content. The content is still "ab" in lower case:
	// switching the type does not rewrite it, only later typing is turned to upper case.
	EXPECT_EQ(calls[0].newValue, (QVariantList{ 1, "ab" }));
	EXPECT_EQ(fixture.element->rfidDataType(), 1);
	field->clear();
	Type(field, "abG");
	EXPECT_EQ(field->toPlainText(), "AB");
	EXPECT_EQ(fixture.element->text(), "AB");
	EXPECT_EQ(ShownToast(window), Text(lng_rfid_content_error_tips1));
	EXPECT_TRUE(fixture.inner->errorText()->isHidden());
}

TEST(RfidPageTest, ChoosingHexForTextShowsTheErrorAtOnce) {
	auto fixture = Fixture();
	fixture.element->setText("XYZ");
	fixture.click(1);
	EXPECT_EQ(fixture.f.takeCalls().size(), 1);
	EXPECT_FALSE(fixture.inner->errorText()->isHidden());
	EXPECT_EQ(fixture.inner->errorText()->text(), Text(lng_rfid_content_error_tips1));
	// The letters are no hex digits, but the page only reports that; the element keeps its
	// content.
	EXPECT_EQ(fixture.element->text(), "XYZ");

	// The checked button again still records (same values).
	fixture.click(2);
	EXPECT_EQ(fixture.f.takeCalls().size(), 1);
	// The first storage button was already checked for a new element, so the area is 1 before and
	// after this click.
	EXPECT_EQ(fixture.element->rfidStorageArea(), 1);
	fixture.click(3);
	EXPECT_EQ(fixture.f.takeCalls().size(), 1);
	EXPECT_EQ(fixture.element->rfidStorageArea(), 3);
}

TEST(RfidPageTest, OneEditFromFocusInToFocusOutRecordsOnce) {
	auto fixture = Fixture();
	const auto field = fixture.inner->contentField();
	FocusIn(field);
	FocusOut(field);
	// Focus coming and going without a change of the content must not leave a record.
	EXPECT_TRUE(fixture.f.takeCalls().empty());

	FocusIn(field);
	Type(field, "789");
	// The element follows the typing at once, with the digits added behind the initial 123456,
	// while the record waits until the focus leaves.
	EXPECT_EQ(fixture.element->text(), "123456789");
	// The element's own reports do not reach the field while editing.
	EXPECT_EQ(field->toPlainText(), "123456789");
	FocusOut(field);
	const auto calls = fixture.f.takeCalls();
	ASSERT_EQ(calls.size(), 1);
	EXPECT_EQ(calls[0].newValue, (QVariantList{ 0, "123456789" }));

	// A change of the element outside the page follows into the field.
	fixture.element->setText("42");
	EXPECT_EQ(field->toPlainText(), "42");
}

TEST(RfidPageTest, UndoRereadsTheElementButKeepsTheInputMode) {
	auto fixture = Fixture();
	fixture.click(1);
	fixture.element->setRfidDataType(0);
	fixture.element->setRfidStorageArea(3);
	// The setters above play the part of the undone command; the page only learns of it here and
	// reads the element again. Storage area 3 then shows as button 1 of its group, while the field
	// still has the hex input set by the click.
	fixture.page->onUndoCommand(74, Graphics::Item::Command::Action::Undo);
	EXPECT_EQ(fixture.inner->dataTypeGroup()->checkedId(), 0);
	EXPECT_EQ(fixture.inner->storageGroup()->checkedId(), 1);
	EXPECT_EQ(fixture.inner->dataType(), 0);
	EXPECT_TRUE(fixture.inner->contentField()->hexOnly);
}

TEST(RfidPageTest, BoundToASpreadsheetItHidesTheContentAndReportsThere) {
	auto fixture = Fixture();
	const auto excel = dynamic_cast<RightBar::Excel*>(
		fixture.f.bar()->getPage(RightBar::ExcelPage));
	ASSERT_NE(excel, nullptr);
	// Measured before binding, as the height to compare with once the notice and the content field
	// are hidden.
	const auto unbound = fixture.page->resizeHeight();
	fixture.page->setExcelParent(excel);
	EXPECT_TRUE(fixture.inner->isBound());
	EXPECT_TRUE(fixture.inner->notice()->isHidden());
	EXPECT_TRUE(fixture.inner->contentField()->isHidden());
	const auto user = fixture.inner->optionButton(3);
	EXPECT_LT(fixture.page->resizeHeight(), unbound);
	// The page may shrink only as far as the lower edge of the last option button, or that button
	// would be cut off.
	EXPECT_GE(fixture.page->resizeHeight(), user->y() + user->height());

	fixture.page->checkEditText("");
	// Once bound, the message appears on the spreadsheet page. Empty content fails as ASCII, and
	// after the change to type 1 the valid "0A" clears the message.
	EXPECT_EQ(excel->errorText(), Text(lng_rfid_content_error_tips2));
	fixture.page->setDataType(1);
	fixture.page->checkEditText("0A");
	EXPECT_EQ(excel->errorText(), QString());
	EXPECT_EQ(fixture.inner->dataTypeGroup()->checkedId(), 1);
	// Setting the type through the page's method moves the checked button but, unlike a click,
	// records nothing.
	EXPECT_TRUE(fixture.f.takeCalls().empty());
}

TEST(RfidPageTest, TipsShowHowEachDataTypeIsWritten) {
	auto fixture = Fixture();
	ASSERT_NE(fixture.inner->tips(), nullptr);
	// The cells are listed row by row, three to a row. The ASCII row shows the character codes in
	// hex: '1' is 31 and 'A' is 41, so "123ABC" reads 313233414243.
	EXPECT_EQ(fixture.inner->tips()->table()->cellTexts(), (QStringList{
		"Data Type", "Input Content", "Scan Result",
		"ASCII", "123ABC", "313233414243",
		"HEX", "123ABC", "123ABC",
	}));
}

} // namespace
