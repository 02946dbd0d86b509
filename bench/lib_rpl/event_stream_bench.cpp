#include "rpl/event_stream.h"

#include <benchmark/benchmark.h>

namespace {

// One fire of an int to the given number of consumers; with none the
// stream has never been subscribed to.
void FireToConsumers(benchmark::State &state) {
	auto stream = rpl::event_stream<int>();
	auto lifetime = rpl::lifetime();
	auto sum = 0u;
	for (auto i = 0; i != state.range(0); ++i) {
		stream.events() | rpl::start_with_next([&](unsigned value) {
			sum += value;
		}, lifetime);
	}
	auto value = 0u;
	for (auto _ : state) {
		stream.fire_copy(int(value++ & 0xFF));
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(FireToConsumers)->Arg(0)->Arg(1)->Arg(100);

} // namespace

BENCHMARK_MAIN();
