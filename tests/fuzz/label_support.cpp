/*
 * Builds a sample label with the editor's own scene and takes label texts through the editor and
 * print scenes. PrepareEditor has to run before the rest, since it registers the element kinds and
 * installs the hooks. Those hooks read two globals, and a SceneHooks guard sets the current scene
 * for as long as a scene is being filled, read or written.
 */
#include "label_support.h"

#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_factory.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/label.h"
#include "lang/lang_instance.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <memory>

namespace fuzz {
namespace {

QWidget *MainWidget = nullptr;
// Null whenever no SceneHooks is alive.
Graphics::Scene *CurrentScene = nullptr;

[[nodiscard]] std::shared_ptr<Graphics::Template> SampleHeader() {
	auto label = Core::Label();
	label.labelId = "1";
	label.labelName = "Sample";
	label.width = 50.f;
	label.height = 30.f;
	return std::make_shared<Graphics::Template>("Sample", label);
}

// The editor's hooks point at the scene being read.
class SceneHooks final {
public:
	// The destructor sets null, not the scene before it, so guards follow one another and do not
	// nest: the one in SampleView is gone before its callers create theirs.
	explicit SceneHooks(Graphics::Scene *scene) {
		CurrentScene = scene;
	}
	~SceneHooks() {
		CurrentScene = nullptr;
	}
};

void Paint(QGraphicsScene &scene) {
	auto image = QImage(240, 160, QImage::Format_ARGB32_Premultiplied);
	image.fill(Qt::white);
	// Declared after the image, so the painter is destroyed first, as Qt requires of a painter and
	// its device.
	auto painter = QPainter(&image);
	scene.render(&painter);
}

[[nodiscard]] std::unique_ptr<Graphics::View> SampleView() {
	auto view = std::make_unique<Graphics::View>(nullptr, SampleHeader());
	const auto scene = view->scene();
	// The positions below all lie within this 400 x 240 area.
	scene->setSceneRect(QRectF(0., 0., 400., 240.));
	const auto hooks = SceneHooks(scene);
	scene->addText("Sample text", QPointF(10., 10.));
	scene->addBarCode(QPointF(10., 60.));
	scene->addQrCode(QPointF(200., 10.));
	scene->addLine(QPointF(10., 200.));
	scene->addShape(QPointF(300., 150.));
	scene->addSerialNo(QPointF(10., 120.));
	scene->addTime(QPointF(150., 120.));
	scene->addAddress(QPointF(250., 60.));
	scene->addTable(QPointF(150., 160.));
	scene->addRfid();
	return view;
}

} // namespace

void PrepareEditor() {
	// Static, because SetInstance is given its address and the texts are needed long after this
	// function.
	static auto lang = Lang::Instance();
	Lang::SetInstance(&lang);
	style::internal::StartFonts();
	style::startManager(style::Scale());
	Graphics::Item::RegisterStandardKinds();
	MainWidget = new QWidget();
	MainWidget->resize(800, 600);
	auto hooks = Graphics::EditorHooks();
	// The lambdas capture nothing and read the globals at each call, so installing them once
	// serves every later scene.
	hooks.currentScene = [] { return CurrentScene; };
	hooks.mainWidget = [] { return MainWidget; };
	Graphics::SetEditorHooks(std::move(hooks));
}

QByteArray SampleDocument() {
	const auto view = SampleView();
	const auto hooks = SceneHooks(view->scene());
	return QByteArray::fromStdString(
		view->contentsJson(nullptr, QString(), false, 0).dump());
}

QList<QByteArray> SampleRecords() {
	const auto view = SampleView();
	const auto hooks = SceneHooks(view->scene());
	auto result = QList<QByteArray>();
	for (const auto item : view->scene()->itemList(false)) {
		// Scene items that do not convert to an element are left out of the records.
		if (const auto element = Graphics::Item::CovertBaseItem(item)) {
			result.push_back(element->toQByteArray());
		}
	}
	return result;
}

bool OpenDocument(const QString &name, const QString &text) {
	auto loaded = Graphics::Template::loadFromJson(name, text);
	const auto result = std::get_if<
		std::tuple<std::shared_ptr<Graphics::Template>, nlohmann::json>>(
			&loaded);
	// get_if gives null when the variant holds its other alternative, so a refused text ends here
	// before any view exists.
	if (!result) {
		return false;
	}
	// Both names refer into loaded, which therefore has to outlive the view and the print scene.
	const auto &[header, document] = *result;
	{
		auto view = Graphics::View(nullptr, header);
		// Destroyed before the view, so the view is torn down with no current scene.
		const auto hooks = SceneHooks(view.scene());
		view.scene()->init(document, 1.f, 0);
		(void)view.contentsJson(nullptr, QString(), false, 0);
		Paint(*view.scene());
	}
	// Built from the same header and document after the view is gone, at a scale of 300 / 203,
	// about 1.48, where the editor view used 1. No guard is alive, so the currentScene hook
	// returns null here.
	auto print = Graphics::Scene(
		header,
		document,
		float(300. / 203.),
		1,
		nullptr,
		false,
		true);
	Paint(print);
	return true;
}

void PasteInto(Graphics::Scene *scene) {
	const auto hooks = SceneHooks(scene);
	scene->paste();
}

} // namespace fuzz
