/*
 * Times the painting of a 10 x 10 table in two ways: by rendering the table widget's own viewport,
 * and by one QPainter::drawText call per cell. Both benchmarks build their table with MakeTable
 * and draw into an image of the viewport's size, so the two times can be set side by side. Before
 * they run, main brings up the application, fonts, styles and a language instance; afterwards it
 * takes down the language instance first and the styles second.
 */
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/table_widget.h"
#include "lang/lang_instance.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Graphics::Item::Table;

constexpr auto kSide = 10;

[[nodiscard]] QString CellText(int row, int column) {
	return QString("Row %1 column %2 wraps inside its cell").arg(row).arg(column);
}

// A 10 x 10 table of texts that wrap in their 80 x 40 cells.
[[nodiscard]] std::unique_ptr<Table> MakeTable() {
	auto result = std::make_unique<Table>(QPointF(), nullptr);
	result->setRowCount(kSide);
	result->setColumnCount(kSide);
	for (auto row = 0; row != kSide; ++row) {
		result->setRowHeight(row, 40, true);
		for (auto column = 0; column != kSide; ++column) {
			result->setItem(row, column, result->createItem(CellText(row, column)));
		}
	}
	for (auto column = 0; column != kSide; ++column) {
		result->setColumnWidth(column, 80, true);
	}
	result->setSelected(false);
	return result;
}

// The cells painted by the table widget: a text layout per cell per paint.
void BM_TableRepaint(benchmark::State &state) {
	const auto table = MakeTable();
	// A borrowed pointer: the table owns the widget and has to outlive the loop.
	const auto viewport = table->tableWidget()->viewport();
	auto target = QImage(viewport->size(), QImage::Format_ARGB32_Premultiplied);
	for (auto _ : state) {
		// Clears what the last pass drew; both benchmarks include this fill in their time.
		target.fill(Qt::white);
		viewport->render(&target);
		benchmark::DoNotOptimize(target.bits());
	}
}
BENCHMARK(BM_TableRepaint)->Unit(benchmark::kMillisecond);

// The same texts in the same cells through QPainter::drawText.
void BM_TableDrawText(benchmark::State &state) {
	const auto table = MakeTable();
	const auto widget = table->tableWidget();
	auto target = QImage(widget->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
	// One font serves for all cells, since MakeTable creates every item the same way.
	const auto font = table->item(0, 0)->font();
	for (auto _ : state) {
		target.fill(Qt::white);
		auto p = QPainter(&target);
		p.setFont(font);
		for (auto row = 0; row != kSide; ++row) {
			for (auto column = 0; column != kSide; ++column) {
				// visualRect is in viewport coordinates, which match the image's. This lookup and
				// the building of the text are timed too, 100 of each per pass.
				const auto rect = widget->visualRect(widget->model()->index(row, column));
				p.drawText(
					rect,
					Qt::AlignCenter | Qt::TextWrapAnywhere,
					CellText(row, column));
			}
		}
		p.end();
		benchmark::DoNotOptimize(target.bits());
	}
}
BENCHMARK(BM_TableDrawText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[]) {
	// Has to precede QApplication, which picks its platform plugin when constructed; a value
	// already set wins.
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	QApplication app(argc, argv);
	style::internal::StartFonts();
	style::startManager(style::Scale());
	auto lang = std::make_unique<Lang::Instance>();
	Lang::SetInstance(lang.get());
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	// SetInstance was given a raw pointer, so it is reset before the instance is destroyed.
	Lang::SetInstance(nullptr);
	lang = nullptr;
	style::stopManager();
	return 0;
}
