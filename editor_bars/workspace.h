#pragma once

#include "Graphics/widgets/graphics_tab_widget.h"

#include <memory>

class QWidget;

namespace Graphics {
class Scene;
class Template;
class View;
} // namespace Graphics

namespace Workspace {

// What the editor host shows.
enum class EditorKind : int {
	Home = 0,
	General = 1,
	Cable = 2,
};

// The six widgets of the editor host; any may be null.
struct Panels {
	QWidget *tabBar = nullptr;
	QWidget *toolBar = nullptr;
	QWidget *leftBar = nullptr;
	QWidget *rightBar = nullptr;
	QWidget *canvas = nullptr;
	QWidget *homePage = nullptr;
};

// Which of the panels are shown.
struct Layout {
	bool tabBar = false;
	bool toolBar = false;
	bool leftBar = false;
	bool rightBar = false;
	bool canvas = false;
	bool homePage = false;

	friend bool operator==(const Layout &a, const Layout &b) = default;
};

// Builds the scene and the view of every document opened while its editor
// is active; installed in the document tabs.
class CanvasFactory : public Graphics::CanvasFactory {
public:
	// Nothing by default.
	void afterSceneInit(Graphics::Scene *scene) override;
};

// An editor's bars and its canvas factory.
class EditorChrome {
public:
	virtual ~EditorChrome() = default;

	[[nodiscard]] virtual EditorKind kind() const = 0;
	// Only the tool bar, left bar and right bar are set.
	[[nodiscard]] virtual Panels panels() const = 0;
	[[nodiscard]] virtual std::shared_ptr<CanvasFactory> canvasFactory() = 0;
	// Shows or hides the bars that still exist.
	virtual void setActive(bool active) = 0;
	// Raises the bars that still exist above their siblings.
	virtual void raiseBars() = 0;
};

[[nodiscard]] Layout layoutFor(EditorKind kind);

// Shows or hides the tool bar, the bars and the canvas by the layout (the
// tab strip and the home page keep their visibility) and places all six
// in the host: the tab strip on top, the tool bar below it, the bars on
// the sides below the tool bar and the canvas between them; the home page
// covers everything below the tab strip. Null panels count as size 0.
void applyLayout(QWidget *host, const Panels &panels, const Layout &layout);
void applyLayout(QWidget *host, const Panels &panels, EditorKind kind);

// The host's own panels with the chrome's three bars (when there is a
// chrome), laid out for the kind.
void applyHostLayout(
	QWidget *host,
	const Panels &panels,
	EditorChrome *chrome,
	EditorKind kind);

} // namespace Workspace
