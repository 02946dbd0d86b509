/*
 * Gives the graphics tests elements that answer from plain option values, and a canvas that drives
 * a real view with made-up mouse input. A test puts an element on the canvas or has a document
 * read into its scene, then sends presses, moves and releases in scene points, which are mapped to
 * the viewport where the events are delivered. The editor hooks are shared state of the whole
 * program, so a guard installs them and replaces them when it goes. Follow-up work is queued, so
 * results are looked at after the event queue has been run.
 */
#include "graphics_fixture.h"

#include "Graphics/Item/item_image.h"
#include "Graphics/Item/item_json.h"
#include "support/settle.h"
#include "lang/lang_instance.h"
#include "ui/widgets/toast.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace test::graphics {
namespace {

using namespace Graphics::Item;

// The language texts of the program for every test of the binary.
class LangEnvironment final : public testing::Environment {
public:
	void SetUp() override {
		_instance = std::make_unique<Lang::Instance>();
		Lang::SetInstance(_instance.get());
	}
	void TearDown() override {
		// The global pointer is cleared before the instance is destroyed, so it never points at a
		// dead one.
		Lang::SetInstance(nullptr);
		_instance = nullptr;
	}

private:
	std::unique_ptr<Lang::Instance> _instance;

};

// Initialising this constant registers the environment before main() runs the tests. GoogleTest
// takes ownership of the object and deletes it.
[[maybe_unused]] const auto RegisteredLang
	= testing::AddGlobalTestEnvironment(new LangEnvironment());

} // namespace

PlainElement::PlainElement(ElementOptions options, bool mirror)
: Base(nullptr, mirror)
, options(options) {
}

// The options are not taken from the record: an element read back has the defaults, so its ID() is
// 90 whatever options the written one had.
PlainElement::PlainElement(
	const nlohmann::json &record,
	const ReadContext &context)
: Base(context.parent, false) {
	const auto content = ReadContentRect(record, context.ratio);
	const auto rotation = ReadRotation(record);
	const auto locked = ReadLocked(record);
	const auto z = ReadZIndex(record, ZBand::Text);
	const auto mirror = ReadMirrorKeys(record, context.mirror);
	ApplyUsualGeometry(*this, content, rotation);
	setZValue(z);
	setLocked(locked);
	setIsMirrorSelected(mirror.isMirrorSelected);
	setMirrorId(mirror.mirrorId);
}

int PlainElement::ID() const {
	return options.kind;
}

int PlainElement::part() const {
	// Zero counts as an answer of its own; just negative values fall back to the base.
	return (options.parts >= 0) ? options.parts : Base::part();
}

QSizeF PlainElement::minimumSize() const {
	return options.minimum;
}

QSizeF PlainElement::maximumSize() const {
	return options.maximum;
}

double PlainElement::widthDivHeight() const {
	return options.ratio;
}

double PlainElement::autoWidth() const {
	return options.autoWidth;
}

bool PlainElement::isRfidItem() const {
	return options.rfid;
}

nlohmann::json PlainElement::serialization() const {
	auto result = nlohmann::json::object();
	// With emptyRecord the result is still an object, {}, and not a JSON null.
	if (!options.emptyRecord) {
		WriteCommonKeys(result, UsualCommonKeys(*this));
	}
	return result;
}

// In the initialisers "options" is the parameter, which hides the member, so options.rfid can go
// to the base before the member exists. Changing the member later reaches isRfidItem() but not the
// value the base was given.
BoundElement::BoundElement(
	ElementOptions options,
	bool matchExcel,
	bool matchSerialNumber)
: Excel(nullptr, matchExcel, matchSerialNumber, false, options.rfid)
, options(options) {
}

int BoundElement::ID() const {
	return options.kind;
}

QString BoundElement::text() const {
	return shown;
}

void BoundElement::setText(const QString &text) {
	shown = text;
}

bool BoundElement::isRfidItem() const {
	return options.rfid;
}

void RegisterTestKind() {
	RegisterKind(kTestKind, [](const nlohmann::json &record, const ReadContext &context) {
		return std::make_unique<PlainElement>(record, context);
	});
}

std::shared_ptr<Graphics::Template> MakeHeader(double width, double height) {
	auto label = Core::Label();
	label.labelId = "1";
	label.labelName = "Test";
	label.width = float(width);
	label.height = float(height);
	return std::make_shared<Graphics::Template>("Test", label);
}

// _after stays default here, so the destructor installs empty hooks, not those that were there
// before. A guard nested in another needs the second constructor to bring the outer hooks back.
HooksGuard::HooksGuard(Graphics::EditorHooks hooks) {
	Graphics::SetEditorHooks(std::move(hooks));
}

// Arguments are evaluated before the body runs, so InstalledEditorHooks() passed as the second one
// still gives the earlier hooks.
HooksGuard::HooksGuard(Graphics::EditorHooks hooks, Graphics::EditorHooks after)
: _after(std::move(after)) {
	Graphics::SetEditorHooks(std::move(hooks));
}

HooksGuard::~HooksGuard() {
	Graphics::SetEditorHooks(std::move(_after));
}

Canvas::Canvas(QSizeF size)
: _main(std::make_unique<QWidget>())
, _view(std::make_unique<Graphics::View>(nullptr, MakeHeader())) {
	_main->resize(800, 600);
	scene()->setSceneRect(QRectF(QPointF(), size));
	// The spare 100 pixels let the scene rectangle fit without scrolling at scale 1: 400 x 240
	// gets a view of 500 x 340.
	_view->resize(int(size.width()) + 100, int(size.height()) + 100);
	_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	_view->show();
	auto hooks = Graphics::EditorHooks();
	hooks.currentScene = [scene = scene()] { return scene; };
	hooks.mainWidget = [main = _main.get()] { return main; };
	_hooks = std::make_unique<HooksGuard>(std::move(hooks));
	settle();
}

Canvas::Canvas(QSizeF size, const nlohmann::json &document)
: _main(std::make_unique<QWidget>())
, _view(std::make_unique<Graphics::View>(nullptr, MakeHeader())) {
	_main->resize(800, 600);
	scene()->setSceneRect(QRectF(QPointF(), size));
	_view->resize(int(size.width()) + 100, int(size.height()) + 100);
	_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	_view->show();
	const auto before = Graphics::InstalledEditorHooks();
	// Starting from a copy keeps hooks a test set earlier, such as a printer resolution, in force
	// while the document is read.
	auto hooks = before;
	hooks.currentScene = [scene = scene()] { return scene; };
	hooks.mainWidget = [main = _main.get()] { return main; };
	// Installed before init(), so that elements made during the reading already find this scene
	// and main widget.
	_hooks = std::make_unique<HooksGuard>(std::move(hooks), before);
	scene()->init(document, 1.f, 0);
	// The document's pictures come as they are read.
	test::WaitFor([&] { return !PicturesComing(*scene()); });
	settle();
}

Canvas::~Canvas() {
	// The hooks hold bare pointers to the scene and the main widget, so they must go before either
	// is destroyed.
	_hooks = nullptr;
	_view = nullptr;
	_main = nullptr;
}

Graphics::View *Canvas::view() const {
	return _view.get();
}

Graphics::Scene *Canvas::scene() const {
	return _view->scene();
}

QWidget *Canvas::mainWidget() const {
	return _main.get();
}

void Canvas::place(Base *element, const QRectF &content) {
	if (const auto bindable = dynamic_cast<Excel*>(element)) {
		// The outline adds the tab of a bound element by itself.
		const auto handle = bindable->getHandleSize();
		element->setRect(
			QRectF(QPointF(), content.size() + handle),
			true);
	} else {
		// The first rectangle serves to measure the margins between rect() and paintRect(); the
		// second grows by them. With margins of 4, content 80 wide paints 72 at first, then the
		// width becomes 80 + 4 + 4 = 88.
		element->setRect(QRectF(QPointF(), content.size()), true);
		const auto bounds = element->rect();
		const auto paint = element->paintRect();
		element->setRect(
			QRectF(
				0.,
				0.,
				content.width() + (paint.left() - bounds.left()) + (bounds.right() - paint.right()),
				content.height() + (paint.top() - bounds.top()) + (bounds.bottom() - paint.bottom())),
			true);
	}
	// Shifts the element back by its margin so that the painted area, not the outline, starts at
	// the content's corner: 100 with a margin of 4 gives 96.
	element->setPos(content.topLeft() - element->paintRect().topLeft());
	// The scene owns the element from here on; add() has already released its pointer.
	scene()->addItem(element);
	element->setSelected(false);
	settle();
}

// The result is in whole pixels, so scene points closer than a pixel can give the same position.
QPoint Canvas::at(QPointF scenePoint) const {
	return _view->mapFromScene(scenePoint);
}

void Canvas::press(QPointF scenePoint, Qt::KeyboardModifiers modifiers) {
	QTest::mousePress(_view->viewport(), Qt::LeftButton, modifiers, at(scenePoint));
}

void Canvas::move(QPointF scenePoint) {
	const auto point = at(scenePoint);
	// A move event has no button of its own; the held one is told by the buttons state, without
	// which this would be a hover.
	auto e = QMouseEvent(
		QEvent::MouseMove,
		point,
		_view->viewport()->mapToGlobal(point),
		Qt::NoButton,
		Qt::LeftButton,
		Qt::NoModifier);
	QCoreApplication::sendEvent(_view->viewport(), &e);
}

void Canvas::release(QPointF scenePoint, Qt::KeyboardModifiers modifiers) {
	QTest::mouseRelease(_view->viewport(), Qt::LeftButton, modifiers, at(scenePoint));
}

void Canvas::click(QPointF scenePoint, Qt::KeyboardModifiers modifiers) {
	press(scenePoint, modifiers);
	release(scenePoint, modifiers);
	settle();
}

void Canvas::drag(QPointF from, QPointF to) {
	press(from);
	const auto steps = 4;
	for (auto i = 1; i <= steps; ++i) {
		// Counting from 1 skips the pressed point and ends exactly on the target: 0 to 100 gives
		// 25, 50, 75, 100.
		move(from + (to - from) * i / steps);
	}
	release(to);
	settle();
}

void Canvas::hover(QPointF scenePoint) {
	const auto point = at(scenePoint);
	auto e = QMouseEvent(
		QEvent::MouseMove,
		point,
		_view->viewport()->mapToGlobal(point),
		Qt::NoButton,
		Qt::NoButton,
		Qt::NoModifier);
	QCoreApplication::sendEvent(_view->viewport(), &e);
}

int PicturesComing(const QGraphicsScene &scene) {
	auto result = 0;
	for (const auto item : scene.items()) {
		const auto image = dynamic_cast<const Graphics::Item::Image*>(item);
		if (image && image->pictureComing()) {
			++result;
		}
	}
	return result;
}

void Canvas::settle() {
	// Handling an event may queue another, so the queue is run several times. This does not wait
	// for work that has yet to be posted.
	for (auto i = 0; i != 3; ++i) {
		QCoreApplication::processEvents(QEventLoop::AllEvents);
	}
}

QStringList ToastTexts(QWidget *widget) {
	QCoreApplication::processEvents();
	auto result = QStringList();
	// Searches from the top-level window, so any widget inside it will do; it must not be null.
	for (const auto toast : widget->window()->findChildren<Ui::Toast*>()) {
		if (!toast->isHidden()) {
			result.push_back(toast->text());
		}
	}
	return result;
}

} // namespace test::graphics
