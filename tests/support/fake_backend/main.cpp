// The fake back end on 127.0.0.1, for trying the program by hand:
//   korvid_fake_backend [--port 8090] [--unscanned] [--continuous] [--update]
// then start korvid with KORVID_CONNECT_BASE_URL set to the printed address.
#include "support/fake_backend/fake_backend.h"

#include <QtCore/QCommandLineParser>
#include <QtGui/QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[]) {
	// Set before QGuiApplication is built, because its constructor picks the platform plugin. With
	// "offscreen" no display is needed, and a value already in the environment is left alone.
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
	const auto continuous = QCommandLineOption(
		"continuous",
		"The label stock lists also offer a continuous roll (K57-C50).");
	parser.addOption(continuous);
	const auto update = QCommandLineOption(
		"update",
		"The version check offers a newer release (2.0.0).");
	parser.addOption(update);
	parser.process(app);

	auto backEnd = test::FakeBackEnd(quint16(parser.value(port).toUInt()));
	// A port of zero is taken as a failed listen, so the process ends with 1 before it prints an
	// address.
	if (!backEnd.server().port()) {
		std::fprintf(stderr, "Could not listen on 127.0.0.1:%s\n", qUtf8Printable(parser.value(port)));
		return 1;
	}
	backEnd.setVerbose(true);
	if (parser.isSet(unscanned)) {
		// In the server-sent events format a line that starts with a colon is a comment, so this
		// single piece, sent without delay, reports no scan.
		backEnd.setScanPieces({ { ": waiting\n\n", 0 } }, true);
	}
	if (parser.isSet(continuous)) {
		const auto labels = backEnd.origin().toUtf8() + "/files/labels/";
		// Joins the JSON by hand and escapes nothing, so the arguments must not contain quotes or
		// backslashes. The id also names the preview picture: "9003" gives a previewUrl that ends
		// in "/files/labels/9003.png". The type goes out as a number, the width and height as
		// strings.
		const auto stock = [&](
				const QByteArray &id,
				const QByteArray &name,
				int type,
				const QByteArray &width,
				const QByteArray &height) {
			return "{\"labelId\":\"" + id + "\",\"typeId\":1,\"labelType\":"
				+ QByteArray::number(type) + ",\"direction\":0,\"editTop\":1.5,"
				"\"editBottom\":1.5,\"editLeft\":1.5,\"editRight\":1.5,"
				"\"width\":\"" + width + "\",\"height\":\"" + height + "\","
				"\"printBackground\":0,\"labelName\":\"" + name + "\","
				"\"machineType\":\"1\",\"languageType\":\"1\","
				"\"previewUrl\":\"" + labels + id + ".png\",\"sceneType\":\"1\","
				"\"elementSelectColor\":\"#2A9D8F\"}";
		};
		// Built once and used for both the detail and the list, so the two answers agree about the
		// roll.
		const auto roll = stock("9003", "K57-C50", 1, "50", "30");
		backEnd.setLabelDetail("K57-C50", roll);
		backEnd.setLabelTypes("[{\"labelType\":2,\"typeId\":1,\"width\":\"60\","
			"\"height\":\"40\",\"labelSize\":\"60*40mm\"},"
			"{\"labelType\":1,\"typeId\":1,\"width\":\"50\",\"height\":\"30\","
			"\"labelSize\":\"50*30mm\"}]");
		// The whole array is passed, so the two labels of type 2 are spelled out again beside the
		// roll.
		backEnd.setLabelRows("[" + stock("9001", "K57-60x40", 2, "60", "40") + ","
			+ stock("9002", "K57-40x30", 2, "40", "30") + "," + roll + "]");
	}
	if (parser.isSet(update)) {
		backEnd.script("/api/version", test::HttpResponse::Json(
			"{\"code\":200,\"data\":{\"versionNum\":\"2.0.0\","
			"\"note\":\"Faster printing\",\"resourceUrl\":\"\","
			"\"forceUpdate\":0}}"));
	}
	std::printf("Fake back end: %s\n", qUtf8Printable(backEnd.baseUrl()));
	std::printf("Object store: %s (TLS, self-signed)\n", qUtf8Printable(backEnd.store()->endpoint()));
	// Standard output is buffered when it goes to a pipe or a file, and exec() does not return
	// while the server runs, so without the flush the addresses could stay unseen.
	std::fflush(stdout);
	return app.exec();
}
