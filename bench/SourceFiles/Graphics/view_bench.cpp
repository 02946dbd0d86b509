// The label file writer of a 200-element label against its elements' own
// records, and one crash-record pass over ten changed views against one.
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_factory.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/crash_records.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/settings_globals.h"

#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Graphics::Item;

constexpr auto kKind = 91;

// An element writing the usual keys and a short text, as a label's text
// and code elements do.
class Element final : public Base {
public:
	explicit Element(int index) : Base(nullptr, false), _text(QString("Item %1").arg(index)) {
	}

	int ID() const override {
		return kKind;
	}
	QString text() const override {
		return _text;
	}
	nlohmann::json serialization() const override {
		auto result = nlohmann::json::object();
		WriteCommonKeys(result, UsualCommonKeys(*this));
		result["data"] = _text.toStdString();
		result["fontSize"] = 9.5;
		return result;
	}

private:
	QString _text;

};

std::shared_ptr<Graphics::Template> Header() {
	auto label = Core::Label();
	label.labelId = "1";
	label.labelName = "Bench";
	label.width = 100.f;
	label.height = 60.f;
	return std::make_shared<Graphics::Template>("Bench", label);
}

std::unique_ptr<Graphics::View> MakeView(int elements) {
	auto result = std::make_unique<Graphics::View>(nullptr, Header());
	const auto scene = result->scene();
	for (auto i = 0; i != elements; ++i) {
		const auto element = new Element(i);
		element->setRect(QRectF(0., 0., 20., 10.), true);
		element->setPos((i % 20) * 30., (i / 20) * 20.);
		scene->addItem(element);
	}
	return result;
}

constexpr auto kLabelElements = 200;

// The whole document, with the keyword text.
void BM_ContentsJson(benchmark::State &state) {
	const auto view = MakeView(kLabelElements);
	auto keywords = std::vector<char>(4096);
	for (auto _ : state) {
		std::fill(keywords.begin(), keywords.end(), 0);
		benchmark::DoNotOptimize(view->contentsJson(keywords.data(), QString(), false, 0));
	}
	state.counters["elements"] = kLabelElements;
}
BENCHMARK(BM_ContentsJson)->Unit(benchmark::kMicrosecond);

// The same elements' records alone: what the writer adds is the difference.
void BM_ElementRecords(benchmark::State &state) {
	const auto view = MakeView(kLabelElements);
	const auto items = view->scene()->itemList(false);
	for (auto _ : state) {
		for (const auto item : items) {
			benchmark::DoNotOptimize(CovertBaseItem(item)->serialization());
		}
	}
	state.counters["elements"] = kLabelElements;
}
BENCHMARK(BM_ElementRecords)->Unit(benchmark::kMicrosecond);

// Argument: the number of changed views of 20 elements each. One pass is
// what a tick of the watcher does: write every changed view's record and
// wait for the writer queue.
void BM_CrashRecordPass(benchmark::State &state) {
	const auto folder = QTemporaryDir();
	const auto previous = gWorkingDir;
	cForceWorkingDir(folder.path() + '/');
	auto views = std::vector<std::unique_ptr<Graphics::View>>();
	for (auto i = 0; i != state.range(0); ++i) {
		views.push_back(MakeView(20));
	}
	for (auto _ : state) {
		for (const auto &view : views) {
			view->setSaved(false);
			if (view->needCrashRecord()) {
				view->crashRecord(true);
			}
		}
		Graphics::WaitForCrashRecordWrites();
	}
	state.counters["views"] = double(state.range(0));
	views.clear();
	Graphics::WaitForCrashRecordWrites();
	cForceWorkingDir(previous);
}
BENCHMARK(BM_CrashRecordPass)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

} // namespace
