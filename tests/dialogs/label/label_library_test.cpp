#include "label_test_support.h"
#include "main_fixture.h"

#include "core/global.h"
#include "dialogs/label/industry_template_size.h"
#include "dialogs/label/label_dialogs.h"
#include "dialogs/label/label_library.h"
#include "dialogs/label/label_list_item.h"
#include "dialogs/label/label_services.h"
#include "main_widget/local_saver.h"
#include "main_widget/main_widget.h"
#include "main_widget/main_window.h"
#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "widgets_extra/search_line_edit.h"
#include "window/dialog_host.h"

#include <QtGui/QCursor>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace {

using Dialog::LabelLibrary;
using test::label::Flush;
using test::label::TopBody;
using ListReply = std::tuple<bool, int, int, int, std::vector<Core::Label>>;
using SearchReply = std::tuple<bool, QString, std::vector<Core::Label>>;

struct ListRequest {
	int machine = 0;
	int paper = 0;
	int type = 0;
	int page = 0;
	int size = 0;
	int scene = 0;
};

[[nodiscard]] std::vector<Core::Label> Labels(int count, int from = 0) {
	auto result = std::vector<Core::Label>();
	for (auto i = 0; i != count; ++i) {
		auto label = Core::Label();
		label.labelId = QString::number(from + i + 1);
		label.labelName = QString("<b>L%1</b>").arg(from + i + 1);
		label.width = 50.f;
		label.height = 30.f;
		label.labelType = 2;
		result.push_back(label);
	}
	return result;
}

class LabelLibraryTest : public ::testing::Test {
protected:
	void SetUp() override {
		fixture = std::make_unique<test::main::Fixture>();
		Dialog::InstallLabelDialogs();
		Dialog::SetLabelDialogServices({
			.requestLabelList = [this](
					int machine,
					int paper,
					int type,
					int page,
					int size,
					int scene) {
				lists.push_back({ machine, paper, type, page, size, scene });
			},
			.labelListEvents = [this] { return listReplies.events(); },
			.requestLabelSearch = [this](QString text, int) {
				searches.push_back(text);
			},
			.labelSearchEvents = [this] { return searchReplies.events(); },
			.labelTypes = [] {
				return std::vector<std::pair<int, QString>>{
					{ 7, "50*30" },
					{ 9, "40*30" },
				};
			},
		});
		Global::createLabelChanged(
		) | rpl::start_with_next([this](const Core::Label &label) {
			created.push_back(label);
		}, lifetime);
		Global::switchLabelChanged(
		) | rpl::start_with_next([this](std::tuple<Core::Label, bool> value) {
			switched.push_back(std::get<0>(value));
		}, lifetime);
	}
	void TearDown() override {
		lifetime.destroy();
		Dialog::SetLabelDialogServices({});
		Main::LocalTemplateSaver::SetSaveDialog(nullptr);
		Main::LocalTemplateSaver::SetCloudSave(nullptr);
		fixture = nullptr;
		Flush();
	}
	LabelLibrary *open(LabelLibrary::Option option = {}) {
		Dialog::show(
			object_ptr<Dialog::Content>(new LabelLibrary(option, Window::DialogWindow())),
			Dialog::LayerOption::ReplaceShown);
		Flush();
		return TopBody<LabelLibrary>();
	}
	void replyList(int page, int total, std::vector<Core::Label> labels) {
		listReplies.fire(ListReply(true, page, 30, total, std::move(labels)));
		Flush();
	}
	// Runs the card initialisation to its end.
	static void settle(LabelLibrary *box) {
		ASSERT_TRUE(test::label::WaitUntil([&] {
			return box->waitingLabel()->isHidden();
		}));
	}
	static void scrollToBottom(LabelLibrary *box) {
		const auto bar = box->scroll()->verticalScrollBar();
		bar->setRange(0, 100);
		bar->setValue(50);
		bar->setValue(100);
	}

	std::unique_ptr<test::main::Fixture> fixture;
	std::vector<ListRequest> lists;
	std::vector<QString> searches;
	rpl::event_stream<ListReply> listReplies;
	rpl::event_stream<SearchReply> searchReplies;
	std::vector<Core::Label> created;
	std::vector<Core::Label> switched;
	rpl::lifetime lifetime;
};

TEST_F(LabelLibraryTest, PagesAreAskedOneAtATimeAndNotPastTheLast) {
	const auto box = open();
	ASSERT_NE(box, nullptr);
	ASSERT_EQ(lists.size(), 1u);
	EXPECT_EQ(lists[0].page, 1);
	EXPECT_EQ(lists[0].size, 30);
	EXPECT_EQ(lists[0].machine, -1);
	EXPECT_EQ(lists[0].scene, -1);

	// Scrolling while the first page is out asks nothing more.
	for (auto i = 0; i != 10; ++i) {
		scrollToBottom(box);
	}
	EXPECT_EQ(lists.size(), 1u);
	replyList(1, 45, Labels(30));
	EXPECT_EQ(box->page(), 2);
	EXPECT_EQ(box->pageCount(), 2);
	EXPECT_EQ(box->grid()->count(), 30);
	settle(box);
	EXPECT_TRUE(box->grid()->card(29)->loaded());
	// Names of the catalogue are plain text.
	EXPECT_EQ(box->grid()->card(0)->nameText().left(3), "<b>");

	for (auto i = 0; i != 10; ++i) {
		scrollToBottom(box);
	}
	ASSERT_EQ(lists.size(), 2u);
	EXPECT_EQ(lists[1].page, 2);
	replyList(2, 45, Labels(15, 30));
	EXPECT_EQ(box->page(), 3);
	EXPECT_EQ(box->grid()->count(), 45);
	settle(box);
	scrollToBottom(box);
	EXPECT_EQ(lists.size(), 2u);
}

TEST_F(LabelLibraryTest, OnlyTheNewestRequestIsAnswered) {
	const auto box = open();
	ASSERT_NE(box, nullptr);
	ASSERT_EQ(lists.size(), 1u);
	// A filter changes while page 1 is out: a new page 1 is asked.
	box->paperBox()->setCurrentIndex(2);
	ASSERT_EQ(lists.size(), 2u);
	EXPECT_EQ(lists[1].paper, 2);
	EXPECT_EQ(lists[1].page, 1);
	EXPECT_TRUE(box->filterButton()->filtered());

	// The late reply of the old filter is dropped, the new one counts.
	replyList(1, 30, Labels(30));
	EXPECT_EQ(box->grid()->count(), 0);
	replyList(1, 4, Labels(4));
	EXPECT_EQ(box->grid()->count(), 4);
	settle(box);

	// A search replaces the list; an older search's reply is dropped.
	box->searchReq("D50", LabelLibrary::SceneType());
	box->setSearchRes(true);
	box->searchReq("D40", LabelLibrary::SceneType());
	EXPECT_EQ(searches, (std::vector<QString>{ "D50", "D40" }));
	searchReplies.fire(SearchReply(true, "D50", Labels(3)));
	Flush();
	EXPECT_EQ(box->grid()->count(), 0);
	searchReplies.fire(SearchReply(true, "D40", Labels(2)));
	Flush();
	EXPECT_EQ(box->grid()->count(), 2);
	// Scrolling search results asks for nothing.
	settle(box);
	scrollToBottom(box);
	EXPECT_EQ(lists.size(), 2u);

	// Clearing the filters returns every box to All with one request.
	box->clearFilters();
	Flush();
	ASSERT_EQ(lists.size(), 3u);
	EXPECT_EQ(lists[2].paper, -1);
	EXPECT_EQ(lists[2].page, 1);
	EXPECT_EQ(box->paperBox()->currentIndex(), 0);
	EXPECT_FALSE(box->filterButton()->filtered());
}

TEST_F(LabelLibraryTest, PicksOpenOrSwitchWithContinuousPaperFortyWide) {
	auto continuous = Labels(1);
	continuous[0].labelType = 1;
	continuous[0].templateName = "kept?";

	auto box = open();
	ASSERT_NE(box, nullptr);
	replyList(1, 1, continuous);
	settle(box);
	test::label::Mouse(box->grid()->card(0), QEvent::MouseButtonPress, QPoint(5, 5));
	Flush();
	ASSERT_EQ(created.size(), 1u);
	EXPECT_FLOAT_EQ(created[0].width, 40.f);
	EXPECT_TRUE(created[0].templateName.isEmpty());
	EXPECT_EQ(TopBody<LabelLibrary>(), nullptr);

	box = open({ .switchLabel = true });
	ASSERT_NE(box, nullptr);
	replyList(1, 1, continuous);
	settle(box);
	test::label::Mouse(box->grid()->card(0), QEvent::MouseButtonPress, QPoint(5, 5));
	Flush();
	EXPECT_EQ(created.size(), 1u);
	ASSERT_EQ(switched.size(), 1u);
	EXPECT_FLOAT_EQ(switched[0].width, 40.f);
}

// A list that could not be had (no network, a refused or unreadable
// reply) is not left blank: the picture and the reason stand in it, and
// they go once a later reply brings labels.
TEST_F(LabelLibraryTest, AFailedListSaysWhyItIsEmpty) {
	const auto box = open();
	ASSERT_NE(box, nullptr);
	ASSERT_EQ(lists.size(), 1u);
	listReplies.fire(ListReply(false, 1, 30, 0, {}));
	Flush();
	EXPECT_TRUE(box->waitingLabel()->isHidden());
	EXPECT_EQ(box->grid()->count(), 0);
	const auto text = box->noDataText();
	EXPECT_TRUE(text->isVisibleTo(box));
	EXPECT_EQ(text->text(),
		"The label list could not be loaded. Check the connection and try again.");
	EXPECT_TRUE(box->rect().contains(text->geometry()));
	EXPECT_GE(text->height(), text->heightForWidth(text->width()));
	// At the interface scale, as the dialog's other texts and pictures.
	EXPECT_EQ(text->font().pixelSize(), style::ConvertScale(12));
	const auto picture = box->noDataPicture()->pixmap(Qt::ReturnByValue);
	EXPECT_EQ(picture.size() / picture.devicePixelRatio(),
		QSize(style::ConvertScale(120), style::ConvertScale(120)));

	// A reply with nothing in it says there is nothing.
	const auto empty = open();
	ASSERT_NE(empty, nullptr);
	replyList(1, 0, {});
	EXPECT_TRUE(empty->noDataText()->isVisibleTo(empty));
	EXPECT_EQ(empty->noDataText()->text(), "No data available");

	// A failed search says why as well.
	const auto search = open({ .text = "D50" });
	ASSERT_NE(search, nullptr);
	searchReplies.fire(SearchReply(false, "D50", {}));
	Flush();
	EXPECT_TRUE(search->noDataText()->isVisibleTo(search));
	EXPECT_EQ(search->noDataText()->text(),
		"The label list could not be loaded. Check the connection and try again.");
}

TEST_F(LabelLibraryTest, OpensOnASearchAndShowsNoData) {
	const auto box = open({ .text = " D50 ", .showClose = false, .showBack = true });
	ASSERT_NE(box, nullptr);
	EXPECT_TRUE(lists.empty());
	EXPECT_EQ(searches, std::vector<QString>{ "D50" });
	EXPECT_EQ(box->waitingLabel()->pos(), QPoint(366, 217));
	searchReplies.fire(SearchReply(false, "D50", {}));
	Flush();
	EXPECT_FALSE(box->noDataText()->isHidden());
	// An emptied search field returns to page 1 of the list.
	box->searchEdit()->setText(QString());
	Flush();
	ASSERT_EQ(lists.size(), 1u);
	EXPECT_EQ(lists[0].page, 1);
	// The popup opens with the pointer over the filter button.
	auto enter = QEvent(QEvent::Enter);
	QCoreApplication::sendEvent(box->filterButton(), &enter);
	EXPECT_TRUE(box->filterPopup()->isVisibleTo(box));
	// A click closes the hover popup, a second one pins it open.
	QCursor::setPos(box->mapToGlobal(QPoint(1, 1)));
	test::label::Mouse(box->filterButton(), QEvent::MouseButtonPress, QPoint(20, 20));
	EXPECT_FALSE(box->filterPopup()->isVisibleTo(box));
	test::label::Mouse(box->filterButton(), QEvent::MouseButtonPress, QPoint(20, 20));
	EXPECT_TRUE(box->filterPopup()->isVisibleTo(box));
	EXPECT_TRUE(box->filterPopup()->pinned);
	// The category box holds the catalogue's types after All.
	EXPECT_EQ(box->categoryBox()->count(), 3);
	EXPECT_EQ(box->categoryBox()->itemData(1).toInt(), 7);
}

// In a window lower than the dialog it keeps inside the window, its header
// row (back, title, search, filter, close) whole at the top and its list
// taking the height that is left; a tall window gives it its own size.
TEST_F(LabelLibraryTest, FitsTheWindowWithItsHeaderWhole) {
	const auto window = fixture->window();
	const auto S = [](int value) { return style::ConvertScale(value); };
	for (const auto height : { S(440), S(760) }) {
		SCOPED_TRACE(height);
		window->resize(S(1000), height);
		Flush();
		const auto box = open({ .showClose = true, .showBack = true });
		ASSERT_NE(box, nullptr);
		const auto inWindow = [&](QWidget *widget) {
			return QRect(QPoint(), window->size()).contains(QRect(
				widget->mapTo(window, QPoint()),
				widget->size()));
		};
		EXPECT_TRUE(inWindow(box)) << box->height();
		if (height >= S(760)) {
			EXPECT_EQ(box->height(), S(540));
		}
		const auto header = std::vector<QWidget*>{
			static_cast<QWidget*>(box->backButton()),
			static_cast<QWidget*>(box->closeButton()),
			static_cast<QWidget*>(box->filterButton()),
			static_cast<QWidget*>(box->searchEdit()),
		};
		for (const auto widget : header) {
			EXPECT_TRUE(inWindow(widget)) << widget->metaObject()->className();
		}
		const auto list = box->findChild<QScrollArea*>();
		ASSERT_NE(list, nullptr);
		EXPECT_LE(list->geometry().bottom(), box->height() - S(20));
		EXPECT_GE(list->height(), S(150));
		// Taller again: the dialog follows.
		window->resize(S(1000), S(900));
		Flush();
		EXPECT_EQ(box->height(), S(540));
		EXPECT_EQ(list->height(), S(430));
		Dialog::hideDialog();
		Flush();
	}
}

} // namespace
