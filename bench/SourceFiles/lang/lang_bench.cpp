/*
 * Measures the embedded English strings at three depths: parsing the text alone, loading the file
 * into a language instance, and finding the index of every key. The parser reports each pair to a
 * callback while it is being constructed, so the counter and the list of names are complete on the
 * next line.
 */
#include "lang/lang_file_parser.h"
#include "lang/lang_instance.h"

#include <benchmark/benchmark.h>

#include <QtCore/QFile>

#include <vector>

namespace {

constexpr auto kEnglish = ":/langs/lang.strings";

[[nodiscard]] QByteArray EnglishBytes() {
	// The instance registers the embedded files.
	[[maybe_unused]] const auto instance = Lang::Instance();
	auto file = QFile(kEnglish);
	// A file that does not open yields an empty array, not an error.
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ParseEnglish(benchmark::State &state) {
	const auto content = EnglishBytes();
	for (auto _ : state) {
		auto pairs = 0;
		const auto parser = Lang::FileParser(content, [&](
				QLatin1String,
				const QByteArray &) {
			++pairs;
		});
		benchmark::DoNotOptimize(pairs);
	}
	state.SetBytesProcessed(state.iterations() * content.size());
}
BENCHMARK(ParseEnglish);

// Start-up cost: read, parse, look up and convert every pair.
void LoadEnglish(benchmark::State &state) {
	auto instance = Lang::Instance();
	for (auto _ : state) {
		benchmark::DoNotOptimize(instance.loadFromCustomFile(kEnglish));
	}
}
BENCHMARK(LoadEnglish);

void KeyLookupAllKeys(benchmark::State &state) {
	auto names = std::vector<QByteArray>();
	const auto parser = Lang::FileParser(EnglishBytes(), [&](
			QLatin1String key,
			const QByteArray &) {
		// QLatin1String only views its bytes, so each name is copied to outlast the parsed
		// content.
		names.emplace_back(key.data(), key.size());
	});
	for (auto _ : state) {
		for (const auto &name : names) {
			benchmark::DoNotOptimize(Lang::GetKeyIndex(QLatin1String(name)));
		}
	}
	state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(KeyLookupAllKeys);

} // namespace

BENCHMARK_MAIN();
