/*
 * Runs the main window through the fixture and checks what a user would notice: tabs, prompts,
 * quits, restarts, dropped files, shortcuts and blocked clicks. The tests script the answers
 * first, trigger one action, turn the event loop where the result arrives later, then read the
 * recorders. The settings, the template database and the installed services outlive a single
 * window, so tests that change settings put them back or clear the pending restart, and the close
 * test gives its saved documents names of their own. Table-driven tests build a new fixture for
 * each case, so no tab or answer carries over.
 */
#include "main_fixture.h"

#include "Graphics/graphics_template.h"
#include "Graphics/widgets/crash_records.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_tab_widget.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/tab_bar.h"
#include "core/application.h"
#include "core/global.h"
#include "core/settings_globals.h"
#include "base/algorithm.h"
#include "editor_bars/chrome_services.h"
#include "main_widget/chrome_services_impl.h"
#include "main_widget/main_widget.h"
#include "main_widget/main_window.h"
#include "panels/panel_services.h"
#include "database/database.h"
#include "database/tables.h"
#include "editor_bars/tool_bar.h"
#include "editor_bars/tool_bar_button.h"
#include "window/dialog_host.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QUndoCommand>

#include <gtest/gtest.h>

namespace {

using test::main::Fixture;
using Answer = Graphics::SavePromptAnswer;
using Type = Ui::Platform::MenuActionType;

// Matches the full template name exactly, so the size of the result tells how many times a
// document of that name was stored.
[[nodiscard]] std::vector<Database::Dao::TemplateRecord> Records(
		const QString &name) {
	return Database::Database::instance()->database()->getAllObjects<
		Database::Dao::TemplateRecord>(
			Database::kTemplateRecordTable,
			Orm::Column("templateName") == name.toStdString());
}

TEST(MainWidgetTest, StartsOnTheHomePageWithNothingToSave) {
	auto fixture = Fixture();
	const auto main = fixture.main();
	EXPECT_TRUE(main->isShowingHomePage());
	EXPECT_EQ(main->editorKind(), 0);
	EXPECT_TRUE(main->isSaved());
	// With no document open there is nothing to store, and that counts as success, not as a
	// refused save.
	EXPECT_TRUE(main->saveView(false));
	main->restSize();
	EXPECT_EQ(fixture.count(), 0);

	main->setEditorKind(0);
	EXPECT_TRUE(main->isShowingHomePage());
	// Leaving the home page works even with no tab open; the kind then reads 1 where the home page
	// gave 0.
	main->showHomePage(false, false);
	EXPECT_EQ(main->currentKind(), 1);
	EXPECT_FALSE(main->isShowingHomePage());
}

TEST(MainWidgetTest, MenuTableHoldsEveryValueOnceAndIgnoresTheRest) {
	auto fixture = Fixture();
	const auto before = MainWidget::methods();
	EXPECT_EQ(before.size(), 61u);
	// These values have no entry in the table. Invoking them must simply do nothing, since a menu
	// can pass on a number without a method.
	for (const auto value : { 0, 55, 63, 100 }) {
		EXPECT_EQ(before.count(Type(value)), 0u) << value;
		fixture.main()->invokeMenuAction(Type(value));
	}
	// Two menu values share one method, so the table has more keys than distinct methods.
	EXPECT_EQ(before.at(Type::About), before.at(Type::AboutAgain));
	// Binding again, and building a second window, must leave the table equal to the first copy:
	// no entry is added, lost or pointed elsewhere.
	MainWidget::bind();
	auto second = Fixture();
	EXPECT_EQ(MainWidget::methods(), before);
}

TEST(MainWidgetTest, NewDocumentsAreNumberedAndLeaveTheHomePage) {
	auto fixture = Fixture();
	const auto main = fixture.main();
	main->newFile();
	main->newFile();
	ASSERT_EQ(fixture.count(), 2);
	// The starting number is read from the first title, not assumed. If that title is "Label4",
	// mid(5) gives "4" and the second must be "Label5".
	const auto first = fixture.view(0)->Template()->templateName();
	const auto second = fixture.view(1)->Template()->templateName();
	ASSERT_TRUE(first.startsWith("Label"));
	EXPECT_EQ(second, "Label" + QString::number(first.mid(5).toInt() + 1));
	EXPECT_FALSE(main->isShowingHomePage());
	EXPECT_EQ(main->editorKind(), 1);

	// A chosen stock that has a name keeps it; the counter still moves.
	auto label = Global::defaultLabel();
	label.templateName = "Shelf";
	Global::notifyCreateLabelChanged(label);
	// The chosen stock has already opened tab 2, so this call makes tab 3. Continuing from
	// "Label4" and "Label5", "Shelf" uses up 6 and this document becomes "Label7", which is the
	// first number plus 3.
	main->newFile();
	EXPECT_EQ(fixture.view(2)->Template()->templateName(), "Shelf");
	EXPECT_EQ(
		fixture.view(3)->Template()->templateName(),
		"Label" + QString::number(first.mid(5).toInt() + 3));
}

TEST(MainWidgetTest, TheTabLimitHoldsOnEveryRoad) {
	auto fixture = Fixture();
	const auto main = fixture.main();
	// Ten tabs fill the window. After that each way of adding a document is tried in turn, and the
	// count has to stay at 10.
	for (auto i = 0; i != 10; ++i) {
		fixture.open();
	}
	ASSERT_EQ(fixture.count(), 10);
	main->newFile();
	main->openFile();
	main->loadTemplateFromFile("missing.korvid", -1, QString());
	main->loadTemplateFromJson("x", "{}", -1);
	main->recoverFiles({ "crash_1_a_b.korvid" });
	EXPECT_EQ(fixture.count(), 10);
	EXPECT_TRUE(main->refuseAtTabLimit());
}

TEST(MainWidgetTest, OpenTemplateIdsAndClosingCloudTabs) {
	auto fixture = Fixture();
	const auto main = fixture.main();
	// The three header fields that the id list and the closing of cloud tabs are checked against.
	// A kind of 2 marks the cloud tab, and a non-zero record marks the print record, whose
	// template id is 0.
	struct Tab {
		int id = 0;
		int kind = 1;
		int record = 0;
	};
	// local, cloud, never saved, print record, local
	const auto tabs = std::vector<Tab>{
		{ 4, 1, 0 }, { 7, 2, 0 }, { 0, 1, 0 }, { 0, 1, 9 }, { -1, 1, 0 } };
	for (auto i = 0; i != int(tabs.size()); ++i) {
		fixture.open();
		const auto header = fixture.view(i)->Template();
		header->templateId = tabs[i].id;
		header->templateKind = tabs[i].kind;
		header->recordId = tabs[i].record;
	}
	// The list starts with a stray 100 to show that old content is dropped. The return value
	// counts all 5 tabs, while the list has 4 ids: the never saved tab adds none, and the print
	// record adds its record id 9 in place of its template id 0. The negative id -1 is kept like
	// the others.
	auto ids = QList<int>{ 100 };
	EXPECT_EQ(main->getAllTemplateID(ids), 5);
	EXPECT_EQ(ids, (QList<int>{ 4, 7, 9, -1 }));

	EXPECT_TRUE(main->closeALLCloudTemplate());
	// Five tabs become three, still in their old order, and the cloud tab with id 7 is among those
	// gone.
	ASSERT_EQ(fixture.count(), 3);
	EXPECT_EQ(fixture.view(0)->Template()->templateId, 4);
	EXPECT_EQ(fixture.view(1)->Template()->templateId, 0);
	EXPECT_EQ(fixture.view(2)->Template()->templateId, -1);
	EXPECT_TRUE(fixture.prompts.isEmpty());
}

TEST(MainWidgetTest, ClosingTheCurrentTab) {
	struct Case {
		const char *name;
		bool changed;
		bool cable;
		// Left empty where no prompt is expected, so an unexpected prompt would stay open and show
		// up in the prompt count.
		std::optional<Answer> answer;
		std::optional<QString> dialogName;
		int prompts;
		int tabsLeft;
	};
	// "save cancelled" and "closed" are the two ways a tab survives: the user picks Save but gives
	// no name, or dismisses the prompt itself. Both still count one prompt.
	const auto cases = std::vector<Case>{
		{ "saved", false, false, std::nullopt, std::nullopt, 0, 0 },
		{ "cable", true, true, std::nullopt, std::nullopt, 0, 0 },
		{ "dont save", true, false, Answer::DontSave, std::nullopt, 1, 0 },
		{ "save named", true, false, Answer::Save, QString("Box"), 1, 0 },
		{ "save cancelled", true, false, Answer::Save, std::nullopt, 1, 1 },
		{ "closed", true, false, Answer::Closed, std::nullopt, 1, 1 },
	};
	for (const auto &c : cases) {
		auto fixture = Fixture();
		fixture.open();
		if (c.changed) {
			fixture.change(0);
		}
		if (c.cable) {
			// Kind 2 makes it a cable document, which closes without a question even though it was
			// changed.
			fixture.view(0)->editorKind = 2;
		}
		if (c.answer) {
			fixture.answers.push_back(*c.answer);
		}
		fixture.dialogName = c.dialogName;
		fixture.main()->requestCloseTab();
		EXPECT_EQ(fixture.prompts.size(), c.prompts) << c.name;
		EXPECT_EQ(fixture.count(), c.tabsLeft) << c.name;
		// Closing the last tab brings the home page back; while a tab is left the window stays on
		// it.
		EXPECT_EQ(fixture.main()->isShowingHomePage(), !c.tabsLeft) << c.name;
	}
}

TEST(MainWidgetTest, QuitAsksForEachUnsavedGeneralDocument) {
	struct Case {
		const char *name;
		int tabs;
		// Indexes of the tabs that get an edit. In "dont save twice" tabs 0 and 2 are changed and
		// tab 1 is not, so three tabs give two prompts.
		std::vector<int> changed;
		std::vector<int> cable;
		std::vector<Answer> answers;
		std::optional<QString> dialogName;
		int prompts;
		// Whether the whole chain runs through. One refused save or one dismissed prompt stops it.
		bool quits;
	};
	const auto cases = std::vector<Case>{
		{ "no tab", 0, {}, {}, {}, std::nullopt, 0, true },
		{ "saved only", 2, {}, {}, {}, std::nullopt, 0, true },
		{ "dont save twice", 3, { 0, 2 }, {}, { Answer::DontSave, Answer::DontSave }, std::nullopt, 2, true },
		// The current cable document closes unasked; the chain then asks
		// about the other one.
		{ "cable", 2, { 0, 1 }, { 0, 1 }, { Answer::DontSave }, std::nullopt, 1, true },
		{ "saved by dialog", 1, { 0 }, {}, { Answer::Save }, QString("Kept"), 1, true },
		{ "dialog cancelled", 2, { 0, 1 }, {}, { Answer::Save }, std::nullopt, 1, false },
		{ "prompt closed", 1, { 0 }, {}, { Answer::Closed }, std::nullopt, 1, false },
	};
	for (const auto &c : cases) {
		auto fixture = Fixture();
		for (auto i = 0; i != c.tabs; ++i) {
			fixture.open();
		}
		for (const auto i : c.changed) {
			fixture.change(i);
		}
		for (const auto i : c.cable) {
			fixture.view(i)->editorKind = 2;
		}
		fixture.answers = { c.answers.begin(), c.answers.end() };
		fixture.dialogName = c.dialogName;
		fixture.main()->requestQuitApp();
		// A save goes on with the quit on the next turn.
		EXPECT_TRUE(fixture.waitFor([&] {
			// A stopped quit is finished once nothing is pending. A quit that goes through must
			// also have reached the quit service, which can happen on a later turn.
			return !fixture.main()->exitPending()
				&& (!c.quits || fixture.quits > 0);
		})) << c.name;
		EXPECT_EQ(fixture.prompts.size(), c.prompts) << c.name;
		EXPECT_EQ(fixture.quits, c.quits ? 1 : 0) << c.name;
		if (c.quits) {
			EXPECT_EQ(fixture.count(), 0) << c.name;
		} else {
			// A stopped quit leaves the program as it was.
			EXPECT_FALSE(Global::isQuitingApp()) << c.name;
			EXPECT_FALSE(fixture.main()->exitPending()) << c.name;
			// In "dialog cancelled" both tabs are changed, but the first refused save ends the
			// chain: one prompt, and both tabs still open.
			EXPECT_EQ(fixture.count(), c.tabs) << c.name;
			EXPECT_TRUE(fixture.main()->browseOnlyGuardInstalled()) << c.name;
		}
	}
}

// The window's dialogs as the layers keep them: one save dialog held open
// for a document. Closing it ends its save with a cancel on the next turn
// (the real dialog answers when it is destroyed); it closes with its
// document too.
class HeldDialogs final : public Window::DialogHost {
public:
	explicit HeldDialogs(Fixture &fixture) : _fixture(fixture) {
	}

	// Has no flag of its own: the layer counts as shown exactly while the fixture holds an
	// unanswered save dialog, so the two can't disagree.
	bool layerShown() const override {
		return bool(_fixture.heldDialog);
	}
	QWidget *toastHostWidget() const override {
		return nullptr;
	}
	void hideDialog(anim::type) override {
		close();
	}
	// The callback runs at once, while the cancel from close() is still queued. Whatever the
	// callback starts, such as the first prompt of a quit, therefore comes before the old save
	// hears that it was cancelled.
	void hideDialogsAndThen(std::function<void()> callback) override {
		close();
		callback();
	}
	void close() {
		// Taking the answer out empties the fixture's field, so the layer reads as hidden right
		// away and a second close finds nothing to cancel.
		if (auto done = base::take(_fixture.heldDialog)) {
			// The timer is bound to the host's own context object: if the host is destroyed before
			// the next turn, the queued call is dropped and does not touch a dead host.
			QTimer::singleShot(0, &_context, [=, this] {
				done(std::nullopt);
				// Counted after the answer was delivered, so a test waiting for this number knows
				// the late cancel has already had its effect.
				++cancelled;
			});
		}
	}

	int cancelled = 0;

private:
	Fixture &_fixture;
	QObject _context;

};

// Keeps the held dialogs installed for one scope. Declare it after the fixture: it is then
// destroyed first, and the host, which refers to the fixture, is replaced while the fixture still
// exists. The host pointer is only borrowed, as ownership goes to the installer.
struct DialogsInstalled {
	explicit DialogsInstalled(Fixture &fixture) {
		auto owned = std::make_unique<HeldDialogs>(fixture);
		host = owned.get();
		Window::InstallDialogHost(std::move(owned));
	}
	~DialogsInstalled() {
		Window::InstallDialogHost(nullptr);
	}

	HeldDialogs *host = nullptr;
};

// Names come in tab order, so comparing the joined lists checks the order of the remaining tabs as
// well as their names.
[[nodiscard]] QStringList OpenNames(const Fixture &fixture) {
	auto result = QStringList();
	for (auto i = 0; i != fixture.count(); ++i) {
		result.push_back(fixture.view(i)->Template()->templateName());
	}
	return result;
}

// Closing the window (or a restart) with unsaved documents: each prompt
// stands over the document it names, and what the user answers happens.
// Save saves it and closes it, Don't Save closes it with its edits, and
// the prompt's close button keeps every document left open and unsaved.
// A save dialog open when the quit starts closes first and does not stop
// the quit.
TEST(MainWidgetTest, ClosingTheWindowDoesWhatEachPromptWasAnswered) {
	struct Case {
		const char *name;
		// Titles of the documents to open, in tab order; each of them gets an unsaved change.
		QStringList tabs;
		// Index of the tab whose save dialog is already open when the quit starts.
		std::optional<int> dialogOn;
		std::vector<Answer> answers;
		// The documents expected to be asked about, in order. Each case has as many answers as
		// names here, so a surplus prompt would be left waiting.
		QStringList named;
		// What stays open at the end. An empty list means that the program is expected to quit.
		QStringList open;
		// The documents that must have one record each in the database; the others must have none.
		QStringList saved;
		// The document whose save dialog is cancelled.
		QString refused;
		// Leaves through the restart offered after a settings change instead of a plain quit.
		bool restart = false;
	};
	// Take "three: save, cancel". Alpha is saved and closed, Beta's prompt is dismissed and the
	// chain stops there. So Alpha and Beta were named, Beta and Gamma stay open, and only Alpha
	// has a record. Gamma was never asked about.
	const auto cases = std::vector<Case>{
		{ "two: dont save, save", { "Bound", "Etikett1" }, std::nullopt,
			{ Answer::DontSave, Answer::Save },
			{ "Bound", "Etikett1" }, {}, { "Etikett1" } },
		{ "two: cancel", { "Bound", "Etikett1" }, std::nullopt,
			{ Answer::Closed },
			{ "Bound" }, { "Bound", "Etikett1" }, {} },
		{ "two: dont save, cancel", { "Bound", "Etikett1" }, std::nullopt,
			{ Answer::DontSave, Answer::Closed },
			{ "Bound", "Etikett1" }, { "Etikett1" }, {} },
		{ "three: save, dont save, save", { "Alpha", "Beta", "Gamma" },
			std::nullopt,
			{ Answer::Save, Answer::DontSave, Answer::Save },
			{ "Alpha", "Beta", "Gamma" }, {}, { "Alpha", "Gamma" } },
		{ "three: save, cancel", { "Alpha", "Beta", "Gamma" }, std::nullopt,
			{ Answer::Save, Answer::Closed },
			{ "Alpha", "Beta" }, { "Beta", "Gamma" }, { "Alpha" } },
		{ "three: dont save, save refused", { "Alpha", "Beta", "Gamma" },
			std::nullopt,
			{ Answer::DontSave, Answer::Save },
			{ "Alpha", "Beta" }, { "Beta", "Gamma" }, {}, "Beta" },
		{ "two, dialog on the first: dont save, cancel",
			{ "Label1", "Label2" }, 0,
			{ Answer::DontSave, Answer::Closed },
			{ "Label1", "Label2" }, { "Label2" }, {} },
		{ "two, dialog on the last: dont save, save",
			{ "Bound", "Etikett1" }, 1,
			{ Answer::DontSave, Answer::Save },
			{ "Bound", "Etikett1" }, {}, { "Etikett1" } },
		{ "three, dialog on the second: cancel",
			{ "Alpha", "Beta", "Gamma" }, 1,
			{ Answer::Closed },
			{ "Alpha" }, { "Alpha", "Beta", "Gamma" }, {} },
		{ "three, dialog on the first: save, dont save, cancel",
			{ "Alpha", "Beta", "Gamma" }, 0,
			{ Answer::Save, Answer::DontSave, Answer::Closed },
			{ "Alpha", "Beta", "Gamma" }, { "Gamma" }, { "Alpha" } },
		{ "restart, two: dont save, cancel", { "Bound", "Etikett1" },
			std::nullopt,
			{ Answer::DontSave, Answer::Closed },
			{ "Bound", "Etikett1" }, { "Etikett1" }, {}, QString(), true },
	};
	auto number = 0;
	// Each case in a function of its own: a failed assertion ends only it.
	const auto run = [&](const Case &c) {
		SCOPED_TRACE(c.name);
		auto fixture = Fixture();
		auto dialogs = DialogsInstalled(fixture);
		const auto main = fixture.main();
		// Saved documents get names of their own in this run.
		const auto tag = QString(" #%1.%2").arg(
			QCoreApplication::applicationPid()).arg(++number);
		// Plays the user in the save dialog. With process 1234 and the fifth case, "Alpha" is
		// stored as "Alpha #1234.5", while the refused title gives no name, which is a cancel. The
		// tag keeps the record counts below from picking up documents stored by other cases.
		fixture.nameFor = [&](const QString &proposed) {
			return (proposed == c.refused)
				? std::optional<QString>()
				: std::optional<QString>(proposed + tag);
		};
		for (auto i = 0; i != int(c.tabs.size()); ++i) {
			fixture.open();
			fixture.change(i);
			fixture.view(i)->Template()->setTemplateName(c.tabs[i]);
		}
		if (c.dialogOn) {
			// The user pressed Save: the document's save dialog is open.
			main->tab()->setCurrentIndex(*c.dialogOn);
			// Held only for this one save. Saves made later, during the quit, must get their name
			// at once from nameFor.
			fixture.holdDialog = true;
			main->save();
			fixture.holdDialog = false;
			ASSERT_TRUE(bool(fixture.heldDialog));
			ASSERT_TRUE(Window::DialogLayerShown());
		}
		// The restart case is left out explicitly: even a completed restart would not go through
		// the quit service.
		const auto quits = c.open.isEmpty() && !c.restart;
		fixture.answers = { c.answers.begin(), c.answers.end() };
		if (c.restart) {
			// Switches to whichever unit is not in use, so that the setting really changes and the
			// restart is offered whatever the stored value was.
			main->setUnitOfLength(
				Core::App().settings().unitOfLength()
					== Core::Settings::UnitOfLength::Inch
				? Core::Settings::UnitOfLength::Millimetre
				: Core::Settings::UnitOfLength::Inch);
			ASSERT_EQ(fixture.tipBoxes.size(), 1u);
			fixture.tipBoxes[0].answer(true);
		} else {
			main->requestQuitApp();
		}
		// Four things can finish on different turns: the prompts, the pending exit, the cancel of
		// the dialog held at the start, and the quit itself. Checking before the late cancel has
		// arrived would miss a quit that it wrongly stopped.
		EXPECT_TRUE(fixture.waitFor([&] {
			return (fixture.prompts.size() >= c.named.size())
				&& !main->exitPending()
				&& (!c.dialogOn || dialogs.host->cancelled > 0)
				&& (!quits || fixture.quits > 0);
		}));
		// The settings are shared by the whole test program, so the restart data has to be cleared
		// before any assertion can leave this function.
		Core::App().settings().setRestartSettings(QString());
		// Each prompt named the document shown under it.
		EXPECT_EQ(
			fixture.promptsOver.join(", ").toStdString(),
			c.named.join(", ").toStdString());
		// Must hold before the loop below indexes both lists.
		ASSERT_EQ(fixture.prompts.size(), c.named.size());
		for (auto i = 0; i != c.named.size(); ++i) {
			EXPECT_TRUE(fixture.prompts[i].contains(c.named[i])) << i;
		}
		EXPECT_EQ(fixture.quits, quits ? 1 : 0);
		// The one restart case is dismissed at its second prompt, so no case here gets as far as
		// leaving for a restart.
		EXPECT_EQ(fixture.restartExits, 0);
		// No dialog is left open, nor comes back over another document.
		EXPECT_FALSE(bool(fixture.heldDialog));
		EXPECT_FALSE(Window::DialogLayerShown());
		for (const auto &name : c.tabs) {
			EXPECT_EQ(
				Records(name + tag).size(),
				c.saved.contains(name) ? 1u : 0u) << name.toStdString();
		}
		if (c.open.isEmpty()) {
			return;
		}
		// What the user kept stays unsaved: the program goes on as before,
		// Save is offered, and closing the document asks again.
		EXPECT_EQ(
			OpenNames(fixture).join(", ").toStdString(),
			c.open.join(", ").toStdString());
		EXPECT_FALSE(Global::isQuitingApp());
		EXPECT_TRUE(main->browseOnlyGuardInstalled());
		for (auto i = 0; i != fixture.count(); ++i) {
			EXPECT_FALSE(fixture.view(i)->alreadySaved()) << i;
		}
		// The window stays on the document whose prompt stopped the chain, which is the last one
		// named, not on the tab that was current before the quit.
		const auto current = main->currentView();
		ASSERT_NE(current, nullptr);
		EXPECT_EQ(
			current->Template()->templateName().toStdString(),
			c.named.back().toStdString());
		EXPECT_FALSE(main->toolBar()->leftBar()->button(
			ToolBar::Index::Save)->isDisabled());
		// The scripted answers are used up by now, so the prompt raised here stays open and its
		// answer waits in pendingAnswer.
		const auto before = fixture.prompts.size();
		main->requestCloseTab();
		ASSERT_EQ(fixture.prompts.size(), before + 1);
		EXPECT_TRUE(fixture.prompts.back().contains(c.named.back()));
		ASSERT_TRUE(bool(fixture.pendingAnswer));
		// Taken out of the field before the call, so the field is already empty if the answer
		// leads to another prompt.
		base::take(fixture.pendingAnswer)(Answer::DontSave);
		// Don't Save closes just this document; the others that were kept remain.
		EXPECT_EQ(fixture.count(), int(c.open.size()) - 1);
	};
	for (const auto &c : cases) {
		run(c);
	}
}

TEST(MainWidgetTest, RestartAsksInTabOrderAndStartsWithTheKeptOptions) {
	auto fixture = Fixture();
	for (auto i = 0; i != 3; ++i) {
		fixture.open();
	}
	// The middle tab stays unchanged, so the prompts must go from "First" straight to "Third".
	fixture.change(0);
	fixture.change(2);
	fixture.view(0)->Template()->setTemplateName("First");
	fixture.view(2)->Template()->setTemplateName("Third");
	fixture.answers = { Answer::DontSave, Answer::DontSave };
	// The arguments are a global of the whole program: the old value is moved aside here and put
	// back once the started arguments have been compared.
	const auto kept = base::take(gRestartArguments);
	gRestartArguments = QStringList{ "-workdir", "/home/u/labels", "-debug" };
	fixture.main()->setUnitOfLength(
		Core::App().settings().unitOfLength()
			== Core::Settings::UnitOfLength::Inch
		? Core::Settings::UnitOfLength::Millimetre
		: Core::Settings::UnitOfLength::Inch);
	ASSERT_EQ(fixture.tipBoxes.size(), 1u);
	fixture.tipBoxes[0].answer(true);
	// No event loop turn is needed for this check: both scripted answers are delivered inside the
	// call that accepted the restart.
	ASSERT_EQ(fixture.prompts.size(), 2);
	EXPECT_TRUE(fixture.prompts[0].contains("First"));
	EXPECT_TRUE(fixture.prompts[1].contains("Third"));
	ASSERT_TRUE(fixture.waitFor([&] { return fixture.restartExits > 0; }));
	EXPECT_EQ(
		fixture.startedArguments,
		QStringList({ "-workdir", "/home/u/labels", "-debug" }));
	gRestartArguments = kept;
	EXPECT_EQ(fixture.startedProgram, QCoreApplication::applicationFilePath());
	// The channel is closed once for the new process. It is opened again only when the start
	// fails, so here the second count stays 0.
	EXPECT_EQ(fixture.channelCloses, 1);
	EXPECT_EQ(fixture.channelReopens, 0);
	// A restart leaves through its own service and must not also count as a normal quit.
	EXPECT_EQ(fixture.quits, 0);
	Core::App().settings().setRestartSettings(QString());
}

// The restart notice names the chosen language; while the settings cannot
// be stored the restart is not offered (it would come back unchanged).
TEST(MainWidgetTest, LanguageSwitchNamesTheLanguageAndNeedsStoredSettings) {
	auto fixture = Fixture();
	const auto korean = QString::fromUtf8("\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4");
	fixture.main()->setKorean();
	ASSERT_EQ(fixture.tipBoxes.size(), 1u);
	const auto text = fixture.tipBoxes[0].text;
	EXPECT_TRUE(text.contains(korean)) << text.toStdString();
	// Apart from line breaks each character has to be printable, so a stray control character in
	// the notice fails here with its code.
	for (const auto ch : text) {
		EXPECT_TRUE(ch.isPrint() || ch == '\r' || ch == '\n') << ch.unicode();
	}

	// Starts from the installed set and replaces one entry, so the fixture's recorders stay
	// connected.
	auto services = Main::InstalledServices();
	services.settingsReadOnly = [] { return true; };
	Main::SetServices(std::move(services));
	fixture.main()->setKorean();
	fixture.main()->unitOfLengthInch();
	// Still the one box from before: neither the language nor the unit switch offers a restart
	// while the settings are read-only.
	EXPECT_EQ(fixture.tipBoxes.size(), 1u);
}

// The printer list's details request reaches the program's details
// dialog through the main services.
TEST(MainWidgetTest, DeviceDetailsGoThroughTheMainServices) {
	auto fixture = Fixture();
	auto chrome = Main::ChromeServices(fixture.main());
	// The fixture installs no device details services, and that has to read as "not shown".
	EXPECT_FALSE(chrome.deviceDetailsShown());

	auto shown = std::vector<std::pair<bool, QWidget*>>();
	auto open = false;
	auto services = Main::InstalledServices();
	services.showDeviceDetails = [&](bool homePage, QWidget *popup) {
		shown.emplace_back(homePage, popup);
		open = true;
	};
	services.deviceDetailsShown = [&] { return open; };
	// The chrome object was made before these services were installed, so the calls below work
	// only if it looks the services up at each use.
	Main::SetServices(std::move(services));
	auto popup = QWidget();
	chrome.showDeviceDetails(true, &popup);
	ASSERT_EQ(shown.size(), 1u);
	EXPECT_TRUE(shown[0].first);
	EXPECT_EQ(shown[0].second, &popup);
	EXPECT_TRUE(chrome.deviceDetailsShown());
}

// After an unclean exit the records are offered: "Don't Restore" deletes
// them, "Restore Windows" opens them as unsaved documents.
TEST(MainWidgetTest, CrashRecordOfferRestoresOrDeletesTheRecords) {
	auto fixture = Fixture();
	const auto record = Graphics::CrashRecordFolder()
		+ Graphics::CrashRecordFileName(1, "Shelf", "0a1b");
	// Writes a small but complete label record. The file object ends with the lambda, which
	// flushes and closes it before the folder is listed.
	const auto write = [&] {
		QDir().mkpath(Graphics::CrashRecordFolder());
		auto file = QFile(record);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(R"({"direct":0,"height":20,"layers":[],"pageDirect":0,)"
			R"("size":{"direction":0,"height":20,"isCustom":true,)"
			R"("labelId":"0","labelName":"K24","width":50},)"
			R"("version":1000,"width":50})");
	};
	// The order matters: the deleting pass must leave no tab, and the restoring pass comes last
	// because its document is examined after the loop. Both passes remove the file, so it is
	// written anew each time.
	for (const auto restore : { false, true }) {
		write();
		fixture.tipBoxes.clear();
		fixture.main()->offerCrashRecords(Graphics::crashRecordFiles());
		ASSERT_EQ(fixture.tipBoxes.size(), 1u);
		const auto &box = fixture.tipBoxes[0];
		EXPECT_EQ(box.kind, 4);
		EXPECT_EQ(box.confirm, "Restore Windows");
		EXPECT_EQ(box.cancel, "Don't Restore");
		box.answer(restore);
		// Record files are written and removed in the background; without this wait the check for
		// the file could run too early.
		Graphics::WaitForCrashRecordWrites();
		EXPECT_FALSE(QFile::exists(record)) << restore;
		EXPECT_EQ(fixture.count(), restore ? 1 : 0);
	}
	ASSERT_NE(fixture.view(0), nullptr);
	EXPECT_FALSE(fixture.view(0)->isSaved());
}

TEST(MainWidgetTest, FailedRestartOpensTheChannelAgain) {
	auto fixture = Fixture();
	// Set before the restart is accepted, since the fixture reads it at the moment the new process
	// is started.
	fixture.startSucceeds = false;
	auto &settings = Core::App().settings();
	const auto unit = settings.unitOfLength();
	fixture.main()->setUnitOfLength(
		(unit == Core::Settings::UnitOfLength::Inch)
			? Core::Settings::UnitOfLength::Millimetre
			: Core::Settings::UnitOfLength::Inch);
	ASSERT_EQ(fixture.tipBoxes.size(), 1u);
	fixture.tipBoxes[0].answer(true);
	ASSERT_TRUE(fixture.waitFor([&] { return fixture.channelReopens > 0; }));
	// The channel was closed before the start was tried, and the failure opens it again. The
	// program itself stays: neither way out is taken.
	EXPECT_EQ(fixture.channelCloses, 1);
	EXPECT_EQ(fixture.restartExits, 0);
	EXPECT_EQ(fixture.quits, 0);
	settings.setRestartSettings(QString());
}

TEST(MainWidgetTest, ShortcutsWorkOnlyWithAShownDocument) {
	auto fixture = Fixture();
	// Takes the platform's own key combination and splits it into the key and its modifiers. Qt
	// creates events as accepted, so the flag is cleared first; a true result then means that
	// something in the window handled the key.
	const auto press = [&](QKeySequence::StandardKey key) {
		const auto sequence = QKeySequence(key);
		auto event = QKeyEvent(
			QEvent::KeyPress,
			sequence[0] & ~Qt::KeyboardModifierMask,
			Qt::KeyboardModifiers(sequence[0] & Qt::KeyboardModifierMask));
		event.setAccepted(false);
		QCoreApplication::sendEvent(fixture.window(), &event);
		return event.isAccepted();
	};
	// With no document there is nothing to close, so the key is left for others.
	EXPECT_FALSE(press(QKeySequence::Close));

	fixture.open();
	fixture.open();
	fixture.main()->showHomePage(true, false);
	// Close still works on the home page.
	press(QKeySequence::Close);
	EXPECT_EQ(fixture.count(), 1);

	fixture.main()->showHomePage(false, false);
	fixture.window()->show();
	// Puts one step on the undo stack. Undo must use it up and Redo must bring it back, which
	// canUndo shows after each key.
	fixture.view(0)->push(new QUndoCommand("step"));
	ASSERT_TRUE(fixture.view(0)->canUndo());
	EXPECT_TRUE(press(QKeySequence::Undo));
	EXPECT_FALSE(fixture.view(0)->canUndo());
	EXPECT_TRUE(press(QKeySequence::Redo));
	EXPECT_TRUE(fixture.view(0)->canUndo());
}

TEST(MainWidgetTest, HideDialogsAndThenRunsOnceOnALaterTurn) {
	auto fixture = Fixture();
	auto runs = 0;
	fixture.window()->hideDialogsAndThen([&] { ++runs; });
	// The callback must not run inside the call itself, even though no dialog is open here.
	EXPECT_EQ(runs, 0);
	ASSERT_TRUE(fixture.waitFor([&] { return runs > 0; }));
	// One more turn after the first run, so that a second queued run would be counted.
	QCoreApplication::processEvents();
	EXPECT_EQ(runs, 1);
	EXPECT_EQ(fixture.window()->toastHostWidget(), nullptr);
}

TEST(MainWidgetTest, DropsAcceptLabelFilesOnly) {
	auto fixture = Fixture();
	const auto folder = fixture.folder.path() + '/';
	// The files are empty, so acceptance rests on name and presence, not on content. The mixed
	// case of the first two shows that the extension is compared without regard to case.
	for (const auto &name : { "a.KORVID", "b.Json", "c.png", "d" }) {
		auto file = QFile(folder + name);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	}
	// Sends the drag straight to the main widget with the accepted flag cleared, so a true result
	// comes from its handler.
	const auto enter = [&](QList<QUrl> urls) {
		auto data = QMimeData();
		data.setUrls(urls);
		auto event = QDragEnterEvent(
			QPoint(5, 5),
			Qt::CopyAction,
			&data,
			Qt::LeftButton,
			Qt::NoModifier);
		event.setAccepted(false);
		QCoreApplication::sendEvent(fixture.main(), &event);
		return event.isAccepted();
	};
	const auto local = [&](const QString &name) {
		return QUrl::fromLocalFile(folder + name);
	};
	// One label file in the list is enough; the picture beside it does not spoil the drop.
	EXPECT_TRUE(enter({ local("a.KORVID"), local("b.Json"), local("c.png") }));
	// An empty name leaves just the folder path, so this list holds a picture, a file without
	// extension and a folder.
	EXPECT_FALSE(enter({ local("c.png"), local("d"), local("") }));
	// The extension fits, but the address is not a local file.
	EXPECT_FALSE(enter({ QUrl("https://example.com/x.korvid") }));
	EXPECT_FALSE(enter({ QUrl::fromLocalFile(folder) }));
	// A matching name is not enough: the file has to exist.
	EXPECT_FALSE(enter({ local("gone.korvid") }));
}

// Counts the presses that get past the guard. Both handlers accept the event, because an ignored
// press goes on to the parent widget, and here a parent can be a counter too.
class PressCounter final : public QWidget {
public:
	using QWidget::QWidget;
	int presses = 0;

protected:
	void mousePressEvent(QMouseEvent *e) override {
		++presses;
		e->accept();
	}
	// By default a double click calls the press handler; overriding it counts the event once and
	// directly.
	void mouseDoubleClickEvent(QMouseEvent *e) override {
		++presses;
		e->accept();
	}
};

// Delivered at once through the event filters, so whether the guard let the press through can be
// read right after the call.
void Press(QWidget *target, QEvent::Type type = QEvent::MouseButtonPress) {
	auto event = QMouseEvent(
		type,
		QPointF(1, 1),
		Qt::LeftButton,
		Qt::LeftButton,
		Qt::NoModifier);
	QCoreApplication::sendEvent(target, &event);
}

TEST(MainWidgetTest, BrowseOnlyGuardTurnsPressesIntoOneConsentDialog) {
	auto &settings = Core::App().settings();
	// The consent state belongs to the shared settings; it is remembered here and restored on the
	// last line.
	const auto state = settings.usagePolicyState();
	auto fixture = Fixture();
	const auto main = fixture.main();
	// The counters live on the stack and are declared after the fixture, so they are destroyed
	// first and detach from their parent. In the other order the main widget would delete them as
	// its children.
	auto button = PressCounter(main);
	auto close = PressCounter(main);
	close.setObjectName("window_close_button");
	auto closeChild = PressCounter(&close);
	auto modal = PressCounter();
	modal.setWindowModality(Qt::ApplicationModal);
	auto modalChild = PressCounter(&modal);

	// State 1 turns browse-only mode on; the same presses are tried with state 0 further down.
	settings.setUsagePolicyState(1);
	ASSERT_TRUE(main->isBrowseOnlyMode());
	ASSERT_TRUE(main->browseOnlyGuardInstalled());
	// The guard swallows this press, so the button sees nothing and the consent dialog is asked
	// for instead.
	Press(&button);
	EXPECT_EQ(button.presses, 0);
	EXPECT_EQ(fixture.usagePolicyShown, 1);
	// While the dialog is up every click goes through.
	Press(&button);
	EXPECT_EQ(button.presses, 1);
	EXPECT_EQ(fixture.usagePolicyShown, 1);
	ASSERT_TRUE(fixture.usagePolicyDestroyed);
	// Stands for the dialog being destroyed. Only after this does the guard block again and may it
	// show another dialog.
	fixture.usagePolicyDestroyed();
	// A double click is blocked like a single press: the button stays at 1 and the dialog is asked
	// for a second time.
	Press(&button, QEvent::MouseButtonDblClick);
	EXPECT_EQ(button.presses, 1);
	EXPECT_EQ(fixture.usagePolicyShown, 2);
	fixture.usagePolicyDestroyed();

	// Two exceptions, both tried on a child widget: anything inside the window's close button,
	// found by its object name, and anything inside an application-modal window.
	Press(&closeChild);
	Press(&modalChild);
	EXPECT_EQ(closeChild.presses, 1);
	EXPECT_EQ(modalChild.presses, 1);
	auto key = QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
	// Returning false means that the filter lets the key event through, so the guard stops mouse
	// presses and not typing.
	EXPECT_FALSE(main->eventFilter(&button, &key));

	settings.setUsagePolicyState(0);
	// The guard is still installed but consent is no longer missing, so the press arrives: the
	// button goes from 1 to 2 with no new dialog.
	Press(&button);
	EXPECT_EQ(button.presses, 2);
	EXPECT_EQ(fixture.usagePolicyShown, 2);

	settings.setUsagePolicyState(1);
	// The mode is on again, yet without the guard nothing is blocked, and the count reaches 3.
	main->removeBrowseOnlyGuard();
	Press(&button);
	EXPECT_EQ(button.presses, 3);
	settings.setUsagePolicyState(state);
}

} // namespace

namespace {

TEST(MainWidgetTest, PanelRequestsReachTheProgramsServices) {
	auto fixture = Fixture();
	auto confirms = QStringList();
	auto events = QStringList();
	auto stickers = 0;
	auto services = Main::InstalledServices();
	services.showPanelConfirm = [&](
			const RightBar::ConfirmRequest &request,
			std::function<void()> confirmed) {
		confirms.push_back(request.title);
		// Confirms at once, as if the user had agreed, so the panel's own callback must have run
		// when showConfirm returns.
		confirmed();
	};
	services.addUsageEvent = [&](
			const QString &key,
			const QString &value,
			const QString &element,
			const QString &type) {
		events.push_back(key + '=' + value + '/' + element + '/' + type);
	};
	services.showStickerList = [&](int, QPoint, QGraphicsItem*) {
		++stickers;
	};
	Main::SetServices(std::move(services));

	auto &panels = RightBar::Services();
	// Without a document there is no scene; after opening one, the same services object must
	// return the scene of the main widget.
	EXPECT_EQ(panels.currentScene(), nullptr);
	fixture.open();
	EXPECT_EQ(panels.currentScene(), fixture.main()->currentScene());

	auto confirmed = false;
	panels.showConfirm({ .title = "Unlink?" }, [&] { confirmed = true; });
	EXPECT_EQ(confirms, QStringList{ "Unlink?" });
	EXPECT_TRUE(confirmed);
	panels.addEvent("key", "value", "element", "type");
	Chrome::Current().addUsageEvent("chrome", "v", "e", "t");
	// Panels and chrome report by separate interfaces but end in the same service, in call order
	// and with their four values unchanged.
	EXPECT_EQ(events, (QStringList{ "key=value/element/type", "chrome=v/e/t" }));
	// The panel passes two arguments while the main service takes three, so the layer between them
	// fills in the rest.
	panels.showStickerList(1, nullptr);
	EXPECT_EQ(stickers, 1);
}

} // namespace
