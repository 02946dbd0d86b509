/*
 * Runs the cloud template manager against a local fake back end and checks selection, deletion and
 * previews. The manager gets its list from the services installed in SetUp; deleteItems() asks for
 * confirmation, and confirm() then starts the requests, which the route handler answers on the
 * server's thread. That thread shares the atomics and the mutex-guarded list of bodies with the
 * test, which pumps events while it waits. Tests set refused, drop or hold before confirm() to
 * choose how the answers turn out.
 */
#include "label_test_support.h"
#include "main_fixture.h"

#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_view.h"
#include "database/database.h"
#include "database/tables.h"
#include "dialogs/label/label_dialogs.h"
#include "dialogs/label/label_services.h"
#include "dialogs/label/manage_cloud_template.h"
#include "lang/lang_instance.h"
#include "main_widget/local_saver.h"
#include "main_widget/main_widget.h"
#include "support/crafted_pictures.h"
#include "support/fake_backend/fake_backend.h"
#include "support/system_seams.h"
#include "ui/widgets/checkbox.h"
#include "ui/widgets/push_button.h"
#include "window/dialog_host.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtGui/QImage>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <gtest/gtest.h>

namespace {

using Dialog::ManageCloudTemplate;
using test::label::Flush;
using test::label::TopBody;
using test::label::WaitUntil;

// Both ids are the same number, so one value identifies the record, its request body and its
// recent row. Size and label name together give the row text "D50 | 50*30mm".
[[nodiscard]] Data::Login::TemplateRecord Record(int id, QString name) {
	auto result = Data::Login::TemplateRecord();
	result.id = id;
	result.templateId = id;
	result.type = 2;
	result.isCloud = true;
	result.templateName = name.toStdString();
	result.labelSize = "50*30mm";
	result.labelName = "D50";
	result.createTime = "2026-12-01 10:00:00";
	return result;
}

class ManagerTest : public ::testing::Test {
protected:
	void SetUp() override {
		// FakeLogin reports user 7 only while it has a token and -1 otherwise, so the token is set
		// before the fixture is created.
		login.login->setToken("token");
		fixture = std::make_unique<test::main::Fixture>();
		Dialog::InstallLabelDialogs();
		// The record under key 300 is expected as the first row. A name with quotes and an empty
		// name are among the records on purpose.
		templates.emplace(300, Record(31, "Shelf"));
		templates.emplace(200, Record(32, "Jar \"B\""));
		templates.emplace(100, Record(33, ""));
		// The list is returned as a copy, so a change to templates shows up the next time the
		// manager asks for it. Both lambdas hold this, which is why TearDown replaces the
		// services.
		Dialog::SetLabelDialogServices({
			.cloudTemplates = [this] { return templates; },
			.refreshCloudTemplates = [this] { ++refreshes; },
		});
		backEnd.server().route("/api/savedTemplate/delete", [this](
				const test::HttpRequest &request) {
			// A held answer waits until the test lets it go.
			while (hold.load()) {
				// This blocks only the server's thread; the test's event loop keeps running.
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
			// A plain substring search: with refused at 31, {"idList":[31]} gets code 500 and
			// {"idList":[32]} gets 200. The default 0 matches none of the ids 31, 32 and 33.
			const auto code = request.body.contains(
				QByteArray::number(refused.load())) ? 500 : 200;
			// Locked only after the wait above, so bodies() doesn't block while an answer is held.
			const auto lock = std::lock_guard(mutex);
			// Recorded before the drop check, so a request whose answer is dropped still counts in
			// bodies().
			received.push_back(request.body);
			if (drop.load()) {
				return test::HttpResponse::Status(502);
			}
			return test::HttpResponse::Json(
				QByteArray(R"({"code":)") + QByteArray::number(code)
				+ R"(,"msg":"","data":null})");
		});
	}
	void TearDown() override {
		Dialog::SetLabelDialogServices({});
		Main::LocalTemplateSaver::SetSaveDialog(nullptr);
		Main::LocalTemplateSaver::SetCloudSave(nullptr);
		fixture = nullptr;
		Flush();
	}
	ManageCloudTemplate *open() {
		Dialog::show(
			object_ptr<Dialog::Content>(new ManageCloudTemplate(
				nullptr,
				true,
				Window::DialogWindow())),
			Dialog::LayerOption::KeepShown);
		Flush();
		return TopBody<ManageCloudTemplate>();
	}
	// A recent row of a cloud template with its preview file.
	QString addRecent(int id) {
		// The name follows the pattern cloud31.png, in the saver's own folder.
		const auto path = Main::LocalTemplateSaver::Folder()
			+ QString("cloud%1.png").arg(id);
		{
			auto image = QImage(4, 4, QImage::Format_RGB32);
			image.fill(Qt::white);
			image.save(path);
		}
		auto row = Database::Dao::RecentlyUsed();
		row.templateId = unsigned(id);
		row.isCloud = true;
		row.image = path.toStdString();
		row.isAutoIncrement = true;
		Database::Database::instance()->database()->insertObject(
			row,
			Database::kRecentlyUsedTable);
		return path;
	}
	[[nodiscard]] static int recentRows(int id) {
		return int(Database::Database::instance()->database()->getAllObjects<
			Database::Dao::RecentlyUsed>(
				Database::kRecentlyUsedTable,
				Orm::Column("templateId") == id).size());
	}
	// Confirms the deletion box shown over the manager.
	static void confirm() {
		const auto stack = Dialog::WindowLayers::Instance().stack();
		ASSERT_NE(stack, nullptr);
		const auto frame = dynamic_cast<Dialog::DialogLayerWidget*>(
			stack->currentLayer());
		ASSERT_NE(frame, nullptr);
		// The manager must no longer be on top; otherwise the click below would go to a button of
		// the manager's own layer instead of the confirmation.
		ASSERT_EQ(TopBody<ManageCloudTemplate>(), nullptr);
		ASSERT_NE(frame->button(0), nullptr);
		test::label::Click(frame->button(0));
		Flush();
	}

	// Written by the server's thread.
	[[nodiscard]] std::vector<QByteArray> bodies() {
		// Returns a copy, so the caller can read it while the server's thread goes on adding.
		const auto lock = std::lock_guard(mutex);
		return received;
	}
	// The handler uses this mutex, the list and the three atomics. They are declared before
	// backEnd so that they are built earlier and destroyed later than the server.
	std::mutex mutex;
	std::vector<QByteArray> received;
	std::atomic<int> refused = 0;
	std::atomic<bool> drop = false;
	std::atomic<bool> hold = false;
	test::FakeBackEnd backEnd;
	// Needs the server's address, so it has to stay below backEnd.
	test::ScopedEnvironment base{ "KORVID_CONNECT_BASE_URL", backEnd.baseUrl().toUtf8() };
	test::label::LoginGuard login;
	std::unique_ptr<test::main::Fixture> fixture;
	Data::Login::TemplateList templates;
	int refreshes = 0;
};

TEST_F(ManagerTest, SelectionFollowsTheRowsAndTheSelectAllBox) {
	const auto box = open();
	ASSERT_NE(box, nullptr);
	const auto rows = box->rows();
	ASSERT_EQ(rows.size(), 3u);
	EXPECT_EQ(rows[0]->record().templateId, 31);
	EXPECT_FALSE(box->deleteButton()->isEnabled());
	// An empty label name leaves no " | ".
	EXPECT_EQ(rows[1]->sizeText(), "D50 | 50*30mm");

	// The press alone toggles a row; no release is sent. Selecting the last of the three also
	// checks the select-all box.
	for (const auto row : rows) {
		test::label::Mouse(row, QEvent::MouseButtonPress, QPoint(300, 40));
	}
	EXPECT_EQ(box->selectedCount(), 3);
	EXPECT_TRUE(box->selectAllBox()->isChecked());
	EXPECT_TRUE(box->deleteButton()->isEnabled());
	// A second press takes the row out again: the count goes from 3 to 2 and the select-all box
	// clears, while the other two rows stay selected.
	test::label::Mouse(rows[1], QEvent::MouseButtonPress, QPoint(300, 40));
	EXPECT_EQ(box->selectedCount(), 2);
	EXPECT_FALSE(box->selectAllBox()->isChecked());
	box->selectAllItem(false);
	EXPECT_EQ(box->selectedCount(), 0);
	EXPECT_FALSE(box->deleteButton()->isEnabled());
	EXPECT_TRUE(box->countText().contains('0'));
}

TEST_F(ManagerTest, DeletesOneAfterAnotherAndKeepsWhatTheBackEndRefused) {
	// Only 31 and 32 get a local row and preview; 33 has none and is still sent for deletion.
	const auto shelf = addRecent(31);
	const auto jar = addRecent(32);
	auto box = open();
	ASSERT_NE(box, nullptr);
	box->selectAllItem(true);

	// The first answer is a refusal: its row and preview stay.
	refused = 31;
	// This only brings up the confirmation; the requests start after confirm().
	box->deleteItems();
	Flush();
	confirm();
	ASSERT_TRUE(WaitUntil([&] { return !box->deleting(); }));
	// The refusal of 31 doesn't stop the run: 32 and 33 follow, each in a request of its own and
	// in row order.
	ASSERT_EQ(bodies().size(), 3u);
	EXPECT_EQ(bodies()[0], R"({"idList":[31]})");
	EXPECT_EQ(bodies()[1], R"({"idList":[32]})");
	EXPECT_EQ(recentRows(31), 1);
	EXPECT_TRUE(QFile::exists(shelf));
	EXPECT_EQ(recentRows(32), 0);
	EXPECT_FALSE(QFile::exists(jar));
	// One refresh for the whole run, not one for each template.
	EXPECT_EQ(refreshes, 1);
	// The list is loaded again, nothing selected.
	EXPECT_EQ(box->rows().size(), 3u);
	EXPECT_EQ(box->selectedCount(), 0);
	EXPECT_FALSE(box->deleteButton()->isEnabled());

	// A dropped answer keeps them too.
	drop = true;
	// The reload cleared the selection, so everything is selected again. The list still has three
	// rows because the fixture's templates never change here.
	box->selectAllItem(true);
	box->deleteItems();
	Flush();
	confirm();
	ASSERT_TRUE(WaitUntil([&] { return !box->deleting(); }));
	EXPECT_EQ(recentRows(31), 1);
	EXPECT_TRUE(QFile::exists(shelf));
}

TEST_F(ManagerTest, ClosedWhileDeletingEndsQuietly) {
	addRecent(31);
	auto box = open();
	ASSERT_NE(box, nullptr);
	box->selectAllItem(true);
	box->deleteItems();
	Flush();
	// Set before confirm(), which pumps events; otherwise the first answer could arrive before the
	// box is closed.
	hold = true;
	confirm();
	const auto guard = QPointer<ManageCloudTemplate>(box);
	box->closeDialog();
	Flush();
	EXPECT_FALSE(guard);
	// The answer that comes later changes only the local copy.
	hold = false;
	// A held request is recorded only after its release, so this waits for the first body to
	// appear.
	ASSERT_TRUE(WaitUntil([&] { return bodies().size() >= 1; }));
	Flush();
	// Three templates were selected, but closing the box ends the run after the request already
	// under way.
	EXPECT_EQ(bodies().size(), 1u);
	// The removal of the local row for 31 must not depend on the box, which is gone by now.
	EXPECT_TRUE(WaitUntil([&] { return recentRows(31) == 0; }));
}

TEST_F(ManagerTest, AnOpenTemplateIsNotDeleted) {
	fixture->open();
	// Makes the open document the same template as the "Jar" record, with the kind equal to that
	// record's type. The other two selected templates aren't open, yet the whole deletion is held
	// back.
	fixture->view(0)->Template()->templateId = 32;
	fixture->view(0)->Template()->templateKind = 2;
	const auto box = open();
	ASSERT_NE(box, nullptr);
	box->selectAllItem(true);
	box->deleteItems();
	Flush();
	// No confirmation: the manager stays on top, nothing is sent.
	EXPECT_EQ(TopBody<ManageCloudTemplate>(), box);
	// Gives a request sent by mistake time to reach the server's thread before the list is
	// checked.
	test::label::Spin(300);
	EXPECT_TRUE(bodies().empty());
}

// The previews of cloud templates are read once within the picture budget:
// a picture that claims a large size costs no more than the preview, and
// its own size still turns the label's size text.
TEST_F(ManagerTest, PreviewsAreReadOnceWithinTheBudget) {
	struct Case {
		const char *name;
		QByteArray bytes;
	};
	const auto cases = std::vector<Case>{
		{ "an SVG named .png", QByteArray(
			R"(<svg xmlns="http://www.w3.org/2000/svg" width="24000" height="12000">)"
			R"(<rect width="24000" height="12000" fill="red"/></svg>)") },
		{ "a JPEG of 12000 x 6000", test::ClaimingJpeg(QSize(12000, 6000), false) },
	};
	for (const auto &[name, bytes] : cases) {
		templates.clear();
		auto record = Record(41, "Wide");
		// Upright on purpose: both pictures are twice as wide as high, so "30mm*50mm" has to come
		// out as "50*30mm" in the row text.
		record.labelSize = "30mm*50mm";
		record.image = "https://store.example/preview/cloud41.png";
		templates.emplace(100, record);
		// The file has the same name as the last part of the record's image address and is in
		// place before the box opens, so the preview comes from disk.
		const auto path = Main::LocalTemplateSaver::Folder() + "cloud41.png";
		{
			// The scope closes the file, and so flushes it, before the manager reads it.
			auto file = QFile(path);
			ASSERT_TRUE(file.open(QIODevice::WriteOnly));
			file.write(bytes);
		}
		auto box = static_cast<ManageCloudTemplate*>(nullptr);
		// open() runs inside the measurement, so building the rows and the events it flushes count
		// towards the cost.
		const auto cost = test::Measure([&] { box = open(); });
		test::ExpectBounded(cost, name);
		ASSERT_NE(box, nullptr) << name;
		const auto rows = box->rows();
		ASSERT_EQ(rows.size(), 1u) << name;
		EXPECT_EQ(rows[0]->previewPath(), path) << name;
		EXPECT_EQ(rows[0]->sizeText(), "D50 | 50*30mm") << name;
		// Closed before the next pass, so that TopBody() finds the new manager with the replaced
		// record.
		box->closeDialog();
		Flush();
	}
}

} // namespace
