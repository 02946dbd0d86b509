/*
 * Drives the template chooser through its own buttons, search field, size popup and retry step.
 * Local cards come from database rows made by addLocal(), cloud cards from kept[1] through the
 * keptBody callback, and industry results from a route on the fake server that records each
 * request body. SetUp installs process-wide callbacks that capture the fixture, so TearDown hides
 * the box before it withdraws them. Two numberings meet here: the box's sections are 1 local, 2
 * cloud and 7 industry, while the kept lists are 1 for cloud and 3 for industry.
 */
#include "label_test_support.h"
#include "main_fixture.h"

#include "Data/data_file_name.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/tab_bar.h"
#include "database/database.h"
#include "database/tables.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/label/industry_template_size.h"
#include "dialogs/label/label_services.h"
#include "dialogs/label/open_template.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "main_widget/main_services.h"
#include "main_widget/main_widget.h"
#include "main_widget/window_controller.h"
#include "support/fake_backend/fake_backend.h"
#include "support/replies_settled.h"
#include "support/slowness.h"
#include "support/system_seams.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"
#include "widgets_extra/search_line_edit.h"
#include "window/dialog_host.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>

namespace {

using Dialog::OpenTemplate;
using test::label::Click;
using test::label::Flush;
using test::label::TopBody;
using test::label::WaitUntil;

// The total is counted by parsing `rows`, so it agrees with them: "[]" gives 0 and CloudRows(2)
// gives 2. Text that is no JSON array would give 0 and break the reply.
[[nodiscard]] QString Cloud(const QByteArray &rows) {
	return QString::fromUtf8("{\"code\":200,\"msg\":\"\",\"data\":{\"total\":"
		+ QByteArray::number(QJsonDocument::fromJson(rows).array().size())
		+ ",\"rows\":" + rows + "}}");
}

// The month is a "0" followed by i + 1, so `count` must stay at 9 or below for the dates to be
// valid. Ids run up from 700.
[[nodiscard]] QByteArray CloudRows(int count) {
	auto result = QByteArray("[");
	for (auto i = 0; i != count; ++i) {
		if (i) {
			result += ',';
		}
		result += "{\"templateId\":" + QByteArray::number(700 + i)
			+ ",\"templateName\":\"Cloud " + QByteArray::number(i)
			+ "\",\"createTime\":\"2026-0" + QByteArray::number(i + 1)
			+ "-01 10:00:00\",\"customLabelName\":\"D50\","
			"\"customLabelSize\":\"50*30mm\",\"imageUrl\":\"\"}";
	}
	return result + "]";
}

class OpenTemplateTest : public ::testing::Test {
protected:
	void SetUp() override {
		// The lists of the cloud data outlive a test.
		Data::Login::SetCatalogue({});
		Data::Login::instance()->clearCacheData();
		// Both lists start as valid replies without rows. A test that needs cloud cards replaces
		// kept[1].
		kept[1] = kept[3] = Cloud("[]");
		fixture = std::make_unique<test::main::Fixture>();
		// The box lists its templates when it shows.
		fixture->window()->resize(1280, 800);
		fixture->window()->show();
		Dialog::SetLabelDialogServices({
			.queueDownload = [this](int kind, int id, QString url) {
				// Only records the request. Nothing is fetched, so a missing preview stays missing
				// for the whole test.
				downloads.push_back({ kind, id, url });
			},
			.clearDownloads = [this] { ++clears; },
			.industrySizes = [] {
				// Two sizes make three popup entries, because "All" comes first: entry 1 is 40*30
				// and entry 2 is 60*40.
				return std::vector<Dialog::IndustrySize>{
					{ "40", "30", "40*30", 1 },
					{ "60", "40", "60*40", 1 },
				};
			},
		});
		// The category buttons keep this order, not the order of the ids, and "All" goes before
		// them.
		Dialog::SetIndustryCategories([] {
			return std::vector<std::pair<int, QString>>{
				{ 12, "Office" },
				{ 3, "Retail" },
			};
		});
		Data::Login::SetCatalogue({
			.keptBody = [this](int kind, QString, bool) {
				++keptAsked[kind];
				// The hook is taken out before it runs, so a list asked for from inside it can't
				// start it a second time.
				if (const auto wait = std::exchange(keptWait, nullptr)) {
					wait(kind);
				}
				return kept[kind];
			},
		});
		backEnd.server().route("/api/template/listTemplate", [this](
				const test::HttpRequest &request) {
			// Guards the recorded bodies, which the test reads through lastIndustryBody() and
			// industryRequests() under the same lock.
			const auto lock = std::lock_guard(mutex);
			industryBodies.push_back(QJsonDocument::fromJson(
				request.body).object());
			// The total is 0 even when rows are sent; the cards are expected all the same, so they
			// have to come from the rows.
			auto reply = test::HttpResponse::Json(
				"{\"code\":200,\"msg\":\"\",\"data\":{\"total\":0,\"rows\":"
				+ industryRows + "}}");
			reply.delay = industryDelay;
			return reply;
		});
		userFolder = Dialog::CurrentSettings().userFolder();
		// With an empty folder the paths built from it would be relative and land in the working
		// directory.
		ASSERT_FALSE(userFolder.isEmpty());
		QDir().mkpath(userFolder);
		// Rows left in the table would change the card counts and the order that the tests compare
		// exactly.
		database()->deleteObjects(Database::kTemplateRecordTable);
	}
	void TearDown() override {
		// The box goes first, while the callbacks it may use on its way out are still installed.
		// After that the callbacks, which hold `this`, are withdrawn before the fixture object
		// dies.
		Window::HideDialog(anim::type::instant);
		Flush();
		database()->deleteObjects(Database::kTemplateRecordTable);
		Data::Login::SetCatalogue({});
		Dialog::SetIndustryCategories(nullptr);
		Dialog::SetLabelDialogServices({});
		Window::Controller::SetFileDialogs(nullptr, nullptr);
		fixture = nullptr;
		Flush();
	}

	[[nodiscard]] static Orm::Database *database() {
		return Database::Database::instance()->database();
	}
	// A local template row; the greater udt is the newer one.
	int addLocal(const QString &name, std::int64_t udt, QString image = {}) {
		auto row = Database::Dao::TemplateRecord();
		row.udt = udt;
		row.templateName = name.toStdString();
		row.msgKey = (name + ",D50,50*30,").toStdString();
		row.labelName = "D50";
		row.labelType = 1;
		row.width = 50;
		row.height = 30;
		row.labelSize = "50*30mm";
		row.image = image.toStdString();
		// Only names a file and writes none, so a card made from this row points to a template
		// that is not on disk.
		row.json = (userFolder + name + ".korvid").toStdString();
		// Leaves the id to the database; it is read back from the row after the insert and
		// returned.
		row.isAutoIncrement = true;
		database()->insertObject(row, Database::kTemplateRecordTable);
		return int(*row.lastInsertedRowID);
	}
	// The layer owns the box. Hiding the dialog destroys it, so tests that go on after that hold a
	// QPointer.
	OpenTemplate *show(int kind = 1) {
		Dialog::show(
			object_ptr<Dialog::Content>(
				new OpenTemplate(kind, QFont(), Window::DialogWindow())),
			Dialog::LayerOption::ReplaceShown);
		Flush();
		return TopBody<OpenTemplate>();
	}
	// Lists the names in the order of the cards, so comparing the result checks the sorting as
	// well as the filter.
	[[nodiscard]] static QStringList names(OpenTemplate *box) {
		auto result = QStringList();
		for (const auto item : box->dataWidget()->items()) {
			result.push_back(QString::fromStdString(
				item->record().templateName));
		}
		return result;
	}
	// Returns a copy made under the lock, so the caller can read it while further requests come
	// in. It is empty before the first request.
	[[nodiscard]] QJsonObject lastIndustryBody() {
		const auto lock = std::lock_guard(mutex);
		return industryBodies.empty() ? QJsonObject() : industryBodies.back();
	}
	[[nodiscard]] int industryRequests() {
		const auto lock = std::lock_guard(mutex);
		return int(industryBodies.size());
	}

	test::FakeBackEnd backEnd;
	// Members are built in the order of their declaration, so this has to stay below backEnd,
	// whose address it uses. It is in place before SetUp builds the window.
	test::ScopedEnvironment base{
		"KORVID_CONNECT_BASE_URL",
		backEnd.baseUrl().toUtf8() };
	std::unique_ptr<test::main::Fixture> fixture;
	test::label::LoginGuard login;
	std::map<int, QString> kept;
	std::map<int, int> keptAsked;
	// Runs inside the next kept list asked for, as the request for a list
	// not kept yet waits in a nested event loop.
	std::function<void(int kind)> keptWait;
	std::vector<std::tuple<int, int, QString>> downloads;
	int clears = 0;
	QString userFolder;
	std::mutex mutex;
	std::vector<QJsonObject> industryBodies;
	QByteArray industryRows = "[]";
	int industryDelay = 0;
};

TEST_F(OpenTemplateTest, OpenCommandShowsLocalCardsInRowsOfFour) {
	for (auto i = 0; i != 9; ++i) {
		addLocal(QString("Shelf %1").arg(i), 1000 + i);
	}
	// Goes through the installed service if there is one, and otherwise calls the function
	// directly.
	Main::InstalledServices().showOpenTemplate
		? Main::InstalledServices().showOpenTemplate()
		: Dialog::ShowOpenTemplate();
	Flush();
	const auto box = TopBody<OpenTemplate>();
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(box->currentKind(), 1);
	EXPECT_TRUE(box->localTab()->isChecked());
	EXPECT_TRUE(box->myTemplatesButton()->isChecked());
	EXPECT_FALSE(box->noDataView()->isVisibleTo(box));
	const auto items = box->dataWidget()->items();
	ASSERT_EQ(items.size(), 9u);
	const auto grid = box->dataWidget()->grid();
	// Nine cards fill two rows and start a third: card 8 lies in row 8 / 4 = 2, column 8 % 4 = 0.
	auto rows = std::vector<int>(3, 0);
	for (auto i = 0; i != 9; ++i) {
		int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
		grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
		EXPECT_EQ(row, i / 4);
		EXPECT_EQ(column, i % 4);
		++rows[row];
		// Newest first.
		EXPECT_EQ(
			QString::fromStdString(items[i]->record().templateName),
			QString("Shelf %1").arg(8 - i));
	}
	EXPECT_EQ(rows, (std::vector<int>{ 4, 4, 1 }));
}

TEST_F(OpenTemplateTest, LocalSearchIgnoresCaseAndNamesStayPlain) {
	addLocal("JAR Big", 10);
	addLocal("Shelf", 11);
	addLocal("<b>x</b>", 12);
	const auto box = show();
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(names(box).size(), 3);

	box->searchField()->setText("jar");
	box->searchField()->setFocus();
	// The search starts with Enter, not with setText(). The event lives on the stack and can be
	// sent repeatedly, since sendEvent() does not take ownership.
	auto enter = QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
	QCoreApplication::sendEvent(box->searchField(), &enter);
	Flush();
	EXPECT_EQ(names(box), QStringList{ "JAR Big" });

	box->searchField()->setText("<b>");
	QCoreApplication::sendEvent(box->searchField(), &enter);
	Flush();
	ASSERT_EQ(names(box), QStringList{ "<b>x</b>" });
	const auto name = box->dataWidget()->items().front()->nameLabel();
	// With automatic format detection the name would be drawn as a bold x. Plain text shows the
	// tags as typed.
	EXPECT_EQ(name->textFormat(), Qt::PlainText);
	EXPECT_EQ(name->text(), "<b>x</b>");

	box->searchField()->setText("nothing");
	QCoreApplication::sendEvent(box->searchField(), &enter);
	Flush();
	EXPECT_TRUE(box->dataWidget()->items().empty());
	// A search without a match shows the same state and the same words as a store with no
	// templates.
	EXPECT_TRUE(box->noDataView()->isVisibleTo(box));
	EXPECT_EQ(box->noDataView()->text(), "No local templates saved yet");
}

TEST_F(OpenTemplateTest, CardOfAnOpenTemplateSwitchesToItsTab) {
	const auto id = addLocal("Shelf", 10);
	addLocal("Other", 9);
	fixture->open();
	fixture->open();
	// The first of two open tabs takes the id of the stored row and the second is made current, so
	// a switch shows as the index going from 1 to 0.
	fixture->view(0)->Template()->templateId = id;
	const auto tabs = fixture->main()->tab();
	tabs->setCurrentIndex(1);
	const auto count = fixture->count();
	const auto box = show();
	ASSERT_NE(box, nullptr);
	const auto items = box->dataWidget()->items();
	ASSERT_EQ(items.size(), 2u);
	ASSERT_EQ(items.front()->record().id, id);

	Click(items.front());
	Flush();
	EXPECT_EQ(tabs->currentIndex(), 0);
	// The tab already open is reused: a second copy of the template would raise the count.
	EXPECT_EQ(fixture->count(), count);
	EXPECT_EQ(TopBody<OpenTemplate>(), nullptr);
	EXPECT_FALSE(Window::DialogLayerShown());
}

TEST_F(OpenTemplateTest, CardOfAClosedTemplateHidesTheBox) {
	addLocal("Shelf", 10);
	const auto box = show();
	ASSERT_NE(box, nullptr);
	ASSERT_EQ(box->dataWidget()->items().size(), 1u);
	Click(box->dataWidget()->items().front());
	// addLocal() wrote no file for this row, and the box is still expected to go. That may take
	// more than one turn of the event loop, hence the wait.
	EXPECT_TRUE(WaitUntil([] { return TopBody<OpenTemplate>() == nullptr; }));
}

TEST_F(OpenTemplateTest, EmptyStatesPerSectionAndLogin) {
	const auto box = show();
	ASSERT_NE(box, nullptr);
	EXPECT_TRUE(box->noDataView()->isVisibleTo(box));
	EXPECT_FALSE(box->dataWidget()->isVisibleTo(box));
	EXPECT_EQ(box->noDataView()->text(), "No local templates saved yet");
	// The empty state lies below the Local / Cloud row, which stays on top
	// for the pointer.
	EXPECT_GT(
		box->noDataView()->geometry().top(),
		box->tabRow()->geometry().bottom());
	const auto tab = box->cloudTab();
	// childAt() returns the topmost child at a point, so an empty state lying over the row would
	// be found here instead of the tab and would swallow the click.
	EXPECT_EQ(box->childAt(tab->mapTo(box, tab->rect().center())), tab);

	Click(box->cloudTab());
	EXPECT_EQ(box->currentKind(), 2);
	EXPECT_TRUE(box->cloudTab()->isChecked());
	EXPECT_FALSE(box->localTab()->isChecked());
	EXPECT_EQ(
		box->noDataView()->text(),
		"Login to view saved cloud templates");
	EXPECT_TRUE(box->noDataView()->loginButton()->isVisibleTo(box));

	// Going to Local and back shows the Cloud section anew with the token set, which replaces the
	// login request by the plain empty text.
	login.login->setToken("token");
	Click(box->localTab());
	Click(box->cloudTab());
	EXPECT_EQ(box->noDataView()->text(), "No cloud templates saved yet");
	EXPECT_FALSE(box->noDataView()->loginButton()->isVisibleTo(box));
}

TEST_F(OpenTemplateTest, CloudTabWaitsForTheListAtMostSevenTimes) {
	login.login->setToken("token");
	const auto box = show(2);
	ASSERT_NE(box, nullptr);
	EXPECT_TRUE(box->retryTimer()->isActive());
	EXPECT_EQ(box->retryTimer()->interval(), OpenTemplate::kCloudRetryDelay);
	EXPECT_EQ(box->retriesLeft(), 7);
	EXPECT_FALSE(box->noDataView()->isVisibleTo(box));

	// Takes the retry step directly instead of waiting for the timer. The list is still empty, so
	// one of the seven tries is used up and the empty state, held back until now, appears.
	box->cloudRetry();
	EXPECT_EQ(box->retriesLeft(), 6);
	EXPECT_TRUE(box->noDataView()->isVisibleTo(box));
	EXPECT_EQ(box->noDataView()->text(), "No cloud templates saved yet");

	// The list arrives between two tries: the next one fills the grid, hides the empty state and
	// stops the timer.
	kept[1] = Cloud(CloudRows(2));
	box->cloudRetry();
	EXPECT_EQ(box->dataWidget()->items().size(), 2u);
	EXPECT_FALSE(box->retryTimer()->isActive());
	EXPECT_FALSE(box->noDataView()->isVisibleTo(box));
	// With cards on show a further call must return without asking for the list again, which the
	// unchanged count proves.
	const auto asked = keptAsked[1];
	box->cloudRetry();
	EXPECT_EQ(keptAsked[1], asked);
}

TEST_F(OpenTemplateTest, CloudRetriesEndAfterSeven) {
	login.login->setToken("token");
	const auto box = show(2);
	ASSERT_NE(box, nullptr);
	auto reloads = 0;
	// The limit of 20 ends the loop if the timer were started again without end; the expected
	// count is 7.
	while (box->retryTimer()->isActive() && reloads < 20) {
		// Stopped by hand so that an active timer at the next check can only mean that
		// cloudRetry() started it again.
		box->retryTimer()->stop();
		box->cloudRetry();
		++reloads;
	}
	EXPECT_EQ(reloads, 7);
	EXPECT_EQ(box->retriesLeft(), 0);
	EXPECT_TRUE(box->noDataView()->isVisibleTo(box));
}

TEST_F(OpenTemplateTest, LoggedOutCloudTabStartsNoWait) {
	const auto box = show(2);
	ASSERT_NE(box, nullptr);
	// Same opening as in the tests above but without a token: the box asks for a login at once
	// instead of waiting for a list.
	EXPECT_FALSE(box->retryTimer()->isActive());
	EXPECT_EQ(
		box->noDataView()->text(),
		"Login to view saved cloud templates");
}

// A search's answer comes after the click: what it shows is there once
// the requests under way have their answers taken.
void Answered() {
	test::WaitForReplies();
	Flush();
}

TEST_F(OpenTemplateTest, IndustryCategoriesSizesAndSearch) {
	kept[3] = Cloud("[]");
	const auto box = show();
	ASSERT_NE(box, nullptr);
	Click(box->industryButton());
	EXPECT_EQ(box->currentKind(), 7);
	EXPECT_FALSE(box->tabRow()->isVisibleTo(box));
	EXPECT_TRUE(box->categoryRow()->isVisibleTo(box));
	EXPECT_TRUE(box->sizeButton()->isVisibleTo(box));
	// No kept list: the no-results state, and no request for it.
	EXPECT_EQ(box->noDataView()->kind(), 8);
	EXPECT_TRUE(box->noDataView()->isVisibleTo(box));
	EXPECT_EQ(industryRequests(), 0);

	// "All" and the two installed categories. The pointers are used until the end of the test, so
	// the row of buttons must survive each search.
	const auto buttons = box->categoryButtons();
	ASSERT_EQ(buttons.size(), 3u);
	EXPECT_EQ(buttons[0]->text(), "All");
	EXPECT_TRUE(buttons[0]->isChecked());
	EXPECT_EQ(buttons[1]->text(), "Office");

	// Has to be set before the click, because the route puts the rows into its reply when the
	// request comes in.
	industryRows = "[{\"templateId\":501,\"templateName\":\"Desk\","
		"\"customLabelName\":\"\",\"createTime\":\"2026-03-01 10:00:00\","
		"\"labelList\":[{\"width\":\"40\",\"height\":\"30\","
		"\"labelName\":\"D40\"}],\"imageUrl\":\"\"}]";
	Click(buttons[1]);
	Answered();
	EXPECT_TRUE(buttons[1]->isChecked());
	EXPECT_FALSE(buttons[0]->isChecked());
	EXPECT_EQ(lastIndustryBody().value("typeId").toInt(), 12);
	// Before a size has been picked the request has no width at all, unlike after choosing "All"
	// sizes further down.
	EXPECT_FALSE(lastIndustryBody().contains("width"));
	EXPECT_EQ(names(box), QStringList{ "Desk" });

	// A text asks by name alone.
	box->searchField()->setText("desk");
	auto enter = QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
	QCoreApplication::sendEvent(box->searchField(), &enter);
	Answered();
	EXPECT_EQ(lastIndustryBody().value("templateName").toString(), "desk");
	EXPECT_FALSE(lastIndustryBody().contains("typeId"));
	// Clearing the field searches at once, without Enter, and the category picked before the text
	// search applies again.
	box->searchField()->setText(QString());
	Answered();
	EXPECT_EQ(lastIndustryBody().value("typeId").toInt(), 12);

	// A size, then "All" categories: the size stays.
	const auto popup = box->sizePopup();
	ASSERT_NE(popup, nullptr);
	ASSERT_EQ(popup->entries().size(), 3u);
	popup->itemPressed(popup->entries()[2], true);
	Answered();
	EXPECT_EQ(box->sizeText(), "60*40");
	EXPECT_EQ(lastIndustryBody().value("width").toString(), "60");
	Click(buttons[0]);
	Answered();
	EXPECT_TRUE(buttons[0]->isChecked());
	// "All" categories leaves the key out instead of sending a special id, while 40 still comes
	// from the picked 60*40.
	EXPECT_FALSE(lastIndustryBody().contains("typeId"));
	EXPECT_EQ(lastIndustryBody().value("height").toString(), "40");

	// All sizes: an empty width and height go with the search.
	popup->itemPressed(popup->entries()[0], true);
	Answered();
	EXPECT_EQ(box->sizeText(), "All");
	EXPECT_EQ(lastIndustryBody().value("width").toString(), "");
	// toString() gives an empty text for a missing key too, so only contains() shows that the
	// field was really sent.
	EXPECT_TRUE(lastIndustryBody().contains("height"));

	// Nothing found: the feedback names the earlier category.
	industryRows = "[]";
	Click(buttons[2]);
	Answered();
	Click(buttons[0]);
	Answered();
	EXPECT_TRUE(box->dataWidget()->items().empty());
	EXPECT_EQ(box->noDataView()->kind(), 8);
	EXPECT_TRUE(box->noDataView()->isVisibleTo(box));
	// Retail was searched first and "All" after it, so the text pairs -1 with the name Retail. The
	// search text and the size are empty, which leaves the bare punctuation.
	EXPECT_EQ(
		box->noDataView()->feedbackText(),
		QString::fromUtf8(
			"搜索模板无结果。搜索内容：，筛选内容: (,) -1(Retail)。"));

	// Back to My Templates: local is current again.
	addLocal("Desk label", 5);
	Click(box->myTemplatesButton());
	EXPECT_EQ(box->currentKind(), 1);
	EXPECT_FALSE(box->sizeButton()->isVisibleTo(box));
	// The row was added while the industry section was on show, so seeing it proves that going
	// back loads the local list again.
	EXPECT_EQ(names(box), QStringList{ "Desk label" });
}

TEST_F(OpenTemplateTest, ClosingDuringASearchDropsTheReply) {
	kept[3] = Cloud("[]");
	const auto box = show();
	ASSERT_NE(box, nullptr);
	Click(box->industryButton());
	// Keeps the answer back until the box has been closed; Scaled() stretches the time for slow
	// runs.
	industryDelay = test::Scaled(300);
	industryRows = "[{\"templateId\":501,\"templateName\":\"Desk\","
		"\"createTime\":\"2026-03-01 10:00:00\",\"imageUrl\":\"\"}]";
	const auto weak = QPointer<OpenTemplate>(box);
	// A count of the times the GUI thread was blocked by a request. If it is the same after the
	// click, the search was sent without waiting for its answer.
	const auto waits = Net::RestClient::GuiThreadWaits();
	Click(box->categoryButtons()[1]);
	// The click only sends the search: the box is closed before its answer.
	EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
	// The request must have reached the server before the box is closed, or the test would only
	// cover a search that was never sent.
	ASSERT_TRUE(WaitUntil([&] { return industryRequests() == 1; }));
	ASSERT_FALSE(weak.isNull());
	EXPECT_TRUE(box->dataWidget()->items().empty());
	Window::HideDialog(anim::type::instant);
	Answered();
	EXPECT_TRUE(weak.isNull());
	EXPECT_EQ(industryRequests(), 1);
	industryDelay = 0;
}

// A size pick sends its search and takes the answer later. Closing the box
// (which takes the popup with it) or a new list of sizes (which rebuilds
// the rows) meanwhile frees the row that was pressed: nothing reads it
// when the answer lands.
TEST_F(OpenTemplateTest, RowFreedWhileItsSizeSearchWaits) {
	enum class During {
		Close,
		NewSizes,
	};
	for (const auto during : { During::Close, During::NewSizes }) {
		SCOPED_TRACE(during == During::Close ? "close" : "new sizes");
		kept[3] = Cloud("[]");
		const auto box = show();
		ASSERT_NE(box, nullptr);
		Click(box->industryButton());
		Click(box->sizeButton());
		// Both the popup and the row may be destroyed below. A QPointer turns null then, where a
		// plain pointer would dangle.
		const auto popup = QPointer<CustomIndustryTemplateSize>(
			box->sizePopup());
		ASSERT_TRUE(popup && popup->isVisible());
		const auto rows = popup->rows();
		ASSERT_EQ(rows.size(), 3u);
		const auto row = QPointer<QWidget>(rows[2]);

		industryDelay = test::Scaled(300);
		// The recorded bodies add up over both passes, so each pass counts from its own start.
		const auto requests = industryRequests();
		const auto weak = QPointer<OpenTemplate>(box);
		test::label::Mouse(row, QEvent::MouseButtonPress, QPoint(5, 5));
		// The press alone may already free the row, so the release is sent only if it is still
		// there.
		if (row) {
			test::label::Mouse(row, QEvent::MouseButtonRelease, QPoint(5, 5));
		}
		ASSERT_TRUE(WaitUntil([&] { return industryRequests() > requests; }));
		// While the search waits for its answer.
		if (during == During::Close) {
			Window::HideDialog(anim::type::instant);
		} else {
			// Makes the popup build its rows again: the pressed row goes, while the box and the
			// popup stay and list three rows once more.
			Global::setGeneralNotificationEvents(5, 0, 0, QString());
		}
		Answered();
		EXPECT_TRUE(row.isNull());
		// One request for one pick: neither closing the box nor rebuilding the rows may send
		// another.
		EXPECT_EQ(industryRequests(), requests + 1);
		EXPECT_EQ(lastIndustryBody().value("width").toString(), "60");
		if (during == During::Close) {
			EXPECT_TRUE(weak.isNull());
			EXPECT_TRUE(popup.isNull());
		} else {
			ASSERT_FALSE(weak.isNull());
			EXPECT_EQ(box->sizeText(), "60*40");
			ASSERT_TRUE(popup);
			EXPECT_EQ(popup->rows().size(), 3u);
		}
		industryDelay = 0;
		Window::HideDialog(anim::type::instant);
		Flush();
	}
}

// Counting the industry templates may wait for their list: a box closed
// meanwhile is not touched after the count.
TEST_F(OpenTemplateTest, ClosedWhileTheIndustryCountWaits) {
	const auto box = show();
	ASSERT_NE(box, nullptr);
	const auto weak = QPointer<OpenTemplate>(box);
	auto waited = 0;
	// Runs while the click on the industry button is still being handled, so the box is destroyed
	// under its own handler, which then has to return without using it.
	keptWait = [&](int kind) {
		EXPECT_EQ(kind, 3);
		++waited;
		Window::HideDialog(anim::type::instant);
		Flush();
	};
	Click(box->industryButton());
	Flush();
	// Proves that the hook ran. Without this the test could pass with the box closed for another
	// reason, or never asked for the list.
	EXPECT_EQ(waited, 1);
	EXPECT_TRUE(weak.isNull());
}

TEST_F(OpenTemplateTest, CloseButtonDropsPendingDownloads) {
	const auto box = show();
	ASSERT_NE(box, nullptr);
	Click(box->closeButton());
	Flush();
	EXPECT_EQ(TopBody<OpenTemplate>(), nullptr);
	// Downloads queued for previews are dropped once, by the close button.
	EXPECT_EQ(clears, 1);
}

TEST_F(OpenTemplateTest, OpenLocalFileClosesTheBoxOnlyForAChoice) {
	// Stays empty for the first call, which is how the file dialog reports a cancel; the box must
	// then remain open.
	auto chosen = QString();
	auto captions = QStringList();
	Window::Controller::SetFileDialogs(
		[&](QString caption, QString, QString filter) {
			captions.push_back(caption + '|' + filter);
			return chosen;
		},
		nullptr);
	const auto box = show();
	ASSERT_NE(box, nullptr);
	box->openLocalFile();
	Flush();
	ASSERT_EQ(captions.size(), 1);
	EXPECT_EQ(captions[0], "Select Template|(*.json *.korvid)");
	EXPECT_EQ(TopBody<OpenTemplate>(), box);

	// Names a file that does not exist: making a choice closes the box, whether or not the file
	// can be loaded.
	chosen = userFolder + "missing.korvid";
	box->openLocalFile();
	EXPECT_TRUE(WaitUntil([] { return TopBody<OpenTemplate>() == nullptr; }));
}

TEST_F(OpenTemplateTest, PreviewsFromDiskDownloadsAndBrokenFiles) {
	auto outside = QTemporaryDir();
	// Creates the file, or empties an existing one, and fills it with bytes that no image reader
	// accepts.
	auto broken = [](const QString &path) {
		auto file = QFile(path);
		file.open(QIODevice::WriteOnly);
		file.write("not a picture");
	};
	const auto url = [](const QString &name) {
		return "https://cdn.example/previews/" + name;
	};
	const auto cloud = [&](const QString &address) {
		auto record = Data::Login::TemplateRecord();
		record.id = 1;
		record.type = 2;
		record.isCloud = true;
		record.image = address.toStdString();
		record.labelSize = "50*30mm";
		return record;
	};
	const auto local = [](const QString &path) {
		auto record = Data::Login::TemplateRecord();
		record.id = 1;
		record.type = 1;
		record.image = path.toStdString();
		record.labelSize = "50*30mm";
		return record;
	};

	// The previews are decoded off the GUI thread.
	const auto decoded = [](const OpenTemplate::TemplateItem &card) {
		return WaitUntil([&] { return !card.previewPending(); });
	};

	// A cloud preview on disk is shown; the size line takes its form.
	{
		auto image = QImage(300, 150, QImage::Format_RGB32);
		image.fill(Qt::white);
		image.save(userFolder + "preview-good.png");
	}
	{
		auto record = cloud(url("good.png"));
		const auto card = OpenTemplate::TemplateItem(0, QFont(), record, nullptr);
		ASSERT_TRUE(decoded(card));
		// The last part of the URL gets the prefix "preview-" and is looked for in the user
		// folder: good.png is found as preview-good.png.
		EXPECT_EQ(card.previewPath(), userFolder + "preview-good.png");
		// The record has no label name, yet the separator stays once a preview is shown. Without a
		// preview, as with missing.png below, the line is just the size.
		EXPECT_EQ(card.sizeLabel()->text(), " | 50*30mm");
		EXPECT_TRUE(downloads.empty());
	}
	// A preview standing upright turns the size round.
	{
		auto image = QImage(150, 300, QImage::Format_RGB32);
		image.fill(Qt::white);
		image.save(userFolder + "preview-tall.png");
	}
	{
		auto record = cloud(url("tall.png"));
		record.labelName = "D50";
		const auto card = OpenTemplate::TemplateItem(0, QFont(), record, nullptr);
		ASSERT_TRUE(decoded(card));
		// The picture is 150 wide and 300 high, so 50*30mm is written as 30*50mm.
		EXPECT_EQ(card.sizeLabel()->text(), "D50 | 30*50mm");
		// The proportions are kept: a height of 76 gives a width of 38 for a picture twice as high
		// as wide.
		EXPECT_EQ(card.picture()->pixmap(Qt::ReturnByValue).size(), QSize(38, 76));
	}
	// One missing is queued once and leaves the placeholder.
	{
		auto record = cloud(url("missing.png"));
		const auto card = OpenTemplate::TemplateItem(3, QFont(), record, nullptr);
		EXPECT_TRUE(card.previewPath().isEmpty());
		EXPECT_EQ(card.sizeLabel()->text(), "50*30mm");
		ASSERT_EQ(downloads.size(), 1u);
		// The 3 is the card's first constructor argument and not the record's id, which is 1.
		EXPECT_EQ(downloads[0], std::make_tuple(2, 3, url("missing.png")));
		EXPECT_FALSE(card.picture()->pixmap(Qt::ReturnByValue).isNull());
	}

	// A broken file is deleted only as a downloaded preview in the user folder. The other cases
	// each change one condition: a file elsewhere, a label file, and a picture that a stored
	// template still names.
	const struct {
		const char *name;
		QString path;
		Data::Login::TemplateRecord record;
		bool removed;
	} cases[] = {
		{
			"broken download in the user folder",
			userFolder + "preview-broken.png",
			cloud(url("broken.png")),
			true,
		},
		{
			"broken picture outside the user folder",
			outside.path() + "/broken.png",
			local(outside.path() + "/broken.png"),
			false,
		},
		{
			"label file in the user folder",
			userFolder + "label.korvid",
			local(userFolder + "label.korvid"),
			false,
		},
		{
			"a picture a local template names",
			userFolder + "named.png",
			local(userFolder + "named.png"),
			false,
		},
	};
	// This row is what ties named.png to a local template, so it has to exist before the cards are
	// built.
	addLocal("Named", 1, userFolder + "named.png");
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		broken(entry.path);
		const auto card = OpenTemplate::TemplateItem(
			0,
			QFont(),
			entry.record,
			nullptr);
		ASSERT_TRUE(decoded(card));
		// An unreadable picture leaves no path in any of the cases, also where the file itself is
		// kept.
		EXPECT_TRUE(card.previewPath().isEmpty());
		EXPECT_EQ(QFile::exists(entry.path), !entry.removed);
	}
}

TEST_F(OpenTemplateTest, GridPreviewsDecodeOffTheGuiThread) {
	const auto path = userFolder + "grid.png";
	auto picture = QImage(400, 200, QImage::Format_RGB32);
	picture.fill(Qt::blue);
	ASSERT_TRUE(picture.save(path));
	for (auto i = 0; i != 12; ++i) {
		addLocal(QString("T%1").arg(i), 100 + i, path);
	}
	const auto box = show();
	ASSERT_NE(box, nullptr);
	const auto grid = box->dataWidget();
	auto items = grid->items();
	ASSERT_EQ(items.size(), 12u);
	// Each card decodes on its own, so all twelve have to be done before the first one is checked.
	ASSERT_TRUE(WaitUntil([&] {
		return std::none_of(begin(items), end(items), [](auto item) {
			return item->previewPending();
		});
	}));
	for (const auto item : items) {
		EXPECT_EQ(item->previewPath(), path);
		const auto shown = item->picture()->pixmap(Qt::ReturnByValue).toImage();
		// 400 x 200 is fitted to a width of 144, which gives a height of 200 * 144 / 400 = 72. The
		// pixel at 72, 36 is the middle of the result.
		EXPECT_EQ(shown.size(), QSize(144, 72));
		EXPECT_EQ(shown.pixelColor(72, 36), QColor(Qt::blue));
	}

	// A card loaded again shows only its newest decode, and cards gone
	// before their decodes take nothing with them.
	items.front()->loadBg();
	items.front()->refreshBg();
	EXPECT_TRUE(items.front()->previewPending());
	// Builds the grid again while decodes are running. The pointers in `items` must not be used
	// from here on, so the count is read from the grid.
	grid->loadData(1, QString(), OpenTemplate::NeutralFilter());
	EXPECT_EQ(grid->items().size(), 12u);
	Window::HideDialog(anim::type::instant);
	Flush();
	EXPECT_EQ(TopBody<OpenTemplate>(), nullptr);
	// Lets the decodes of the destroyed cards finish. The Flush() after it then delivers their
	// results, which have no card left to reach.
	QThreadPool::globalInstance()->waitForDone();
	Flush();
}

TEST_F(OpenTemplateTest, SizeLineAndExcelMark) {
	auto record = Data::Login::TemplateRecord();
	record.type = 4;
	record.labelSize = "40*30mm";
	// Far too wide for the name line of a card, so the shown text has to end in an ellipsis.
	record.templateName = std::string(80, 'W');
	{
		const auto card = OpenTemplate::TemplateItem(0, QFont(), record, nullptr);
		EXPECT_EQ(card.sizeLabel()->text(), "40*30mm");
		// The card is never put on screen, so isVisible() would be false for both records.
		// isHidden() tells a mark that was hidden from one whose parent is just not shown.
		EXPECT_TRUE(card.excelMark()->isHidden());
	}
	record.labelName = "<i>D40</i>";
	record.isExcel = true;
	{
		const auto card = OpenTemplate::TemplateItem(0, QFont(), record, nullptr);
		EXPECT_EQ(card.sizeLabel()->text(), "<i>D40</i> | 40*30mm");
		EXPECT_EQ(card.sizeLabel()->textFormat(), Qt::PlainText);
		EXPECT_FALSE(card.excelMark()->isHidden());
		EXPECT_TRUE(card.nameLabel()->text().endsWith(QChar(0x2026)));
	}
	record.isCustom = true;
	const auto card = OpenTemplate::TemplateItem(0, QFont(), record, nullptr);
	// A custom label shows a fixed text in place of its own name, here instead of <i>D40</i>.
	EXPECT_EQ(card.sizeLabel()->text(), "Custom Label | 40*30mm");
}

TEST_F(OpenTemplateTest, ScrollingShowsTheShadow) {
	// Twenty cards make five rows of four, more than fit into the view, so the list can scroll.
	for (auto i = 0; i != 20; ++i) {
		addLocal(QString("T%1").arg(i), 100 + i);
	}
	const auto box = show();
	ASSERT_NE(box, nullptr);
	const auto bar = box->dataWidget()->scroll()->verticalScrollBar();
	// The range stays 0 until the grid has been laid out. Setting the value before that would not
	// move the bar, and no shadow would appear.
	ASSERT_TRUE(WaitUntil([&] { return bar->maximum() > 0; }));
	bar->setValue(bar->maximum());
	EXPECT_TRUE(box->shadow()->isVisibleTo(box));
	bar->setValue(0);
	EXPECT_FALSE(box->shadow()->isVisibleTo(box));
}

} // namespace
