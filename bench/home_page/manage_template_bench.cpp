// The administrators' template list: one load of 999 and of 9999 rows from
// a loopback back end, from the request to the end item.
#include "home_page/manage_template.h"
#include "support/loopback_http.h"

#include <QtCore/QByteArray>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "bench_wait.h"

#include <benchmark/benchmark.h>

namespace {

// Builds the whole reply as text, with total equal to the number of rows. Ids start at 10000, so
// none is negative and no row can be taken for the end item.
[[nodiscard]] QByteArray ListReply(int count) {
	auto rows = QByteArray("[");
	for (auto i = 0; i != count; ++i) {
		if (i) {
			rows += ',';
		}
		rows += "{\"templateId\":" + QByteArray::number(10000 + i)
			+ ",\"templateName\":\"Shelf price " + QByteArray::number(i)
			+ "\",\"typeName\":\"Retail\",\"createTime\":\"2026-03-01 10:00:00\","
			"\"width\":\"40\",\"height\":\"30mm\",\"labelSize\":\"40*30mm\","
			"\"imageUrl\":\"https://files.korvid.example/scene/"
			+ QByteArray::number(i) + ".png\",\"labelList\":[{\"labelId\":3001,"
			"\"labelName\":\"Shelf 40x30\",\"width\":\"40\",\"height\":\"30\"}]}";
	}
	rows += ']';
	return "{\"code\":200,\"msg\":\"success\",\"data\":{\"total\":"
		+ QByteArray::number(count) + ",\"rows\":" + rows + "}}";
}

void BM_AdminListLoad(benchmark::State &state) {
	const auto count = int(state.range(0));
	auto server = test::LoopbackHttpServer();
	const auto reply = ListReply(count);
	// The lambda keeps its own copy of the reply, built once before the timing, so serving a
	// request does not include making the JSON.
	server.route("/api/template/listTemplate", [=](const test::HttpRequest &) {
		return test::HttpResponse::Json(reply);
	});
	const auto previous = qgetenv("KORVID_CONNECT_BASE_URL");
	qputenv("KORVID_CONNECT_BASE_URL", (server.origin() + "/api").toUtf8());

	auto service = Util::ManageTemplate();
	// The benchmark's thread blocks in wait_for and runs no event loop, so items have to arrive on
	// another thread; hence the atomic counter and the mutex around the end flag.
	auto rows = std::atomic<int>(0);
	auto mutex = std::mutex();
	auto endedChanged = std::condition_variable();
	auto ended = false;
	auto lifetime = rpl::lifetime();
	service.noticEvent(
	) | rpl::start_with_next([&](Util::ManageTemplate::TemplateListItem item) {
		// A negative templateId marks the end of a load; every other item counts as one row.
		if (item.templateId < 0) {
			const auto lock = std::lock_guard(mutex);
			ended = true;
			endedChanged.notify_one();
		} else {
			++rows;
		}
	}, lifetime);
	for (auto _ : state) {
		rows = 0;
		ended = false;
		service.initData(QString());
		{
			const auto deadline = bench::Deadline("the end of the admin list's load");
			auto lock = std::unique_lock(mutex);
			// The predicate covers an end item that came before the wait began, as well as
			// spurious wakeups; false means the time ran out.
			if (!endedChanged.wait_for(lock, deadline.left(), [&] { return ended; })) {
				bench::WaitFailed(deadline.what(), deadline.limit());
			}
		}
		if (rows.load() != count) {
			state.SkipWithError("rows missing");
			// SkipWithError does not leave the loop by itself, so the break is needed.
			break;
		}
	}
	// The end item can arrive while its task is still finishing, so the count must reach 0 before
	// the subscription and the locals it refers to go away.
	bench::SpinUntil("the end of the admin list's tasks", [] {
		return Util::ManageTemplate::RunningTasks() == 0;
	});
	lifetime.destroy();
	qputenv("KORVID_CONNECT_BASE_URL", previous);
	state.SetItemsProcessed(state.iterations() * count);
	state.SetBytesProcessed(state.iterations() * reply.size());
}
// Real time decides the iterations, because this thread mostly sleeps during a load and its CPU
// time would say little.
BENCHMARK(BM_AdminListLoad)
	->Arg(999)
	->Arg(9999)
	->Unit(benchmark::kMillisecond)
	->UseRealTime();

} // namespace
