/*
 * Exercises the log-in notice, the rename box and the save-as box against a real main window. The
 * fixture installs the dialogs, then replaces the log-in, cloud save and usage event services with
 * recorders, so a test clicks a button and reads the counters and lists. Modal notices need their
 * answer queued before they open, while the other boxes are found with TopBody() and clicked
 * directly. Flush() comes before the deletion checks, which use QPointer.
 */
#include "label_test_support.h"
#include "main_fixture.h"

#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/global.h"
#include "dialogs/label/custom_line_edit.h"
#include "dialogs/label/login_notice.h"
#include "dialogs/label/rename_label.h"
#include "dialogs/label/template_dialogs.h"
#include "dialogs/label/template_save_as.h"
#include "main_widget/main_services.h"
#include "main_widget/main_widget.h"
#include "rpl/lifetime.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"
#include "widgets_extra/search_line_edit.h"
#include "window/dialog_host.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <tuple>

namespace {

using test::label::Click;
using test::label::Flush;
using test::label::TopBody;

// The main window with the template dialogs installed, recorded log-in
// requests, cloud saves and usage events.
class TemplateDialogsTest : public ::testing::Test {
protected:
	void SetUp() override {
		fixture = std::make_unique<test::main::Fixture>();
		Dialog::InstallTemplateDialogs();
		// Changed on a copy taken after InstallTemplateDialogs(), so the dialog entries it
		// installed are kept and only the recorded services differ.
		auto services = Main::InstalledServices();
		services.showLogin = [this] { ++logins; };
		services.saveToCloud = [this](
				const QString &name,
				std::function<void(bool went)> settled) {
			cloudNames.push_back(name);
			// Settles at once with success, before the call returns, so no test has to wait for a
			// cloud save. The callback may be empty, hence the check.
			if (settled) {
				settled(true);
			}
			return true;
		};
		services.addUsageEvent = [this](
				const QString &key,
				const QString &value,
				const QString &,
				const QString &) {
			events.emplace_back(key, value);
		};
		Main::SetServices(std::move(services));
		fixture->open();
	}
	void TearDown() override {
		// Subscriptions end first: their handlers may refer to locals of a test body that has
		// already returned, and closing the window must not reach them.
		lifetime.destroy();
		fixture = nullptr;
		Flush();
	}

	// Answers the next log-in prompt with `answer`, or shows it for real.
	void scriptNotice(int answer) {
		auto services = Main::InstalledServices();
		// Stays installed until the next scriptNotice(), so one call can answer several prompts.
		// An answer of 1 leads on to showLogin, 0 does not.
		services.showLoginNotice = [this, answer] {
			++notices;
			return answer;
		};
		Main::SetServices(std::move(services));
	}

	[[nodiscard]] Graphics::Scene *scene() const {
		return fixture->main()->currentScene();
	}

	std::unique_ptr<test::main::Fixture> fixture;
	test::label::LoginGuard login;
	int logins = 0;
	int notices = 0;
	QStringList cloudNames;
	std::vector<std::pair<QString, QString>> events;
	rpl::lifetime lifetime;
};

// Runs a real prompt: `act` runs once it is on screen.
int RunNotice(
		std::function<void(Dialog::LoginNotice*)> act,
		QPointer<Dialog::LoginNotice> &weak) {
	const auto notice = new Dialog::LoginNotice(QFont(), nullptr);
	weak = notice;
	// exec() blocks, so the answer is queued first and runs from the event loop that exec()
	// starts. With the notice as context, the timer is dropped if the notice is destroyed earlier.
	QTimer::singleShot(0, notice, [=] { act(notice); });
	notice->setVisible(true);
	return notice->exec();
}

TEST_F(TemplateDialogsTest, LoginNoticeWaysOutAndDeletion) {
	const auto escape = [](Dialog::LoginNotice *notice) {
		// Sent straight to the notice, so the result doesn't depend on which widget has the focus.
		auto press = QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
		QCoreApplication::sendEvent(notice, &press);
	};
	const struct {
		const char *name;
		std::function<void(Dialog::LoginNotice*)> act;
		int result;
	} cases[] = {
		{ "log in", [](auto n) { Click(n->loginButton()); }, 1 },
		{ "cancel", [](auto n) { Click(n->cancelButton()); }, 0 },
		{ "close", [](auto n) { Click(n->closeButton()); }, 0 },
		{ "escape", escape, 0 },
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		auto weak = QPointer<Dialog::LoginNotice>();
		EXPECT_EQ(RunNotice(entry.act, weak), entry.result);
		Flush();
		EXPECT_TRUE(weak.isNull());
	}
}

// With a token the name goes to the cloud and the notice is not asked, although an answer is
// scripted. Without one the call returns false even when the user agrees to log in: the log-in
// opens, but the copy is not saved by that call.
TEST_F(TemplateDialogsTest, SaveAsCloudProcLoggedInAndOut) {
	login.login->setToken("token");
	scriptNotice(1);
	EXPECT_TRUE(fixture->main()->saveAsCloudProc("Copy"));
	EXPECT_EQ(cloudNames, QStringList{ "Copy" });
	EXPECT_EQ(notices, 0);

	login.login->setToken(QString());
	EXPECT_FALSE(fixture->main()->saveAsCloudProc("Copy"));
	EXPECT_EQ(notices, 1);
	EXPECT_EQ(logins, 1);
	EXPECT_EQ(cloudNames.size(), 1);

	scriptNotice(0);
	EXPECT_FALSE(fixture->main()->saveAsCloudProc("Copy"));
	EXPECT_EQ(notices, 2);
	EXPECT_EQ(logins, 1);
}

TEST_F(TemplateDialogsTest, SaveAsCloudProcShowsTheRealPrompt) {
	// The installed prompt runs modally over the window; declined, no
	// log-in follows.
	auto seen = QPointer<Dialog::LoginNotice>();
	// Queued before saveAsCloudProc(), which doesn't return until the notice is answered.
	QTimer::singleShot(0, [&] {
		const auto widget = QApplication::activeModalWidget();
		if (const auto notice = dynamic_cast<Dialog::LoginNotice*>(widget)) {
			seen = notice;
			Click(notice->cancelButton());
		}
	});
	EXPECT_FALSE(fixture->main()->saveAsCloudProc("Copy"));
	EXPECT_EQ(logins, 0);
	Flush();
	EXPECT_TRUE(seen.isNull());
	EXPECT_TRUE(cloudNames.isEmpty());
}

TEST_F(TemplateDialogsTest, RenameCases) {
	auto notified = std::vector<std::tuple<int, int, int, QString>>();
	Global::generalNotificationEvents(
	) | rpl::start_with_next([&](std::tuple<int, int, int, QString> v) {
		notified.push_back(v);
	}, lifetime);
	// The save of a never-saved document asks for a name: counted, then
	// cancelled.
	fixture->dialogName = std::nullopt;

	// A negative kind renames the open document, and a save follows only if the name changed and
	// the document has elements. Kind 2 leaves the document's name alone and sends a notification
	// instead.
	const struct {
		const char *name;
		bool elements;
		int kind;
		QString typed;
		bool renamed;
		bool saved;
	} cases[] = {
		{ "editor, unchanged", true, -1, QString(), false, false },
		{ "editor, empty document", false, -1, "Empty", true, false },
		{ "editor, with elements", true, -1, "Full", true, true },
		{ "home page", false, 2, "Card", false, false },
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		fixture->open();
		if (entry.elements) {
			fixture->change(fixture->count() - 1);
		}
		const auto before = scene()->currentLabel().templateName;
		// nameAsked adds up over the rows, so each row compares it with its own starting value.
		const auto asked = fixture->nameAsked;
		notified.clear();

		Dialog::ShowRenameLabel(entry.kind, 9, 4, before);
		const auto box = TopBody<Dialog::RenameLabel>();
		ASSERT_NE(box, nullptr);
		auto weak = QPointer<Dialog::RenameLabel>(box);
		// The field holds at most 30 characters, so a longer template name would be shown cut.
		EXPECT_EQ(box->nameField()->text(), before.left(30));
		if (!entry.typed.isEmpty()) {
			box->nameField()->setText(entry.typed);
		}
		Click(box->okButton());
		Flush();
		EXPECT_TRUE(weak.isNull());

		const auto now = scene()->currentLabel().templateName;
		EXPECT_EQ(now, entry.renamed ? entry.typed : before);
		EXPECT_EQ(fixture->nameAsked > asked, entry.saved);
		if (entry.kind >= 0) {
			ASSERT_EQ(notified.size(), 1u);
			// The two middle arguments change places on the way: ShowRenameLabel(2, 9, 4, ...)
			// with "Card" typed arrives as (2, 4, 9, "Card").
			EXPECT_EQ(notified[0], std::make_tuple(2, 4, 9, entry.typed));
		} else {
			EXPECT_TRUE(notified.empty());
		}
	}
}

TEST_F(TemplateDialogsTest, RenameLimitsAndEmptyName) {
	Dialog::ShowRenameLabel(-1, 0, -1, "Name");
	const auto box = TopBody<Dialog::RenameLabel>();
	ASSERT_NE(box, nullptr);
	const auto field = box->nameField();
	// Selected so that insert() replaces "Name". Otherwise its four characters would stay and the
	// text would not be thirty x's.
	field->selectAll();
	field->insert(QString(40, QChar('x')));
	EXPECT_EQ(field->text(), QString(30, QChar('x')));

	field->setText(QString());
	EXPECT_TRUE(box->okButton()->isDisabled());
	EXPECT_EQ(field->styleSheet(), Dialog::RenameLabel::EmptyStyleSheet());
	field->setText("a");
	EXPECT_FALSE(box->okButton()->isDisabled());
	EXPECT_EQ(field->styleSheet(), Dialog::RenameLabel::FilledStyleSheet());

	// Read from the scene, not from the box, to check that cancelling leaves the document's name
	// as it was.
	const auto name = scene()->currentLabel().templateName;
	Click(box->cancelButton());
	Flush();
	EXPECT_EQ(TopBody<Dialog::RenameLabel>(), nullptr);
	EXPECT_EQ(scene()->currentLabel().templateName, name);
}

TEST_F(TemplateDialogsTest, TabRenameOpensTheBox) {
	// This is the entry a tab uses, so the test covers the installed service and not just the
	// dialog function.
	const auto &rename = Graphics::InstalledViewServices().showRenameLabel;
	ASSERT_TRUE(rename);
	rename(0, "Tab");
	const auto box = TopBody<Dialog::RenameLabel>();
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(box->nameField()->text(), "Tab");
}

TEST_F(TemplateDialogsTest, SaveAsOkEnablingAndLocalSave) {
	const auto &show = Main::InstalledServices().showTemplateSaveAs;
	ASSERT_TRUE(show);
	fixture->change(0);
	show(1, "Proposed");
	const auto box = TopBody<Dialog::TemplateSaveAs>();
	ASSERT_NE(box, nullptr);
	auto weak = QPointer<Dialog::TemplateSaveAs>(box);
	EXPECT_EQ(box->titleText(), "Save as Local Template");
	EXPECT_EQ(box->nameField()->text(), "Proposed");
	EXPECT_EQ(box->nameField()->placeholderText(), "Proposed");
	EXPECT_FALSE(box->okButton()->isDisabled());
	box->nameField()->setText(QString());
	EXPECT_TRUE(box->okButton()->isDisabled());
	// A disabled button ignores the click, so no event is recorded and the box stays open for the
	// next steps.
	Click(box->okButton());
	EXPECT_TRUE(events.empty());
	box->nameField()->setText(QString(40, QChar('n')));
	EXPECT_EQ(box->nameField()->text().size(), 30);
	EXPECT_FALSE(box->okButton()->isDisabled());
	// Read before the save, to be compared with the open document's id afterwards.
	const auto id = fixture->view(0)->Template()->templateId;

	Click(box->okButton());
	Flush();
	EXPECT_TRUE(weak.isNull());
	ASSERT_EQ(events.size(), 1u);
	EXPECT_EQ(events[0].first, "template_save");
	EXPECT_EQ(events[0].second, QString::fromUtf8("保存方式：本地模板"));
	// The open document keeps its own header.
	EXPECT_EQ(fixture->view(0)->Template()->templateId, id);
}

// Kind 2 saves to the cloud and kind 1 locally, as the titles show. The events add up over the
// whole test: one for the cloud save, one for the declined log-in, none for the two boxes
// dismissed at the end.
TEST_F(TemplateDialogsTest, SaveAsCloudKinds) {
	const auto &show = Main::InstalledServices().showTemplateSaveAs;
	login.login->setToken("token");
	show(2, "Cloud");
	auto box = TopBody<Dialog::TemplateSaveAs>();
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(box->titleText(), "Save as Cloud Template");
	auto weak = QPointer<Dialog::TemplateSaveAs>(box);
	Click(box->okButton());
	Flush();
	EXPECT_TRUE(weak.isNull());
	EXPECT_EQ(cloudNames, QStringList{ "Cloud" });

	// Logged out: the prompt is asked, nothing is saved, the event is
	// recorded all the same.
	login.login->setToken(QString());
	// Scripted because the real notice would block here waiting for a click.
	scriptNotice(0);
	show(2, "Cloud");
	box = TopBody<Dialog::TemplateSaveAs>();
	ASSERT_NE(box, nullptr);
	Click(box->okButton());
	Flush();
	EXPECT_EQ(notices, 1);
	EXPECT_EQ(logins, 0);
	EXPECT_EQ(cloudNames.size(), 1);
	ASSERT_EQ(events.size(), 2u);
	EXPECT_EQ(events[1].second, QString::fromUtf8("保存方式：云模板"));

	// Cancel and close save nothing and record nothing.
	for (const auto close : { false, true }) {
		show(1, "Kept");
		box = TopBody<Dialog::TemplateSaveAs>();
		ASSERT_NE(box, nullptr);
		weak = box;
		// The two buttons have different types, so both are cast to QWidget* to give the
		// conditional one type.
		Click(close
			? static_cast<QWidget*>(box->closeButton())
			: static_cast<QWidget*>(box->cancelButton()));
		Flush();
		EXPECT_TRUE(weak.isNull());
	}
	EXPECT_EQ(events.size(), 2u);
}

} // namespace
