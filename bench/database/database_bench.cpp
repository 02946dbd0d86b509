/*
 * Times opening a database, storing batches of label rows in one transaction, and fetching single
 * labels by id out of 1000. Each benchmark works in its own temporary folder, declared before the
 * database so that it is removed only after the database is destroyed.
 */
#include "database/database.h"

#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace Database;

// Index 7 gives the id "7" and the name "K24-7"; the lookup benchmark relies on the id being the
// plain index.
Dao::Label Row(int index) {
	auto row = Dao::Label();
	row.labelId = std::to_string(index);
	row.labelName = "K24-" + std::to_string(index);
	row.width = "50";
	row.height = "20";
	row.previewUrl = "https://res.example.invalid/" + row.labelId + ".png";
	return row;
}

// Opening runs the key derivation on the first statement.
void BM_Open(benchmark::State &state) {
	auto dir = QTemporaryDir();
	for (auto _ : state) {
		// The folder outlives the passes, so only the first one starts with it empty.
		auto database = ::Database::Database({ .workingDir = dir.path() });
		benchmark::DoNotOptimize(database.database());
	}
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

// A catalogue page of label stocks stored in one transaction.
void BM_InsertOrReplaceInTransaction(benchmark::State &state) {
	auto dir = QTemporaryDir();
	auto database = ::Database::Database({ .workingDir = dir.path() });
	auto &db = *database.database();
	const auto count = int(state.range(0));
	for (auto _ : state) {
		db.runTransaction([&] {
			for (auto i = 0; i != count; ++i) {
				// Every pass stores the same ids again, 0 to count - 1.
				db.insertOrReplaceObject(Row(i), kLabelTable);
			}
			return true;
		});
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_InsertOrReplaceInTransaction)->Arg(100)->Arg(1000);

void BM_GetFirstById(benchmark::State &state) {
	auto dir = QTemporaryDir();
	auto database = ::Database::Database({ .workingDir = dir.path() });
	auto &db = *database.database();
	db.runTransaction([&] {
		for (auto i = 0; i != 1000; ++i) {
			db.insertOrReplaceObject(Row(i), kLabelTable);
		}
		return true;
	});
	auto i = 0;
	for (auto _ : state) {
		// The remainder keeps the id among the stored rows: after "999" comes "0" again.
		benchmark::DoNotOptimize(db.getFirstObject<Dao::Label>(
			kLabelTable,
			Orm::Column("labelId") == std::to_string(i++ % 1000)));
	}
}
BENCHMARK(BM_GetFirstById);

} // namespace

BENCHMARK_MAIN();
