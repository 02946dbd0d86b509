#pragma once

#include "Graphics/widgets/view_services.h"
#include "main_widget/main_services.h"

#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

class MainWidget;
class MainWindow;

namespace Graphics {
class View;
} // namespace Graphics

namespace Window {
class Controller;
} // namespace Window

namespace test::main {

// The main window with recorders for the services of the higher layers:
// save prompts answered from a script, the name of the save dialog, tip
// boxes, quits and restarts.
class Fixture {
public:
	Fixture();
	~Fixture();

	[[nodiscard]] MainWidget *main() const;
	[[nodiscard]] MainWindow *window() const;
	[[nodiscard]] Graphics::View *view(int index) const;
	[[nodiscard]] int count() const;

	// A new document on the built-in label stock.
	void open();
	// Gives the document an element and marks it changed.
	void change(int index);
	// Runs the event loop until the condition holds.
	bool waitFor(const std::function<bool()> &condition);

	// What the save prompts answer, in order; with none left a prompt
	// stays open (its answer is kept in `pendingAnswer`).
	std::deque<Graphics::SavePromptAnswer> answers;
	std::function<void(Graphics::SavePromptAnswer)> pendingAnswer;
	QStringList prompts;
	// For each prompt: the template name of the document shown under it,
	// or "home" while the home page was shown.
	QStringList promptsOver;
	// The name the save dialog gives, or nothing for a cancel; `nameFor`,
	// when set, answers from the proposed name instead.
	std::optional<QString> dialogName;
	std::function<std::optional<QString>(const QString &proposed)> nameFor;
	int nameAsked = 0;
	// With `holdDialog` set the save dialog stays open: its answer waits
	// in `heldDialog`.
	bool holdDialog = false;
	std::function<void(std::optional<QString>)> heldDialog;

	std::vector<Main::TipBoxRequest> tipBoxes;
	int quits = 0;
	int restartExits = 0;
	int channelCloses = 0;
	int channelReopens = 0;
	bool startSucceeds = true;
	QStringList startedArguments;
	QString startedProgram;
	int usagePolicyShown = 0;
	std::function<void()> usagePolicyDestroyed;
	int labelLists = 0;
	QTemporaryDir folder;

private:
	std::unique_ptr<Window::Controller> _controller;

};

} // namespace test::main
