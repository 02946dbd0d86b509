#pragma once

#include <functional>

class MainWidget;

namespace Graphics {
class View;
} // namespace Graphics

namespace Main {

// Fills the editor hooks and the canvas scene's services from the main
// widget, its window controller and the program's services; every member
// reads what it needs when it is called. `updateTitleMenu` refreshes the
// title menu for a view.
void InstallEditorServices(
	MainWidget *widget,
	std::function<void(Graphics::View*)> updateTitleMenu);

// Clears what InstallEditorServices filled, when the widget installed it.
void ClearEditorServices(MainWidget *widget);

} // namespace Main
