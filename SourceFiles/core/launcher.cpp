/*
 * Takes the program from main to the running application and cleans up after it. The command line
 * is first turned into a QStringList, then parsed into a CommandLine whose fields are copied to
 * the global settings. After that come logging, crash reports and the Qt scaling setup, and last
 * the Sandbox, whose result becomes the exit code. The order in exec matters, since later steps
 * use the working directory and settings that earlier ones fix. The parsing helpers use no
 * Launcher state and can be called on their own.
 */
#include "core/launcher.h"

#include "base/assertion.h"
#include "base/logs.h"
#include "base/platform/base_platform_file_utilities.h"
#include "core/core_settings.h"
#include "core/crash_reports.h"
#include "core/runtime_config.h"
#include "core/sandbox.h"
#include "core/settings_globals.h"
#include "logs.h"
#include "platform/linux/launcher_linux.h"
#include "ui/main_queue_processor.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtGui/QGuiApplication>

#include <cstring>

namespace Core {
namespace {

// In characters. Longer values are cut, while option names are looked up in the uncut argument.
constexpr auto kMaxValueLength = 8192;
constexpr auto kKeyOption = "-key";

// How many of the following arguments an option takes: none, exactly the next one, or all that
// remain.
enum class Arity {
	None,
	One,
	All,
};

struct Option {
	const char *name;
	Arity arity;
};

constexpr Option kOptions[] = {
	{ "-debug", Arity::None },
	{ "-autostart", Arity::None },
	{ "-fixprevious", Arity::None },
	{ "-cleanup", Arity::None },
	{ "-noupdate", Arity::None },
	{ "-tosettings", Arity::None },
	{ "-startintray", Arity::None },
	{ "-quit", Arity::None },
	{ "-sendpath", Arity::All },
	{ "-workdir", Arity::One },
	{ "--", Arity::One },
	{ "-scale", Arity::One },
	{ kKeyOption, Arity::One },
	{ "--help", Arity::None },
	{ "-help", Arity::None },
	{ "-h", Arity::None },
};

// Exact and case-sensitive, so "-Debug" is unknown. The result points into the static table and
// stays valid.
const Option *FindOption(const QString &argument) {
	const auto bytes = argument.toLatin1();
	for (const auto &option : kOptions) {
		if (bytes == option.name) {
			return &option;
		}
	}
	return nullptr;
}

// The file must exist already; a relative path is resolved against the current directory. The
// suffix may be in any case, as in "A.KORVID".
bool IsSendableFile(const QString &path) {
	const auto info = QFileInfo(path);
	return info.isFile()
		&& !info.suffix().compare("korvid", Qt::CaseInsensitive);
}

QtMessageHandler PreviousQtHandler = nullptr;

void QtMessageHandlerWithTime(
		QtMsgType type,
		const QMessageLogContext &context,
		const QString &message) {
	// Nothing is passed on while debug logging is enabled. The pointer is null until
	// initQtMessageLogging has stored the earlier handler.
	if (!Logs::DebugEnabled() && PreviousQtHandler) {
		const auto time = QDateTime::currentDateTime().toString(
			"yyyy-MM-dd hh:mm:ss.zzz");
		PreviousQtHandler(type, context, time + ' ' + message);
	}
}

} // namespace

CommandLine ParseCommandLine(const QStringList &arguments) {
	auto values = QMap<QByteArray, QStringList>();
	auto extraFiles = QStringList();
	const Option *waiting = nullptr;
	for (auto i = 0; i != arguments.size(); ++i) {
		const auto value = arguments[i].left(kMaxValueLength);
		// The value is taken whatever it looks like: "-workdir -debug" names a directory "-debug"
		// and does not switch debugging on. When an option is repeated, the last value wins.
		if (waiting && waiting->arity == Arity::One) {
			values[waiting->name] = QStringList{ value };
			waiting = nullptr;
		} else if (waiting && waiting->arity == Arity::All) {
			// waiting is not cleared here, so everything after "-sendpath" is a path, including
			// words that look like options.
			values[waiting->name].push_back(value);
		} else if (const auto option = FindOption(arguments[i])) {
			// The empty entry records that the option was seen, which is all that flags need. An
			// option left without its value at the end of the line reads as an empty string.
			values[option->name] = QStringList();
			waiting = (option->arity == Arity::None) ? nullptr : option;
		} else if (i > 0
			&& !arguments[i].startsWith('-')
			&& IsSendableFile(arguments[i])) {
			// The program's own name, unknown options and words that are not label files are
			// dropped silently.
			extraFiles.push_back(value);
		}
	}

	auto result = CommandLine();
	result.quit = values.contains("-quit");
	result.debug = values.contains("-debug");
	result.help = values.contains("--help")
		|| values.contains("-help")
		|| values.contains("-h");
	// Explicit paths come before loose files, whatever their order on the command line.
	result.sendPaths = values.value("-sendpath") + extraFiles;
	result.workingDir = values.value("-workdir").join(QString());
	result.startUrl = values.value("--").join(QString());
	const auto scale = values.value("-scale");
	if (!scale.isEmpty()) {
		const auto number = scale.front().toInt(nullptr, 10);
		// 0 stands for no choice: "-scale 150" gives 150, while "-scale 30" and "-scale abc" both
		// give 0, and RestartArguments then leaves the option out.
		result.configScale = (number >= 50 && number <= 300) ? number : 0;
	}
	return result;
}

QStringList RestartArguments(
		const CommandLine &parsed,
		const QString &workingDir) {
	auto result = QStringList();
	// The parsed directory just tells that one was asked for; the directory in effect is what gets
	// passed on. Files, the start url and "-quit" are left out, so a restart does not repeat them.
	if (!parsed.workingDir.isEmpty() && !workingDir.isEmpty()) {
		result << "-workdir" << workingDir;
	}
	if (parsed.configScale) {
		result << "-scale" << QString::number(parsed.configScale);
	}
	if (parsed.debug) {
		result << "-debug";
	}
	return result;
}

QString UsageText() {
	return QStringLiteral(
		"Usage: korvid [-workdir DIR] [-scale 50..300] [-quit]"
		" [file.korvid ...]\n"
		"\n"
		"Korvid Label Design: designs labels and prints them on USB and"
		" Bluetooth label printers.\n"
		"\n"
		"  -workdir DIR    keep settings, databases, templates and logs in"
		" DIR\n"
		"                  (default $XDG_DATA_HOME/Editor, else"
		" ~/.local/share/Editor)\n"
		"  -scale N        interface scale in percent, 50 to 300\n"
		"  -quit           ask the running instance to quit\n"
		"  file.korvid     open label files; a running instance takes"
		" them over\n"
		"  --help, -h      print this text and exit\n");
}

QStringList LoggableArguments(const QStringList &arguments) {
	auto result = arguments;
	for (auto i = 1; i < result.size(); ++i) {
		// Looks at the untouched input, not at the masked copy, so in "-key -key x" both the
		// second "-key" and "x" are hidden.
		if (arguments[i - 1] == kKeyOption) {
			result[i] = "***";
		}
	}
	return result;
}

// A negative length means that the bytes end with a zero, and it is measured here. Null or zero
// length gives an empty string.
QString FromUtf8Safe(const char *bytes, int length) {
	if (!bytes || !length) {
		return QString();
	}
	if (length < 0) {
		length = int(std::strlen(bytes));
	}
	// Wraps the bytes without copying them, which is enough because the returned string has its
	// own storage.
	const auto raw = QByteArray::fromRawData(bytes, length);
	const auto result = QString::fromUtf8(raw);
	// Invalid UTF-8 shows up in the round trip: a lone byte E9 decodes to the replacement
	// character, which encodes back as EF BF BD, so the text is read in the local encoding
	// instead.
	return (result.toUtf8() == raw) ? result : QString::fromLocal8Bit(raw);
}

// Qt receives the program name and perhaps a platform choice, not the user's arguments, so it
// cannot act on them itself. A platform set in QT_QPA_PLATFORM takes precedence over the Wayland
// detection.
std::vector<QByteArray> QtArguments(const char *program) {
	auto result = std::vector<QByteArray>{ QByteArray(program) };
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
		&& (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
			|| qgetenv("XDG_SESSION_TYPE") == "wayland")) {
		result.push_back("-platform");
		result.push_back("wayland");
	}
	return result;
}

Launcher::Launcher(int argc, char *argv[])
: _argc(argc)
, _argv(argv)
, _baseIntegration(argc, argv) {
	// Registers the address of a member, so the launcher has to outlive all use of the
	// integration.
	base::Integration::Set(&_baseIntegration);
}

Launcher::~Launcher() = default;

std::unique_ptr<Launcher> Launcher::Create(int argc, char *argv[]) {
	return std::make_unique<Platform::Launcher>(argc, argv);
}

// init comes first because the crash report paths are built from gWorkingDir.
// LocalCrashReports::Finish comes before Logs::finish because it still writes to the log.
int Launcher::exec() {
	init();
	Logs::start(this);
	LocalCrashReports::Start();
	LoadRuntimeFeatureConfig();
	initHighDpi();
	const auto result = executeApplication();
	LocalCrashReports::Finish();
	Logs::finish();
	return result;
}

QString Launcher::argumentsString() const {
	return LoggableArguments(_arguments).join(' ');
}

// An empty optional means that argv is used; a returned list replaces argv entirely.
std::optional<QStringList> Launcher::readArgumentsHook(int, char *[]) const {
	return std::nullopt;
}

void Launcher::initHook() {
}

// Qt reads these settings when the application object is created, so this must run before
// executeApplication. Under Floor a screen factor of 1.5 becomes 1, while PassThrough keeps 1.5.
void Launcher::initHighDpi() {
	qputenv("QT_DPI_ADJUSTMENT_POLICY", "AdjustDpi");
	QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
	QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
	QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
		OptionFractionalScalingEnabled.value()
			? Qt::HighDpiScaleFactorRoundingPolicy::PassThrough
			: Qt::HighDpiScaleFactorRoundingPolicy::Floor);
}

void Launcher::init() {
	// Must precede prepareSettings, which ends by parsing _arguments.
	_arguments = readArguments(_argc, _argv);
	prepareSettings();
	initQtMessageLogging();
	QCoreApplication::setApplicationName("Korvid Label Design");
	QGuiApplication::setFallbackSessionManagementEnabled(false);
	initHook();
}

QStringList Launcher::readArguments(int argc, char *argv[]) const {
	Assert(argc >= 0);

	if (auto result = readArgumentsHook(argc, argv)) {
		return *result;
	}
	auto result = QStringList();
	LOG(("Arguments-------Start"));
	for (auto i = 0; i != argc; ++i) {
		result.push_back(FromUtf8Safe(argv[i]));
	}
	// The masked copy goes to the log, while the returned list keeps the real values.
	for (const auto &argument : LoggableArguments(result)) {
		LOG((argument));
	}
	LOG(("Arguments-------End"));
	return result;
}

void Launcher::prepareSettings() {
	const auto path = base::Platform::CurrentExecutablePath(_argc, _argv);
	LOG(("Executable path before check: %1").arg(path));
	if (!path.isEmpty()) {
		auto info = QFileInfo(path);
		// Follows a link for one step, so that gExeDir is the folder of the real program and not
		// of the link that started it.
		if (info.isSymLink()) {
			info = QFileInfo(info.symLinkTarget());
		}
		if (info.exists()) {
			const auto dir = info.absoluteDir().absolutePath();
			// Keeps the closing slash that callers can append to; the root folder "/" already has
			// it and must not become "//".
			gExeDir = dir.endsWith('/') ? dir : (dir + '/');
			gExeName = info.fileName();
		}
	}
	if (gExeName.isEmpty()) {
		LOG(("WARNING: Could not compute executable path, "
			"some features will be disabled."));
	}
	processArguments();
}

void Launcher::processArguments() {
	const auto parsed = ParseCommandLine(_arguments);
	gQuit = parsed.quit;
	gSendPaths = parsed.sendPaths;
	// Has to come before RestartArguments, which is given gWorkingDir as it stands after this
	// call.
	cForceWorkingDir(parsed.workingDir);
	gRestartArguments = RestartArguments(parsed, gWorkingDir);
	gStartUrl = parsed.startUrl;
	if (!gSendPaths.isEmpty()) {
		LOG(("Detected startup file paths: %1").arg(gSendPaths.join(", ")));
	}
	gConfigScale = parsed.configScale;
}

void Launcher::initQtMessageLogging() {
	PreviousQtHandler = qInstallMessageHandler(QtMessageHandlerWithTime);
}

// The vector owns the argument bytes and pointers refers into them, so arguments must not change
// once the pointers are taken.
int Launcher::executeApplication() {
	auto arguments = QtArguments(_argc > 0 ? _argv[0] : "korvid");
	auto pointers = std::vector<char*>();
	for (auto &argument : arguments) {
		pointers.push_back(argument.data());
	}
	// Closes the list with a null as C expects for argv; count does not include it.
	pointers.push_back(nullptr);
	auto count = int(arguments.size());

	// A Qt application object needs argc and argv for as long as it lives. Declared earlier,
	// arguments, pointers and count are destroyed after sandbox, and processor is destroyed before
	// it.
	Sandbox sandbox(this, count, pointers.data());
	Ui::MainQueueProcessor processor;
	return sandbox.start();
}

} // namespace Core
