#pragma once

#include "core/base_integration.h"

#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace Core {

// What the command line asks for, before it is applied to the globals.
struct CommandLine {
	bool quit = false;
	QStringList sendPaths;
	QString workingDir;
	QString startUrl;
	int configScale = 0;
	bool debug = false;
	bool help = false;
};

// Reads the arguments, the program's own first one included.
[[nodiscard]] CommandLine ParseCommandLine(const QStringList &arguments);

// The options a restart of the program passes on: the working folder (as
// the absolute path given), the interface scale and "-debug".
[[nodiscard]] QStringList RestartArguments(
	const CommandLine &parsed,
	const QString &workingDir);
// What "korvid --help" prints.
[[nodiscard]] QString UsageText();

// The arguments as they may be logged: the value of "-key" is hidden.
[[nodiscard]] QStringList LoggableArguments(const QStringList &arguments);

// UTF-8 when the bytes survive a round trip, else the local encoding.
[[nodiscard]] QString FromUtf8Safe(const char *bytes, int length = -1);

// Qt's argument vector: the program's first argument, and the Wayland
// platform when the session asks for it and QT_QPA_PLATFORM is not set.
[[nodiscard]] std::vector<QByteArray> QtArguments(const char *program);

// The frame of the whole run: arguments, logs, high-DPI set-up and the
// sandbox with its event loop.
class Launcher {
public:
	Launcher(int argc, char *argv[]);
	virtual ~Launcher();

	[[nodiscard]] static std::unique_ptr<Launcher> Create(
		int argc,
		char *argv[]);

	virtual int exec();

	[[nodiscard]] QString argumentsString() const;

protected:
	[[nodiscard]] virtual std::optional<QStringList> readArgumentsHook(
		int argc,
		char *argv[]) const;
	virtual void initHook();
	virtual void initHighDpi();

private:
	void init();
	[[nodiscard]] QStringList readArguments(int argc, char *argv[]) const;
	void prepareSettings();
	void processArguments();
	void initQtMessageLogging();
	int executeApplication();

	int _argc = 0;
	char **_argv = nullptr;
	QStringList _arguments;
	BaseIntegration _baseIntegration;

};

} // namespace Core
