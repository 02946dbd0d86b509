// The fake back end on 127.0.0.1, for trying the program by hand:
//   korvid_fake_backend [--port 8090]
// then start korvid with KORVID_CONNECT_BASE_URL set to the printed address.
#include "support/fake_backend/fake_backend.h"

#include <QtCore/QCommandLineParser>
#include <QtGui/QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[]) {
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	auto app = QGuiApplication(argc, argv);
	QCoreApplication::setApplicationName("korvid_fake_backend");
	auto parser = QCommandLineParser();
	parser.setApplicationDescription("A fake Korvid back end on 127.0.0.1.");
	parser.addHelpOption();
	const auto port = QCommandLineOption(
		"port",
		"Port to listen on (default 8090).",
		"port",
		"8090");
	parser.addOption(port);
	const auto unscanned = QCommandLineOption(
		"unscanned",
		"QR codes are never scanned (the e-mail login can be tried).");
	parser.addOption(unscanned);
	parser.process(app);

	auto backEnd = test::FakeBackEnd(quint16(parser.value(port).toUInt()));
	if (!backEnd.server().port()) {
		std::fprintf(stderr, "Could not listen on 127.0.0.1:%s\n", qUtf8Printable(parser.value(port)));
		return 1;
	}
	backEnd.setVerbose(true);
	if (parser.isSet(unscanned)) {
		backEnd.setScanPieces({ { ": waiting\n\n", 0 } }, true);
	}
	std::printf("Fake back end: %s\n", qUtf8Printable(backEnd.baseUrl()));
	std::printf("Object store: %s (TLS, self-signed)\n", qUtf8Printable(backEnd.store()->endpoint()));
	std::fflush(stdout);
	return app.exec();
}
