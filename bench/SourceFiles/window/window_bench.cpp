// The window helper filters every event of the application: a million
// events to a widget of the framed window against the same million to a
// widget of a window without the helper, as one ratio.
#include "lang/lang_instance.h"
#include "ui/platform/ui_platform_window.h"
#include "ui/style/style_core.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr auto kEvents = 1'000'000;

// The values travel as benchmark arguments and are cast back with Kind(state.range(0)).
enum class Kind {
	MouseMove = 0,
	Other = 1,
};

// The positions are fixed; the local one, (10, 10), lies inside the 100 x 100 child that Send
// creates.
[[nodiscard]] std::unique_ptr<QEvent> MakeEvent(Kind kind) {
	if (kind == Kind::MouseMove) {
		return std::make_unique<QMouseEvent>(
			QEvent::MouseMove,
			QPointF(10, 10),
			QPointF(10, 10),
			QPointF(110, 110),
			Qt::NoButton,
			Qt::NoButton,
			Qt::NoModifier);
	}
	return std::make_unique<QEvent>(QEvent::User);
}

// Seconds for the events sent to a child of the window.
double Send(QWidget *window, Kind kind) {
	const auto child = new QWidget(window);
	child->setGeometry(20, 60, 100, 100);
	child->show();
	const auto event = MakeEvent(kind);
	// The clock covers the sending loop alone: the child and the single reused event are ready
	// before it starts.
	const auto start = std::chrono::steady_clock::now();
	for (auto i = 0; i != kEvents; ++i) {
		QCoreApplication::sendEvent(child, event.get());
	}
	const auto elapsed = std::chrono::duration<double>(
		std::chrono::steady_clock::now() - start).count();
	// Deleted here so that the window is left without it; the parent would otherwise keep it until
	// its own end.
	delete child;
	return elapsed;
}

void BM_HelperEventFilter(benchmark::State &state) {
	const auto kind = Kind(state.range(0));
	auto without = 0.;
	auto with = 0.;
	for (auto _ : state) {
		{
			// This scope ends before the framed window is created, so the plain run never shares
			// the application with that window's helper.
			auto plain = Ui::RpWidget();
			plain.resize(640, 480);
			plain.show();
			without += Send(&plain, kind);
		}
		{
			auto framed = Ui::RpWindow();
			framed.setGeometry(QRect(0, 0, 640, 480));
			framed.show();
			with += Send(framed.body(), kind);
		}
		// The reported time is the sum of both runs: 0.1 s and 0.15 s count as 250 ms. The
		// comparison itself is in the counters.
		state.SetIterationTime(with + without);
	}
	// The sums grow over all iterations, hence the division by both counts: 0.3 s over 3 x
	// 1,000,000 events is 100 ns per event.
	state.counters["without_ns_per_event"] = without * 1e9
		/ (double(kEvents) * state.iterations());
	state.counters["with_ns_per_event"] = with * 1e9
		/ (double(kEvents) * state.iterations());
	// Both sums cover equally many events, so no scaling is needed; above 1 the framed window is
	// the slower one.
	state.counters["ratio"] = with / without;
}
BENCHMARK(BM_HelperEventFilter)
	->Arg(int(Kind::MouseMove))
	->Arg(int(Kind::Other))
	->Iterations(3)
	->UseManualTime()
	->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[]) {
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	QApplication app(argc, argv);
	style::startManager(style::Scale());
	auto language = Lang::Instance();
	Lang::SetInstance(&language);
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	// The instance is a local of main, so the pointer to it is cleared before it goes out of
	// scope.
	Lang::SetInstance(nullptr);
	style::stopManager();
	return 0;
}
