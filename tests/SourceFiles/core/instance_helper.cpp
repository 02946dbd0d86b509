// The program's start-up with a recording main window, for the tests of
// the single-instance channel and the start-up benchmark. Opened paths and
// activations are appended to "events.txt" in the working folder; with
// KORVID_QUIT_WHEN_STARTED set the program quits once its loop runs.
#include "core/application.h"
#include "core/launcher.h"
#include "core/sandbox.h"
#include "core/settings_globals.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>

namespace {

void Record(const QString &line) {
	auto file = QFile(gWorkingDir + "events.txt");
	if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
		file.write((line + '\n').toUtf8());
	}
}

class RecordingWindow final : public Core::MainWindowHandle {
public:
	void activate() override {
		Record("activate");
	}
	void openFile(const QString &path) override {
		Record("open " + path);
	}
	QWidget *widget() override {
		return nullptr;
	}
};

} // namespace

int main(int argc, char *argv[]) {
	Core::SetApplicationHooks({
		.createMainWindow = [] {
			Record("window");
			if (qEnvironmentVariableIsSet("KORVID_QUIT_WHEN_STARTED")) {
				QTimer::singleShot(0, [] { Core::Quit(); });
			}
			return std::make_unique<RecordingWindow>();
		},
	});
	return Core::Launcher::Create(argc, argv)->exec();
}
