// Binding the table page: its counters, the saved families of every cell
// and the shown defaults, for a large and a small table.
#include "Graphics/Item/item_table.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "lang/lang_instance.h"
#include "panels/right_bar.h"
#include "panels/table_page.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"

#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Everything up to the loop is setup outside the timing, so the figure covers page->bind() alone.
// The argument is the side of a square table: 10 asks for 100 cells.
void TableBind(benchmark::State &state) {
	auto main = QWidget();
	auto label = Core::Label();
	label.labelId = "1";
	label.width = 100.f;
	label.height = 60.f;
	label.labelType = 2;
	auto view = std::make_unique<Graphics::View>(
		&main,
		std::make_shared<Graphics::Template>("Bench", label));
	auto hooks = Graphics::EditorHooks();
	// The hooks hold the scene's pointer and a reference to the local main, so they have to be
	// cleared before this function returns.
	hooks.currentScene = [scene = view->scene()] { return scene; };
	hooks.mainWidget = [&] { return &main; };
	Graphics::SetEditorHooks(std::move(hooks));
	auto bar = std::make_unique<RightBar::RightBar>(
		&main,
		RightBar::GeneralConfig());
	bar->onSelectedSceneChanged(view->scene());
	main.resize(1000, 900);
	main.show();

	const auto table = new Graphics::Item::Table(QPointF(), nullptr);
	view->scene()->addItem(table);
	const auto size = int(state.range(0));
	// These loops only add: a table that starts with more than size rows or columns keeps them,
	// and the fill below covers just the first size by size cells.
	while (table->rowCount() < size) {
		table->insertRow(table->rowCount());
	}
	while (table->columnCount() < size) {
		table->insertColumn(table->columnCount());
	}
	for (auto row = 0; row != size; ++row) {
		for (auto column = 0; column != size; ++column) {
			if (!table->item(row, column)) {
				table->setItem(row, column, table->createItem(QString()));
			}
		}
	}
	// Selecting the table comes before currentPage(), because the cast gives null for a page of
	// another type and the loop uses the result unchecked.
	bar->onSelectedItemsChanged({ table });
	const auto page = dynamic_cast<RightBar::Table*>(bar->currentPage());
	for (auto _ : state) {
		page->bind({ table });
	}
	state.counters["cells"] = double(page->inner()->workingSet().size());
	// Explicit resets destroy the bar and then the view while the hooks are still set. Left to
	// scope exit, both destructors would run after the hooks were cleared.
	bar = nullptr;
	view = nullptr;
	Graphics::SetEditorHooks({});
}
BENCHMARK(TableBind)->Arg(2)->Arg(10)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char *argv[]) {
	// Set before QApplication, which picks its platform plugin on construction. A value already in
	// the environment wins.
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	QApplication app(argc, argv);
	style::internal::StartFonts();
	style::startManager(style::Scale());
	auto texts = Lang::Instance();
	Lang::SetInstance(&texts);
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	Lang::SetInstance(nullptr);
	style::stopManager();
	return 0;
}
