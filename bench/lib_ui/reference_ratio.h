#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

namespace bench {

// Seconds per call of a reference implementation, measured once per key
// for at least a quarter of a second.
template <typename Call>
[[nodiscard]] double ReferenceSeconds(const std::string &key, Call &&call) {
	static auto measured = std::map<std::string, double>();
	if (const auto i = measured.find(key); i != measured.end()) {
		return i->second;
	}
	using Clock = std::chrono::steady_clock;
	const auto start = Clock::now();
	auto calls = 0;
	auto elapsed = std::chrono::duration<double>();
	do {
		call();
		++calls;
		elapsed = Clock::now() - start;
	} while (calls < 3 || elapsed.count() < 0.25);
	return measured[key] = elapsed.count() / calls;
}

// Runs the benchmark loop and reports how many times faster than the
// reference one iteration is.
template <typename Call>
void RunAgainstReference(
		benchmark::State &state,
		double referenceSeconds,
		Call &&call) {
	using Clock = std::chrono::steady_clock;
	const auto start = Clock::now();
	for (auto _ : state) {
		call();
	}
	const auto elapsed = std::chrono::duration<double>(Clock::now() - start);
	if (state.iterations() > 0 && elapsed.count() > 0.) {
		const auto seconds = elapsed.count() / double(state.iterations());
		state.counters["x_reference"] = referenceSeconds / seconds;
		state.counters["ms_reference"] = referenceSeconds * 1000.;
	}
}

} // namespace bench
