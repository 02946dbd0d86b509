#pragma once

#include "ui/rp_widget.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenuBar>

#include <functional>
#include <memory>

namespace Core {
class Settings;
} // namespace Core

namespace Graphics {
class View;
} // namespace Graphics

namespace Ui::Platform {

// What the menu bar reads of a canvas view; the view layer installs it.
struct ViewProbe {
	// The view as a Qt object, so that the menu bar notices its end.
	std::function<QObject*(gsl::not_null<Graphics::View*>)> object;
	// 1 for the general editor, 2 for the cable-label editor.
	std::function<int(gsl::not_null<Graphics::View*>)> editorKind;
	// Whether the view's scene holds an element, mirror copies included.
	std::function<bool(gsl::not_null<Graphics::View*>)> hasItems;
};
void SetViewProbe(ViewProbe probe);

// Where the menu bar reads the language, the unit and the API environment
// from: the application's settings unless another source is set.
void SetMenuSettingsSource(std::function<const Core::Settings*()> source);

// File, Settings and Help in the title. A chosen entry fires its command
// into the menu-action stream; the document commands follow the page that
// the main widget shows and the current canvas view.
class MenuBar final : public RpWidgetBase<QMenuBar, RpWidgetDefaultTraits> {
public:
	explicit MenuBar(QWidget *parent);
	~MenuBar();

	void homepageSet(bool homepage);
	void updateActions(Graphics::View *view);

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	class Impl;

	[[nodiscard]] Graphics::View *rememberedView() const;

	const std::unique_ptr<Impl> _impl;
	Graphics::View *_view = nullptr;
	QPointer<QObject> _viewGuard;
	bool _homepage = true;

};

} // namespace Ui::Platform
