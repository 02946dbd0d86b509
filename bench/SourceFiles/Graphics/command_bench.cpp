// The mirror command's redo, which points every command of the undo stack
// at the rebuilt copies, with a full stack against an empty one.
#include "Graphics/Item/Command/command_exchange.h"
#include "Graphics/Item/Command/command_placement.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_factory.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "lang/lang_instance.h"
#include "ui/style/style_core.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QUndoStack>

#include <benchmark/benchmark.h>

namespace {

using namespace Graphics::Item;

constexpr auto kKind = 90;
constexpr auto kElements = 200;

class Element final : public Base {
public:
	Element() : Base(nullptr, false) {
	}
	Element(const nlohmann::json &record, const ReadContext &context)
	: Base(context.parent, context.mirror) {
		ApplyUsualGeometry(*this, ReadContentRect(record, context.ratio), ReadRotation(record));
	}

	int ID() const override {
		return kKind;
	}
	nlohmann::json serialization() const override {
		auto result = nlohmann::json::object();
		WriteCommonKeys(result, UsualCommonKeys(*this));
		return result;
	}

};

std::shared_ptr<Graphics::Template> Header() {
	auto label = Core::Label();
	label.labelId = "1";
	label.labelName = "Bench";
	label.width = 100.f;
	label.height = 60.f;
	return std::make_shared<Graphics::Template>("Bench", label);
}

// Argument: the number of other commands on the stack, each naming every
// element and every copy. They lie above the mirror command, undone, as
// after the user undid back to it; the redo points them at the new copies.
void BM_MirrorRedoRemap(benchmark::State &state) {
	RegisterKind(kKind, [](const nlohmann::json &record, const ReadContext &context) {
		return std::make_unique<Element>(record, context);
	});
	auto view = Graphics::View(nullptr, Header());
	const auto scene = view.scene();
	auto elements = QList<Base*>();
	for (auto i = 0; i != kElements; ++i) {
		const auto element = new Element();
		element->setRect(QRectF(0., 0., 20., 10.), true);
		element->setPos((i % 20) * 30., (i / 20) * 20.);
		scene->addItem(element);
		elements.push_back(element);
	}
	const auto stack = view.undoStack();
	stack->push(new Command::Mirror(scene, elements, nullptr, false, nullptr));
	auto named = QList<QGraphicsItem*>();
	for (const auto element : elements) {
		named.push_back(element);
		named.push_back(element->mirrorItem());
	}
	for (auto i = 0; i != state.range(0); ++i) {
		if (i % 2) {
			stack->push(new Command::LockItem(named, scene, nullptr));
		} else {
			stack->push(new Command::Rotate({ named, true }, scene, nullptr));
		}
	}
	while (stack->index() > 1) {
		stack->undo();
	}
	for (auto _ : state) {
		state.PauseTiming();
		stack->undo();
		state.ResumeTiming();
		stack->redo();
	}
	state.counters["commands"] = double(stack->count());
}
BENCHMARK(BM_MirrorRedoRemap)->Arg(0)->Arg(Graphics::View::kUndoLimit - 1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[]) {
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	QApplication app(argc, argv);
	style::startManager(style::Scale());
	// The view's widgets read their texts.
	auto language = Lang::Instance();
	Lang::SetInstance(&language);
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	Lang::SetInstance(nullptr);
	style::stopManager();
	return 0;
}
