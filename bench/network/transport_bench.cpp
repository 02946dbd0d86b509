// The program's own transport beside Qt's QNetworkAccessManager on the
// same requests: a small body over plain http and over https from a
// loopback server in a process of its own (so that the figures are the
// client's alone), 1, 8, 200 and 500 requests at once, round after round
// on one manager. The server keeps its connections open as servers
// commonly do, so each manager reuses them as it would in use ("close"
// 0); with "close" 1 each request asks for its connection to be closed,
// and both managers make one connection (and one handshake) for each.
// With "managers" 2 the requests go by turns to two managers of a kind,
// as the program's clients each have their own.
//   wall time: the benchmark's real time for one round of requests
//   cpu_ms_per_request: the process's CPU time over the requests
//   threads, descriptors: the most the process had during the rounds,
//     over what it had as it began, before any manager (the connections
//     a manager keeps open between rounds count)
//   peak_mib: the process's peak resident memory during the benchmark
// Run under the usual soft limit of 1,024 descriptors.
#include "Storage/file_download/web_transport.h"
#include "keep_alive_server.h"
#include "support/loopback_http.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace {

constexpr auto kBodySize = 16 * 1024;

[[nodiscard]] double CpuSeconds() {
	auto spec = timespec();
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spec);
	return double(spec.tv_sec) + double(spec.tv_nsec) / 1e9;
}

[[nodiscard]] int Entries(const QString &path) {
	return int(QDir(path).entryList(
		QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

[[nodiscard]] qint64 StatusValue(const QByteArray &name) {
	auto file = QFile("/proc/self/status");
	if (!file.open(QIODevice::ReadOnly)) {
		return 0;
	}
	for (const auto &line : file.readAll().split('\n')) {
		if (line.startsWith(name + ':')) {
			return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong()
				* 1024;
		}
	}
	return 0;
}

void ResetPeakMemory() {
	auto file = QFile("/proc/self/clear_refs");
	if (file.open(QIODevice::WriteOnly)) {
		file.write("5");
	}
}

// The loopback servers, in a child process: "<http port> <https port>"
// and the https server's certificate.
class Servers final {
public:
	Servers() {
		_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
		_process.start(
			QCoreApplication::applicationFilePath(),
			{ "--serve" });
		auto output = QByteArray();
		while (!output.contains("-----END CERTIFICATE-----")) {
			if (!_process.waitForReadyRead(30000)) {
				std::cerr << "The loopback servers did not start." << std::endl;
				std::exit(1);
			}
			output += _process.readAllStandardOutput();
		}
		const auto line = output.left(output.indexOf('\n')).split(' ');
		_http = line.value(0).toInt();
		_https = line.value(1).toInt();
		const auto pem = output.mid(output.indexOf("-----BEGIN"));
		auto configuration = QSslConfiguration::defaultConfiguration();
		configuration.addCaCertificate(QSslCertificate(pem, QSsl::Pem));
		QSslConfiguration::setDefaultConfiguration(configuration);
	}
	~Servers() {
		_process.closeWriteChannel();
		if (!_process.waitForFinished(5000)) {
			_process.kill();
			_process.waitForFinished();
		}
	}

	[[nodiscard]] QString url(bool https, int n) const {
		return QString(https ? "https" : "http")
			+ "://127.0.0.1:"
			+ QString::number(https ? _https : _http)
			+ "/r?n="
			+ QString::number(n);
	}

private:
	QProcess _process;
	int _http = 0;
	int _https = 0;

};

Servers &TheServers() {
	static auto result = Servers();
	return result;
}

int Serve(int argc, char *argv[]) {
	auto application = QCoreApplication(argc, argv);
	const auto body = QByteArray(kBodySize, 'b');
	auto http = test::KeepAliveServer(false, body);
	auto https = test::KeepAliveServer(true, body);
	std::printf(
		"%d %d\n%s",
		int(http.port()),
		int(https.port()),
		test::LoopbackHttpServer::Certificate().toPem().constData());
	std::fflush(stdout);
	// Until the benchmark closes its end.
	auto c = 0;
	while ((c = std::getchar()) != EOF) {
	}
	return 0;
}

int StartThreads = 0;
int StartDescriptors = 0;

enum class Manager {
	Qt,
	Own,
};

void BM_Requests(benchmark::State &state) {
	const auto manager = Manager(state.range(0));
	const auto https = (state.range(1) != 0);
	const auto atOnce = int(state.range(2));
	const auto close = (state.range(3) != 0);
	const auto managers = int(state.range(4));
	auto &servers = TheServers();
	static auto counter = 0;
	auto networks = std::vector<std::unique_ptr<QNetworkAccessManager>>();
	for (auto i = 0; i != managers; ++i) {
		networks.push_back((manager == Manager::Qt)
			? std::make_unique<QNetworkAccessManager>()
			: std::unique_ptr<QNetworkAccessManager>(
				std::make_unique<Storage::NetworkManager>()));
	}
	const auto round = [&] {
		auto left = atOnce;
		auto failed = 0;
		auto loop = QEventLoop();
		for (auto i = 0; i != atOnce; ++i) {
			auto request = QNetworkRequest(QUrl(servers.url(https, ++counter)));
			if (close) {
				request.setRawHeader("Connection", "close");
			}
			const auto reply = networks[i % managers]->get(request);
			QObject::connect(reply, &QNetworkReply::finished, [&, reply] {
				if (reply->error() != QNetworkReply::NoError
					|| reply->readAll().size() != kBodySize) {
					++failed;
				}
				reply->deleteLater();
				if (!--left) {
					loop.quit();
				}
			});
		}
		loop.exec();
		return failed;
	};
	// A first round makes what each manager makes once.
	round();
	auto mostThreads = Entries("/proc/self/task");
	auto mostDescriptors = Entries("/proc/self/fd");
	auto sampler = QTimer();
	QObject::connect(&sampler, &QTimer::timeout, [&] {
		mostThreads = std::max(mostThreads, Entries("/proc/self/task"));
		mostDescriptors = std::max(mostDescriptors, Entries("/proc/self/fd"));
	});
	sampler.start(1);
	ResetPeakMemory();
	const auto before = CpuSeconds();
	auto requests = 0;
	auto failed = 0;
	for (auto _ : state) {
		failed += round();
		requests += atOnce;
	}
	const auto cpu = CpuSeconds() - before;
	sampler.stop();
	state.counters["cpu_ms_per_request"] = cpu * 1000. / std::max(requests, 1);
	state.counters["threads"] = mostThreads - StartThreads;
	state.counters["descriptors"] = mostDescriptors - StartDescriptors;
	state.counters["peak_mib"] = double(StatusValue("VmHWM")) / (1024 * 1024);
	state.counters["failed"] = failed;
}

void Arguments(benchmark::internal::Benchmark *benchmark) {
	benchmark->ArgNames({ "own", "https", "at_once", "close", "managers" });
	for (const auto close : { 0, 1 }) {
		for (const auto https : { 0, 1 }) {
			for (const auto atOnce : { 1, 8, 200, 500 }) {
				for (const auto manager : { Manager::Qt, Manager::Own }) {
					benchmark->Args({ int(manager), https, atOnce, close, 1 });
				}
			}
		}
	}
	// The program's clients each have a manager of their own: two of
	// them at once to one server.
	for (const auto https : { 0, 1 }) {
		for (const auto manager : { Manager::Qt, Manager::Own }) {
			benchmark->Args({ int(manager), https, 500, 0, 2 });
		}
	}
}

BENCHMARK(BM_Requests)
	->Apply(Arguments)
	->Unit(benchmark::kMillisecond)
	->UseRealTime()
	->ComputeStatistics("min", [](const std::vector<double> &values) {
		return *std::min_element(values.begin(), values.end());
	});

} // namespace

int main(int argc, char *argv[]) {
	if (argc > 1 && QByteArray(argv[1]) == "--serve") {
		return Serve(argc, argv);
	}
	auto limit = rlimit();
	if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur > 1024) {
		limit.rlim_cur = 1024;
		setrlimit(RLIMIT_NOFILE, &limit);
	}
	auto application = QCoreApplication(argc, argv);
	TheServers();
	StartThreads = Entries("/proc/self/task");
	StartDescriptors = Entries("/proc/self/fd");
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
