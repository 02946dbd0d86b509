/*
 * Tests how the main widget compares the printer's stock with the document's, for general and
 * cable documents, and what each answer to the prompt does. Checks wraps a Fixture and replaces
 * the printer, catalogue, prompt, preview and delay services with ones that record calls or wait
 * for the test. A typical test opens a document with a known stock name, starts a check, runs the
 * delays by hand, then presses a callback of the recorded request and looks at the document. The
 * last tests cover new cable documents and their move to the general editor.
 */
#include "main_fixture.h"

#include "Graphics/Item/item_text.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_tab_widget.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/application.h"
#include "core/global.h"
#include "lang/lang_instance.h"
#include "main_widget/main_widget.h"

#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace {

using test::main::Fixture;
using Graphics::Item::Text;

// Delays run only when the test says so.
class ManualDelays final : public Main::DelayRunner {
public:
	struct Delay {
		int ms = 0;
		// Becomes null when the object is destroyed, which lets run() drop the callback instead of
		// calling it for a dead object.
		QPointer<QObject> context;
		std::function<void()> callback;
	};

	void callAfter(
			int ms,
			QObject *context,
			std::function<void()> callback) override {
		delays.push_back({ ms, context, std::move(callback) });
	}

	// Runs the delays of at most `ms`, new ones included, in order.
	void run(int ms) {
		// The search starts again from the front after each delay, because a callback may add
		// entries and make the index stale. It ends with a pass that finds nothing due: with
		// delays of 1100 and 15000 ms queued, run(1100) runs the first and leaves the second.
		for (auto ran = true; ran;) {
			ran = false;
			for (auto i = 0; i != int(delays.size()); ++i) {
				if (delays[i].ms <= ms) {
					// Taken out of the list before the call, so the callback can push new delays
					// without moving the entry that is being run.
					auto delay = std::move(delays[i]);
					delays.erase(delays.begin() + i);
					if (delay.context) {
						delay.callback();
					}
					ran = true;
					break;
				}
			}
		}
	}

	// Matches `ms` exactly, unlike run(), which takes shorter delays too.
	[[nodiscard]] int count(int ms) const {
		return int(std::count_if(delays.begin(), delays.end(), [&](
				const Delay &delay) {
			return delay.ms == ms;
		}));
	}

	std::vector<Delay> delays;
};

// The request carries the callbacks behind the prompt's buttons. The widget pointer turns null
// once the prompt is deleted, by the test or by the main widget, and shown() relies on that.
struct Prompt {
	Main::SwitchLabelRequest request;
	QPointer<QWidget> widget;
};

// The main window with a scripted printer, catalogue and prompt.
class Checks {
public:
	// The services capture `this`, so a Checks must stay where it was built. `auto checks =
	// Checks()` keeps to that, as the object is created in place without a move. The fixture is
	// declared first and so already exists when the installed services are copied here.
	Checks() : delays(std::make_shared<ManualDelays>()) {
		Main::SetDelayRunner(delays);
		auto services = Main::InstalledServices();
		// Reads `printer` at the time of the call, so a test can change the stock between two
		// steps of a check.
		services.printerState = [this] { return printer; };
		services.showSwitchLabel = [this](Main::SwitchLabelRequest request) {
			const auto widget = new QWidget();
			widget->show();
			prompts.push_back({ std::move(request), widget });
			return widget;
		};
		services.closeSwitchLabel = [](QWidget *prompt) {
			delete prompt;
		};
		services.showPrintPreview = [this](Graphics::Scene*) { ++previews; };
		Main::SetServices(std::move(services));
		auto view = Graphics::InstalledViewServices();
		view.requestLabelDetail = [this](
				const QString &name,
				std::function<void(std::optional<Core::Label>)> done) {
			requests.push_back(name);
			// With a catalogue the answer comes before this call returns. Without one the callback
			// waits in `pending`, in the order asked, until the test calls it.
			if (catalogue) {
				done(catalogue(name));
			} else {
				pending.push_back(std::move(done));
			}
		};
		view.download = [this](
				const QString &url,
				Graphics::DownloadHandlers handlers) {
			downloads.push_back(url);
			// Holds the handlers of the newest download only, so a test must finish one before it
			// starts another.
			download = std::move(handlers);
		};
		Graphics::SetViewServices(std::move(view));
		// The settings outlive a single Checks, so values set by an earlier test would otherwise
		// decide the stock and the number of new documents.
		Core::App().settings().setInstalledLabel(QString());
		Core::App().settings().setNewCableLabelNumber(1);
	}
	// Runs before the members are destroyed, so the delay runner is taken away while the fixture
	// still exists. A case may end with the label check blocked, and lifting that here keeps it
	// from silencing the next one.
	~Checks() {
		Main::SetDelayRunner(nullptr);
		Global::blockCheckLabel(false);
	}

	[[nodiscard]] MainWidget *main() const {
		return fixture.main();
	}
	// A `kind` of 2 opens a cable document, other values a general one.
	void openWithLabel(const QString &name, int kind = 1) {
		if (kind == 2) {
			main()->openCableEditor();
		} else {
			fixture.open();
		}
		const auto scene = main()->currentScene();
		auto label = scene->currentLabel();
		label.labelName = name;
		scene->setCurrentLabel(label);
		// The check after creating is not part of these tests.
		delays->delays.clear();
	}
	// Answers a prompt as its button does: closes it, then calls.
	void press(int index, const std::function<void()> &button) {
		// The prompt goes first, so the callback runs with no prompt on screen and may open a new
		// one.
		delete prompts[index].widget.data();
		button();
	}
	// False both for a prompt that was never made and for one that has been closed.
	[[nodiscard]] bool shown(int index) const {
		return index < int(prompts.size()) && prompts[index].widget;
	}

	Fixture fixture;
	std::shared_ptr<ManualDelays> delays;
	// Connected and holding another stock than "Doc-Stock", so a check asks unless the test
	// changes something.
	Main::PrinterState printer = {
		.connected = true,
		.labelName = "Other-1",
		.type = 1,
		.model = "K24",
		.checksLabel = true,
	};
	// Gives the catalogue's answer at once; empty keeps requests pending.
	std::function<std::optional<Core::Label>(QString)> catalogue = [](
			QString name) {
		auto result = Global::defaultLabel();
		result.labelId = "cat-" + name;
		result.labelName = name;
		result.previewUrl = "https://example.com/" + name + ".png";
		return std::optional(result);
	};
	std::vector<std::function<void(std::optional<Core::Label>)>> pending;
	QStringList requests;
	QStringList downloads;
	Graphics::DownloadHandlers download;
	std::vector<Prompt> prompts;
	int previews = 0;
};

// Stores a stock in the local label table.
void LocalStock(
		const QString &id,
		const QString &name,
		const QString &scenes) {
	auto result = Global::defaultLabel();
	result.labelId = id;
	result.labelName = name;
	// A comma-separated list of types. An entry of 10 makes the stock usable for cable documents;
	// "1" alone leaves it to general ones.
	result.sceneType = scenes;
	result.previewLocalPath = ":/Graphics/none.png";
	Global::insertOrReplaceLabel(result);
}

TEST(LabelCheckTest, WhenACheckAsks) {
	struct Case {
		const char *name;
		std::function<void(Checks&)> setup;
		int prompts = 0;
	};
	// Each case differs from the plain mismatch in one point. "@#12" is passed over but "A@#12"
	// asks, so the mark counts only at the start of a name. "Doc-Stock white" is taken for the
	// same stock as "Doc-Stock", so the comparison is not plain equality.
	const auto cases = std::vector<Case>{
		{ "mismatch", [](Checks&) {}, 1 },
		{ "no printer", [](Checks &c) { c.printer.connected = false; }, 0 },
		{ "fault", [](Checks &c) { c.printer.errorCode = 4; }, 0 },
		{ "unknown", [](Checks &c) { c.printer.labelName = "x-unknown"; }, 0 },
		{ "marked", [](Checks &c) { c.printer.labelName = "@#12"; }, 0 },
		{ "marked inside", [](Checks &c) { c.printer.labelName = "A@#12"; }, 1 },
		{ "model without checks", [](Checks &c) {
			c.printer.checksLabel = false;
		}, 0 },
		{ "same stock by rule", [](Checks &c) {
			c.printer.labelName = "Doc-Stock white";
		}, 0 },
		{ "label dialog open", [](Checks&) {
			// Blocks nest: two set and one lifted leave one, so no prompt may come. With a plain
			// flag the last call would have allowed the check again.
			Global::blockCheckLabel(true);
			Global::blockCheckLabel(true);
			Global::blockCheckLabel(false);
		}, 0 },
		{ "no catalogue detail", [](Checks &c) {
			c.catalogue = [](QString) { return std::optional<Core::Label>(); };
		}, 0 },
		{ "no document", [](Checks &c) {
			c.main()->closeTabWithNotSave();
		}, 0 },
	};
	for (const auto &c : cases) {
		auto checks = Checks();
		checks.openWithLabel("Doc-Stock");
		c.setup(checks);
		checks.main()->printerLabelChanged();
		// The check is queued some time after the notification. The result is not tested, since a
		// case that stops early may queue nothing at all.
		checks.fixture.waitFor([&] { return !checks.delays->delays.empty(); });
		checks.delays->run(0);
		EXPECT_EQ(int(checks.prompts.size()), c.prompts) << c.name;
		if (c.prompts) {
			const auto &request = checks.prompts[0].request;
			EXPECT_FALSE(request.cableMode) << c.name;
			EXPECT_FALSE(request.showApplyToAll) << c.name;
			EXPECT_TRUE(request.text.contains(checks.printer.labelName))
				<< c.name;
		}
	}
}

TEST(LabelCheckTest, NewerChecksCancelOlderOnesAndPromptsStayWhileRight) {
	auto checks = Checks();
	checks.openWithLabel("Doc-Stock");
	// The second document is what turns on the offer to apply the switch to all; WhenACheckAsks
	// has one document and expects it off.
	checks.fixture.open();
	// With this set the checks wait 1100 ms, where the other tests find them due at 0 ms.
	checks.main()->setIsShowingDeviceSearchDialog(true);
	checks.main()->checkLabel();
	checks.main()->checkLabel();
	// The older check stays in the queue and has to give up by itself when it runs.
	EXPECT_EQ(checks.delays->count(1100), 2);
	checks.delays->run(1100);
	// The first step found a newer number: one request, one prompt.
	ASSERT_EQ(checks.requests.size(), 1);
	ASSERT_EQ(checks.prompts.size(), 1u);
	EXPECT_TRUE(checks.prompts[0].request.showApplyToAll);

	// The same question is still on screen: nothing happens.
	checks.main()->checkLabel();
	EXPECT_TRUE(checks.delays->delays.empty());
	EXPECT_TRUE(checks.prompts[0].widget->isEnabled());

	// Another name: the prompt is disabled at once; a catalogue that does
	// not answer lets the watchdog close it after 15 s.
	checks.catalogue = nullptr;
	checks.printer.labelName = "Third-1";
	checks.main()->checkLabel();
	EXPECT_FALSE(checks.prompts[0].widget->isEnabled());
	checks.delays->run(1100);
	// The watchdog is not due yet, so the disabled prompt is still on screen while the catalogue
	// is being waited for.
	EXPECT_EQ(checks.requests.size(), 2);
	EXPECT_TRUE(checks.shown(0));
	checks.delays->run(15000);
	EXPECT_FALSE(checks.shown(0));
	EXPECT_EQ(checks.main()->labelCheckDialog(), nullptr);
	// Its late answer asks nothing.
	checks.pending[0](Global::defaultLabel());
	// The callback just called belongs to the second request; the first was answered at once and
	// never entered `pending`.
	EXPECT_EQ(checks.prompts.size(), 1u);
}

TEST(LabelCheckTest, ANewDocumentIsCheckedOnTheNextTurn) {
	struct Case {
		const char *name;
		std::function<void(Checks&)> setup;
		int prompts = 0;
	};
	const auto cases = std::vector<Case>{
		{ "printer holds another stock", [](Checks&) {}, 1 },
		{ "no printer", [](Checks &c) { c.printer.connected = false; }, 0 },
		{ "blank name", [](Checks &c) { c.printer.labelName = "  "; }, 0 },
		{ "unknown name", [](Checks &c) {
			c.printer.labelName = "unknown";
		}, 0 },
		{ "home page shown", [](Checks &c) {
			c.main()->showHomePage(true, false);
		}, 0 },
	};
	for (const auto &c : cases) {
		auto checks = Checks();
		// Opened through the fixture, because openWithLabel() clears the very delay this test is
		// about.
		checks.fixture.open();
		// The check is only queued at this point, so setup can still change the printer state it
		// will read.
		EXPECT_TRUE(checks.prompts.empty()) << c.name;
		c.setup(checks);
		checks.delays->run(0);
		EXPECT_EQ(int(checks.prompts.size()), c.prompts) << c.name;
	}
}

TEST(LabelCheckTest, HomePageDefersTheQuestion) {
	auto checks = Checks();
	checks.openWithLabel("Doc-Stock");
	checks.main()->showHomePage(true, false);
	checks.main()->checkLabel();
	checks.delays->run(0);
	EXPECT_TRUE(checks.prompts.empty());
	EXPECT_TRUE(checks.main()->labelNeedsCheckAgain());
	checks.main()->showHomePage(false, false);
	// The question put off by the home page is taken up here, and asking it clears the flag.
	checks.main()->checkLabelAgain();
	checks.delays->run(0);
	EXPECT_EQ(checks.prompts.size(), 1u);
	EXPECT_FALSE(checks.main()->labelNeedsCheckAgain());
}

TEST(LabelCheckTest, SwitchAnswers) {
	// A stock of the local table switches at once.
	{
		auto checks = Checks();
		LocalStock("lc-1", "Local-Stock", "1");
		checks.printer.labelName = "Local-Stock";
		checks.openWithLabel("Doc-Stock");
		checks.main()->checkLabel();
		checks.delays->run(0);
		ASSERT_EQ(checks.prompts.size(), 1u);
		// The local table knew the stock, so the catalogue was not asked.
		EXPECT_TRUE(checks.requests.isEmpty());
		checks.press(0, [&] { checks.prompts[0].request.onSwitch(false); });
		EXPECT_EQ(
			checks.main()->currentScene()->currentLabel().labelName,
			"Local-Stock");
	}
	// A catalogue stock fetches its preview first; no check runs meanwhile;
	// a failed download keeps the stock.
	for (const auto succeed : { true, false }) {
		auto checks = Checks();
		// The names differ so that the failing run cannot find a stock the successful run may have
		// left in the local table, which would skip the download.
		checks.printer.labelName = succeed ? "Cat-Stock" : "Cat-Fail";
		checks.openWithLabel("Doc-Stock");
		checks.main()->checkLabel();
		checks.delays->run(0);
		ASSERT_EQ(checks.prompts.size(), 1u);
		checks.press(0, [&] { checks.prompts[0].request.onSwitch(false); });
		ASSERT_EQ(checks.downloads.size(), 1);
		EXPECT_TRUE(checks.main()->labelDetailPending());
		checks.main()->checkLabel();
		EXPECT_TRUE(checks.delays->delays.empty());
		if (succeed) {
			checks.download.chunk("png");
			checks.download.finished();
		} else {
			checks.download.failed();
		}
		EXPECT_FALSE(checks.main()->labelDetailPending());
		EXPECT_EQ(
			checks.main()->currentScene()->currentLabel().labelName,
			succeed ? "Cat-Stock" : "Doc-Stock");
	}
	// The printer's label changed before the answer: a new check instead.
	{
		auto checks = Checks();
		checks.openWithLabel("Doc-Stock");
		checks.main()->checkLabel();
		checks.delays->run(0);
		checks.printer.labelName = "Changed-1";
		checks.press(0, [&] { checks.prompts[0].request.onSwitch(true); });
		EXPECT_EQ(
			checks.main()->currentScene()->currentLabel().labelName,
			"Doc-Stock");
		checks.delays->run(0);
		// Closed prompts stay in the list, so this is the answered one plus the one for
		// "Changed-1".
		EXPECT_EQ(checks.prompts.size(), 2u);
	}
}

TEST(CableCheckTest, UsableStocksByTypeList) {
	struct Case {
		QString scenes;
		bool usable = false;
	};
	// Whole entries are compared, with the spaces around them ignored. "1 , 10 ,2" holds 10, while
	// "1,100" only contains its digits and is refused, as is an empty list.
	const auto cases = std::vector<Case>{
		{ "10", true },
		{ "1,10", true },
		{ "1 , 10 ,2", true },
		{ "1,100", false },
		{ "", false },
	};
	auto index = 0;
	for (const auto &c : cases) {
		auto checks = Checks();
		// Counts up before use, so the first case stores "Cable-1" under "cc-1" and no case meets
		// the stock of another.
		const auto name = QString("Cable-%1").arg(++index);
		LocalStock("cc-" + QString::number(index), name, c.scenes);
		checks.printer.labelName = name;
		// The document has the printer's stock name, which leaves the type list as the only ground
		// for a prompt.
		checks.openWithLabel(name, 2);
		auto finished = std::vector<bool>();
		checks.main()->checkCableLabel(
			checks.main()->currentView(),
			name,
			nullptr,
			[&](bool continued) { finished.push_back(continued); });
		EXPECT_TRUE(checks.requests.isEmpty());
		if (c.usable) {
			// False means that the check ended without a question. While a prompt is open the
			// continuation has not been called.
			EXPECT_EQ(finished, std::vector<bool>{ false }) << index;
			EXPECT_TRUE(checks.prompts.empty()) << index;
		} else {
			EXPECT_TRUE(finished.empty()) << index;
			ASSERT_EQ(checks.prompts.size(), 1u) << index;
			EXPECT_TRUE(checks.prompts[0].request.cableMode) << index;
		}
	}
}

TEST(CableCheckTest, MismatchAnswers) {
	enum class Answer { Continue, Exit, Close, OpenGeneralAfterChange };
	for (const auto answer : {
			Answer::Continue,
			Answer::Exit,
			Answer::Close,
			Answer::OpenGeneralAfterChange }) {
		auto checks = Checks();
		// The names match but the type list lacks 10, so print() has to ask the cable question
		// before any preview.
		LocalStock("cm-1", "Plain-Stock", "1");
		checks.printer.labelName = "Plain-Stock";
		checks.openWithLabel("Plain-Stock", 2);
		auto finished = std::vector<bool>();
		checks.main()->print();
		EXPECT_EQ(checks.previews, 0);
		ASSERT_EQ(checks.prompts.size(), 1u);
		// Copied, so the callbacks stay valid even if a new prompt makes the vector move its
		// elements.
		const auto request = checks.prompts[0].request;
		switch (answer) {
		case Answer::Continue:
			checks.press(0, request.onSecond);
			// Printing goes on without comparing the stock.
			EXPECT_EQ(checks.previews, 1);
			break;
		case Answer::Exit:
			checks.press(0, request.onExit);
			EXPECT_EQ(checks.main()->tabWidgetCount(), 0);
			EXPECT_TRUE(checks.main()->isShowingHomePage());
			break;
		case Answer::Close:
			// No button is pressed: the widget just disappears. Once the due delays have run, the
			// cable check must be gone as well.
			checks.press(0, [] {});
			checks.delays->run(0);
			EXPECT_EQ(checks.main()->cableLabelCheck(), nullptr);
			break;
		case Answer::OpenGeneralAfterChange:
			// The stock the question was about is no longer in the printer, so the answer is not
			// carried out: the document stays a cable one and a new check is queued.
			checks.printer.labelName = "Plain-Stock-2";
			checks.press(0, request.onOpenGeneral);
			EXPECT_EQ(checks.main()->currentView()->editorKind, 2);
			EXPECT_FALSE(checks.delays->delays.empty());
			break;
		}
		if (answer != Answer::Continue) {
			EXPECT_EQ(checks.previews, 0);
		}
	}
}

TEST(CableCheckTest, CatalogueTimeoutAndReplacedChecks) {
	auto checks = Checks();
	checks.catalogue = nullptr;
	checks.printer.labelName = "Far-A";
	checks.openWithLabel("Far-A", 2);
	const auto view = checks.main()->currentView();
	auto finished = std::vector<bool>();
	checks.main()->checkCableLabel(view, "Far-A", nullptr, [&](bool value) {
		finished.push_back(value);
	});
	ASSERT_EQ(checks.pending.size(), 1u);
	checks.delays->run(15000);
	// The time-out lets the caller go on with false instead of leaving it waiting.
	EXPECT_EQ(finished, std::vector<bool>{ false });
	// The reply after the time-out is ignored.
	auto stock = Global::defaultLabel();
	stock.labelName = "Far-A";
	stock.sceneType = "10";
	checks.pending[0](stock);
	EXPECT_EQ(finished.size(), 1u);

	// A second check for another name keeps the first one's continuation;
	// the first one's late answer does nothing.
	finished.clear();
	checks.main()->checkCableLabel(view, "Far-A", nullptr, [&](bool value) {
		finished.push_back(value);
	});
	checks.printer.labelName = "Far-B";
	checks.main()->checkCableLabel(view, "Far-B", nullptr, nullptr);
	// Index 0 is the request that timed out, 1 the second one for "Far-A" and 2 the one for
	// "Far-B".
	ASSERT_EQ(checks.pending.size(), 3u);
	checks.pending[1](stock);
	EXPECT_TRUE(finished.empty());
	stock.labelName = "Far-B";
	checks.pending[2](stock);
	// The second check was given no continuation, so this call can only be the one carried over
	// from the first.
	EXPECT_EQ(finished, std::vector<bool>{ false });
}

TEST(CableCheckTest, PrintClosesTheSwitchPromptOfTheSameName) {
	auto checks = Checks();
	LocalStock("cp-1", "Usable-Stock", "10");
	checks.printer.labelName = "Usable-Stock";
	checks.openWithLabel("Doc-Cable", 2);
	checks.main()->checkLabel();
	checks.delays->run(0);
	ASSERT_EQ(checks.prompts.size(), 1u);
	EXPECT_FALSE(checks.prompts[0].request.cableMode);
	// The type list holds 10, so the cable check needs no prompt of its own and takes down the
	// open switch prompt.
	checks.main()->print();
	EXPECT_FALSE(checks.shown(0));
	// The print goes on with the stock comparison: it offers the switch.
	EXPECT_EQ(checks.fixture.tipBoxes.size(), 1u);
	EXPECT_EQ(checks.main()->cableLabelCheck(), nullptr);
}

TEST(CableEditorTest, NewCableDocuments) {
	auto checks = Checks();
	const auto text = Lang::details::Current(lng_new_cable_label);
	EXPECT_TRUE(checks.main()->openCableEditor());
	LocalStock("ce-1", "General-Only", "1");
	// The installed stock is for general documents only, so a new cable document must not take it;
	// both tabs are expected at 38*25mm.
	Core::App().settings().setInstalledLabel("ce-1");
	checks.main()->newFile();
	ASSERT_EQ(checks.main()->tabWidgetCount(), 2);
	for (auto i = 0; i != 2; ++i) {
		const auto view = checks.main()->tabWidget()->view(i);
		EXPECT_EQ(view->editorKind, 2);
		// The numbers 1 and 2 follow from the reset in the Checks constructor.
		EXPECT_EQ(view->Template()->templateName(), text + QString::number(i + 1));
		EXPECT_EQ(view->Scene()->currentLabel().labelSize, "38*25mm") << i;
	}
	// Ten tabs is the limit: the next cable document is refused and the count stays.
	while (checks.main()->tabWidgetCount() < 10) {
		checks.fixture.open();
	}
	EXPECT_FALSE(checks.main()->openCableEditor());
	EXPECT_EQ(checks.main()->tabWidgetCount(), 10);
}

TEST(CableEditorTest, MoveToTheGeneralEditor) {
	struct Case {
		const char *name;
		int labelType = 0;
		bool rotated = true;
		bool edited = false;
		int texts = 0;
		bool mirrorId = false;
	};
	// `texts` is the number of texts expected after the move. A second text that is turned and
	// unedited is folded into the first, leaving one; an upright or edited one stays, leaving two.
	// Only gap and black-mark stock give the remaining text a mirror id.
	const auto cases = std::vector<Case>{
		{ "mirrored on gap stock", 0, true, false, 1, true },
		{ "mirrored on black mark", 2, true, false, 1, true },
		{ "mirrored on continuous", 1, true, false, 1, false },
		{ "upright", 0, false, false, 2, false },
		{ "edited second", 0, true, true, 2, false },
	};
	for (const auto &c : cases) {
		auto checks = Checks();
		checks.fixture.open();
		checks.main()->openCableEditor();
		const auto cable = checks.main()->currentView();
		auto second = (Text*)nullptr;
		for (const auto item : cable->Scene()->itemList(false)) {
			const auto text = dynamic_cast<Text*>(item);
			// The second text is told by its slot, not by its place in the list.
			if (text && text->boundSlot() == Text::SecondSlot) {
				second = text;
			}
		}
		ASSERT_NE(second, nullptr) << c.name;
		if (c.rotated) {
			second->setRotation(180.);
		}
		if (c.edited) {
			second->setEditable(true);
		}
		// Read before the move, because the name of the new document takes this number.
		const auto number = Core::App().settings().newLabelNumber();
		auto stock = Global::defaultLabel();
		stock.labelId = QString();
		stock.labelName = "Target";
		stock.labelType = c.labelType;
		stock.templateName = QString();
		checks.main()->openCableInGeneralEditor(cable, stock);
		// There were two tabs before as well, the general and the cable one, so the move does not
		// add a tab.
		EXPECT_EQ(checks.main()->tabWidgetCount(), 2) << c.name;
		const auto moved = checks.main()->currentView();
		ASSERT_NE(moved, cable) << c.name;
		EXPECT_EQ(moved->editorKind, 1) << c.name;
		EXPECT_FALSE(moved->isSaved()) << c.name;
		EXPECT_EQ(checks.main()->editorKind(), 1) << c.name;
		EXPECT_EQ(
			moved->Template()->templateName(),
			Lang::details::Current(lng_new_label_default_label)
				+ QString::number(number)) << c.name;
		EXPECT_EQ(moved->Scene()->currentLabel().labelName, "Target");
		auto texts = QList<Text*>();
		for (const auto item : moved->Scene()->itemList(true)) {
			if (const auto text = dynamic_cast<Text*>(item)) {
				texts.push_back(text);
				EXPECT_FALSE(text->isBoundLayoutEnabled()) << c.name;
			}
		}
		ASSERT_EQ(texts.size(), c.texts) << c.name;
		const auto id = texts[0]->mirrorId();
		// With two texts left the id is not looked at. A single text has a UUID in braces, or no
		// id on continuous stock.
		if (c.mirrorId) {
			EXPECT_FALSE(QUuid(id).isNull()) << c.name;
			EXPECT_TRUE(id.startsWith('{')) << c.name;
		} else if (c.texts == 1) {
			EXPECT_TRUE(id.isEmpty()) << c.name;
		}
	}
}

} // namespace
