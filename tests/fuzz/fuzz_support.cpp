/*
 * Sets up the process that the fuzz targets run in, and handles their inputs and files. Initialize
 * has to come first, because it creates the temporary folder that FreshFolder works in. Seed and
 * Split are two halves of one format: Seed puts the mode in front of the data as one byte, and
 * Split takes it off again.
 */
#include "fuzz_support.h"

#include "base/integration.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkProxy>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {
namespace {

class QuietIntegration final : public base::Integration {
public:
	QuietIntegration() : base::Integration(0, nullptr) {
	}
	// Runs the callback at once, on the caller's stack.
	void enterFromEventLoop(base::unique_function<void()> &&method) override {
		method();
	}
	bool logSkipDebug() override {
		return true;
	}
	void logMessageDebug(const QString &) override {
	}
	void logMessage(const QString &) override {
	}
};

void QuietMessages(QtMsgType, const QMessageLogContext &, const QString &) {
}

std::unique_ptr<QTemporaryDir> Folder;

} // namespace

void Initialize(
		const SeedWriter &seeds,
		const std::function<void()> &prepare) {
	// Qt reads the platform name while QApplication is constructed, so this has to be set before
	// that.
	qputenv("QT_QPA_PLATFORM", "offscreen");
	if (qEnvironmentVariableIsEmpty("KORVID_FUZZ_VERBOSE")) {
		qInstallMessageHandler(QuietMessages);
	}
	static auto integration = QuietIntegration();
	base::Integration::Set(&integration);
	// QApplication keeps a reference to argc and uses argv for its whole life, so both are static.
	static auto argc = 1;
	static char name[] = "korvid_fuzz";
	static char *argv[] = { name, nullptr };
	// Kept for the life of the process, as the program keeps its own.
	static const auto application = new QApplication(argc, argv);
	(void)application;
	// A request that a reader starts goes nowhere: to a closed local port.
	QNetworkProxy::setApplicationProxy(
		QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 9));
	Folder = std::make_unique<QTemporaryDir>();
	if (!Folder->isValid()) {
		std::fprintf(stderr, "fuzz: no temporary folder\n");
		std::exit(1);
	}
	// By now the application and the folder exist, so prepare and the seed writers may use both.
	if (prepare) {
		prepare();
	}
	const auto seedsFolder = qEnvironmentVariable("KORVID_FUZZ_SEEDS");
	if (!seedsFolder.isEmpty()) {
		QDir().mkpath(seedsFolder);
		seeds(seedsFolder);
		std::exit(0);
	}
}

Input Split(const std::uint8_t *data, std::size_t size, int modes) {
	// An empty input has no mode byte to read and becomes mode 0 with no data.
	if (!size) {
		return {};
	}
	// With modes = 3, the bytes 05 41 42 give mode 2 and the data "AB".
	return {
		.mode = int(data[0] % modes),
		.data = QByteArray(
			reinterpret_cast<const char*>(data + 1),
			int(size - 1)),
	};
}

void Seed(
		const QString &folder,
		const QString &name,
		int mode,
		const QByteArray &data) {
	WriteFile(folder + '/' + name, char(mode) + data);
}

QString FreshFolder() {
	const auto path = Folder->path() + "/input";
	QDir(path).removeRecursively();
	QDir().mkpath(path);
	// The slash at the end lets callers append a bare file name.
	return path + '/';
}

void WriteFile(const QString &path, const QByteArray &bytes) {
	auto file = QFile(path);
	// A short write counts as a failure too.
	if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
		std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
		std::exit(1);
	}
}

QByteArray ReadFile(const QString &path) {
	auto file = QFile(path);
	// A file that cannot be opened reads the same as an empty one.
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace fuzz
