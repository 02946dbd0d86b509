/*
 * Checks how a label document is saved to the cloud: the body that is sent, the upload of the
 * preview before it, and what changes once the back end answers. The fixture runs the real main
 * window against a fake back end and object store, but catches the template request itself in a
 * list. A test starts a save, waits for the list to grow, then calls the stored callback with the
 * answer it wants. Uploads can be held or refused at the store, which shows the states between the
 * click and the request. The last test uses the store client directly, without a window, to name
 * each cause of failure.
 */
#include "label_test_support.h"
#include "main_fixture.h"

#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_view.h"
#include "dialogs/label/cloud_save.h"
#include "dialogs/label/label_dialogs.h"
#include "dialogs/label/label_services.h"
#include "main_widget/local_saver.h"
#include "main_widget/main_services.h"
#include "main_widget/main_widget.h"
#include "main_widget/main_window.h"
#include "network/alibaba_oss.h"
#include "dialogs/label/custom_line_edit.h"
#include "dialogs/label/save_template.h"
#include "dialogs/label/template_save_as.h"
#include "lang/lang_instance.h"
#include "support/fake_backend/fake_backend.h"
#include "support/seen_toasts.h"
#include "support/settle.h"
#include "support/nested_loop_guard.h"
#include "network/net_rest_client.h"
#include "network/off_gui_work.h"
#include "ui/widgets/push_button.h"
#include "support/system_seams.h"

#include <QtNetwork/QTcpServer>
#include <QtCore/QTimer>
#include <QtWidgets/QRadioButton>

#include <sstream>

#include <memory>

#include <gtest/gtest.h>

namespace {

using Dialog::CloudSaveBody;
using test::label::Click;
using test::label::Flush;
using test::label::TopBody;

// The name holds quotes and a backslash to exercise JSON escaping. The width has a fraction and
// the height has none, so the sizes read back as "50.5" and "20", without padding zeros.
[[nodiscard]] Core::Label Stock(bool custom, int type, QString id) {
	auto result = Core::Label();
	result.isCustom = custom;
	result.labelType = type;
	result.labelId = id;
	result.labelName = "Shelf \"A\" \\ 2";
	result.width = 50.5f;
	result.height = 20.f;
	return result;
}

// A row gives a label with its Excel and template ids, then the values expected in the body. The
// id "118" becomes the number 118, while "12a" becomes 0, as a partly numeric id is not cut down
// to 12. A size is expected for label type 1 and for a custom label, but a custom name only for
// the latter.
TEST(CloudSaveBodyTest, KeysFollowTheLabelAndTheKindOfSave) {
	struct Case {
		const char *name;
		Core::Label label;
		int excelFileId;
		bool excel;
		std::optional<int> templateId;
		int labelId;
		std::string customName;
		std::string customSize;
	};
	for (const auto &[name, label, excelFileId, excel, templateId, labelId,
			customName, customSize] : {
		Case{ "gap", Stock(false, 2, "118"), -1, false, std::nullopt, 118, "", "" },
		Case{ "continuous", Stock(false, 1, "12"), -1, false, 44, 12, "",
			"50.5mm*20mm" },
		Case{ "custom", Stock(true, 2, ""), 9, true, std::nullopt, 0,
			"Shelf \"A\" \\ 2", "50.5mm*20mm" },
		Case{ "not a number", Stock(false, 2, "12a"), 0, true, std::nullopt, 0,
			"", "" },
	}) {
		SCOPED_TRACE(name);
		const auto body = CloudSaveBody(label, {
			.templateName = "Jar \"B\" \\ 3",
			.keys = "keys",
			.imageUrl = "https://cdn/x.png",
			.json = "{\"layers\":[]}",
			.excel = excel,
			.excelFileId = excelFileId,
			.templateId = templateId,
		});
		// What the back end reads is what we meant, quotes and all.
		const auto read = nlohmann::json::parse(body.dump());
		EXPECT_EQ(read["templateName"], "Jar \"B\" \\ 3");
		EXPECT_EQ(read["labelId"], labelId);
		EXPECT_EQ(read["labelType"], label.labelType);
		EXPECT_EQ(read["labelWidth"], "50.5");
		EXPECT_EQ(read["labelHeight"], "20");
		EXPECT_EQ(read["customLabelName"], customName);
		EXPECT_EQ(read["customLabelSize"], customSize);
		EXPECT_EQ(read["excelFileFlag"], excel ? 1 : 0);
		// The id key needs both the flag and a positive id. The custom row sends 9; the last row
		// has the flag set with id 0, so it sends excelFileFlag 1 and no excelFileId.
		EXPECT_EQ(read.contains("excelFileId"), excel && excelFileId > 0);
		EXPECT_EQ(read.contains("templateId"), templateId.has_value());
		// The document's JSON travels as base64 inside the body, so it is decoded before it is
		// compared.
		EXPECT_EQ(
			QByteArray::fromBase64(QByteArray::fromStdString(
				read["json"].get<std::string>())),
			"{\"layers\":[]}");
	}
	const auto excel = Dialog::ExcelRegistrationBody("a\"b\\.xlsx", "https://x");
	EXPECT_EQ(nlohmann::json::parse(excel.dump())["fileOriginalName"], "a\"b\\.xlsx");
	EXPECT_EQ(excel["replaceFlag"], 0);
}

// The main window over the fake back end and object store, with the
// cloud data's request scripted.
class CloudSaveTest : public ::testing::Test {
protected:
	// Uploads go over TLS to a loopback server, whose certificate has to be named as the authority
	// before the first transfer.
	static void SetUpTestSuite() {
		Storage::alibabaOss::SetDefaultConfiguration({
			.caFile = test::LoopbackHttpServer::CertificateFile().toStdString(),
		});
	}
	// Leaves two changed documents open with the second one current. Tests that save view 0
	// therefore also show that the save follows the view it was given and not the current tab.
	void SetUp() override {
		login.login->setToken("token");
		fixture = std::make_unique<test::main::Fixture>();
		Dialog::InstallLabelDialogs();
		Dialog::SetLabelDialogServices({
			.savedTemplate = [this](
					bool add,
					int rowId,
					QString body,
					bool,
					bool,
					QWidget *replacing,
					Graphics::View *view,
					std::function<void(int, int)> done) {
				if (replacing) {
					// The waiting layer replaces the dialog.
					static_cast<Dialog::Content*>(replacing)->closeDialog();
				}
				// The callback is kept and not called, so the save stays unanswered until a test
				// calls done with a state and a template id.
				requests.push_back({
					add,
					rowId,
					nlohmann::json::parse(body.toStdString()),
					view,
					std::move(done),
				});
			},
		});
		fixture->open();
		fixture->change(0);
		fixture->open();
		fixture->change(1);
	}
	// The installed service captures this fixture, so it is taken out before the window goes and
	// before the members are destroyed.
	void TearDown() override {
		Dialog::SetLabelDialogServices({});
		Main::LocalTemplateSaver::SetSaveDialog(nullptr);
		Main::LocalTemplateSaver::SetCloudSave(nullptr);
		fixture = nullptr;
		Flush();
	}

	// The view is a plain pointer, to be compared or used just while its tab is open.
	struct Request {
		bool add = false;
		int rowId = 0;
		nlohmann::json body;
		Graphics::View *view = nullptr;
		std::function<void(int, int)> done;
	};

	// Must stay declared before the environment override below, whose initialiser asks it for its
	// address.
	test::FakeBackEnd backEnd;
	test::ScopedEnvironment base{ "KORVID_CONNECT_BASE_URL", backEnd.baseUrl().toUtf8() };
	test::label::LoginGuard login;
	std::unique_ptr<test::main::Fixture> fixture;
	std::vector<Request> requests;
};

// Walks one document through a refused add, a confirmed add and a failed update. The header may
// take the new kind, id and name after state 0 alone; any change made earlier would leave a local
// document pointing at a template that was not stored.
TEST_F(CloudSaveTest, HeaderChangesOnlyOnceTheBackEndConfirmed) {
	// A local document of the first tab, the second tab current.
	const auto view = fixture->view(0);
	const auto header = view->Template();
	header->templateKind = 1;
	header->templateId = 5;
	header->setTemplateName("Pantry");
	ASSERT_NE(fixture->main()->currentView(), view);

	auto results = std::vector<bool>();
	// The request follows the transfers, later.
	const auto save = [&] {
		// Counted before the start, so the wait ends on the request of this save and not on one
		// left from an earlier call. A save that does not start returns false at once, without
		// waiting.
		const auto before = requests.size();
		const auto started = Dialog::SaveTemplateToCloud(
			view,
			"Pantry \"west\"",
			false,
			false,
			nullptr,
			[&](bool saved) { results.push_back(saved); });
		return started && test::WaitFor([&] {
			return requests.size() > before;
		});
	};
	ASSERT_TRUE(save());
	ASSERT_EQ(requests.size(), 1u);
	// The document has id 5 but is of kind 1, so that id is not sent and the save adds a new
	// template.
	EXPECT_TRUE(requests[0].add);
	EXPECT_GT(requests[0].rowId, 0);
	EXPECT_EQ(requests[0].view, view);
	EXPECT_FALSE(requests[0].body.contains("templateId"));
	EXPECT_EQ(requests[0].body["templateName"], "Pantry \"west\"");
	// The preview is in the store under the template key.
	const auto url = QString::fromStdString(requests[0].body["imageUrl"]);
	auto stored = false;
	// The address in the body must end with a key that the store really holds, whatever host
	// stands before it.
	for (const auto &key : backEnd.store()->objects().keys()) {
		stored = stored || (key.startsWith("business/app/template/")
			&& url.endsWith(key));
	}
	EXPECT_TRUE(stored);

	// Before and after a refusal the header is as it was.
	EXPECT_EQ(header->templateKind, 1);
	EXPECT_EQ(header->templateId, 5);
	requests[0].done(41116, 0);
	EXPECT_EQ(header->templateKind, 1);
	EXPECT_EQ(header->templateId, 5);
	EXPECT_EQ(header->templateName(), "Pantry");
	EXPECT_EQ(results, std::vector<bool>{ false });

	ASSERT_TRUE(save());
	ASSERT_EQ(requests.size(), 2u);
	EXPECT_TRUE(requests[1].add);
	// State 0 with id 901 turns the header into kind 2 with id 901, and the name given to the save
	// replaces "Pantry".
	requests[1].done(0, 901);
	EXPECT_EQ(header->templateKind, 2);
	EXPECT_EQ(header->templateId, 901);
	EXPECT_EQ(header->templateName(), "Pantry \"west\"");
	EXPECT_EQ(results, (std::vector<bool>{ false, true }));

	// Now a cloud document: saved again, it is updated.
	ASSERT_TRUE(save());
	ASSERT_EQ(requests.size(), 3u);
	EXPECT_FALSE(requests[2].add);
	EXPECT_EQ(requests[2].body["templateId"], 901);
	// A failed answer carries id 0, which must not overwrite 901, or the next save would lose its
	// template.
	requests[2].done(1, 0);
	EXPECT_EQ(header->templateKind, 2);
	EXPECT_EQ(header->templateId, 901);
}

// Goes through the view's own save instead of the dialog function. The view counts as saved only
// after the answer, and the current tab, which was not saved, stays marked as changed.
TEST_F(CloudSaveTest, SaverEndsACloudSaveOnceOnTheGivenView) {
	const auto view = fixture->view(0);
	const auto header = view->Template();
	header->templateKind = 2;
	header->templateId = 77;
	ASSERT_TRUE(view->save(false, -1, false));
	ASSERT_TRUE(test::WaitFor([&] { return !requests.empty(); }));
	ASSERT_EQ(requests.size(), 1u);
	EXPECT_EQ(requests[0].view, view);
	EXPECT_EQ(requests[0].body["templateId"], 77);
	EXPECT_FALSE(view->isSaved());
	requests[0].done(0, 77);
	EXPECT_TRUE(view->isSaved());
	EXPECT_FALSE(fixture->view(1)->isSaved());
}

// The header is of kind 2 with id 77, which a plain save would update; here the request is an add
// without templateId. The answered id 99 is not written back, so later saves still go to 77. An
// empty name is turned down before anything starts.
TEST_F(CloudSaveTest, SaveAsAddsANewTemplateAndLeavesTheDocument) {
	const auto view = fixture->main()->currentView();
	ASSERT_NE(view, nullptr);
	const auto header = view->Template();
	header->templateKind = 2;
	header->templateId = 77;
	header->setTemplateName("Original");
	ASSERT_TRUE(Main::InstalledServices().saveToCloud("Copy", nullptr));
	ASSERT_TRUE(test::WaitFor([&] { return !requests.empty(); }));
	ASSERT_EQ(requests.size(), 1u);
	EXPECT_TRUE(requests[0].add);
	EXPECT_FALSE(requests[0].body.contains("templateId"));
	EXPECT_EQ(requests[0].body["templateName"], "Copy");
	requests[0].done(0, 99);
	EXPECT_EQ(header->templateId, 77);
	EXPECT_EQ(header->templateName(), "Original");
	EXPECT_FALSE(Main::InstalledServices().saveToCloud(QString(), nullptr));
}

// A save has two callbacks: the first tells the back end's answer, the second whether a request
// was made at all. With the upload refused only the second runs, with false, and the save no
// longer counts as running.
TEST_F(CloudSaveTest, NothingIsSentWhenThePreviewUploadFails) {
	backEnd.store()->refuseNextPuts(2);
	const auto view = fixture->view(0);
	view->Template()->templateKind = 2;
	view->Template()->templateId = 77;
	// Empty until the callback runs, which keeps "not settled yet" apart from "settled with
	// false".
	auto settled = std::optional<bool>();
	EXPECT_TRUE(Dialog::SaveTemplateToCloud(
		view,
		"Shelf",
		false,
		false,
		nullptr,
		[](bool) { ADD_FAILURE() << "no request was made"; },
		[&](bool went) { settled = went; }));
	ASSERT_TRUE(test::WaitFor([&] { return settled.has_value(); }));
	EXPECT_EQ(settled, false);
	EXPECT_TRUE(requests.empty());
	EXPECT_EQ(view->Template()->templateKind, 2);
	EXPECT_FALSE(Dialog::CloudSaveRunning(view));
}

// The transfers of a save run off the GUI thread: the call returns at once
// without running any event, the window's timers fire while the store
// holds its answer, a second save of the document cannot start meanwhile,
// and the request follows the answer. A document closed meanwhile is left
// alone and nothing is sent for it.
TEST_F(CloudSaveTest, TransfersLeaveTheWindowLive) {
	const auto store = backEnd.store();
	const auto view = fixture->view(0);
	view->Template()->templateKind = 2;
	view->Template()->templateId = 77;
	auto settled = std::vector<bool>();
	auto saved = std::vector<bool>();
	const auto save = [&](Graphics::View *which) {
		return Dialog::SaveTemplateToCloud(
			which,
			"Shelf",
			false,
			false,
			nullptr,
			[&](bool ok) { saved.push_back(ok); },
			[&](bool went) { settled.push_back(went); });
	};
	// Held before the save starts, so the upload cannot finish before the checks below are made.
	store->hold();
	const auto waits = Net::RestClient::GuiThreadWaits();
	{
		// Counts event loop passes made inside the call; zero means that it did not spin a nested
		// loop while waiting for the transfer.
		auto guard = test::NestedLoopGuard();
		EXPECT_TRUE(save(view));
		EXPECT_EQ(guard.passes(), 0);
	}
	EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
	EXPECT_TRUE(Dialog::CloudSaveRunning(view));
	auto fired = false;
	QTimer::singleShot(0, [&] { fired = true; });
	// Both conditions together show that the GUI thread ran its timer while the upload was still
	// stuck at the store.
	ASSERT_TRUE(test::WaitFor([&] { return fired && store->waiting() > 0; }));
	EXPECT_TRUE(requests.empty());
	EXPECT_TRUE(settled.empty());
	// The button that started it would start nothing more.
	EXPECT_FALSE(save(view));
	store->release();
	ASSERT_TRUE(test::WaitFor([&] { return !requests.empty(); }));
	// The save stops counting as running when the request is made, before the back end has
	// answered it.
	EXPECT_EQ(settled, std::vector<bool>{ true });
	EXPECT_FALSE(Dialog::CloudSaveRunning(view));
	EXPECT_EQ(requests[0].view, view);
	requests[0].done(0, 77);
	EXPECT_EQ(saved, std::vector<bool>{ true });
	EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);

	// Closed while the store holds the preview.
	settled.clear();
	// View 1 is the current tab, and the close call below takes no view, so this is the document
	// it closes.
	const auto closing = QPointer<Graphics::View>(fixture->view(1));
	ASSERT_TRUE(closing);
	closing->Template()->templateKind = 2;
	closing->Template()->templateId = 78;
	store->hold();
	EXPECT_TRUE(save(closing));
	ASSERT_TRUE(test::WaitFor([&] { return store->waiting() > 0; }));
	fixture->main()->closeTabWithNotSave();
	// The view has to be destroyed before the store answers, so that the finished transfer finds
	// its document gone.
	ASSERT_TRUE(test::label::WaitUntil([&] { return !closing; }));
	store->release();
	// Waits for the background work as well, so a request sent late would be counted. The one
	// expected is left from the first save.
	ASSERT_TRUE(test::WaitFor([&] {
		return !settled.empty() && !Net::OffGuiWorkRunning();
	}));
	Flush();
	EXPECT_EQ(settled, std::vector<bool>{ false });
	EXPECT_EQ(requests.size(), 1u);
}

// The save dialog rests with OK busy while the transfers run: it cannot be
// answered twice, and it goes once the request is made.
TEST_F(CloudSaveTest, TheSaveDialogWaitsWithOkBusy) {
	const auto window = fixture->window();
	window->show();
	const auto view = fixture->main()->currentView();
	ASSERT_NE(view, nullptr);
	// With no template id the save has no target yet and opens the dialog to ask for one.
	view->Template()->templateId = 0;
	view->save(false, -1, false);
	Flush();
	const auto box = QPointer<Dialog::SaveTemplate>(
		TopBody<Dialog::SaveTemplate>());
	ASSERT_TRUE(box);
	Click(box->cloudCard()->radio());
	box->nameField()->setText("Shelf");
	const auto store = backEnd.store();
	// Without the hold the upload could end during the flush, and the busy state of OK would not
	// be seen.
	store->hold();
	Click(box->okButton());
	Flush();
	ASSERT_TRUE(box);
	EXPECT_TRUE(box->okButton()->isDisabled());
	EXPECT_TRUE(box->okButton()->isShowingLoading());
	ASSERT_TRUE(test::WaitFor([&] { return store->waiting() > 0; }));
	// A second click on the busy button; the single request counted at the end shows that it
	// started nothing.
	Click(box->okButton());
	Flush();
	store->release();
	// The pointer turns null when the dialog is destroyed, so this waits for both the closing and
	// the request.
	ASSERT_TRUE(test::WaitFor([&] { return !box && !requests.empty(); }));
	test::WaitFor([&] { return !Net::OffGuiWorkRunning(); });
	Flush();
	EXPECT_EQ(requests.size(), 1u);
}

// A save that fails before its request says so on the dialog that stays
// open: Save as Cloud Template's name box, and the save dialog, whose OK
// stops waiting.
TEST_F(CloudSaveTest, AFailedUploadIsToldOnTheDialogThatStays) {
	const auto window = fixture->window();
	window->show();
	// The store's refusal is named.
	const auto failed = Lang::details::Current(lng_cloud_save_failed_refused)
		.arg("ServiceUnavailable");

	backEnd.store()->refuseNextPuts(2);
	// Has to exist before the click, or a toast shown early would be missed. Comparing the whole
	// list afterwards also catches the same failure being told twice.
	auto toasts = std::make_unique<test::ToastWatch>(window);
	Dialog::ShowTemplateSaveAs(2, "Copy");
	Flush();
	const auto name = QPointer<Dialog::TemplateSaveAs>(
		TopBody<Dialog::TemplateSaveAs>());
	ASSERT_TRUE(name);
	Click(name->okButton());
	Flush();
	EXPECT_TRUE(requests.empty());
	ASSERT_TRUE(name);
	EXPECT_EQ(TopBody<Dialog::TemplateSaveAs>(), name.data());
	EXPECT_TRUE(test::WaitFor([&] { return toasts->saw(failed); }))
		<< toasts->seen().join('|').toStdString();
	EXPECT_EQ(toasts->seen(), QStringList{ failed });
	// Closed by hand because the failure leaves it open, and the next part expects the save dialog
	// on top.
	name->closeDialog();
	Flush();

	// The save dialog of a new document, cloud chosen.
	const auto view = fixture->main()->currentView();
	ASSERT_NE(view, nullptr);
	view->Template()->templateId = 0;
	view->save(false, -1, false);
	Flush();
	const auto box = QPointer<Dialog::SaveTemplate>(
		TopBody<Dialog::SaveTemplate>());
	ASSERT_TRUE(box);
	Click(box->cloudCard()->radio());
	box->nameField()->setText("Shelf");
	backEnd.store()->refuseNextPuts(2);
	// A new watch starts with an empty list, so the toast from the first dialog cannot satisfy the
	// check for the second.
	toasts = std::make_unique<test::ToastWatch>(window);
	Click(box->okButton());
	Flush();
	EXPECT_TRUE(requests.empty());
	ASSERT_TRUE(box);
	EXPECT_EQ(TopBody<Dialog::SaveTemplate>(), box.data());
	// The end of the busy state and the toast are awaited together, as the test does not rely on
	// which comes first.
	EXPECT_TRUE(test::WaitFor([&] {
		return !box->okButton()->isShowingLoading() && toasts->saw(failed);
	})) << toasts->seen().join('|').toStdString();
	EXPECT_EQ(toasts->seen(), QStringList{ failed });

	// Tried again with the store back, it goes ahead.
	Click(box->okButton());
	EXPECT_TRUE(test::WaitFor([&] { return !box && requests.size() == 1u; }))
		<< requests.size();
}

// The causes of a failed upload, as the transfer gives them, are told
// apart: a certificate that does not verify, a store that does not answer
// in time, one that cannot be reached, and the store's refusal.
TEST(CloudSaveFailure, NamesTheCause) {
	auto backEnd = test::FakeBackEnd();
	const auto store = backEnd.store();
	const auto issued = store->issue();
	const auto credentials = Net::ObjectStoreCredentials{
		issued.accessKeyId.toStdString(),
		issued.accessKeySecret.toStdString(),
		issued.securityToken.toStdString(),
	};
	// Makes one upload straight through the client and returns its outcome, so each case differs
	// only in the endpoint and the configuration.
	const auto put = [&](const QString &endpoint, Net::ObjectStoreConfiguration config) {
		const auto client = Net::ObjectStoreClient(
			endpoint.toStdString(),
			credentials,
			"region",
			config);
		return client.putObject(
			store->bucket().toStdString(),
			"business/app/a.png",
			std::make_shared<std::istringstream>(std::string("png")));
	};
	const auto trusted = Net::ObjectStoreConfiguration{
		.caFile = test::LoopbackHttpServer::CertificateFile().toStdString(),
	};
	const auto text = [](ushort key) { return Lang::details::Current(key); };

	// The system's authorities do not know the store's certificate.
	EXPECT_EQ(
		Dialog::CloudSaveFailureText(put(store->endpoint(), {})),
		text(lng_cloud_save_failed_certificate));

	// A peer that takes the connection and never answers.
	auto silent = QTcpServer();
	// Listening is enough for the system to complete the connection, and nothing here ever accepts
	// or answers it. The 300 ms request limit therefore ends the call, well before the 2000 ms
	// allowed for connecting.
	ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
	auto quick = trusted;
	quick.connectTimeoutMs = 2000;
	quick.requestTimeoutMs = 300;
	EXPECT_EQ(
		Dialog::CloudSaveFailureText(put(
			QString("https://127.0.0.1:%1").arg(silent.serverPort()),
			quick)),
		text(lng_cloud_save_failed_timeout));

	// Nobody at the port.
	const auto port = silent.serverPort();
	silent.close();
	EXPECT_EQ(
		Dialog::CloudSaveFailureText(put(
			QString("https://127.0.0.1:%1").arg(port),
			quick)),
		text(lng_cloud_save_failed_unreachable));

	// The store refuses, by its own code.
	store->refuseNextPuts(1);
	EXPECT_EQ(
		Dialog::CloudSaveFailureText(put(store->endpoint(), trusted)),
		text(lng_cloud_save_failed_refused).arg("ServiceUnavailable"));
	// An answer that has just an HTTP status is shown as "HTTP 502", not with the internal code
	// "HttpError:502".
	EXPECT_EQ(
		Dialog::CloudSaveFailureText({ .httpStatus = 502, .code = "HttpError:502" }),
		text(lng_cloud_save_failed_refused).arg("HTTP 502"));
	// An outcome without a status or code names no cause, so the general failure text is used.
	EXPECT_EQ(Dialog::CloudSaveFailureText({}), text(lng_saved_fail));
}

} // namespace
