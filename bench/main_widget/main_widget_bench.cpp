// The browse-only guard sees every event of the program: one million
// synthetic events with the guard installed against without, outside and
// inside browse-only mode.
#include "core/application.h"
#include "main_widget/main_widget.h"
#include "support/app_environment/app_environment.h"

#include <QtGui/QMouseEvent>

#include <benchmark/benchmark.h>

namespace {

constexpr auto kEvents = 1'000'000;

class Sink final : public QWidget {
public:
	using QWidget::QWidget;

protected:
	bool event(QEvent *e) override {
		e->accept();
		return true;
	}
};

// Presses and moves in turn on a widget inside the window's close button,
// which the guard lets through after walking up to it.
void Deliver(benchmark::State &state, bool guard, bool browseOnly) {
	auto &settings = Core::App().settings();
	const auto old = settings.usagePolicyState();
	settings.setUsagePolicyState(browseOnly ? 1 : 0);
	auto host = QWidget();
	auto main = std::make_unique<MainWidget>(&host, nullptr);
	if (!guard) {
		main->removeBrowseOnlyGuard();
	}
	// Owned by the main widget.
	const auto close = new QWidget(main.get());
	close->setObjectName("window_close_button");
	const auto target = new Sink(close);
	auto press = QMouseEvent(
		QEvent::MouseButtonPress,
		QPointF(1, 1),
		Qt::LeftButton,
		Qt::LeftButton,
		Qt::NoModifier);
	auto move = QMouseEvent(
		QEvent::MouseMove,
		QPointF(1, 1),
		Qt::NoButton,
		Qt::NoButton,
		Qt::NoModifier);
	for (auto _ : state) {
		for (auto i = 0; i != kEvents; ++i) {
			QCoreApplication::sendEvent(target, (i & 1) ? &move : &press);
		}
	}
	state.SetItemsProcessed(state.iterations() * kEvents);
	main = nullptr;
	settings.setUsagePolicyState(old);
}

void BM_EventsWithoutGuard(benchmark::State &state) {
	Deliver(state, false, false);
}
BENCHMARK(BM_EventsWithoutGuard)->Unit(benchmark::kMillisecond);

void BM_EventsWithGuard(benchmark::State &state) {
	Deliver(state, true, false);
}
BENCHMARK(BM_EventsWithGuard)->Unit(benchmark::kMillisecond);

void BM_EventsWithGuardBrowseOnly(benchmark::State &state) {
	Deliver(state, true, true);
}
BENCHMARK(BM_EventsWithGuardBrowseOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[]) {
	benchmark::Initialize(&argc, argv);
	return test::RunInApplication({ .echoLog = false }, [] {
		benchmark::RunSpecifiedBenchmarks();
		return 0;
	});
}
