/*
 * Times the encrypted cache database: replaying a log of 100,000 keys, storing and reading a value
 * of 10 MiB, and compacting a log with repeated keys. The logs are written by hand with
 * WriteBinlog before the database opens them under the same key. The database lives on its own
 * queue, and sync blocks until the queued call has run, which is what makes results captured by
 * reference ready afterwards.
 */
#include "base/random.h"
#include "crl/crl_object_async.h"
#include "storage/cache/storage_cache_compactor.h"
#include "storage/cache/storage_cache_database_object.h"
#include "storage/storage_encrypted_file.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include "bench_wait.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Storage::Cache;
using namespace Storage::Cache::details;
using Storage::File;

[[nodiscard]] Storage::EncryptionKey MakeKey() {
	auto bytes = std::vector<bytes::type>(Storage::EncryptionKey::kSize);
	base::RandomFill(bytes::span(bytes));
	return Storage::EncryptionKey(std::move(bytes));
}

// A binlog of version 0 with the given stores of keys 0..count-1, each
// written rounds times; no value files.
void WriteBinlog(
		const QString &base,
		const Storage::EncryptionKey &key,
		int count,
		int rounds) {
	auto file = File();
	if (file.open(base + "/0/binlog", File::Mode::Write, key)
		!= File::Result::Success) {
		return;
	}
	const auto now = GetUnixtime(Clock::System());
	auto header = BasicHeader();
	header.flags.set(BasicHeader::kTrackEstimatedTime);
	header.systemTime = now;
	(void)file.write(AsBytes(header));
	auto records = std::vector<StoreWithTime>(count);
	// Each round writes the same keys again, so a later round supersedes the earlier one: 16384
	// keys in 2 rounds give 32768 records, half of them outdated.
	for (auto round = 0; round != rounds; ++round) {
		for (auto i = 0; i != count; ++i) {
			auto &record = records[i];
			record = StoreWithTime();
			record.setSize(100);
			record.place[0] = std::uint8_t(i);
			record.key = Key{ std::uint64_t(i), 1 };
			record.setTime({ std::uint64_t(now), now });
		}
		(void)file.write(bytes::span(
			reinterpret_cast<bytes::type*>(records.data()),
			records.size() * sizeof(StoreWithTime)));
	}
}

using Object = crl::object_on_queue<DatabaseObject>;

[[nodiscard]] Error Open(Object &object, const Storage::EncryptionKey &key) {
	auto result = Error();
	object.sync([&](DatabaseObject &that) {
		// open takes its key as an rvalue, and the caller needs its own for the next object. The
		// callback has to run within open, as result is returned right after sync.
		auto copy = key;
		that.open(std::move(copy), [&](Error error) { result = error; });
	});
	return result;
}

void BM_ReplayOf100000Keys(benchmark::State &state) {
	auto dir = QTemporaryDir();
	const auto key = MakeKey();
	WriteBinlog(dir.path(), key, 100'000, 1);
	for (auto _ : state) {
		auto object = Object(dir.path(), Settings());
		if (Open(object, key).type != Error::Type::None) {
			state.SkipWithError("open failed");
			break;
		}
		object.sync([](DatabaseObject &that) { that.close(nullptr); });
	}
}
// The work runs on the object's queue, which the calling thread's CPU time would not show, hence
// real time.
BENCHMARK(BM_ReplayOf100000Keys)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PutGet10MiB(benchmark::State &state) {
	auto dir = QTemporaryDir();
	const auto key = MakeKey();
	auto object = Object(dir.path(), Settings());
	if (Open(object, key).type != Error::Type::None) {
		state.SkipWithError("open failed");
		return;
	}
	auto value = QByteArray(10 * 1024 * 1024, 'v');
	const auto put = (state.range(0) == 0);
	auto round = 0;
	// Stored before the loop so that the reading variant finds the value from its first iteration.
	object.sync([&](DatabaseObject &that) {
		that.put(Key{ 1, 1 }, TaggedValue(QByteArray(value), 0), nullptr);
	});
	for (auto _ : state) {
		object.sync([&](DatabaseObject &that) {
			if (put) {
				// Makes each stored value differ from the one before. If the database still shares
				// the bytes, this write copies the 10 MiB first.
				value[0] = char(++round);
				that.put(Key{ 1, 1 }, TaggedValue(QByteArray(value), 0), nullptr);
			} else {
				that.get(Key{ 1, 1 }, [&](TaggedValue &&result) {
					benchmark::DoNotOptimize(result.bytes.size());
				});
			}
		});
	}
	state.SetBytesProcessed(state.iterations() * value.size());
	object.sync([](DatabaseObject &that) { that.close(nullptr); });
}
BENCHMARK(BM_PutGet10MiB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening a binlog with every key stored twice starts a compaction, which
// reads the keys in chunks of 16384; measured until it has been installed.
void BM_CompactionOfChunks(benchmark::State &state) {
	const auto count = int(state.range(0));
	const auto key = MakeKey();
	auto settings = Settings();
	settings.compactExcessThreshold = 48;
	for (auto _ : state) {
		state.PauseTiming();
		auto dir = QTemporaryDir();
		WriteBinlog(dir.path(), key, count, 2);
		const auto path = dir.path() + "/0/binlog";
		const auto original = QFile(path).size();
		state.ResumeTiming();

		auto object = Object(dir.path(), settings);
		if (Open(object, key).type != Error::Type::None) {
			state.SkipWithError("open failed");
			break;
		}
		// The compacted log drops the repeated records and so is smaller than the original; the
		// check for the temporary file waits until it has taken the log's place.
		bench::SpinUntil("the compaction's end", [&] {
			return QFile(path).size() < original
				&& !QFile::exists(dir.path() + "/0/binlog-temp");
		}, std::chrono::microseconds(200));
		object.sync([](DatabaseObject &that) { that.close(nullptr); });
	}
}
// Exactly one chunk of keys, then four.
BENCHMARK(BM_CompactionOfChunks)
	->Arg(16 * 1024)
	->Arg(4 * 16 * 1024)
	->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
