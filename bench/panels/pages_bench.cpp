// The hot paths of the property pages: one contrast step of a held slider
// on a large and a small picture, a selection change over many elements,
// and a keystroke in the content box of many bound texts.
#include "Data/DataImage/data_image.h"
#include "Graphics/Item/item_image.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "lang/lang_instance.h"
#include "panels/image_page.h"
#include "panels/right_bar.h"
#include "panels/text_page.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/text_edit.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Graphics::Item;

// A panel over one document of the general editor.
struct Panel {
	// The mainWidget hook keeps this, so a Panel must stay at the address where it was built.
	// Callers write "auto panel = Panel()", which constructs it in place without a move.
	Panel() {
		auto label = Core::Label();
		label.labelId = "1";
		label.width = 100.f;
		label.height = 60.f;
		label.labelType = 2;
		view = std::make_unique<Graphics::View>(
			&main,
			std::make_shared<Graphics::Template>("Bench", label));
		auto hooks = Graphics::EditorHooks();
		hooks.currentScene = [scene = view->scene()] { return scene; };
		hooks.mainWidget = [this] { return &main; };
		Graphics::SetEditorHooks(std::move(hooks));
		bar = std::make_unique<RightBar::RightBar>(
			&main,
			RightBar::GeneralConfig());
		bar->resize(bar->width(), 880);
		bar->onSelectedSceneChanged(view->scene());
		main.resize(1000, 900);
		main.show();
	}
	// The bar goes first, then the view whose scene it was given, and the hooks last, so that they
	// are still set while both destructors run.
	~Panel() {
		bar = nullptr;
		view = nullptr;
		Graphics::SetEditorHooks({});
	}

	// The scene takes ownership of the element, so callers never delete it. Returning the pointer
	// with its own type lets a caller create, add and keep an element in one expression.
	template <typename Element>
	Element *add(Element *element) {
		view->scene()->addItem(element);
		return element;
	}

	// Declared first and so destroyed last: the view and the bar are both constructed with a
	// pointer to it.
	QWidget main;
	std::unique_ptr<Graphics::View> view;
	std::unique_ptr<RightBar::RightBar> bar;
};

// The two arguments are the picture's width and height. Writing the file, building the panel and
// selecting the image happen before the loop, so only the slider steps are timed.
void ContrastStep(benchmark::State &state) {
	auto dir = QTemporaryDir();
	auto picture = QImage(
		int(state.range(0)),
		int(state.range(1)),
		QImage::Format_ARGB32);
	picture.fill(QColor(120, 130, 140));
	const auto path = dir.filePath("picture.png");
	picture.save(path, "PNG");
	RememberChosenImage(path);

	auto panel = Panel();
	const auto image = panel.add(
		new Image(QPointF(), panel.view->scene()->Template(), nullptr));
	image->updateImageData(std::make_shared<Data::Image>(path), false, false);
	panel.bar->onSelectedItemsChanged({ image });
	const auto page = dynamic_cast<RightBar::Image*>(panel.bar->currentPage());
	const auto slider = page->contrastSlider();
	// The slider stays down through the whole loop, so each setValue() is a step within one drag.
	// The release comes after the timing and its cost is not counted.
	slider->setSliderDown(true);
	Q_EMIT slider->sliderPressed();
	auto value = 0;
	for (auto _ : state) {
		// Runs 1, 2, up to 255, then 0 and round again, so no step repeats the value before it.
		value = (value + 1) % 256;
		slider->setValue(value);
	}
	slider->setSliderDown(false);
	Q_EMIT slider->sliderReleased();
}
// The element's own re-render of the same step, for the page's share.
void ContrastElementAlone(benchmark::State &state) {
	auto dir = QTemporaryDir();
	auto picture = QImage(
		int(state.range(0)),
		int(state.range(1)),
		QImage::Format_ARGB32);
	picture.fill(QColor(120, 130, 140));
	const auto path = dir.filePath("picture.png");
	picture.save(path, "PNG");
	RememberChosenImage(path);
	// The setup matches ContrastStep except that the image is never passed to the bar as a
	// selection. Subtracting this time from that of ContrastStep leaves the page's share.
	auto panel = Panel();
	const auto image = panel.add(
		new Image(QPointF(), panel.view->scene()->Template(), nullptr));
	image->updateImageData(std::make_shared<Data::Image>(path), false, false);
	auto value = 0;
	for (auto _ : state) {
		value = (value + 1) % 256;
		image->setContrast(value, false);
	}
}
// The same sizes as ContrastStep, so that the results pair up: 1 million pixels against 12
// million.
BENCHMARK(ContrastElementAlone)
	->Args({ 1000, 1000 })
	->Args({ 4000, 3000 })
	->Unit(benchmark::kMillisecond);

BENCHMARK(ContrastStep)
	->Args({ 1000, 1000 })
	->Args({ 4000, 3000 })
	->Unit(benchmark::kMillisecond);

void SelectionChange(benchmark::State &state) {
	auto panel = Panel();
	auto items = QList<QGraphicsItem*>();
	// Places the texts 50 to a row, one unit apart: number 120 lands at (20, 2), and 1000 texts
	// fill 20 rows.
	for (auto i = 0; i != int(state.range(0)); ++i) {
		items.push_back(panel.add(new Text(
			QPointF(i % 50, i / 50),
			"abc",
			false,
			false,
			false,
			false,
			false)));
	}
	for (auto _ : state) {
		// The same list is passed each time, so from the second iteration on the incoming
		// selection equals the previous one.
		panel.bar->onSelectedItemsChanged(items);
	}
}
BENCHMARK(SelectionChange)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void ContentKeystroke(benchmark::State &state) {
	auto panel = Panel();
	auto items = QList<QGraphicsItem*>();
	for (auto i = 0; i != int(state.range(0)); ++i) {
		items.push_back(panel.add(new Text(
			QPointF(i, i),
			"abc",
			false,
			false,
			false,
			false,
			false)));
	}
	// The selection has to be made first: it decides which page currentPage() returns, and the
	// cast below is null for any other type.
	panel.bar->onSelectedItemsChanged(items);
	const auto page = dynamic_cast<RightBar::Text*>(panel.bar->currentPage());
	const auto box = page->inner()->contentBox();
	auto text = QString("Label text");
	for (auto _ : state) {
		text.push_back('x');
		// Keeps the length bounded so that late iterations cost about the same as early ones. The
		// text grows from 10 characters to 60, and the next push resets it to 10, which still
		// differs from the text before.
		if (text.size() > 60) {
			text = "Label text";
		}
		box->setPlainText(text);
	}
}
BENCHMARK(ContentKeystroke)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[]) {
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	QApplication app(argc, argv);
	style::internal::StartFonts();
	style::startManager(style::Scale());
	// The language instance is a local registered by address, so it is unregistered below before
	// main returns.
	auto texts = Lang::Instance();
	Lang::SetInstance(&texts);
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	Lang::SetInstance(nullptr);
	style::stopManager();
	return 0;
}
