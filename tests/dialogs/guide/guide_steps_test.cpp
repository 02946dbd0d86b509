#include "dialogs/guide/guide_steps.h"

#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/view_services.h"
#include "dialogs/guide/guide_install.h"
#include "graphics_fixture.h"
#include "guide_fixture.h"
#include "dialogs/guide/software_update.h"
#include "main_widget/panel_services_impl.h"
#include "panels/version_check.h"
#include "styles/style_Dialog.h"
#include "support/own_label_text.h"
#include "support/settle.h"
#include "support/text_fit.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/push_button.h"

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

namespace {

using namespace Dialog::NewbieGuide;

class GuideStepsTest : public test::guide::GuideTest {
public:
	void SetUp() override {
		GuideTest::SetUp();
		for (auto i = 0; i != 5; ++i) {
			targets[i] = new QWidget(window.get());
			targets[i]->setGeometry(100 + 60 * i, 100 + 40 * i, 50, 30);
			targets[i]->show();
		}
		environment.editStepTarget = [this](int step) -> QWidget* {
			return (step >= 0 && step < 5) ? targets[step] : nullptr;
		};
		install();
		test::dialogs::Flush();
	}
	void TearDown() override {
		closeLayer();
		Dialog::hideDialog();
		test::dialogs::Flush();
		GuideTest::TearDown();
	}

	// The welcome box of a fresh profile, shown.
	[[nodiscard]] HomePageGuide *showWelcome() {
		settings->setHomePageGuideState(0);
		ShowHomePageGuide(window.get(), targets[0]);
		test::dialogs::Flush();
		return dynamic_cast<HomePageGuide*>(topBody());
	}

	template <typename Type>
	[[nodiscard]] Type *shown() const {
		const auto layer = currentLayer();
		return (layer && layer->isVisible())
			? dynamic_cast<Type*>(layer->getDescriptionWidget())
			: nullptr;
	}

	std::array<QWidget*, 5> targets = {};
};

TEST_F(GuideStepsTest, WelcomeStartShowsThePrinterStep) {
	struct Case {
		bool printer;
		QString number;
		QString video;
		QColor border;
	};
	for (const auto &c : {
			Case{ false, "1", "qrc:/Dialog/english_1.mp4", st::red->c },
			Case{ true, "2", "qrc:/Dialog/english_2.mp4", st::themeColor->c } }) {
		SCOPED_TRACE(c.printer);
		printerConnected = c.printer;
		events.clear();
		const auto box = showWelcome();
		ASSERT_NE(box, nullptr);
		test::dialogs::Click(box->startButton());
		test::dialogs::Flush();
		EXPECT_EQ(topBody(), nullptr);
		const auto panel = shown<NewLabelGuide>();
		ASSERT_NE(panel, nullptr);
		EXPECT_EQ(panel->guideWidget(), targets[0]);
		EXPECT_EQ(panel->stepNumber()->text(), c.number);
		EXPECT_EQ(panel->stepTotal()->text(), "/1");
		EXPECT_EQ(panel->nextButton()->text(), "Done");
		EXPECT_EQ(panel->playedVideo().toString(), c.video);
		ASSERT_NE(panel->player(), nullptr);
		EXPECT_EQ(panel->player()->currentUrl().toString(), c.video);
		EXPECT_TRUE(panel->player()->isPlaying());
		EXPECT_EQ(currentLayer()->borderColor(), c.border);
		EXPECT_EQ(events, (std::vector<test::guide::UsageEvent>{
			{ "homeGuide_welcome_click", QString::fromUtf8("开始") } }));
		// Start stores nothing; Done ends the welcome guide.
		EXPECT_EQ(settings->homePageGuideState(), 0);
		events.clear();
		test::dialogs::Click(panel->nextButton());
		EXPECT_FALSE(isShowingLayer());
		// A hidden panel decodes nothing.
		EXPECT_FALSE(panel->player()->isPlaying());
		EXPECT_EQ(settings->homePageGuideState(), 1);
		auto expected = std::vector<test::guide::UsageEvent>();
		if (!c.printer) {
			expected.push_back({ "homeGuide_connect_click", QString::fromUtf8("下一步") });
		}
		EXPECT_EQ(events, expected);
	}

	// No box while a guide overlay is shown.
	ShowEditStep(0);
	ASSERT_TRUE(isShowingLayer());
	ShowHomePageGuide(window.get(), targets[0]);
	test::dialogs::Flush();
	EXPECT_EQ(topBody(), nullptr);
}

// On a first run the update offer of the start-up check is kept while the
// welcome guide is up and shown once it is done or skipped.
TEST_F(GuideStepsTest, UpdateOfferComesAfterTheWelcomeGuide) {
	Dialog::Guide::Install();
	const auto offer = nlohmann::json{
		{ "versionNum", "2.0.0" },
		{ "note", "Faster printing" },
		{ "resourceUrl", "https://127.0.0.1/korvid_2.0.0.deb" },
	};
	const auto offerShown = [&] {
		return dynamic_cast<Dialog::Update*>(topBody()) != nullptr;
	};
	settings->setHomePageGuideState(0);

	// Shown before the welcome box, which replaces it: back after Skip.
	RightBar::Sticker::HandleVersionData(offer, false);
	test::dialogs::Flush();
	ASSERT_TRUE(offerShown());
	ShowHomePageGuide(window.get(), targets[0]);
	test::dialogs::Flush();
	auto box = dynamic_cast<HomePageGuide*>(topBody());
	ASSERT_NE(box, nullptr);
	box->skipButton()->click();
	test::dialogs::Flush();
	EXPECT_TRUE(offerShown());
	topBody()->closeDialog();
	test::dialogs::Flush();
	ASSERT_EQ(topBody(), nullptr);

	// Coming while the guide is up: kept through Start and the printer
	// step, shown after Done.
	box = showWelcome();
	ASSERT_NE(box, nullptr);
	RightBar::Sticker::HandleVersionData(offer, false);
	test::dialogs::Flush();
	EXPECT_EQ(topBody(), box);
	test::dialogs::Click(box->startButton());
	test::dialogs::Flush();
	const auto panel = shown<NewLabelGuide>();
	ASSERT_NE(panel, nullptr);
	EXPECT_FALSE(offerShown());
	test::dialogs::Click(panel->nextButton());
	test::dialogs::Flush();
	EXPECT_FALSE(isShowingLayer());
	EXPECT_TRUE(offerShown());
	topBody()->closeDialog();
	test::dialogs::Flush();
	RightBar::Sticker::SetUpdateDialogHook(nullptr);
}

TEST_F(GuideStepsTest, WelcomeSkipStoresAtOnce) {
	const auto box = showWelcome();
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(box->size(), st::defaultHomePageGuide.size);
	box->skipButton()->click();
	test::dialogs::Flush();
	EXPECT_EQ(topBody(), nullptr);
	EXPECT_EQ(settings->homePageGuideState(), 1);
	EXPECT_GE(settingsWrites, 1);
	EXPECT_FALSE(isShowingLayer());
	EXPECT_EQ(events, (std::vector<test::guide::UsageEvent>{
		{ "homeGuide_welcome_click", QString::fromUtf8("跳过") } }));
}

TEST_F(GuideStepsTest, EditingStepsFollowTheirTable) {
	struct Case {
		Core::Settings::Language language;
		QString prefix;
	};
	for (const auto &c : {
			Case{ Core::Settings::Language::English, "english" },
			Case{ Core::Settings::Language::Chinese, "chinese" },
			Case{ Core::Settings::Language::Japanese, "japanese" },
			Case{ Core::Settings::Language::German, "english" } }) {
		SCOPED_TRACE(c.prefix.toStdString());
		// A canvas with room for the moving step beside its video.
		window->resize(1400, 900);
		targets[1]->setGeometry(260, 170, 860, 700);
		settings->setLanguage(c.language);
		settings->setViewGuideState(0);
		events.clear();
		ShowEditLabelGuide();
		auto step0 = shown<EditLabelGuide>();
		ASSERT_NE(step0, nullptr);
		EXPECT_EQ(step0->guideStep(), 0);
		EXPECT_EQ(step0->guideWidget(), targets[0]);
		EXPECT_FALSE(step0->backButton()->isVisible());
		EXPECT_EQ(step0->stepNumber()->text(), "1");
		EXPECT_EQ(step0->playedVideo().toString(),
			QString("qrc:/Dialog/%1_3.mp4").arg(c.prefix));

		test::dialogs::Click(step0->nextButton());
		const auto step1 = shown<MoveItemGuide>();
		ASSERT_NE(step1, nullptr);
		EXPECT_EQ(step1->stepNumber()->text(), "2");
		EXPECT_EQ(step1->playedVideo().toString(), "qrc:/Dialog/all_language_1.mp4");
		// No hole: the video frame is centred over the canvas.
		EXPECT_TRUE(currentLayer()->clipArea().isEmpty());
		EXPECT_EQ(
			step1->x() + step1->guideWidgetWidth() / 2,
			targets[1]->geometry().center().x() + 1);

		test::dialogs::Click(step1->nextButton());
		const auto step2 = shown<EditLabelGuide>();
		ASSERT_NE(step2, nullptr);
		EXPECT_EQ(step2->stepNumber()->text(), "3");
		EXPECT_EQ(step2->guideWidget(), targets[2]);
		EXPECT_EQ(step2->playedVideo().toString(),
			QString("qrc:/Dialog/%1_4.mp4").arg(c.prefix));

		test::dialogs::Click(step2->nextButton());
		const auto step3 = shown<EditLabelGuide>();
		ASSERT_NE(step3, nullptr);
		EXPECT_EQ(step3->stepNumber()->text(), "4");
		EXPECT_EQ(step3->playedVideo().toString(),
			QString("qrc:/Dialog/%1_5.mp4").arg(c.prefix));

		test::dialogs::Click(step3->nextButton());
		const auto step4 = shown<PrintLabelGuide>();
		ASSERT_NE(step4, nullptr);
		EXPECT_EQ(step4->stepNumber()->text(), "5");
		EXPECT_EQ(step4->guideWidget(), targets[4]);
		// The replaced panel and its player are gone.
		test::dialogs::Flush();
		EXPECT_EQ(shown<PrintLabelGuide>(), step4);

		// Done: the guide is over, without an event of its own.
		test::dialogs::Click(step4->nextButton());
		EXPECT_FALSE(isShowingLayer());
		EXPECT_EQ(settings->viewGuideState(), 1);
		const auto next = QString::fromUtf8("下一步");
		EXPECT_EQ(events, (std::vector<test::guide::UsageEvent>{
			{ "editGuide_add_element", next },
			{ "editGuide_move_element", next },
			{ "editGuide_setStyle_element", next },
			{ "editGuide_setAlign_element", next } }));
		// Not again once done.
		ShowEditLabelGuide();
		EXPECT_FALSE(isShowingLayer());
		test::dialogs::Flush();
	}
	settings->setLanguage(Core::Settings::Language::English);
}

// Where the moving step's video would push its text panel out of a small
// window (200 % on a common screen), the video gives way: the panel with
// Next, Back and its close button stays in the window, and Escape leaves
// the guide from any step. A window with room shows the design size.
TEST_F(GuideStepsTest, MovingStepFitsTheWindowAndEscapeLeaves) {
	const auto S = [](int value) { return style::ConvertScale(value); };
	const auto design = st::defaultNewbieMoveItemGuide.anchorSize;
	struct Case {
		QSize window;
		bool designSize;
	};
	for (const auto &c : {
			Case{ QSize(S(900), S(560)), false },
			Case{ QSize(S(960), S(1000)), false },
			Case{ QSize(S(1400), S(900)), true } }) {
		SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height());
		window->resize(c.window);
		targets[1]->setGeometry(
			S(60),
			S(60),
			c.window.width() - S(120),
			c.window.height() - S(120));
		settings->setViewGuideState(0);
		test::dialogs::Flush();
		ShowEditStep(1);
		const auto step1 = shown<MoveItemGuide>();
		ASSERT_NE(step1, nullptr);
		test::dialogs::Flush();
		const auto room = QRect(QPoint(), window->size());
		const auto inWindow = [&](QWidget *widget) {
			return QRect(widget->mapTo(window.get(), QPoint()), widget->size());
		};
		EXPECT_TRUE(room.contains(inWindow(step1)));
		for (const auto widget : std::initializer_list<QWidget*>{
				step1->nextButton(),
				step1->backButton(),
				step1->closeButton(),
				step1->text() }) {
			EXPECT_TRUE(widget->isVisible());
			EXPECT_TRUE(room.contains(inWindow(widget)))
				<< widget->metaObject()->className();
		}
		// Back is of the size of Next at every scale.
		step1->backButton()->ensurePolished();
		EXPECT_EQ(step1->backButton()->font().pixelSize(), S(14));
		// The video and its frame keep their proportions.
		const auto video = step1->videoSize();
		EXPECT_NEAR(
			double(video.width()) / video.height(),
			double(design.width()) / design.height(),
			0.02);
		EXPECT_EQ(video == design, c.designSize);

		// Escape, wherever the focus is in the window, leaves the guide
		// as the close button does.
		QTest::keyClick(targets[1], Qt::Key_Escape);
		test::dialogs::Flush();
		EXPECT_FALSE(isShowingLayer());
		EXPECT_EQ(settings->viewGuideState(), 1);
	}
}

// A step asked for while a dialog is over the window waits for it, and
// is shown once the dialog has gone; never over it.
TEST_F(GuideStepsTest, StepWaitsForADialogOverTheWindow) {
	settings->setViewGuideState(0);
	const auto box = new test::dialogs::Body();
	Dialog::show(object_ptr<Dialog::Content>(box), Dialog::LayerOption(1));
	test::dialogs::Flush();
	ASSERT_EQ(topBody(), box);

	ShowEditLabelGuide();
	test::dialogs::Flush();
	EXPECT_FALSE(isShowingLayer());
	EXPECT_TRUE(isStepWaiting());
	EXPECT_EQ(topBody(), box);
	// A later step takes the place of the one that waited.
	ShowEditStep(2);
	test::dialogs::Flush();
	EXPECT_FALSE(isShowingLayer());

	Dialog::hideDialog();
	test::dialogs::Flush();
	EXPECT_FALSE(Window::DialogLayerShown());
	EXPECT_FALSE(isStepWaiting());
	const auto step = shown<EditLabelGuide>();
	ASSERT_NE(step, nullptr);
	EXPECT_EQ(step->guideStep(), 2);

	// Closing the guide drops a step that waits.
	closeLayer();
	Dialog::show(
		object_ptr<Dialog::Content>(new test::dialogs::Body()),
		Dialog::LayerOption(1));
	test::dialogs::Flush();
	ShowEditStep(3);
	EXPECT_TRUE(isStepWaiting());
	closeLayer();
	EXPECT_FALSE(isStepWaiting());
	Dialog::hideDialog();
	test::dialogs::Flush();
	EXPECT_FALSE(isShowingLayer());
}

// A document opened over the home page (a file handed over) starts the
// editing guide: the welcome box goes first, unanswered, and never stays
// behind the step.
TEST_F(GuideStepsTest, EditingGuideClosesTheWelcomeBox) {
	settings->setViewGuideState(0);
	const auto box = QPointer<HomePageGuide>(showWelcome());
	ASSERT_NE(box, nullptr);
	ASSERT_TRUE(isGuideUp());

	ShowEditLabelGuide();
	test::dialogs::Flush();
	EXPECT_EQ(box, nullptr);
	EXPECT_EQ(topBody(), nullptr);
	EXPECT_FALSE(Window::DialogLayerShown());
	EXPECT_FALSE(isStepWaiting());
	const auto step = shown<EditLabelGuide>();
	ASSERT_NE(step, nullptr);
	EXPECT_EQ(step->guideStep(), 0);
	EXPECT_EQ(settings->homePageGuideState(), 0);
	EXPECT_TRUE(isGuideUp());
}

// With the editing guide done, a document handed over starts no step that
// would close the welcome box: the hand-over closes it, unanswered, with
// nothing left behind, and it shows again at the next start.
TEST_F(GuideStepsTest, HandOverClosesTheWelcomeBoxAfterTheEditingGuide) {
	settings->setViewGuideState(1);
	const auto box = QPointer<HomePageGuide>(showWelcome());
	ASSERT_NE(box, nullptr);
	ShowEditLabelGuide();
	test::dialogs::Flush();
	ASSERT_NE(box, nullptr);

	closeWelcomeBox();
	test::dialogs::Flush();
	EXPECT_EQ(box, nullptr);
	EXPECT_EQ(topBody(), nullptr);
	EXPECT_FALSE(Window::DialogLayerShown());
	EXPECT_FALSE(isGuideUp());
	EXPECT_EQ(shown<EditLabelGuide>(), nullptr);
	EXPECT_EQ(settings->homePageGuideState(), 0);
	EXPECT_NE(showWelcome(), nullptr);
}

TEST_F(GuideStepsTest, MovingStepAddsOneTextAndBackIsUndoable) {
	auto canvas = test::graphics::Canvas();
	const auto view = canvas.view();
	const auto scene = canvas.scene();
	environment.currentView = [=] { return view; };
	install();
	const auto count = [&] { return scene->itemList(false).size(); };
	const auto before = count();

	ShowEditStep(1);
	auto step1 = shown<MoveItemGuide>();
	ASSERT_NE(step1, nullptr);
	test::dialogs::Click(step1->nextButton());
	EXPECT_EQ(count(), before + 1);
	auto step2 = shown<EditLabelGuide>();
	ASSERT_NE(step2, nullptr);
	// Back on step 2, Next on step 1: one more.
	step2->backButton()->click();
	step1 = shown<MoveItemGuide>();
	ASSERT_NE(step1, nullptr);
	test::dialogs::Click(step1->nextButton());
	EXPECT_EQ(count(), before + 2);

	// Back on step 1 takes the selection away as one undo step.
	ShowEditStep(1);
	step1 = shown<MoveItemGuide>();
	ASSERT_NE(step1, nullptr);
	for (const auto item : scene->itemList(false)) {
		item->setSelected(true);
	}
	const auto undoBefore = view->undoStack()->count();
	step1->backButton()->click();
	EXPECT_EQ(count(), 0);
	EXPECT_EQ(view->undoStack()->count(), undoBefore + 1);
	EXPECT_NE(shown<EditLabelGuide>(), nullptr);
	view->undoStack()->undo();
	EXPECT_EQ(count(), before + 2);
	test::dialogs::Flush();
}

TEST_F(GuideStepsTest, LengthHintTakesItsTextAndKeepsTheButtonsPlace) {
	// The text reaches the hint through the panels' service.
	Dialog::Guide::Install();
	auto services = Main::PanelServices(nullptr);
	settings->setLabelGuideState(1);
	services.showLabelLengthGuide(targets[2], "[Set Label Length] moved here!");
	auto hint = shown<ContinueLabelGuide>();
	ASSERT_NE(hint, nullptr);
	EXPECT_EQ(hint->text()->text(), "[Set Label Length] moved here!");
	EXPECT_EQ(settings->labelGuideState(), 2);
	EXPECT_TRUE(services.isGuideLayerShowing());
	// No mask: the overlay is the panel, left of the field.
	EXPECT_EQ(currentLayer()->size(), hint->size());
	EXPECT_EQ(hint->guideWidgetWidth(),
		st::defaultNewbieContinueLabelGuide.size.width()
			+ st::defaultNewbieContinueLabelGuide.closeInset);
	EXPECT_EQ(hint->footerGap(), style::ConvertScale(2)
		+ style::ConvertScale(40) - hint->text()->height());
	test::dialogs::Click(hint->gotItButton());
	EXPECT_FALSE(isShowingLayer());

	services.showLabelLengthGuide(targets[2], QString());
	hint = shown<ContinueLabelGuide>();
	ASSERT_NE(hint, nullptr);
	EXPECT_EQ(hint->text()->text(), "Choose fixed length or auto-fit to content.");
	services.closeGuideLayer();
	EXPECT_FALSE(isShowingLayer());

	// A one-line text gets the 22 px gap, a two-line one the 2 px gap.
	const auto shortHint = std::make_unique<ContinueLabelGuide>(window.get(), "Short");
	EXPECT_EQ(shortHint->footerGap(),
		style::ConvertScale(2) + style::ConvertScale(40) - shortHint->text()->height());
	EXPECT_EQ(shortHint->text()->height(), style::ConvertScale(20));
	const auto longHint = std::make_unique<ContinueLabelGuide>(
		window.get(),
		QString("A long hint text that needs two lines to say what it says. ").repeated(2));
	EXPECT_EQ(longHint->footerGap(), style::ConvertScale(2));
}

// The texts of every step panel stand whole in their room in each
// language, a panel as tall as its text needs (the runs on a real X
// server and at other scales meet other line breaks and spacings): a
// title, a sentence without blanks to break at (Japanese) and the buttons.
class GuideStepsTextFit
	: public GuideStepsTest
	, public ::testing::WithParamInterface<test::FitLanguage> {
public:
	void SetUp() override {
		GuideStepsTest::SetUp();
		_lang.switchToCustomFile(QString::fromLatin1(GetParam().file));
		window->resize(style::ConvertScale(1400), style::ConvertScale(900));
		targets[1]->setGeometry(
			style::ConvertScale(260),
			style::ConvertScale(170),
			style::ConvertScale(860),
			style::ConvertScale(700));
		test::dialogs::Flush();
		test::SetFitChecks({ .scale = style::Scale(), .overlaps = true });
	}
	void TearDown() override {
		test::SetFitChecks({});
		GuideStepsTest::TearDown();
	}
};

TEST_P(GuideStepsTextFit, EveryStepPanel) {
	const auto check = [&](const std::string &name) {
		const auto layer = currentLayer();
		ASSERT_NE(layer, nullptr);
		ASSERT_TRUE(layer->isVisible()) << name;
		const auto panel = layer->getDescriptionWidget();
		ASSERT_NE(panel, nullptr);
		test::Settle(window.get());
		const auto problems = test::TextFitProblems(panel, test::ReadOwnTexts);
		EXPECT_TRUE(problems.isEmpty())
			<< GetParam().code << ", " << name << ": "
			<< problems.join('\n').toStdString();
	};
	for (auto step = 0; step != 5; ++step) {
		ShowEditStep(step);
		check("step " + std::to_string(step));
	}
	closeLayer();
	test::dialogs::Flush();

	// The printer step of the welcome guide.
	const auto box = showWelcome();
	ASSERT_NE(box, nullptr);
	test::dialogs::Click(box->startButton());
	test::dialogs::Flush();
	check("printer step");
	closeLayer();
	test::dialogs::Flush();

	// The label-length hint.
	settings->setLabelGuideState(1);
	ShowContinueLabelGuide(targets[2], QString());
	check("length hint");
	closeLayer();
	test::dialogs::Flush();
}

INSTANTIATE_TEST_SUITE_P(
	Languages,
	GuideStepsTextFit,
	::testing::ValuesIn(test::kFitLanguages),
	[](const auto &info) { return std::string(info.param.code); });

} // namespace
