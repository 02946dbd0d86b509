/*
 * Builds a shown window with a graphics view and the side panel over one scene, and takes it down
 * again. The constructor points the editor hooks and the recording services at that scene before
 * the panel exists, then copies the converter's calls into a list. A test drives the panel by
 * selection or through the converter, then takes the records; the undo count last seen is shared
 * by takeCalls() and quiet().
 */
#include "panel_fixture.h"
#include "support/settle.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QUndoStack>

namespace test {
namespace {

[[nodiscard]] std::shared_ptr<Graphics::Template> Header() {
	auto label = Core::Label();
	label.labelId = "1";
	label.labelName = "Test";
	label.width = 50.f;
	label.height = 30.f;
	label.labelType = 2;
	return std::make_shared<Graphics::Template>("Test", label);
}

} // namespace

PanelFixture::PanelFixture(
	RightBar::Config config,
	Graphics::View::EditorKind kind)
: _main(std::make_unique<QWidget>())
, _view(std::make_unique<Graphics::View>(_main.get(), Header())) {
	_view->editorKind = int(kind);
	_main->resize(1000, 900);
	_view->setGeometry(0, 0, 700, 900);
	auto hooks = Graphics::EditorHooks();
	// The hooks hold plain pointers to the scene and the window, good only while both live, so the
	// destructor puts empty hooks in their place.
	hooks.currentScene = [scene = scene()] { return scene; };
	hooks.mainWidget = [main = _main.get()] { return main; };
	Graphics::SetEditorHooks(std::move(hooks));
	_services->scene = scene();
	_bar = std::make_unique<RightBar::RightBar>(_main.get(), config);
	_bar->setGeometry(720, 0, _bar->width(), 880);
	_bar->onSelectedSceneChanged(scene());
	_bar->propertyChange()->setCallObserver([=, this](
			const RightBar::PropertyChange::Call &call) {
		calls.push_back(call);
	});
	_main->show();
	test::Settle(_main.get(), 0);
}

PanelFixture::~PanelFixture() {
	// The panel and the view go before the window: a QWidget deletes its remaining children, which
	// would leave these unique_ptrs to delete them a second time.
	_bar = nullptr;
	_view = nullptr;
	_main = nullptr;
	Graphics::SetEditorHooks({});
}

Graphics::Scene *PanelFixture::scene() const {
	return _view->scene();
}

Graphics::View *PanelFixture::view() const {
	return _view.get();
}

RightBar::RightBar *PanelFixture::bar() const {
	return _bar.get();
}

RightBar::PropertyChange *PanelFixture::change() const {
	return _bar->propertyChange();
}

RecordingServices &PanelFixture::services() const {
	return *_services;
}

void PanelFixture::select(const QList<QGraphicsItem*> &items) {
	_bar->onSelectedItemsChanged(items);
}

std::vector<RightBar::PropertyChange::Call> PanelFixture::takeCalls() {
	_undoSeen = undoCount();
	return std::exchange(calls, {});
}

std::vector<UsageEvent> PanelFixture::takeEvents() {
	return std::exchange(_services->events, {});
}

int PanelFixture::undoCount() const {
	return _view->undoStack()->count();
}

// Asking also resets the records: with one unseen push the first call gives false and a second one
// right after gives true.
bool PanelFixture::quiet() {
	const auto count = undoCount();
	const auto result = calls.empty()
		&& _services->events.empty()
		&& (count == _undoSeen);
	_undoSeen = count;
	calls.clear();
	_services->events.clear();
	return result;
}

} // namespace test
