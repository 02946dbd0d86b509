/*
 * Runs the template save dialog inside the main window and follows a save from View::save()
 * through the choice of a card and a name to its end: a row in the local database, a scripted
 * cloud save, or a cancel. SaveDialogTest swaps the log-in, cloud and count services for lambdas
 * that use its members, so a test sets those members before it clicks and reads them afterwards.
 * Result codes arrive through a subscription and are collected in `codes`. The last test covers
 * the name field alone, without a window.
 */
#include "label_test_support.h"
#include "main_fixture.h"

#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/global.h"
#include "database/database.h"
#include "database/tables.h"
#include "dialogs/label/custom_line_edit.h"
#include "dialogs/label/label_dialogs.h"
#include "dialogs/label/label_services.h"
#include "dialogs/label/rename_label.h"
#include "dialogs/label/save_template.h"
#include "dialogs/label/template_save_as.h"
#include "lang/lang_instance.h"
#include "main_widget/local_saver.h"
#include "main_widget/main_services.h"
#include "main_widget/main_widget.h"
#include "rpl/lifetime.h"
#include "styles/style_Dialog.h"
#include "window/dialog_host.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QPointer>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

namespace {

using Dialog::SaveTemplate;
using test::label::Click;
using test::label::Flush;
using test::label::TopBody;

// The main window with the label dialogs installed, a scripted cloud save
// and a counted log-in dialog.
class SaveDialogTest : public ::testing::Test {
protected:
	void SetUp() override {
		fixture = std::make_unique<test::main::Fixture>();
		auto services = Main::InstalledServices();
		// The save dialog stays below the log-in dialog.
		services.showLoginOverDialogs = [this] { ++logins; };
		services.showLogin = [this] { ++replacingLogins; };
		Main::SetServices(std::move(services));
		Dialog::InstallLabelDialogs();
		Main::LocalTemplateSaver::SetCloudSave([this](
				Graphics::View *view,
				const QString &name,
				Graphics::SaveRequest,
				QWidget *replacing,
				std::function<void(bool)> done,
				std::function<void(bool)>) {
			++cloudSaves;
			cloudName = name;
			cloudView = view;
			// False stands for a save that stopped early: the dialog is left open and no answer
			// callback is kept.
			if (!cloudStarts) {
				return false;
			}
			if (replacing) {
				// The waiting layer replaces the dialog.
				static_cast<Dialog::Content*>(replacing)->closeDialog();
			}
			// Kept instead of called, so a test chooses when the back end answers, even after the
			// dialog is gone.
			cloudDone = std::move(done);
			return true;
		});
		Dialog::SetLabelDialogServices({
			.cloudTemplateCount = [this] { return count; },
			.reloadCloudTemplateCount = [this] { return count; },
		});
		Global::notifySaveTemplateDialogClosed(
		) | rpl::start_with_next([this](int code) {
			codes.push_back(code);
		}, lifetime);
		fixture->open();
		fixture->change(0);
	}
	void TearDown() override {
		// The subscription ends first, so closings during the teardown add no codes. The hooks
		// capture `this` and are set statically, so they are cleared before the test object goes.
		lifetime.destroy();
		Main::LocalTemplateSaver::SetSaveDialog(nullptr);
		Main::LocalTemplateSaver::SetCloudSave(nullptr);
		Dialog::SetLabelDialogServices({});
		fixture = nullptr;
		Flush();
	}

	[[nodiscard]] Graphics::View *view() const {
		return fixture->view(0);
	}
	// Goes through the view instead of building the dialog. A finished save reports `resultId` as
	// its code, so 0 leads to codes of { 0 }. Null comes back when the top body is not the save
	// dialog.
	SaveTemplate *openDialog(int resultId = -1) {
		view()->save(false, resultId, false);
		Flush();
		return TopBody<SaveTemplate>();
	}
	// The button has a disabled state of its own beside Qt's enabled flag, and both must allow the
	// click.
	[[nodiscard]] static bool okClickable(SaveTemplate *box) {
		return box->okButton()->isEnabled() && !box->okButton()->isDisabled();
	}

	test::label::LoginGuard login;
	std::unique_ptr<test::main::Fixture> fixture;
	// Read by the service lambdas at each request, so a test may change it while the dialog is
	// open.
	int count = 0;
	int logins = 0;
	// Counts log-ins that would take the dialog's place, to tell them from those opened over it.
	int replacingLogins = 0;
	int cloudSaves = 0;
	bool cloudStarts = true;
	QString cloudName;
	Graphics::View *cloudView = nullptr;
	std::function<void(bool)> cloudDone;
	std::vector<int> codes;
	rpl::lifetime lifetime;
};

TEST_F(SaveDialogTest, NewDocumentChoosesLocalAndSavesThroughTheSaver) {
	const auto box = openDialog();
	ASSERT_NE(box, nullptr);
	// Nothing chosen yet: OK waits for a card.
	EXPECT_FALSE(box->localCard()->isChecked());
	EXPECT_FALSE(box->cloudCard()->isChecked());
	EXPECT_FALSE(okClickable(box));
	EXPECT_EQ(box->nameField()->text(), view()->Template()->templateName());
	EXPECT_EQ(
		box->nameField()->counterText(),
		QString("%1/30").arg(box->nameField()->text().size()));

	// Nor does editing the name choose one.
	box->nameField()->setText("Jam");
	EXPECT_FALSE(okClickable(box));

	// OK with no card does nothing at all.
	box->confirm();
	Flush();
	ASSERT_EQ(TopBody<SaveTemplate>(), box);

	Click(box->localCard());
	EXPECT_TRUE(box->localCard()->isChecked());
	EXPECT_TRUE(okClickable(box));
	// An empty name keeps OK from saving; one character is enough.
	box->nameField()->setText(QString());
	EXPECT_FALSE(okClickable(box));
	box->nameField()->setText("Jam jars");
	EXPECT_TRUE(okClickable(box));

	Click(box->okButton());
	Flush();
	EXPECT_EQ(TopBody<SaveTemplate>(), nullptr);
	EXPECT_EQ(cloudSaves, 0);
	const auto header = view()->Template();
	// The id is 0 until a save gives the document a row.
	EXPECT_GT(header->templateId, 0);
	EXPECT_EQ(header->templateName(), "Jam jars");
	EXPECT_TRUE(view()->isSaved());
	const auto rows = Database::Database::instance()->database()->getAllObjects<
		Database::Dao::TemplateRecord>(
			Database::kTemplateRecordTable,
			Orm::Column("templateName") == std::string("Jam jars"));
	EXPECT_EQ(rows.size(), 1u);
}

TEST_F(SaveDialogTest, CancelEndsTheSaveUnsavedWithoutTheResultCode) {
	// The 0 matters: a finished save would report it, so empty codes show that a cancel reports
	// nothing.
	const auto box = openDialog(0);
	ASSERT_NE(box, nullptr);
	Click(box->cancelButton());
	Flush();
	EXPECT_EQ(TopBody<SaveTemplate>(), nullptr);
	EXPECT_FALSE(view()->isSaved());
	EXPECT_TRUE(codes.empty());
	EXPECT_EQ(view()->Template()->templateId, 0);

	// Closed by another layer: also a cancel, once.
	const auto second = openDialog(0);
	ASSERT_NE(second, nullptr);
	Dialog::hideDialog();
	Flush();
	EXPECT_FALSE(view()->isSaved());
	EXPECT_TRUE(codes.empty());
}

TEST_F(SaveDialogTest, CloudWhileLoggedOutOffersTheLogIn) {
	const auto box = openDialog();
	ASSERT_NE(box, nullptr);
	// Taken before a card is chosen, since the log-in strip makes the box 25 higher.
	const auto base = box->currentSize();
	Click(box->cloudCard()->radio());
	EXPECT_TRUE(box->cloudCard()->isChecked());
	EXPECT_FALSE(box->localCard()->isChecked());
	EXPECT_FALSE(box->loginStrip()->isHidden());
	// Mode 1 makes OK open the log-in, mode 0 makes it save.
	EXPECT_EQ(box->okMode(), 1);
	EXPECT_EQ(
		box->okButton()->text(),
		Lang::details::Current(lng_savetemplate_login_now));
	EXPECT_EQ(box->currentSize(), base + QSize(0, 25));
	Click(box->okButton());
	Flush();
	EXPECT_EQ(logins, 1);
	EXPECT_EQ(replacingLogins, 0);
	EXPECT_EQ(cloudSaves, 0);
	ASSERT_EQ(TopBody<SaveTemplate>(), box);

	// Logged in meanwhile: the usage replaces the strip, OK saves.
	login.login->setToken("token");
	count = 3;
	login.login->fireLoginRes(101);
	EXPECT_TRUE(box->loginStrip()->isHidden());
	EXPECT_FALSE(box->usageView()->isHidden());
	EXPECT_EQ(box->okMode(), 0);

	Click(box->localCard());
	EXPECT_EQ(box->currentSize(), base);
	EXPECT_TRUE(box->usageView()->isHidden());
}

TEST_F(SaveDialogTest, UsageFollowsTheCloudCount) {
	login.login->setToken("token");
	struct Case {
		int count;
		QString color;
		bool manage;
		bool ok;
	};
	const auto theme = st::themeColor->c.name();
	// The rows sit on both sides of each limit within the 50 places. The bar shows percent: 35
	// gives 70 and keeps the theme colour, 36 gives 72 and turns orange, 45 gives 90 and stays so,
	// 46 gives 92 and turns red with the manage button shown. At 50 nothing more fits, so OK is
	// off.
	for (const auto &[number, color, manage, ok] : {
			Case{ 0, theme, false, true },
			Case{ 35, theme, false, true },
			Case{ 36, "#F59A00", false, true },
			Case{ 45, "#F59A00", false, true },
			Case{ 46, "#D43030", true, true },
			Case{ 50, "#D43030", true, false },
	}) {
		SCOPED_TRACE(number);
		count = number;
		const auto box = openDialog();
		ASSERT_NE(box, nullptr);
		Click(box->cloudCard()->radio());
		const auto usage = box->usageView();
		EXPECT_FALSE(usage->isHidden());
		EXPECT_EQ(usage->barColor(), color);
		// The bar does not go below 2, so a count of 0 still shows a little of it.
		EXPECT_EQ(usage->barValue(), number ? number * 2 : 2);
		EXPECT_EQ(usage->manageButton()->isVisibleTo(usage), manage);
		EXPECT_EQ(okClickable(box), ok);
		EXPECT_TRUE(usage->countText().contains(QString("%1/50").arg(number)));
		box->cancel();
		Flush();
	}
}

TEST_F(SaveDialogTest, CloudSaveBelongsToTheSaverOnceTheDialogIsReplaced) {
	login.login->setToken("token");
	count = 10;
	const auto box = openDialog(0);
	ASSERT_NE(box, nullptr);
	Click(box->cloudCard()->radio());
	box->nameField()->setText("Shelf");

	// A save that stops before its request keeps the dialog.
	cloudStarts = false;
	const auto guard = QPointer<SaveTemplate>(box);
	Click(box->okButton());
	Flush();
	EXPECT_EQ(cloudSaves, 1);
	ASSERT_TRUE(guard);
	EXPECT_EQ(TopBody<SaveTemplate>(), box);

	cloudStarts = true;
	Click(box->okButton());
	Flush();
	EXPECT_EQ(cloudSaves, 2);
	EXPECT_FALSE(guard);
	EXPECT_EQ(cloudName, "Shelf");
	EXPECT_EQ(cloudView, view());
	EXPECT_FALSE(view()->isSaved());
	// Being replaced is neither a cancel nor a finished save: no code goes out until the back end
	// answers.
	EXPECT_TRUE(codes.empty());

	// The back end answers after the dialog is gone.
	ASSERT_TRUE(cloudDone != nullptr);
	cloudDone(true);
	EXPECT_TRUE(view()->isSaved());
	EXPECT_EQ(codes, std::vector<int>{ 0 });
}

// A dialog that acts on a document goes when the document's tab closes
// under it: its answer would save or rename a document that is gone, or
// the one that is current by then.
TEST_F(SaveDialogTest, DialogsOfADocumentCloseWithIt) {
	// `open` runs inside the loop, not while the list is built, because each dialog needs the
	// document of its own pass.
	struct Case {
		const char *name;
		std::function<Dialog::Content*()> open;
	};
	const auto cases = std::vector<Case>{
		{ "save", [this] { return openDialog(0); } },
		{ "save as", [] {
			Dialog::ShowTemplateSaveAs(1, "Copy");
			Flush();
			return TopBody<Dialog::TemplateSaveAs>();
		} },
		{ "rename", [] {
			Dialog::ShowRenameLabel(-1, 0, -1, "Renamed");
			Flush();
			return TopBody<Dialog::RenameLabel>();
		} },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// The pass before closed the only tab, so the next dialog gets a new document.
		if (!fixture->count()) {
			fixture->open();
			fixture->change(0);
		}
		const auto box = QPointer<Dialog::Content>(c.open());
		ASSERT_TRUE(box);
		const auto name = view()->Template()->templateName();
		fixture->answers.push_back(Graphics::SavePromptAnswer::DontSave);
		fixture->main()->requestCloseTab();
		Flush();
		EXPECT_EQ(fixture->count(), 0);
		EXPECT_TRUE(fixture->main()->isShowingHomePage());
		EXPECT_FALSE(box);
		EXPECT_FALSE(Window::DialogLayerShown());
	}
	// The save dialog went as a cancel.
	EXPECT_TRUE(codes.empty());
}

TEST(CustomLineEditTest, CounterFollowsTheTextUpToTheLimit) {
	auto field = Ui::CustomLineEdit(st::saveTemplate.nameEdit, nullptr);
	EXPECT_EQ(field.counterText(), "0/30");
	EXPECT_EQ(field.placeholderText(),
		Lang::details::Current(lng_label_modify_name_placeholder));
	// Ten characters over the limit of 30 are cut off, and the counter counts what is left.
	field.setText(QString(40, 'a'));
	EXPECT_EQ(field.text().size(), 30);
	EXPECT_EQ(field.counterText(), "30/30");
	// Lowering the limit also shortens text already in the field: 30 characters become 5.
	field.setTotalChars(5);
	EXPECT_EQ(field.text().size(), 5);
	EXPECT_EQ(field.counterText(), "5/5");
	EXPECT_TRUE(field.styleSheet().contains("padding-right"));
}

} // namespace
