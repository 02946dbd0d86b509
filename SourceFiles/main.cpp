// Korvid Label Design.
//
// Until the application core and the main window are built, the program
// shows a plain window that names the program and its version.
#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[]) {
	QApplication app(argc, argv);
	QApplication::setApplicationName(QStringLiteral("Korvid Label Design"));

	QLabel window(QStringLiteral("Korvid Label Design %1").arg(QStringLiteral(KORVID_VERSION)));
	window.setAlignment(Qt::AlignCenter);
	window.resize(480, 240);
	window.setWindowTitle(QApplication::applicationName());
	window.show();
	return app.exec();
}
