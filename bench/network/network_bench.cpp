// Web downloads against a plain network manager, the reply envelope check
// against the bare JSON parse, the event-stream parser by read size, and
// the cloud data: the label list reader against a bare parse, the font
// catalogue file against a plain JSON round trip, and the installed-font
// lookup against one family list; the home page lists: the local list
// from 100 and from 10,000 rows, the cloud list against its bare parse;
// the usage events: a first-run upload body of 10,000 events against its
// JSON alone, and counting an event in a queue of 10,000 rows against an
// empty one.
#include "Data/data_session.h"
#include "Data/data_login_state.h"
#include "Data/data_util.h"
#include "Storage/file_download/web_load_manager.h"
#include "core/application.h"
#include "core/launcher.h"
#include "core/settings_globals.h"
#include "database/database.h"
#include "database/tables.h"
#include "network/data_event_tracking.h"
#include "network/data_font.h"
#include "network/data_font_remote_cache.h"
#include "network/data_label.h"
#include "network/data_login.h"
#include "network/data_print_log.h"
#include "network/event_stream_parser.h"
#include "network/net_event_tracking.h"
#include "util/json_util.h"
#include "support/loopback_http.h"
#include "support/test_application.h"
#include "support/test_integration.h"
#include "ui/main_queue_processor.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QThreadPool>
#include <QtGui/QFontDatabase>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <benchmark/benchmark.h>

namespace {

constexpr auto kBodies = 8;
// One iteration fetches 8 of these at once, 83,886,080 bytes in all, and both download benchmarks
// report their speed from that.
constexpr auto kBodySize = 10 * 1024 * 1024;

test::LoopbackHttpServer &Server() {
	// Built on first use and kept until the program ends. The body is made once and shared by the
	// replies, so the server spends no time producing it anew.
	static auto result = [] {
		auto server = std::make_unique<test::LoopbackHttpServer>();
		const auto body = QByteArray(kBodySize, 'b');
		server->fallback([=](const test::HttpRequest &) {
			auto response = test::HttpResponse();
			response.body = body;
			return response;
		});
		return server;
	}();
	return *result;
}

// Shared by both download benchmarks, so that an address used by one does not come up again in the
// other.
int Counter = 0;

void BM_WebLoadManager(benchmark::State &state) {
	for (auto _ : state) {
		auto loaders = std::vector<std::unique_ptr<webFileLoader>>();
		auto left = kBodies;
		auto loop = QEventLoop();
		for (auto i = 0; i != kBodies; ++i) {
			// New addresses every time: nothing comes from the cache.
			const auto url = Server().url("/body?n=" + QString::number(++Counter));
			auto loader = std::make_unique<webFileLoader>(url, QString(), LoadFromCloudOrLocal, true, 2);
			// Subscribed before start, so no end can be missed. A failed download counts down like
			// a finished one; otherwise the loop below would wait for it forever.
			loader->lifetime().add(loader->updates().start([](rpl::empty_value) {
			}, [&](const FileLoader::Error &) {
				if (!--left) loop.quit();
			}, [&] {
				if (!--left) loop.quit();
			}));
			loader->start();
			// Keeps the loaders alive until the loop has ended; their subscriptions live in their
			// own lifetimes.
			loaders.push_back(std::move(loader));
		}
		loop.exec();
		benchmark::DoNotOptimize(loaders.front()->loadedBytes().size());
	}
	state.SetBytesProcessed(state.iterations() * kBodies * std::int64_t(kBodySize));
}
BENCHMARK(BM_WebLoadManager)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

void BM_PlainNetworkManager(benchmark::State &state) {
	// Made outside the loop, so that its connections can be used again from one iteration to the
	// next.
	auto manager = QNetworkAccessManager();
	for (auto _ : state) {
		auto left = kBodies;
		auto loop = QEventLoop();
		auto sizes = std::vector<int>(kBodies);
		for (auto i = 0; i != kBodies; ++i) {
			const auto url = Server().url("/body?n=" + QString::number(++Counter));
			const auto reply = manager.get(QNetworkRequest(QUrl(url)));
			// reply and i are copied because their scope has ended when the signal comes; the rest
			// outlives loop.exec.
			QObject::connect(reply, &QNetworkReply::finished, [&, reply, i] {
				sizes[i] = reply->readAll().size();
				// Deletion is deferred because the reply is still emitting its signal here.
				reply->deleteLater();
				if (!--left) loop.quit();
			});
		}
		loop.exec();
		benchmark::DoNotOptimize(sizes.front());
	}
	state.SetBytesProcessed(state.iterations() * kBodies * std::int64_t(kBodySize));
}
BENCHMARK(BM_PlainNetworkManager)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

QByteArray Envelope() {
	// Built on the first call; later calls return a copy that shares the same bytes.
	static const auto result = [] {
		auto items = QByteArray();
		for (auto i = 0; i != 10000; ++i) {
			if (i) {
				items += ',';
			}
			items += "{\"typeId\":" + QByteArray::number(i)
				+ ",\"typeName\":\"Model " + QByteArray::number(i)
				+ "\",\"serialNumberPrefix\":\"K" + QByteArray::number(i)
				+ "\",\"imageUrl\":\"https://cdn.example.test/" + QByteArray::number(i) + ".png\"}";
		}
		return "{\"code\":200,\"msg\":\"\",\"data\":[" + items + "]}";
	}();
	return result;
}

void BM_EnvelopeCheck(benchmark::State &state) {
	const auto body = Envelope();
	for (auto _ : state) {
		// Captured by reference and read right after the call, so the callback has to run within
		// parseJson.
		auto count = size_t(0);
		Data::DataUtil::instance()->parseJson(body, [&](const nlohmann::json &data) {
			count = data.size();
		});
		benchmark::DoNotOptimize(count);
	}
	state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_EnvelopeCheck)->Unit(benchmark::kMillisecond);

void BM_BareJsonParse(benchmark::State &state) {
	const auto body = Envelope();
	for (auto _ : state) {
		// The last argument turns exceptions off: malformed text would give a discarded value
		// instead. The size taken below is 3, the members of the envelope.
		const auto json = nlohmann::json::parse(
			body.constData(),
			body.constData() + body.size(),
			nullptr,
			false);
		benchmark::DoNotOptimize(json.size());
	}
	state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond);

QByteArray Stream() {
	static const auto result = [] {
		auto stream = QByteArray();
		auto i = 0;
		while (stream.size() < 1024 * 1024) {
			// Each event has a comment line, which the format ignores, and two data lines, which
			// are joined by a line break into one JSON text. The blank line ends the event, and
			// since the size is checked between events, the stream ends with a whole one.
			stream += ": keep-alive\n"
				"event: status\n"
				"data: {\"status\":\"SCAN\",\n"
				"data: \"info\":\"" + QByteArray::number(++i) + "\"}\n\n";
		}
		return stream;
	}();
	return result;
}

void BM_EventStreamOneRead(benchmark::State &state) {
	const auto stream = Stream();
	for (auto _ : state) {
		// A new parser each time, so no unfinished input is carried over.
		auto parser = Net::EventStreamParser();
		benchmark::DoNotOptimize(parser.feed(stream).size());
	}
	state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(BM_EventStreamOneRead)->Unit(benchmark::kMillisecond);

void BM_EventStreamByteReads(benchmark::State &state) {
	const auto stream = Stream();
	for (auto _ : state) {
		auto parser = Net::EventStreamParser();
		auto events = size_t(0);
		for (auto i = 0; i != stream.size(); ++i) {
			// fromRawData wraps a single byte of the stream without copying it, so the time goes
			// into the parser. Lines and events are spread over many calls, and the events that
			// feed gives back are added up.
			events += parser.feed(QByteArray::fromRawData(stream.constData() + i, 1)).size();
		}
		benchmark::DoNotOptimize(events);
	}
	state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(BM_EventStreamByteReads)->Unit(benchmark::kMillisecond);

QByteArray LabelPage(int rows) {
	// total equals the number of rows, so the reply describes a list that fits into this one page.
	auto result = QByteArray("{\"code\":200,\"msg\":\"success\",\"data\":{\"total\":")
		+ QByteArray::number(rows) + ",\"rows\":[";
	for (auto i = 0; i != rows; ++i) {
		const auto id = QByteArray::number(10000 + i);
		result += (i ? "," : "") + QByteArray("{\"labelId\":") + id
			+ ",\"typeId\":3,\"labelName\":\"K57-" + id + "\",\"machineType\":1,"
			"\"width\":\"50.5\",\"height\":\"30\",\"editTop\":1.5,\"editBottom\":1.5,"
			"\"editLeft\":1,\"editRight\":1,\"previewUrl\":\"https://cdn.korvid.example/labels/"
			+ id + ".png\",\"printBackground\":0,\"labelType\":2,\"direction\":0,"
			"\"sceneType\":\"1\",\"elementSelectColor\":\"#2A9D8F\"}";
	}
	return result + "]}}";
}

void BM_LabelListReader(benchmark::State &state) {
	const auto body = LabelPage(1000);
	for (auto _ : state) {
		benchmark::DoNotOptimize(Data::Label::ReadListReply(body)->labels.size());
	}
	state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_LabelListReader)->Unit(benchmark::kMillisecond);

void BM_LabelListBareParse(benchmark::State &state) {
	const auto body = LabelPage(1000);
	for (auto _ : state) {
		const auto value = nlohmann::json::parse(
			body.constData(),
			body.constData() + body.size());
		benchmark::DoNotOptimize(value.size());
	}
	state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_LabelListBareParse)->Unit(benchmark::kMillisecond);

QJsonArray FontCatalogue() {
	auto result = QJsonArray();
	for (auto type = 1; type <= 20; ++type) {
		auto fonts = QJsonArray();
		for (auto i = 0; i != 99; ++i) {
			auto font = Data::FontData();
			font.totalCount = 250;
			// 99 fonts stay below the step of 1000, so ids do not collide: category 1 has 1000 to
			// 1098 and category 20 has 20000 to 20098, 1980 fonts in all.
			font.fontID = type * 1000 + i;
			font.fontName = QString("Font %1-%2").arg(type).arg(i);
			font.fontTypeID = type;
			font.fontCoverUrl = font.fontPcCoverUrl
				= QString("https://cdn.korvid.example/covers/%1.png").arg(font.fontID);
			font.fontResourceUrl
				= QString("https://cdn.korvid.example/fonts/%1.ttf").arg(font.fontID);
			fonts.append(Data::FontDataToJson(font));
		}
		result.append(QJsonObject{
			{ "fontTypeID", type },
			{ "fontType", QString("Category %1").arg(type) },
			{ "fontList", fonts },
		});
	}
	return result;
}

void BM_FontCacheWriteAndLoad(benchmark::State &state) {
	const auto catalogue = FontCatalogue();
	auto cache = Data::FontRemoteCache();
	QDir().mkpath(Data::Font::FontFolder());
	for (auto _ : state) {
		// Writing and loading are timed together, through the same file each time. The plain round
		// trip below stays in memory, so the gap includes the file access.
		Util::JsonUtil::saveJsonToFile(catalogue, cache.cacheFilePath());
		benchmark::DoNotOptimize(cache.loadCache().size());
	}
}
BENCHMARK(BM_FontCacheWriteAndLoad)->Unit(benchmark::kMillisecond);

void BM_FontCachePlainRoundTrip(benchmark::State &state) {
	const auto catalogue = FontCatalogue();
	for (auto _ : state) {
		const auto bytes = QJsonDocument(catalogue).toJson();
		benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes).array().size());
	}
}
BENCHMARK(BM_FontCachePlainRoundTrip)->Unit(benchmark::kMillisecond);

QStringList Families200() {
	const auto known = QFontDatabase().families();
	auto result = QStringList();
	for (auto i = 0; i != 200; ++i) {
		// Odd indices take an installed family and even ones a missing name, so about half the
		// lookups hit. With 30 families installed, index 31 wraps around to known[1]; with none,
		// all the names are made up.
		result.push_back(known.isEmpty()
			? QString("Family %1").arg(i)
			: (i % 2) ? known[i % known.size()] : QString("Missing %1").arg(i));
	}
	return result;
}

void BM_IsFontDatabaseContains200(benchmark::State &state) {
	const auto names = Families200();
	auto font = Data::Font();
	for (auto _ : state) {
		auto found = 0;
		for (const auto &name : names) {
			found += font.isFontDatabaseContains(name) ? 1 : 0;
		}
		benchmark::DoNotOptimize(found);
	}
}
BENCHMARK(BM_IsFontDatabaseContains200)->Unit(benchmark::kMillisecond);

void BM_OneFamilyList200(benchmark::State &state) {
	const auto names = Families200();
	for (auto _ : state) {
		// The list is fetched once for all 200 names, which is the cost the lookup by name is held
		// against.
		const auto families = QFontDatabase().families();
		auto found = 0;
		for (const auto &name : names) {
			found += families.contains(name) ? 1 : 0;
		}
		benchmark::DoNotOptimize(found);
	}
}
BENCHMARK(BM_OneFamilyList200)->Unit(benchmark::kMillisecond);

void FillLocalTemplates(int rows) {
	const auto database = Database::Database::instance()->database();
	// Emptied first, so the table holds no rows but the requested ones.
	database->deleteObjects(Database::kTemplateRecordTable);
	// One transaction for all the rows instead of one for each, which matters at 10,000. A failed
	// insertion stops the filling and is reported as false.
	database->runTransaction([&] {
		for (auto i = 0; i != rows; ++i) {
			auto row = Database::Dao::TemplateRecord();
			row.isAutoIncrement = true;
			// Differs from row to row, so an order by this value has no ties.
			row.udt = 1'700'000'000 + i;
			row.width = 50;
			row.height = 30;
			row.labelSize = "50mm*30mm";
			row.templateName = "Template " + std::to_string(i);
			row.msgKey = "key " + std::to_string(i);
			row.json = std::string(512, 'j');
			if (!database->insertObject(row, Database::kTemplateRecordTable)) {
				return false;
			}
		}
		return true;
	});
}

void BM_InitLocalTemplates(benchmark::State &state) {
	FillLocalTemplates(int(state.range(0)));
	const auto login = Data::Login::instance();
	auto list = Data::Login::TemplateList();
	for (auto _ : state) {
		login->initLocalTemplates(QString());
		// Reads back the list that the line above has rebuilt; 1 selects the local templates here,
		// 2 the cloud ones in BM_InitCloudTemplates.
		login->getTemplatesData(1, list);
		benchmark::DoNotOptimize(list.size());
	}
	Database::Database::instance()->database()->deleteObjects(
		Database::kTemplateRecordTable);
}
BENCHMARK(BM_InitLocalTemplates)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

QString CloudPage(int rows) {
	auto result = QString("{\"code\":200,\"msg\":\"success\",\"data\":{\"total\":%1,\"rows\":[").arg(rows);
	for (auto i = 0; i != rows; ++i) {
		// %1 stands in several places and the first arg fills them all. %2 is the minute, padded
		// to two digits: row 5 gives 10:05:00 and row 75 wraps to 10:15:00. Both calls bind to
		// this row's text, not to the whole sum.
		result += (i ? "," : "") + QString("{\"templateId\":%1,\"createTime\":\"2026-01-01 10:%2:00\","
			"\"templateName\":\"Cloud %1\",\"imageUrl\":\"https://cdn.korvid.example/t/%1.png\","
			"\"customLabelSize\":\"\",\"labelWidth\":\"50\",\"labelHeight\":\"30\",\"excelFileFlag\":0,"
			"\"labelList\":[{\"labelType\":2,\"width\":\"50\",\"height\":\"30\",\"labelName\":\"K57-%1\"}]}")
			.arg(i).arg(i % 60, 2, 10, QChar('0'));
	}
	return result + "]}}";
}

void BM_InitCloudTemplates(benchmark::State &state) {
	const auto body = CloudPage(100);
	// Hands over the page from memory, whatever the arguments. The hook and the token outlast this
	// function, so both are reset after the loop.
	Data::Login::SetCatalogue({ .keptBody = [=](int, QString, bool) {
		return body;
	} });
	Data::CurrentLogin().setToken("bench-token");
	const auto login = Data::Login::instance();
	auto list = Data::Login::TemplateList();
	for (auto _ : state) {
		login->initCloudTemplates(QString(), false);
		login->getTemplatesData(2, list);
		benchmark::DoNotOptimize(list.size());
	}
	Data::CurrentLogin().setToken(QString());
	Data::Login::SetCatalogue({});
	// Counted in UTF-8, the form the bare parse reads, so the two speeds compare.
	state.SetBytesProcessed(state.iterations() * body.toUtf8().size());
}
BENCHMARK(BM_InitCloudTemplates)->Unit(benchmark::kMicrosecond);

void BM_CloudPageBareParse(benchmark::State &state) {
	const auto body = CloudPage(100).toUtf8();
	for (auto _ : state) {
		const auto value = nlohmann::json::parse(
			body.constData(),
			body.constData() + body.size());
		benchmark::DoNotOptimize(value.size());
	}
	state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_CloudPageBareParse)->Unit(benchmark::kMicrosecond);
[[nodiscard]] QList<Data::EventTrackingData> UsageEvents(int count) {
	auto result = QList<Data::EventTrackingData>();
	for (auto i = 0; i != count; ++i) {
		// The value differs for each i, so no two events are alike; number runs from 1 to 7 and
		// starts again.
		result.push_back({
			.eventType = "text_set_font",
			.eventTypeName = QString::fromUtf8("文本_字体设置"),
			.language = QString::fromUtf8("英语"),
			.system = "LINUX",
			.model = "K57",
			.value = "Font " + QString::number(i),
			.element = QString::fromUtf8("文本"),
			.type = QString::fromUtf8("本地"),
			.number = 1 + (i % 7),
			.time = "2026-12-27",
		});
	}
	return result;
}

void BM_UsageEventsFirstRunBody(benchmark::State &state) {
	const auto events = UsageEvents(10000);
	for (auto _ : state) {
		// Building the JSON is included here, so the difference from BM_UsageEventsJsonOnly is
		// what EncryptBody costs.
		benchmark::DoNotOptimize(Data::PrintLog::EncryptBody(
			Network::EventTracking::EventsJson(events)));
	}
}
BENCHMARK(BM_UsageEventsFirstRunBody)->Unit(benchmark::kMillisecond);

void BM_UsageEventsJsonOnly(benchmark::State &state) {
	const auto events = UsageEvents(10000);
	for (auto _ : state) {
		benchmark::DoNotOptimize(Network::EventTracking::EventsJson(events));
	}
}
BENCHMARK(BM_UsageEventsJsonOnly)->Unit(benchmark::kMillisecond);

// Counting one repeated event with state.range(0) other rows waiting.
void BM_UsageEventCount(benchmark::State &state) {
	// Declared before the database, so the folder is removed after the database is gone; the
	// queue, which is given a pointer to the database, is declared after it and goes before it.
	auto folder = QTemporaryDir();
	auto database = Orm::Database(folder.filePath("events.db").toStdString());
	database.createTable<Database::Dao::EventTrackingRecord>(
		Database::kEventTrackingRecordTable);
	Database::CreateEventTrackingIndex(database);
	auto queue = Data::EventTracking(&database);
	const auto others = UsageEvents(int(state.range(0)));
	database.runTransaction([&] {
		// A copy for each event, because its fixed date is replaced by the queue's current day.
		for (auto event : others) {
			event.time = queue.today();
			queue.updateEventTrackingData(event);
		}
		return true;
	});
	auto event = UsageEvents(1).front();
	// Matches none of the "Font 0", "Font 1" values, so the loop keeps hitting the one row that
	// this event makes for itself.
	event.value = "repeated";
	event.time = queue.today();
	for (auto _ : state) {
		queue.updateEventTrackingData(event);
	}
}
BENCHMARK(BM_UsageEventCount)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
	benchmark::Initialize(&argc, argv);
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	test::EnsureApplication();
	auto folder = QTemporaryDir();
	// The provider installed below reads this global each time it is asked, so the folder has to
	// be set before the database is first used.
	gWorkingDir = QDir(folder.path()).absolutePath() + '/';
	QDir::setCurrent(gWorkingDir);
	Database::SetSettingsProvider([] {
		return Database::Settings{ .workingDir = gWorkingDir };
	});
	static char program[] = "korvid";
	static char *launcherArgv[] = { program, nullptr };
	const auto launcher = Core::Launcher::Create(1, launcherArgv);
	base::Integration::Set(&test::InstallIntegration());
	const auto processor = Ui::MainQueueProcessor();
	// Installed before the application exists, so that its session can be made by this hook;
	// cleared after the application is gone.
	Core::SetApplicationHooks({
		.createSession = []() -> std::unique_ptr<Core::Service> {
			return std::make_unique<Data::Session>();
		},
	});
	{
		auto application = Core::Application(launcher.get());
		benchmark::RunSpecifiedBenchmarks();
	}
	// Tasks still in the pool may use the working folder, so they are waited for before it is
	// removed at the end of main.
	QThreadPool::globalInstance()->waitForDone();
	Core::SetApplicationHooks({});
	benchmark::Shutdown();
	return 0;
}
