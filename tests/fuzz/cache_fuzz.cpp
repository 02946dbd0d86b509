// A cache database folder: the binlog of its current version is replayed
// when the database opens, and the database is used afterwards. The input
// is the binlog's decrypted data; its mode picks time tracking.
#include "fuzz_support.h"

#include "base/concurrent_timer.h"
#include "cache_test_support.h"
#include "storage/storage_encrypted_file.h"
#include "ui/main_queue_processor.h"

#include <QtCore/QDir>

#include <limits>

namespace {

using namespace test::cache;

[[nodiscard]] Settings SettingsFor(bool tracking) {
	auto result = FastSettings();
	result.trackEstimatedTime = tracking;
	result.maxDataSize = 4096;
	return result;
}

template <typename Record>
[[nodiscard]] QByteArray Raw(const Record &record) {
	return QByteArray(reinterpret_cast<const char*>(&record), sizeof(record));
}

void WriteSeeds(const QString &folder) {
	auto clock = ManualClock();
	const auto key = MakeKey(1);
	for (const auto tracking : { false, true }) {
		const auto path = fuzz::FreshFolder() + "cache";
		{
			auto engine = Engine(path, SettingsFor(tracking), clock.clock());
			engine.open(key);
			for (auto i = 0; i != 4; ++i) {
				engine.put(Key{ 1, std::uint64_t(i) }, Bytes(10 + i, char('a' + i)), std::uint8_t(i));
			}
			engine.put(Key{ 1, 1 }, Bytes(20, 'n'));
			engine.remove(Key{ 1, 2 });
			engine.copy(Key{ 1, 0 }, Key{ 2, 0 });
			engine.move(Key{ 1, 3 }, Key{ 2, 3 });
			clock.seconds += 3600;
			(void)engine.get(Key{ 1, 0 });
			engine.close();
		}
		fuzz::Seed(
			folder,
			tracking ? "binlog_timed" : "binlog",
			tracking ? 1 : 0,
			ReadBinlogData(path + "/0/binlog", key));
	}

	// A use time near the 64-bit limit once made the clock's sums wrap:
	// 48 bytes of binlog, a header and an access record of one key.
	auto header = BasicHeader();
	header.flags.set(BasicHeader::kTrackEstimatedTime);
	header.systemTime = clock.seconds;
	const auto far = std::numeric_limits<std::uint64_t>::max() - 5;
	fuzz::Seed(folder, "far_time", 1, Raw(header)
		+ Raw(MultiAccess({ far, clock.seconds }, 1))
		+ Raw(Key{ 1, 0 }));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds, [] {
		static const auto processor = Ui::MainQueueProcessor();
		static const auto timers = base::ConcurrentTimerEnvironment();
	});
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, 2);
	static auto clock = ManualClock();
	static const auto key = MakeKey(1);
	const auto path = fuzz::FreshFolder() + "cache";
	QDir().mkpath(path + "/0");
	{
		auto file = Storage::File();
		if (file.open(path + "/0/binlog", Storage::File::Mode::Write, key)
			!= Storage::File::Result::Success) {
			return 0;
		}
		// Whole blocks, as the engine writes them; zeros end the records.
		auto bytes = input.data;
		bytes.append(QByteArray((16 - bytes.size() % 16) % 16, char(0)));
		(void)file.write(bytes::make_detached_span(bytes));
	}
	auto engine = Engine(path, SettingsFor(input.mode != 0), clock.clock());
	if (engine.open(key).type != Error::Type::None) {
		return 0;
	}
	(void)engine.get(Key{ 1, 0 });
	(void)engine.put(Key{ 3, 3 }, Bytes(16, 'p'));
	(void)engine.stats();
	engine.waitForCleaner();
	engine.close();
	return 0;
}
