#pragma once

#include "rpl/lifetime.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"

#include <QtCore/QPointer>

#include <array>
#include <memory>

namespace Graphics {
class Scene;
} // namespace Graphics

namespace Ui {
class ButtonGroup;
class IconButton;
class Label;
} // namespace Ui

namespace Editors::Cable {

// The layout model of a cable label's second text: bit 0 turned by 180
// degrees, bit 1 its own text (else it follows the first text).
[[nodiscard]] int LayoutModelFor(bool follower, double rotation);

// The cable-label editor's side bar: four layout models for the second
// text, always showing the bound document's model, also after undo.
class LeftBar : public Ui::RpWidget {
public:
	static constexpr auto kModels = 4;

	explicit LeftBar(QWidget *parent);
	~LeftBar();

	// Null unbinds.
	void bindScene(Graphics::Scene *scene);
	[[nodiscard]] Graphics::Scene *boundScene() const;
	void syncFromScene();
	void applyLayoutModel(int model);

	[[nodiscard]] int checkedModel() const;
	[[nodiscard]] Ui::IconButton *modelButton(int model) const;

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	object_ptr<Ui::Label> _title;
	std::array<object_ptr<Ui::IconButton>, kModels> _buttons;
	std::unique_ptr<Ui::ButtonGroup> _group;
	QPointer<Graphics::Scene> _scene;
	rpl::lifetime _sceneLifetime;
	bool _syncing = false;

};

} // namespace Editors::Cable
