/*
 * Assembles the bars and canvas factories of the general and the cable editor. Each Chrome creates
 * its left, tool and right bars on one host widget and applies the tool bar switches in its
 * constructor; showing, raising and teardown then treat the three as a set. The factories hand out
 * scenes and views: the general view gets a top bar, while the cable view has rulers and direct
 * view switched off. For cable documents afterSceneInit has to run once the scene holds its items,
 * since it tells an empty document from a filled one by them.
 */
#include "editor_bars/editor_chromes.h"

#include "Graphics/Item/item_text.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/item_base_info.h"
#include "editor_bars/cable_left_bar.h"
#include "editor_bars/chrome_services.h"
#include "editor_bars/left_bar.h"
#include "editor_bars/tool_bar.h"

#include <QtWidgets/QWidget>

namespace Editors {
namespace {

// Null entries are skipped because the right bar can be null, so callers pass their bars
// unchecked.
void ShowBars(std::initializer_list<QWidget*> bars, bool active) {
	for (const auto bar : bars) {
		if (bar) {
			bar->setVisible(active);
		}
	}
}

// QWidget::raise() puts a widget above its siblings, so where bars overlap the last one in the
// list ends on top.
void RaiseBars(std::initializer_list<QWidget*> bars) {
	for (const auto bar : bars) {
		if (bar) {
			bar->raise();
		}
	}
}

[[nodiscard]] Graphics::Scene *NewScene(
		std::shared_ptr<Graphics::Template> header) {
	return new Graphics::Scene(std::move(header));
}

[[nodiscard]] object_ptr<QWidget> NewRightBar(
		QWidget *host,
		const RightBar::Config &config) {
	return object_ptr<QWidget>(::Chrome::Current().createRightBar(host, config));
}

// Bars with no Qt parent by the time the chrome goes are deleted here.
template <typename Bar>
void DropBar(object_ptr<Bar> &bar) {
	bar = nullptr;
}

} // namespace

ToolBar::Config GeneralToolBarConfig() {
	return {};
}

ToolBar::Config CableToolBarConfig() {
	// Switches not named here keep the defaults of ToolBar::Config, so one added there later
	// reaches the cable editor with its default value.
	return {
		.save = false,
		.align = false,
		.rotate = false,
		.mirror = false,
		.lock = false,
	};
}

RightBar::Config GeneralRightBarConfig() {
	return {};
}

RightBar::Config CableRightBarConfig() {
	// Starts from the defaults and turns pages off one by one; a page missing from this list keeps
	// its default.
	auto result = RightBar::Config();
	result.address = false;
	result.image = false;
	result.shape = false;
	result.line = false;
	result.barCode = false;
	result.qrCode = false;
	result.time = false;
	result.serialNumber = false;
	result.excel = false;
	result.table = false;
	result.rfid = false;
	result.maxFontSize = 150;
	return result;
}

} // namespace Editors

namespace Editors::General {

Graphics::Scene *GeneralCanvasFactory::createScene(
		std::shared_ptr<Graphics::Template> header) {
	return NewScene(std::move(header));
}

Graphics::View *GeneralCanvasFactory::createView(
		QWidget *parent,
		Graphics::Scene *scene) {
	const auto view = new Graphics::View(
		parent,
		gsl::not_null<Graphics::Scene*>(scene));
	view->setTopBar(object_ptr<Graphics::ViewTopBar>(
		new Graphics::ItemBaseInfo(view)));
	view->editorKind = int(Workspace::EditorKind::General);
	return view;
}

Chrome::Chrome(QWidget *host)
: _leftBar(new LeftBar::LeftBar(host))
, _toolBar(new ToolBar::ToolBar(host))
, _rightBar(NewRightBar(host, GeneralRightBarConfig()))
, _factory(std::make_shared<GeneralCanvasFactory>()) {
	_toolBar->applyConfig(GeneralToolBarConfig());
}

Chrome::~Chrome() {
	// This gives up just the chrome's own reference: a caller still holding the result of
	// canvasFactory() keeps the factory alive. The bars then go in the reverse order of their
	// creation.
	_factory = nullptr;
	DropBar(_rightBar);
	DropBar(_toolBar);
	DropBar(_leftBar);
}

Workspace::EditorKind Chrome::kind() const {
	return Workspace::EditorKind::General;
}

Workspace::Panels Chrome::panels() const {
	// These are plain pointers that pass no ownership, so they must not be used after the chrome
	// is destroyed.
	return {
		.toolBar = _toolBar.data(),
		.leftBar = _leftBar.data(),
		.rightBar = _rightBar.data(),
	};
}

std::shared_ptr<Workspace::CanvasFactory> Chrome::canvasFactory() {
	return _factory;
}

void Chrome::setActive(bool active) {
	ShowBars({ _toolBar.data(), _leftBar.data(), _rightBar.data() }, active);
}

void Chrome::raiseBars() {
	// The left bar comes last and so ends topmost, unlike in the cable chrome, where the right bar
	// does.
	RaiseBars({ _toolBar.data(), _rightBar.data(), _leftBar.data() });
}

ToolBar::ToolBar *Chrome::toolBar() const {
	return _toolBar.data();
}

LeftBar::LeftBar *Chrome::leftBar() const {
	return _leftBar.data();
}

QWidget *Chrome::rightBar() const {
	return _rightBar.data();
}

} // namespace Editors::General

namespace Editors::Cable {

Graphics::Scene *CableCanvasFactory::createScene(
		std::shared_ptr<Graphics::Template> header) {
	return NewScene(std::move(header));
}

Graphics::View *CableCanvasFactory::createView(
		QWidget *parent,
		Graphics::Scene *scene) {
	const auto view = new Graphics::View(
		parent,
		gsl::not_null<Graphics::Scene*>(scene));
	view->setRulersVisible(false);
	view->setDirectViewVisible(false);
	view->editorKind = int(Workspace::EditorKind::Cable);
	return view;
}

void CableCanvasFactory::afterSceneInit(Graphics::Scene *scene) {
	using Text = Graphics::Item::Text;
	if (!scene) {
		return;
	}
	const auto items = scene->itemList(false);
	auto bound = false;
	// Texts that already use the bound layout get their geometry applied again; other items are
	// left as they are.
	for (const auto item : items) {
		const auto text = dynamic_cast<Text*>(item);
		if (text && text->isBoundLayoutEnabled()) {
			text->applyBoundGeometry();
			bound = true;
		}
	}
	// The default texts are for an empty scene alone. A document with a single item of another
	// kind returns here too and gets no bound texts added.
	if (bound || !items.isEmpty()) {
		return;
	}
	// Both slots start with the first slot's default text, so they show the same content from the
	// outset.
	const auto content = Text::boundDefaultPlainText(Text::FirstSlot);
	const auto add = [&](Text::BoundSlot slot, bool editable) {
		const auto text = dynamic_cast<Text*>(
			scene->addText(content, QPointF(0., 0.)));
		// A failed creation skips this slot and still lets the other one be added.
		if (!text) {
			return;
		}
		text->setBoundSlot(slot);
		text->setEditable(editable);
		text->setRotation(0.);
		text->setBoundLayoutEnabled(true);
		text->setAutoPixelSize(true);
		text->setSelected(false);
	};
	// The first text can be edited and the second cannot.
	add(Text::FirstSlot, true);
	add(Text::SecondSlot, false);
	scene->clearSelection(nullptr);
}

Chrome::Chrome(QWidget *host)
: _leftBar(new LeftBar(host))
, _toolBar(new ToolBar::ToolBar(host))
, _rightBar(NewRightBar(host, CableRightBarConfig()))
, _factory(std::make_shared<CableCanvasFactory>()) {
	_toolBar->applyConfig(CableToolBarConfig());
	// Hiding the bars explicitly keeps Qt from showing them along with the host; they appear after
	// setActive(true).
	setActive(false);
}

Chrome::~Chrome() {
	_factory = nullptr;
	DropBar(_rightBar);
	DropBar(_toolBar);
	DropBar(_leftBar);
}

Workspace::EditorKind Chrome::kind() const {
	return Workspace::EditorKind::Cable;
}

Workspace::Panels Chrome::panels() const {
	return {
		.toolBar = _toolBar.data(),
		.leftBar = _leftBar.data(),
		.rightBar = _rightBar.data(),
	};
}

std::shared_ptr<Workspace::CanvasFactory> Chrome::canvasFactory() {
	return _factory;
}

void Chrome::setActive(bool active) {
	ShowBars({ _toolBar.data(), _leftBar.data(), _rightBar.data() }, active);
}

void Chrome::raiseBars() {
	RaiseBars({ _toolBar.data(), _leftBar.data(), _rightBar.data() });
}

ToolBar::ToolBar *Chrome::toolBar() const {
	return _toolBar.data();
}

LeftBar *Chrome::leftBar() const {
	return _leftBar.data();
}

QWidget *Chrome::rightBar() const {
	return _rightBar.data();
}

} // namespace Editors::Cable
