/*
 * These tests check that submitting a template with local pictures uploads them away from the GUI
 * thread and sends the edit request only once they are stored. The fixture installs a counting
 * uploader, builds a one-picture canvas with an overlay on it, and copies the Chinese version to
 * the other language. Each test then presses save and steers the fake store by holding, releasing
 * or refusing uploads. What went out is judged from the requests the fake server recorded, along
 * with the uploader's counters and the overlay's busy state.
 */
#include "Data/data_login_state.h"
#include "Graphics/Item/item_image.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "home_page/home_manage_view.h"
#include "home_page/manage_template.h"
#include "network/alibaba_oss.h"
#include "network/off_gui_work.h"
#include "support/fake_backend/fake_backend.h"
#include "support/nested_loop_guard.h"
#include "support/pump_events.h"
#include "support/seen_toasts.h"
#include "support/settle.h"
#include "support/system_seams.h"
#include "util/file_util.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <atomic>

#include <gtest/gtest.h>

namespace {

using Service = Util::ManageTemplate;
using Group = Service::GroupTemplate;

constexpr auto kEdit = "/api/template/editAdminTemplate";
constexpr auto kTemplateId = 960;

// The fake store's uploads, told apart by the thread they are made on: one
// made on the GUI thread fails at once instead of holding the window.
class ThreadedUploader final : public Util::ObjectUploader {
public:
	ThreadedUploader()
	: _store(std::make_shared<Storage::alibabaOss>(Net::ObjectStoreConfiguration{
		.caFile = test::LoopbackHttpServer::CertificateFile().toStdString(),
	})) {
	}

	bool uploadFile(
			const std::string &key,
			const std::string &path,
			Done done,
			Progress progress) override {
		if (QThread::currentThread() == qApp->thread()) {
			// Returning here drops the callbacks uncalled, so a blocking upload can't slip
			// through; the tests expect this counter to stay at zero.
			++onGuiThread;
			return false;
		}
		// Counted before the store answers, so a refused picture counts as well; keys with another
		// prefix are passed on uncounted.
		if (QString::fromStdString(key).startsWith("image/")) {
			++pictures;
		}
		return _store->uploadFile(key, path, std::move(done), std::move(progress));
	}
	QString publicDomain() const override {
		return QString::fromStdString(_store->domainName());
	}

	// Atomic because uploads may raise the counters on worker threads while the test reads them on
	// the GUI thread.
	std::atomic<int> onGuiThread = 0;
	// Label pictures sent from another thread.
	std::atomic<int> pictures = 0;

private:
	const std::shared_ptr<Storage::alibabaOss> _store;

};

// A template opened for configuration whose Chinese version shows a local
// picture; its English version is a copy of it.
class ManageUploads : public testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(folder.isValid());
		Data::CurrentLogin().setToken("admin-token");
		Util::FileUtil::SetObjectUploader(uploader);
		picture = folder.filePath("shelf.png");
		auto image = QImage(8, 8, QImage::Format_RGB32);
		image.fill(Qt::darkGreen);
		ASSERT_TRUE(image.save(picture, "PNG"));
		Graphics::Item::RememberChosenImage(picture);

		auto label = Core::Label();
		label.labelId = "1";
		label.labelName = "Stock";
		label.width = 40.f;
		label.height = 30.f;
		const auto header = std::make_shared<Graphics::Template>("Config", label);
		header->templateId = kTemplateId;
		header->templateKind = 3;
		view = new Graphics::View(nullptr, header);
		view->resize(600, 400);
		// The only layer sits at index 0 and its data is the local file path, which is where
		// Picture() looks in both the stored and the submitted documents.
		view->Scene()->init(nlohmann::json{ { "layers", nlohmann::json::array({
			nlohmann::json{
				{ "type", 0 },
				{ "x", 4 },
				{ "y", 4 },
				{ "width", 20 },
				{ "height", 20 },
				{ "rotationAngle", 0 },
				{ "locked", false },
				{ "zIndex", 1 },
				{ "data", picture.toStdString() },
			},
		}) } }, 1.f, 0);
		overlay = new Graphics::ManageView(view);
		const auto group = std::make_shared<Group>();
		group->templateId = kTemplateId;
		group->versions[Service::LanguageIndex("zh")].present = true;
		group->versions[Service::LanguageIndex("en")].present = true;
		Service::storeGroupTemplate(group);
		view->show();
		overlay->setLanguages();
		overlay->setCurrentLanguage("zh");
		// English now refers to the same local file, so one save has two pictures to send, one for
		// each version.
		overlay->copyToAllBtnPress();
	}
	void TearDown() override {
		// A test that stopped at a failed assertion may still have the store on hold; releasing it
		// first lets the wait below finish.
		backEnd.store()->release();
		// The pointer is already null if the test deleted the view itself, and deleting null does
		// nothing.
		delete view.data();
		test::WaitFor([] {
			return !Net::OffGuiWorkRunning() && !Service::RunningTasks();
		});
		test::FlushEvents();
		// Taken out only after the background work has been waited for, so a running upload
		// doesn't lose its uploader.
		Util::FileUtil::SetObjectUploader(nullptr);
		Data::CurrentLogin().setToken(QString());
	}

	[[nodiscard]] std::vector<QByteArray> submissions() {
		auto result = std::vector<QByteArray>();
		for (const auto &request : backEnd.server().requests()) {
			if (request.path == kEdit) {
				result.push_back(request.body);
			}
		}
		return result;
	}
	// The version's document as a submission carries it.
	[[nodiscard]] static nlohmann::json Version(
			const QByteArray &body,
			const char *key) {
		// The request body is JSON whose field holds a base64 string, and decoding that string
		// gives a second JSON document. A missing key makes at() throw, which fails the test.
		const auto sent = nlohmann::json::parse(body.toStdString());
		return nlohmann::json::parse(QByteArray::fromBase64(
			QByteArray::fromStdString(sent.at(key).get<std::string>())
		).toStdString());
	}
	[[nodiscard]] static std::string Picture(const nlohmann::json &document) {
		return document.at("layers").at(0).at("data").get<std::string>();
	}

	// Must stay declared before the environment override, whose initializer asks it for the base
	// URL; members are built in declaration order.
	test::FakeBackEnd backEnd;
	test::ScopedEnvironment base{
		"KORVID_CONNECT_BASE_URL",
		backEnd.baseUrl().toUtf8() };
	QTemporaryDir folder;
	QString picture;
	const std::shared_ptr<ThreadedUploader> uploader
		= std::make_shared<ThreadedUploader>();
	QPointer<Graphics::View> view;
	QPointer<Graphics::ManageView> overlay;
};

// The submission's pictures go to the store off the GUI thread: the press
// returns without running events, the window's timers fire while the
// store holds its answer, the strip is busy and a second press sends
// nothing, and the versions go out with the pictures' addresses.
TEST_F(ManageUploads, PicturesUploadOffTheGuiThread) {
	const auto store = backEnd.store();
	store->hold();
	{
		auto guard = test::NestedLoopGuard();
		overlay->saveAllToCloude();
		EXPECT_EQ(guard.passes(), 0);
	}
	// A zero-delay timer fires only when the event loop runs, so it shows that the window stays
	// responsive during the held upload.
	auto fired = false;
	QTimer::singleShot(0, [&] { fired = true; });
	ASSERT_TRUE(test::WaitFor([&] {
		// The second condition ends the wait if the work finishes without reaching the store,
		// leaving the checks below to report it instead of a timeout.
		return fired && (store->waiting() > 0 || !Net::OffGuiWorkRunning());
	}));
	EXPECT_EQ(uploader->onGuiThread.load(), 0);
	EXPECT_GT(store->waiting(), 0);
	EXPECT_TRUE(overlay->submitting());
	EXPECT_FALSE(overlay->submitButton()->isEnabled());
	EXPECT_TRUE(submissions().empty());
	// Pressed while the first save is still held; the single submission expected below shows that
	// this one was ignored.
	overlay->saveAllToCloude();

	store->release();
	ASSERT_TRUE(test::WaitFor([&] { return !overlay->submitting(); }));
	EXPECT_TRUE(overlay->submitButton()->isEnabled());
	const auto sent = submissions();
	ASSERT_EQ(sent.size(), 1u);
	// Both versions' pictures, one upload each.
	EXPECT_EQ(uploader->pictures.load(), 2);
	for (const auto key : { "hansJson", "enJson" }) {
		SCOPED_TRACE(key);
		const auto data = QString::fromStdString(Picture(Version(sent[0], key)));
		EXPECT_TRUE(data.startsWith(uploader->publicDomain() + "image/"));
		auto stored = false;
		for (const auto &object : store->objects().keys()) {
			// Stored names may carry a prefix before "image/", so only the part from there on is
			// compared: "x/image/a.png" matches an address ending in "image/a.png".
			stored = stored || data.endsWith(object.mid(object.indexOf("image/")));
		}
		EXPECT_TRUE(stored) << data.toStdString();
	}
	// The canvas keeps its local picture.
	const auto group = Service::getGroupTemplate(kTemplateId);
	ASSERT_NE(group, nullptr);
	EXPECT_EQ(
		Picture(nlohmann::json::parse(
			group->versions[Service::LanguageIndex("zh")].json.toStdString())),
		picture.toStdString());
}

// Destroys the window while the store holds an upload, then lets the upload finish: its completion
// must neither reach the dead overlay nor submit anything.
TEST_F(ManageUploads, ClosedWhileItUploadsNothingIsSent) {
	const auto store = backEnd.store();
	store->hold();
	overlay->saveAllToCloude();
	ASSERT_TRUE(test::WaitFor([&] {
		return store->waiting() > 0 || !Net::OffGuiWorkRunning();
	}));
	ASSERT_GT(store->waiting(), 0);
	delete view.data();
	// The guarded pointer has cleared itself, which proves that deleting the view destroyed the
	// overlay too.
	ASSERT_FALSE(overlay);
	store->release();
	ASSERT_TRUE(test::WaitFor([] { return !Net::OffGuiWorkRunning(); }));
	// Delivers whatever the finished work queued for the GUI thread, so a late submission would
	// show up in the check below.
	test::FlushEvents();
	EXPECT_TRUE(submissions().empty());
}

// A picture the store refuses submits nothing: the strip stops waiting
// and says the operation failed.
TEST_F(ManageUploads, AFailedUploadSubmitsNothing) {
	// Far more refusals than the two pictures need, so no upload in this test gets through.
	backEnd.store()->refuseNextPuts(1000);
	auto toasts = test::ToastWatch(view);
	overlay->saveAllToCloude();
	ASSERT_TRUE(test::WaitFor([&] { return !overlay->submitting(); }));
	const auto failed = QString::fromUtf8("操作失败！");
	ASSERT_TRUE(test::WaitFor([&] {
		// A wrongly sent submission also ends the wait, so the expectations below fail at once.
		return toasts.saw(failed) || !submissions().empty();
	}));
	EXPECT_TRUE(toasts.saw(failed));
	test::WaitFor([] { return !Net::OffGuiWorkRunning(); });
	test::FlushEvents();
	EXPECT_TRUE(submissions().empty());
	EXPECT_EQ(uploader->onGuiThread.load(), 0);
}

} // namespace
