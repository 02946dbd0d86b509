// The template grid: cards made for 99 and 999 records, and one card's
// preview read and scaled from a 1000 x 1000 picture, against the 15 ms
// preview tick.
#include "home_page/home_page.h"
#include "support/app_environment/app_environment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QVBoxLayout>

#include "bench_wait.h"

#include <benchmark/benchmark.h>

namespace {

using Grid = Graphics::HomePage::RightView::GridView;

[[nodiscard]] Data::Login::TemplateList Records(int count) {
	auto result = Data::Login::TemplateList();
	for (auto i = 0; i != count; ++i) {
		auto record = Data::Login::TemplateRecord();
		record.id = i + 1;
		record.templateId = i + 1;
		record.type = 1;
		record.templateName = "Template " + std::to_string(i);
		record.labelSize = "40*30mm";
		// Keys fall as ids rise: i = 0 gives key 100000 with id 1, i = 998 gives key 99002 with id
		// 999. No key repeats, so the list holds exactly count records.
		result.emplace(unsigned(100000 - i), std::move(record));
	}
	return result;
}

void BM_AddItems(benchmark::State &state) {
	auto window = QWidget();
	window.resize(1400, 900);
	const auto layout = new QVBoxLayout(&window);
	const auto page = new Graphics::HomePage(&window);
	layout->addWidget(page);
	window.show();
	QCoreApplication::processEvents();
	const auto grid = page->rightView()->gridView();
	auto list = Records(int(state.range(0)));
	for (auto _ : state) {
		grid->addItems(list);
		// Only addItems is timed; emptying the grid between iterations lets each one start without
		// the cards of the last.
		state.PauseTiming();
		grid->clearItems();
		// No event loop runs between iterations, so objects left to deleteLater would pile up
		// unless their deletion is delivered here.
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddItems)->Arg(99)->Arg(999)->Unit(benchmark::kMillisecond);

void BM_CardLoadBg(benchmark::State &state) {
	auto folder = QTemporaryDir();
	const auto path = QDir(folder.path()).filePath("preview.png");
	auto image = QImage(1000, 1000, QImage::Format_RGB32);
	image.fill(Qt::white);
	// Every tenth row gets a colour ramp and the rest stay white; the ramp wraps at 256, so x =
	// 300 has red 44.
	for (auto y = 0; y < 1000; y += 10) {
		for (auto x = 0; x < 1000; ++x) {
			image.setPixel(x, y, qRgb(x % 256, y % 256, 128));
		}
	}
	image.save(path);
	auto window = QWidget();
	window.resize(1400, 900);
	const auto layout = new QVBoxLayout(&window);
	const auto page = new Graphics::HomePage(&window);
	layout->addWidget(page);
	window.show();
	auto record = Data::Login::TemplateRecord();
	record.type = 1;
	record.image = path.toStdString();
	record.labelSize = "40*30mm";
	// Declared after window, so the card on the stack is destroyed before the page whose widgets
	// it was given.
	auto card = Grid::TemplateItem(
		0,
		326,
		241,
		record,
		page->rightView()->gridView()->host(),
		page->rightView());
	// The picture decodes on a worker: the CPU column is the GUI thread's
	// share, the real time the wait until the picture shows.
	for (auto _ : state) {
		// An iteration ends only when the preview is no longer pending, so loads never overlap.
		// WaitForMoreEvents lets the thread sleep meanwhile, which keeps the wait out of the CPU
		// column.
		card.loadBg();
		bench::ProcessEventsUntil(
			"the card's preview",
			[&] { return !card.previewPending(); },
			QEventLoop::WaitForMoreEvents);
	}
}
BENCHMARK(BM_CardLoadBg)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char *argv[]) {
	benchmark::Initialize(&argc, argv);
	return test::RunInApplication({ .echoLog = false }, [] {
		benchmark::RunSpecifiedBenchmarks();
		return 0;
	});
}
