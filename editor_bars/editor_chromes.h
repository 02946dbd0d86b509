#pragma once

#include "editor_bars/right_bar_config.h"
#include "editor_bars/workspace.h"
#include "ui/object_ptr.h"

#include <memory>

class QWidget;

namespace LeftBar {
class LeftBar;
} // namespace LeftBar

namespace ToolBar {
class ToolBar;
struct Config;
} // namespace ToolBar

namespace Editors::Cable {
class LeftBar;
} // namespace Editors::Cable

namespace Editors {

// The tool bar switches of each editor.
[[nodiscard]] ToolBar::Config GeneralToolBarConfig();
[[nodiscard]] ToolBar::Config CableToolBarConfig();

// The property panel pages of each editor.
[[nodiscard]] RightBar::Config GeneralRightBarConfig();
[[nodiscard]] RightBar::Config CableRightBarConfig();

} // namespace Editors

namespace Editors::General {

// Views with the position and size bar, the rulers and the direction
// selector.
class GeneralCanvasFactory final : public Workspace::CanvasFactory {
public:
	[[nodiscard]] Graphics::Scene *createScene(
		std::shared_ptr<Graphics::Template> header) override;
	[[nodiscard]] Graphics::View *createView(
		QWidget *parent,
		Graphics::Scene *scene) override;
};

// The general label editor: element palette, full tool bar, every
// property page. Its bars start visible.
class Chrome final : public Workspace::EditorChrome {
public:
	explicit Chrome(QWidget *host);
	~Chrome();

	[[nodiscard]] Workspace::EditorKind kind() const override;
	[[nodiscard]] Workspace::Panels panels() const override;
	[[nodiscard]] auto canvasFactory()
	-> std::shared_ptr<Workspace::CanvasFactory> override;
	void setActive(bool active) override;
	void raiseBars() override;

	[[nodiscard]] ToolBar::ToolBar *toolBar() const;
	[[nodiscard]] LeftBar::LeftBar *leftBar() const;
	// The property panel of the installed factory; null without one.
	[[nodiscard]] QWidget *rightBar() const;

private:
	object_ptr<LeftBar::LeftBar> _leftBar;
	object_ptr<ToolBar::ToolBar> _toolBar;
	object_ptr<QWidget> _rightBar;
	std::shared_ptr<Workspace::CanvasFactory> _factory;

};

} // namespace Editors::General

namespace Editors::Cable {

// Views without rulers, direction selector or position bar; an empty
// document gets the two bound texts.
class CableCanvasFactory final : public Workspace::CanvasFactory {
public:
	[[nodiscard]] Graphics::Scene *createScene(
		std::shared_ptr<Graphics::Template> header) override;
	[[nodiscard]] Graphics::View *createView(
		QWidget *parent,
		Graphics::Scene *scene) override;
	void afterSceneInit(Graphics::Scene *scene) override;
};

// The cable-label editor: layout side bar, a tool bar without the
// optional buttons, label settings and text pages. Starts inactive.
class Chrome final : public Workspace::EditorChrome {
public:
	explicit Chrome(QWidget *host);
	~Chrome();

	[[nodiscard]] Workspace::EditorKind kind() const override;
	[[nodiscard]] Workspace::Panels panels() const override;
	[[nodiscard]] auto canvasFactory()
	-> std::shared_ptr<Workspace::CanvasFactory> override;
	void setActive(bool active) override;
	void raiseBars() override;

	[[nodiscard]] ToolBar::ToolBar *toolBar() const;
	[[nodiscard]] LeftBar *leftBar() const;
	[[nodiscard]] QWidget *rightBar() const;

private:
	object_ptr<LeftBar> _leftBar;
	object_ptr<ToolBar::ToolBar> _toolBar;
	object_ptr<QWidget> _rightBar;
	std::shared_ptr<Workspace::CanvasFactory> _factory;

};

} // namespace Editors::Cable
