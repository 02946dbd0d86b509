#pragma once

#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "panel_test_support.h"
#include "panels/property_change.h"
#include "panels/right_bar.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

namespace test {

// A shown panel over one document: the view with its scene and undo
// stack, the recorder of the services and of the converter's calls.
class PanelFixture {
public:
	explicit PanelFixture(
		RightBar::Config config = RightBar::GeneralConfig(),
		Graphics::View::EditorKind kind = Graphics::View::EditorKind::General);
	~PanelFixture();

	[[nodiscard]] Graphics::Scene *scene() const;
	[[nodiscard]] Graphics::View *view() const;
	[[nodiscard]] RightBar::RightBar *bar() const;
	[[nodiscard]] RightBar::PropertyChange *change() const;
	[[nodiscard]] RecordingServices &services() const;

	// Puts the element into the scene at the point.
	template <typename Element>
	Element *add(Element *element, QPointF position = QPointF(10, 10)) {
		element->setPos(position);
		scene()->addItem(element);
		return element;
	}
	void select(const QList<QGraphicsItem*> &items);
	template <typename Page>
	[[nodiscard]] Page *page() const {
		return dynamic_cast<Page*>(bar()->currentPage());
	}

	// The calls since the last take, then none; pushes up to now count as
	// taken too.
	std::vector<RightBar::PropertyChange::Call> takeCalls();
	std::vector<UsageEvent> takeEvents();
	// Whether nothing was recorded, pushed or called since the last take.
	[[nodiscard]] bool quiet();
	[[nodiscard]] int undoCount() const;

	std::vector<RightBar::PropertyChange::Call> calls;

private:
	ServicesScope _services;
	std::unique_ptr<QWidget> _main;
	std::unique_ptr<Graphics::View> _view;
	std::unique_ptr<RightBar::RightBar> _bar;
	int _undoSeen = 0;

};

} // namespace test
