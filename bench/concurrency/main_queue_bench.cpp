#include "crl/crl.h"
#include "support/test_application.h"
#include "ui/main_queue_processor.h"

#include <QtCore/QCoreApplication>

#include "bench_wait.h"

#include <benchmark/benchmark.h>

namespace {

// A burst of posts from the GUI thread, drained by the processor's one
// wake-up event.
void OnMainBurst(benchmark::State &state) {
	test::EnsureApplication();
	static const auto processor = new Ui::MainQueueProcessor();
	(void)processor;

	const auto count = int(state.range(0));
	for (auto _ : state) {
		auto done = 0;
		for (auto i = 0; i != count; ++i) {
			crl::on_main([&] { ++done; });
		}
		bench::ProcessEventsUntil(
			"the calls on the main thread",
			[&] { return done == count; },
			QEventLoop::AllEvents,
			0);
		benchmark::DoNotOptimize(done);
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(OnMainBurst)->Arg(10'000);

} // namespace

BENCHMARK_MAIN();
