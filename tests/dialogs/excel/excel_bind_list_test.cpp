/*
 * Shows the box that asks the user to bind a label's book again and checks what its title bar says
 * for each reason. open() puts one other book into the import history, sets the reason and the
 * name and shows the box, and title() then finds the bar in the top layer. The first test reads
 * the texts and closes the box by key, the second measures the painted title in every test
 * language.
 */
#include "dialogs/excel/excel_bind_list.h"

#include "Data/data_import.h"
#include "dialogs/dialog_title.h"
#include "excel_fixture.h"
#include "lang/lang_instance.h"
#include "support/settle.h"
#include "styles/style_Dialog.h"
#include "support/text_fit.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

namespace {

using Reason = Dialog::ExcelBindList::Reason;
using test::dialogs::Flush;

class ExcelBindListTest : public test::excel::ExcelTest {
protected:
	// The box for a label's book, over a history of one other book.
	QPointer<Dialog::ExcelBindList> open(Reason reason, const QString &name) {
		// The folder lasts for the whole test, so only the first open() writes the book. Later
		// calls find the file and do not add it to the history a second time.
		const auto path = _dir.path() + "/other.xlsx";
		if (!QFile::exists(path)) {
			EXPECT_TRUE(test::excel::WriteBook(path, test::excel::Rows(3, 2)));
			DataImport().addHistoryFile(path, path, [](const QString &) {}, true);
		}
		const auto box = new Dialog::ExcelBindList(
			nullptr,
			nullptr,
			nullptr,
			window.get());
		// The reason is set before the box is shown, so the texts are there when it is first laid
		// out.
		box->setReason(reason, name);
		Dialog::show(
			object_ptr<Dialog::Content>(box),
			Dialog::LayerOption::ReplaceShown);
		Flush();
		return box;
	}
	[[nodiscard]] Dialog::ExcelBindListTitle *title() const {
		if (!top()) {
			return nullptr;
		}
		// Goes over all child widgets with dynamic_cast, which tells the class by its C++ type and
		// needs no object name. Null when no dialog is shown or none of the children is such a
		// bar.
		for (const auto widget : top()->findChildren<QWidget*>()) {
			if (const auto bar = dynamic_cast<Dialog::ExcelBindListTitle*>(widget)) {
				return bar;
			}
		}
		return nullptr;
	}
};

// The box that stays says why the label's book is not bound, by the name
// the user gave it; Escape closes it as any other, wherever in it the
// focus is.
TEST_F(ExcelBindListTest, SaysWhyAndClosesWithEscape) {
	const auto text = [](ushort key) { return Lang::details::Current(key); };
	struct Case {
		Reason reason;
		QString title;
		// The missing file's text comes from the language table without a name, the others quote
		// the name passed to open().
		QString subtitle;
		// Moves the focus to a radio button first, so that Escape is also tried from a child that
		// handles keys itself.
		bool focusOnRow = false;
	};
	const auto name = QString("b1001.xlsx");
	const auto longName = QString(60, 'n') + ".xlsx";
	for (const auto &c : {
			Case{
				Reason::Missing,
				"Excel source file missing!",
				text(lng_reimport_data_file_list_subtile) },
			Case{
				Reason::TooLarge,
				"Excel source file too large!",
				QString::fromUtf8("“b1001.xlsx” is larger than 5 MB.\n"
					"Please rebind a smaller file or unlink."),
				true },
			Case{
				Reason::NotABook,
				"Excel source is not a spreadsheet!",
				QString::fromUtf8("“b1001.xlsx” is not a spreadsheet file.\n"
					"Please rebind or unlink.") },
			Case{
				Reason::Unreadable,
				"Excel source file unreadable!",
				QString::fromUtf8("“b1001.xlsx” could not be read as a "
					"spreadsheet.\nPlease rebind or unlink."),
				true } }) {
		SCOPED_TRACE(c.title.toStdString());
		const auto box = open(c.reason, name);
		ASSERT_TRUE(box);
		ASSERT_NE(title(), nullptr);
		EXPECT_EQ(title()->title(), c.title);
		EXPECT_EQ(title()->subtitle()->text(), c.subtitle);

		// The keys come to the box once it shows.
		const auto focus = box->window()->focusWidget();
		ASSERT_NE(focus, nullptr);
		EXPECT_TRUE(focus == box.data() || box->isAncestorOf(focus));
		if (c.focusOnRow) {
			// The book put into the history by open() is what gives the box a row here.
			ASSERT_FALSE(box->radios().empty());
			box->radios().front()->setFocus();
		}
		// The key goes straight to the widget that holds the window's focus, so the test does not
		// depend on the window being the active one.
		test::dialogs::Key(box->window()->focusWidget(), Qt::Key_Escape);
		Flush();
		EXPECT_FALSE(box);
		EXPECT_FALSE(Window::DialogLayerShown());
	}

	// A long name is cut in its middle and keeps its end.
	const auto box = open(Reason::TooLarge, longName);
	ASSERT_NE(title(), nullptr);
	const auto shown = title()->subtitle()->text();
	EXPECT_FALSE(shown.contains(longName));
	EXPECT_TRUE(shown.contains(QChar(0x2026)));
	// The end of the name must come right before the closing quote, so the suffix stays readable:
	// 60 letters and ".xlsx" still end in "nnn.xlsx".
	EXPECT_TRUE(shown.contains(QString("nnn.xlsx") + QChar(0x201D)));
	box->closeDialog();
	Flush();
}

// Each reason's title, which the bar paints itself, fits the bar in every
// language.
class ExcelBindListTitleFit
	: public ExcelBindListTest
	, public ::testing::WithParamInterface<test::FitLanguage> {
protected:
	// The language is loaded once the base fixture is up, and TearDown() puts the first one back
	// before the base goes down.
	void SetUp() override {
		ExcelBindListTest::SetUp();
		Lang::GetInstance().loadFromCustomFile(
			QString::fromLatin1(GetParam().file));
	}
	void TearDown() override {
		Lang::GetInstance().loadFromCustomFile(
			QString::fromLatin1(test::kFitLanguages[0].file));
		ExcelBindListTest::TearDown();
	}
};

TEST_P(ExcelBindListTitleFit, EveryReason) {
	window->show();
	for (const auto reason : {
			Reason::Missing,
			Reason::TooLarge,
			Reason::NotABook,
			Reason::Unreadable }) {
		const auto box = open(reason, "Inventaire 2027 (copie).xlsx");
		ASSERT_TRUE(box);
		test::Settle(box->window());
		const auto &st = st::excelBindListTitle;
		const auto bar = title();
		// The title starts after the icon and its skip. If that is at 60, the text is 200 wide and
		// the margin 20, the bar has to be at least 280 wide.
		const auto left = bar->iconButton()->x()
			+ bar->iconButton()->width()
			+ st.subtitleSkip;
		EXPECT_LE(
			left + QFontMetrics(st.font).horizontalAdvance(bar->title()),
			bar->width() - st.titlePosition.x())
			<< GetParam().code << ": " << bar->title().toStdString();
		box->closeDialog();
		Flush();
	}
}

// The language code becomes part of the test's name, so the codes must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
	Languages,
	ExcelBindListTitleFit,
	::testing::ValuesIn(test::kFitLanguages),
	[](const auto &info) { return std::string(info.param.code); });

} // namespace
