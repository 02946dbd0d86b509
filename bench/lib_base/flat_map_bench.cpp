/*
 * Compares finding an int key in base::flat_map and in std::map at 10, 1000 and 100000 entries.
 * Both run through one template over the same seeded keys, so only the container differs.
 */
#include "base/flat_map.h"

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <vector>

namespace {

// Keys 0, 2, 4, ...: the lookups hit and miss in equal parts.
std::vector<int> Lookups(int count) {
	auto engine = std::mt19937(count);
	// The upper bound is included: for 10 entries 21 values are possible, 10 of them present.
	auto distribution = std::uniform_int_distribution<int>(0, 2 * count);
	auto result = std::vector<int>(4096);
	for (auto &key : result) {
		key = distribution(engine);
	}
	return result;
}

template <typename Map>
void Find(benchmark::State &state) {
	const auto count = int(state.range(0));
	auto map = Map();
	for (auto i = 0; i != count; ++i) {
		map.emplace(2 * i, i);
	}
	const auto keys = Lookups(count);
	auto index = std::size_t(0);
	for (auto _ : state) {
		const auto i = map.find(keys[index++ % keys.size()]);
		benchmark::DoNotOptimize(i);
	}
}

void FlatMapFind(benchmark::State &state) {
	Find<base::flat_map<int, int>>(state);
}

void StdMapFind(benchmark::State &state) {
	Find<std::map<int, int>>(state);
}

BENCHMARK(FlatMapFind)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(StdMapFind)->Arg(10)->Arg(1000)->Arg(100000);

} // namespace

BENCHMARK_MAIN();
