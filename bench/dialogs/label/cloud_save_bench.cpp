// The cloud save's preparation of a 200-element label (its preview
// rendered, written as PNG, the document's JSON and the body with the
// document in Base64), against the local save of the same label (label
// file, preview and rows). Neither includes a transfer.
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "dialogs/label/cloud_save.h"
#include "main_widget/local_saver.h"
#include "support/app_environment/app_environment.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

// Both benchmarks work on the same kind of view, a grid of 200 texts built by MakeView before
// timing. The cloud one splits each iteration into four steps with its own timer and reports their
// averages as counters beside the total; each step uses results of earlier ones, so their order is
// fixed. The local one saves repeatedly into a temporary folder set through a process-wide
// override.
constexpr auto kElements = 200;

[[nodiscard]] std::shared_ptr<Graphics::Template> Header() {
	auto label = Core::Label();
	label.labelId = "118";
	label.labelName = "100*60";
	label.width = 100.f;
	label.height = 60.f;
	label.labelType = 2;
	return std::make_shared<Graphics::Template>("Shelves", label);
}

// 20 columns of 10 texts, a sheet of shelf tags (scene units: 8 a
// millimetre).
[[nodiscard]] std::unique_ptr<Graphics::View> MakeView() {
	auto result = std::make_unique<Graphics::View>(nullptr, Header());
	const auto scene = result->Scene();
	scene->setCurrentLabel(result->Template()->label());
	for (auto i = 0; i != kElements; ++i) {
		// The column is i % 20 and the row i / 20: element 37 stands in column 17, row 1, at (680,
		// 48). The grid's cells cover 800 x 480 units, the whole 100 x 60 mm label.
		auto text = std::make_unique<Graphics::Item::Text>(
			QPointF((i % 20) * 40., (i / 20) * 48.),
			QString("Shelf %1").arg(i + 1),
			false,
			false,
			false,
			false,
			false);
		// The scene takes ownership of the item, so the pointer must let go of it.
		scene->addItem(text.release());
	}
	return result;
}

void BM_CloudSavePreparation(benchmark::State &state) {
	const auto folder = QTemporaryDir();
	const auto view = MakeView();
	const auto picture = folder.path() + "/preview.png";
	// Milliseconds of each step, over all iterations.
	auto steps = std::array<double, 4>();
	auto timer = QElapsedTimer();
	// Adds the time since the last lap to one step and starts the next, so a step's index must
	// match the counter that reads it below.
	const auto lap = [&](int step) {
		steps[step] += timer.nsecsElapsed() / 1e6;
		timer.restart();
	};
	for (auto _ : state) {
		// Restarted here so that the loop's own work between iterations falls into no step.
		timer.start();
		const auto image = Main::PreviewImage(view.get());
		lap(0);
		if (!Main::WritePreviewPicture(image, picture)) {
			state.SkipWithError("the preview was not written");
			break;
		}
		lap(1);
		// Filled by contentsJson and read as a zero-terminated string for the body, so the JSON
		// must be made first. Zeroed anew each time, it carries nothing over.
		char keywords[4096] = { 0 };
		const auto json = view->contentsJson(keywords, QString(), true, 0);
		const auto text = QByteArray::fromStdString(
			Graphics::Item::Json::Dump(json));
		lap(2);
		const auto body = Dialog::CloudSaveBody(view->Template()->label(), {
			.templateName = "Shelves",
			.keys = QString::fromUtf8(keywords),
			.imageUrl = "https://cdn.example/business/app/template/preview.png",
			.json = text,
		});
		// Serialising the body to text counts in the last step.
		benchmark::DoNotOptimize(body.dump());
		lap(3);
	}
	// At least 1, so that a run stopped in its first iteration does not divide by zero.
	const auto count = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
	state.counters["elements"] = kElements;
	state.counters["preview_ms"] = steps[0] / count;
	state.counters["png_ms"] = steps[1] / count;
	state.counters["json_ms"] = steps[2] / count;
	state.counters["base64_body_ms"] = steps[3] / count;
}
BENCHMARK(BM_CloudSavePreparation)->Unit(benchmark::kMillisecond);

// Saved again under its record, as Ctrl+S does.
void BM_LocalSave(benchmark::State &state) {
	const auto folder = QTemporaryDir();
	Main::LocalTemplateSaver::SetFolderOverride(folder.path() + '/');
	const auto view = MakeView();
	const auto header = view->Template();
	// Creates the record outside the timing, so that the loop measures saves over an existing one.
	// After an error here the loop body does not run.
	if (!Main::SaveTemplateToLocal(view.get(), "Shelves", header, false)) {
		state.SkipWithError("the first save failed");
	}
	for (auto _ : state) {
		if (!Main::SaveTemplateToLocal(view.get(), "Shelves", header, false)) {
			state.SkipWithError("the save failed");
			break;
		}
	}
	state.counters["elements"] = kElements;
	// The override is global and must not point to the temporary folder once that is gone.
	Main::LocalTemplateSaver::SetFolderOverride(QString());
}
BENCHMARK(BM_LocalSave)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[]) {
	benchmark::Initialize(&argc, argv);
	return test::RunInApplication({ .echoLog = false }, [] {
		benchmark::RunSpecifiedBenchmarks();
		return 0;
	});
}
