/*
 * Builds a main window whose outside effects land in public fields that a test can read or script.
 * The constructor installs the service callbacks and the template folder before it creates the
 * controller, then hooks the save dialog's name question on the finished window. Prompts and name
 * questions are answered at once from the scripted fields, or parked for the test to answer later.
 * The destructor takes the window down before it resets the shared services.
 */
#include "main_fixture.h"

#include "graphics_fixture.h"

#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_tab_widget.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/global.h"
#include "main_widget/local_saver.h"
#include "main_widget/main_widget.h"
#include "main_widget/window_controller.h"

#include <QtCore/QCoreApplication>

namespace test::main {

Fixture::Fixture() {
	Main::SetServices({
		.showTipBox = [this](Main::TipBoxRequest request) {
			tipBoxes.push_back(std::move(request));
		},
		.showUsagePolicy = [this](int, std::function<void()> destroyed) {
			++usagePolicyShown;
			usagePolicyDestroyed = std::move(destroyed);
		},
		.startDetached = [this](
				const QString &program,
				const QStringList &arguments,
				const QString &) {
			startedProgram = program;
			startedArguments = arguments;
			return startSucceeds;
		},
		.quit = [this] { ++quits; },
		.exitForRestart = [this] { ++restartExits; },
		.closeSingleInstance = [this] { ++channelCloses; },
		.reopenSingleInstance = [this] { ++channelReopens; },
	});
	auto services = Graphics::ViewServices();
	services.askToSave = [this](
			const QString &,
			const QString &text,
			const QString &,
			const QString &,
			std::function<void(Graphics::SavePromptAnswer)> answer) {
		prompts.push_back(text);
		// Runs at prompt time, so it records what is on screen then, not what the prompt's text
		// claims.
		const auto shown = main()->currentView();
		promptsOver.push_back(main()->isShowingHomePage()
			? QString("home")
			: shown
			? shown->Template()->templateName()
			: QString());
		if (answers.empty()) {
			pendingAnswer = std::move(answer);
			return;
		}
		const auto next = answers.front();
		// The answer leaves the queue before it is delivered, because delivering it may raise the
		// next prompt from inside this call.
		answers.pop_front();
		answer(next);
	};
	Graphics::SetViewServices(std::move(services));
	Main::LocalTemplateSaver::SetFolderOverride(folder.path() + '/');

	_controller = std::make_unique<Window::Controller>();
	main()->saver()->setNameAsker([this](
			Graphics::View *,
			const QString &proposed,
			std::function<void(std::optional<QString>)> done) {
		++nameAsked;
		// Read on each question, so a test can hold one dialog open and let later ones answer at
		// once.
		if (holdDialog) {
			heldDialog = std::move(done);
			return;
		}
		done(nameFor ? nameFor(proposed) : dialogName);
	});
	main()->resize(1000, 700);
}

Fixture::~Fixture() {
	// The window goes first: its teardown may still call services that capture this fixture.
	_controller = nullptr;
	Graphics::SetViewServices({});
	Main::SetServices({});
	Main::LocalTemplateSaver::SetFolderOverride(QString());
	Global::setIsQuitingApp(0);
}

MainWidget *Fixture::main() const {
	return _controller->widget()->mainWidget();
}

MainWindow *Fixture::window() const {
	return _controller->widget();
}

Graphics::View *Fixture::view(int index) const {
	return main()->tabWidget()->view(index);
}

int Fixture::count() const {
	return main()->tabWidgetCount();
}

void Fixture::open() {
	main()->addDefaultNewTable();
}

void Fixture::change(int index) {
	const auto view = this->view(index);
	view->Scene()->addItem(new test::graphics::PlainElement());
	view->setSaved(false);
}

bool Fixture::waitFor(const std::function<bool()> &condition) {
	while (!condition()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	}
	return condition();
}

} // namespace test::main
