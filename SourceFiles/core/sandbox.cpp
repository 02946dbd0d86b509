/*
 * Keeps one running instance per executable path and drives the event loop. start() tries to
 * connect to a local socket: a connection makes this process the second instance, which sends its
 * commands, waits for a reply and quits, while an error makes it the first, which listens on that
 * name and prepares the application. Later clients are read into buffers of their own, and their
 * commands are run and answered from the loop. Ending goes through Quit(), which moves the launch
 * state from Running to QuitAsked, and closeApplication(), which moves it to Closed. Event
 * delivery also counts nesting levels, to notice nested event loops.
 */
#include "core/sandbox.h"

#include "base/algorithm.h"
#include "base/assertion.h"
#include "base/invoke_queued.h"
#include "base/logs.h"
#include "base/safe_round.h"
#include "core/application.h"
#include "core/crash_reports.h"
#include "core/settings_globals.h"
#include "core/termination_signal.h"
#include "crl/crl.h"
#include "platform/linux/specific_linux.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLockFile>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtGui/QSessionManager>
#include <QtGui/qpa/qplatformscreen.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

// The style sheet lives in a static library: its resource is registered
// by name, outside any namespace.
static void InitStyleResources() {
	Q_INIT_RESOURCE(qss);
}

namespace Core {
namespace {

// Milliseconds a second instance waits for the reply to its commands.
constexpr auto kAnswerTimeout = 5000;

// Stops the build if the length limit and the system's address field, which also holds the final
// zero byte, ever disagree.
static_assert(kMaxLocalSocketPath + 1 == sizeof(sockaddr_un::sun_path));

LaunchState GlobalLaunchState = LaunchState::Running;
Sandbox *SandboxInstance = nullptr;

rpl::producer<> SandboxUpdateRequests() {
	return Sandbox::Instance().widgetUpdateRequests();
}

QString Latin1UpToZero(const QByteArray &bytes) {
	const auto zero = bytes.indexOf('\0');
	return QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
}

} // namespace

QLocalServer *Sandbox::_localServer = nullptr;
QLocalSocket *Sandbox::_localSocket = nullptr;
bool Sandbox::QuitOnStartRequested = false;

LaunchState CurrentLaunchState() {
	return GlobalLaunchState;
}

void SetLaunchState(LaunchState state) {
	GlobalLaunchState = state;
}

void Quit(QuitReason reason) {
	if (Quitting()) {
		return;
	}
	const auto app = SandboxInstance ? SandboxInstance->application() : nullptr;
	// A refusal leaves the state at Running, so a later request is considered afresh.
	if (app && app->preventsQuit(reason)) {
		return;
	}
	SetLaunchState(LaunchState::QuitAsked);
	QuitAttempt();
}

// When the application is not ready, nothing happens here and the state stays QuitAsked. Quit()
// ignores repeats by then, so the quit goes on only through another call of this function.
void QuitAttempt() {
	const auto app = SandboxInstance ? SandboxInstance->application() : nullptr;
	if (!app || app->readyToQuit()) {
		Sandbox::QuitWhenStarted();
	}
}

bool Quitting() {
	return GlobalLaunchState != LaunchState::Running;
}

// A ";" inside a path would end the message early, so "/a;b" travels as "/a%003bb". The result is
// plain ASCII, which lets socketConnected() convert it to Latin-1 without loss. A character
// outside the basic plane becomes two escapes, one for each surrogate.
QString EscapeCommandText(const QString &text) {
	auto result = QString();
	result.reserve(text.size());
	for (const auto ch : text) {
		const auto code = ch.unicode();
		if (code < 32 || code > 127 || ch == '%' || ch == ';') {
			result.append('%').append(
				QString("%1").arg(code, 4, 16, QChar('0')));
		} else {
			result.append(ch);
		}
	}
	return result;
}

QString UnescapeCommandText(const QString &text) {
	const auto isHex = [](QChar ch) {
		return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f');
	};
	auto result = QString();
	result.reserve(text.size());
	for (auto i = 0; i < text.size(); ++i) {
		// Only a "%" with four lower-case hexadecimal digits after it is an escape; anything else
		// is copied as it stands. For "%003b" the size is 5 and i + 4 is 4, so an escape at the
		// very end still fits.
		if (text[i] == '%'
			&& i + 4 < int(text.size())
			&& isHex(text[i + 1]) && isHex(text[i + 2])
			&& isHex(text[i + 3]) && isHex(text[i + 4])) {
			result.append(QChar(text.mid(i + 1, 4).toUShort(nullptr, 16)));
			i += 4;
		} else {
			result.append(text[i]);
		}
	}
	return result;
}

ChannelMessages TakeChannelMessages(QByteArray &buffer) {
	auto result = ChannelMessages();
	auto from = 0;
	for (auto till = buffer.indexOf(';'); till >= 0; till = buffer.indexOf(';', from)) {
		// fromRawData() shares the buffer's memory without copying, so the text has to be copied
		// out before the buffer is cut below. From "CMD:show;SEN" one message is taken, `from`
		// becomes 9 and "SEN" stays for the next read.
		const auto message = QByteArray::fromRawData(
			buffer.constData() + from,
			till - from);
		from = till + 1;
		if (message.contains('\0')) {
			++result.malformed;
		} else {
			result.messages.push_back(QString::fromLatin1(message));
		}
	}
	buffer.remove(0, from);
	return result;
}

QString SingleInstanceFolder(int nameBytes) {
	const auto runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
	if (!runtime.isEmpty() && QDir(runtime).exists()) {
		const auto cleaned = QDir::cleanPath(runtime);
		// Counts bytes of the encoded name, not characters, with one for the "/" between folder
		// and file. "/run/user/1000" with a 40-byte name needs 14 + 1 + 40 = 55 bytes, which fits.
		const auto bytes = QFile::encodeName(cleaned).size() + 1 + nameBytes;
		if (bytes <= kMaxLocalSocketPath) {
			return cleaned;
		}
		LOG(("Sandbox Info: '%1' is too long a folder for the channel, "
			"using a private folder.").arg(cleaned));
	}
	const auto folder = QDir::tempPath()
		+ QString("/korvid-%1").arg(getuid());
	const auto path = QFile::encodeName(folder);
	::mkdir(path.constData(), 0700);
	struct stat info = {};
	if (::lstat(path.constData(), &info) != 0
		|| !S_ISDIR(info.st_mode)
		|| info.st_uid != getuid()) {
		LOG(("Sandbox Error: '%1' is not a private folder of this user."
			).arg(folder));
	} else if ((info.st_mode & 0777) != 0700) {
		::chmod(path.constData(), 0700);
	}
	return folder;
}

QString SingleInstanceServerName(const QString &executablePath) {
	// Both processes hash the same path to the same 32 digits, which is how a second start finds
	// the first. The digits also have a fixed length, however long the path is.
	const auto hex = QCryptographicHash::hash(
		executablePath.toLocal8Bit(),
		QCryptographicHash::Md5).toHex();
	return Platform::SingleInstanceLocalServerName(QString::fromLatin1(hex));
}

// The kernel supplies these credentials, not the peer's own messages. A negative descriptor or a
// failed query counts as another user.
bool PeerIsSameUser(qintptr descriptor) {
	auto credentials = ucred();
	auto length = socklen_t(sizeof(credentials));
	if (descriptor < 0
		|| getsockopt(
			int(descriptor),
			SOL_SOCKET,
			SO_PEERCRED,
			&credentials,
			&length) != 0) {
		return false;
	}
	return credentials.uid == getuid();
}

int ComputePixelRatio(double devicePixelRatio) {
	// For example, 1.5 gives 1, 1.75 gives 2, 0.5 is raised to 1 and 4.0 is lowered to 3.
	const auto floor = std::floor(devicePixelRatio);
	const auto ratio = (devicePixelRatio - floor >= 0.75)
		? int(floor) + 1
		: int(floor);
	return std::clamp(ratio, 1, 3);
}

int ComputeScreenScale(double dpi, double baseDpi) {
	// One step of 5 percent is a twentieth of the base: 120 over 96 is 1.25, times 20 is 25, times
	// 5 is 125. A DPI of 100 gives 20.83, rounded to 21, so 105. baseDpi must not be zero.
	return int(base::SafeRound(dpi / baseDpi * 20.)) * 5;
}

Sandbox::Sandbox(gsl::not_null<Launcher*> launcher, int &argc, char **argv)
: QApplication(argc, argv)
, _mainThreadId(QThread::currentThreadId())
, _launcher(launcher) {
	Expects(SandboxInstance == nullptr);

	// Set before SandboxUpdateRequests is handed over below, because that function goes through
	// Instance(), which requires the pointer.
	SandboxInstance = this;
	InitStyleResources();
	_localServer = new QLocalServer();
	_localSocket = new QLocalSocket();
	setQuitOnLastWindowClosed(true);
	crl::set_main_update_requests(SandboxUpdateRequests);
	Platform::start();
}

Sandbox::~Sandbox() {
	// A preparation still under way finds nobody to tell.
	_preparation = nullptr;
	Platform::finish();
	crl::set_main_update_requests(nullptr);
	_termination = nullptr;
	_answerTimeout = nullptr;
	// Frees no socket: those returned by nextPendingConnection() are children of the server and
	// are deleted with it.
	_clients.clear();
	delete base::take(_localSocket);
	delete base::take(_localServer);
	// The lock goes after the server, so no other process can take it while this one still holds
	// the channel.
	_lockFile = nullptr;
	SandboxInstance = nullptr;
}

Sandbox &Sandbox::Instance() {
	Expects(SandboxInstance != nullptr);

	return *SandboxInstance;
}

Application *Sandbox::application() const {
	return _application.get();
}

int Sandbox::start() {
	_serverName = SingleInstanceServerName(gExeDir + gExeName);
	_lockFile = std::make_unique<QLockFile>(_serverName + ".lock");
	// Zero turns off staleness by age: this lock is held for the whole run and must not be taken
	// over merely because it is old.
	_lockFile->setStaleLockTime(0);
	// Does not wait, and a failure is not fatal: the socket decides whether this is a second
	// instance. The lock matters again in socketError(), before a leftover socket file is removed.
	if (!_lockFile->tryLock(0)) {
		gManyInstance = true;
	}

	// The handlers are connected before connectToServer(), since a local socket can report success
	// or failure during that very call.
	connect(_localSocket, &QLocalSocket::connected, [=, this] {
		socketConnected();
	});
	connect(_localSocket, &QLocalSocket::disconnected, [=, this] {
		socketDisconnected();
	});
	connect(_localSocket, &QLocalSocket::errorOccurred, [=, this](
			QLocalSocket::LocalSocketError error) {
		socketError(error);
	});
	connect(_localSocket, &QLocalSocket::bytesWritten, [=, this](qint64 bytes) {
		socketWritten(bytes);
	});
	connect(_localSocket, &QLocalSocket::readyRead, [=, this] {
		socketReading();
	});
	connect(_localServer, &QLocalServer::newConnection, [=, this] {
		newInstanceConnected();
	});

	crl::on_main(this, [=, this] {
		checkForQuit();
	});
	connect(this, &QCoreApplication::aboutToQuit, [=, this] {
		closeApplication();
	});
	connect(this, &QGuiApplication::saveStateRequest, [](
			QSessionManager &manager) {
		// Keeps the session manager from starting the program again when the session is restored.
		manager.setRestartHint(QSessionManager::RestartNever);
	});

	// A SIGTERM ends the program as a quit does, not in the middle of it.
	_termination = std::make_unique<TerminationSignal>([=, this] {
		if (_application) {
			_application->terminate();
		} else {
			Quit();
		}
	});

	LOG(("Connecting local socket to %1...").arg(_serverName));
	_localSocket->connectToServer(_serverName);

	// A quit accepted before exec(), such as after a failed listen, cannot stop a loop that has
	// not begun. The flag carries it here, and closeApplication() is called directly because
	// aboutToQuit comes only with a loop.
	if (QuitOnStartRequested) {
		closeApplication();
		return _startFailed ? 1 : 0;
	}
	_started = true;
	const auto result = exec();
	return _startFailed ? 1 : result;
}

void Sandbox::QuitWhenStarted() {
	if (SandboxInstance && SandboxInstance->_started) {
		QCoreApplication::quit();
	} else {
		QuitOnStartRequested = true;
	}
}

void Sandbox::checkForQuit() {
	if (Quitting()) {
		QCoreApplication::quit();
	}
}

void Sandbox::socketConnected() {
	LOG(("Socket connected, this is not the first application instance, "
		"sending show command..."));
	_secondInstance = true;

	auto commands = QString();
	for (const auto &path : gSendPaths) {
		commands += "SEND:" + EscapeCommandText(path) + ';';
	}
	// Placed before the command: the running instance handles messages in order, so the token is
	// already in its environment when it handles "CMD:show".
	const auto token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
	if (!token.isEmpty()) {
		commands += "XDG_ACTIVATION_TOKEN:" + EscapeCommandText(token) + ';';
	}
	if (!gStartUrl.isEmpty()) {
		commands += "OPEN:" + EscapeCommandText(gStartUrl) + ';';
	} else {
		commands += gQuit ? "CMD:quit;" : "CMD:show;";
	}
	DEBUG_LOG(("Sandbox Info: writing commands %1").arg(commands));
	_localSocket->write(commands.toLatin1());

	// An answer that never comes ends the wait.
	_answerTimeout = std::make_unique<QTimer>();
	_answerTimeout->setSingleShot(true);
	connect(_answerTimeout.get(), &QTimer::timeout, [] {
		LOG(("Sandbox Error: no answer from the running instance, quitting..."));
		Quit();
	});
	_answerTimeout->start(kAnswerTimeout);
}

void Sandbox::socketWritten(qint64) {
	if (_localSocket->state() != QLocalSocket::ConnectedState) {
		LOG(("Socket is not connected %1").arg(int(_localSocket->state())));
		return;
	}
	if (!_localSocket->bytesToWrite()) {
		LOG(("Show command written, waiting response..."));
	}
}

void Sandbox::socketReading() {
	if (_localSocket->state() != QLocalSocket::ConnectedState) {
		LOG(("Socket is not connected %1").arg(int(_localSocket->state())));
		return;
	}
	// The reply may arrive in pieces, so it is collected and matched as a whole: "RES:43" alone
	// does nothing, "RES:4321_1;" ends the wait. The two numbers are not used.
	_reply += QString::fromUtf8(_localSocket->readAll());
	static const auto pattern = QRegularExpression("RES:(\\d+)_(\\d+);");
	if (pattern.match(_reply).hasMatch()) {
		Quit();
	}
}

void Sandbox::socketDisconnected() {
	// Also reached when closeApplication() closes the socket; Quit() then ignores the repeat.
	if (_secondInstance) {
		DEBUG_LOG(("Sandbox Error: socket disconnected before command "
			"response received, quitting..."));
		Quit();
	}
}

void Sandbox::socketError(QLocalSocket::LocalSocketError error) {
	// Errors reported while the program is ending must not start a server.
	if (Quitting()) {
		return;
	}
	if (_secondInstance) {
		LOG(("Could not write show command, error %1, quitting..."
			).arg(int(error)));
		Quit();
		return;
	}
	if (error == QLocalSocket::ServerNotFoundError) {
		LOG(("This is the only instance of Korvid_Connect_Editor, "
			"starting server and app..."));
	} else {
		LOG(("Socket connect error %1, starting server and app..."
			).arg(int(error)));
	}
	_localSocket->close();

	// Only the holder of the lock removes a socket left at the name, and
	// only when nothing answers there.
	const auto nobodyThere = (error == QLocalSocket::ServerNotFoundError)
		|| (error == QLocalSocket::ConnectionRefusedError);
	// A socket file left by a run that crashed would keep the name occupied and make listen()
	// fail.
	if (nobodyThere && _lockFile->isLocked() && QFile::exists(_serverName)) {
		QFile::remove(_serverName);
	}
	// Has to come before listen(), which applies the options when it creates the socket. Access is
	// limited to the user of this process.
	_localServer->setSocketOptions(QLocalServer::UserAccessOption);
	if (!_localServer->listen(_serverName)) {
		const auto reason = _localServer->errorString();
		LOG(("Failed to start listening to %1 server: %2"
			).arg(_serverName, reason));
		// Nothing is shown yet: say why where the user started us.
		std::fprintf(
			stderr,
			"korvid: cannot open the single-instance channel at %s: %s\n",
			QFile::encodeName(_serverName).constData(),
			reason.toLocal8Bit().constData());
		std::fflush(stderr);
		// Makes start() return 1 whether the quit comes before or during the loop.
		_startFailed = true;
		Quit();
		return;
	}
	// Asked to quit a running instance, but there is none: the program ends without building an
	// application.
	if (gQuit) {
		Quit();
		return;
	}
	singleInstanceChecked();
}

void Sandbox::singleInstanceChecked() {
	if (gManyInstance) {
		LOG(("App Info: Detected another instance"));
	}
	launchApplication();
}

void Sandbox::launchApplication() {
	if (Quitting()) {
		QCoreApplication::quit();
	} else if (_application || _preparing) {
		return;
	}
	// What may wait for the user runs off this thread: the channel's
	// clients are answered meanwhile.
	_preparing = true;
	_preparation = std::make_unique<QObject>();
	PrepareApplication(_preparation.get(), [=, this] {
		_preparing = false;
		// The preparation can finish after closeApplication() but before the destructor drops its
		// context; no application is built then.
		if (CurrentLaunchState() == LaunchState::Closed) {
			return;
		}
		makeApplication();
	});
}

void Sandbox::makeApplication() {
	LocalCrashReports::ClaimRunMarker();
	// Done before the Application is constructed, so what it builds finds the pixel ratio, the
	// scale and the style sheet already set.
	setupScreenScale();
	_application = std::make_unique<Application>(_launcher);
	installNativeEventFilter(this);
	// Runs only once the pointer is stored, so code reached from here can find the application
	// through application().
	_application->run();
}

void Sandbox::setupScreenScale() {
	const auto devicePixelRatio = this->devicePixelRatio();
	LOG(("Global devicePixelRatio: %1").arg(devicePixelRatio));
	for (const auto name : {
		"QT_DEVICE_PIXEL_RATIO",
		"QT_AUTO_SCREEN_SCALE_FACTOR",
		"QT_ENABLE_HIGHDPI_SCALING",
		"QT_SCALE_FACTOR",
		"QT_SCREEN_SCALE_FACTORS",
		"QT_SCALE_FACTOR_ROUNDING_POLICY",
		"QT_DPI_ADJUSTMENT_POLICY",
		"QT_USE_PHYSICAL_DPI",
		"QT_FONT_DPI",
	}) {
		const auto value = qEnvironmentVariable(name);
		if (!value.isEmpty()) {
			LOG(("%1: %2").arg(name, value));
		}
	}
	const auto ratio = ComputePixelRatio(devicePixelRatio);
	style::SetDevicePixelRatio(ratio);

	const auto screen = QGuiApplication::primaryScreen();
	// Without a screen both values are 96, which gives a scale of 100 before the limits.
	const auto dpi = screen ? screen->logicalDotsPerInch() : 96.;
	const auto platform = screen ? screen->handle() : nullptr;
	const auto logicalBase = platform
		? platform->logicalBaseDpi()
		: QDpi(96., 96.);
	const auto baseDpi = (logicalBase.first + logicalBase.second) / 2.;
	const auto computed = ComputeScreenScale(dpi, baseDpi);
	LOG(("Primary screen DPI: %1, Base: %2.").arg(dpi).arg(baseDpi));
	LOG(("Computed screen scale: %1").arg(computed));

	const auto maximum = style::MaxScaleForRatio(ratio);
	// std::clamp() has no defined result when its lower bound exceeds the upper one.
	Assert(maximum >= style::kScaleMin);
	gScreenScale = std::clamp(computed, int(style::kScaleMin), maximum);
	LOG(("DevicePixelRatio: %1").arg(ratio));
	LOG(("ScreenScale: %1").arg(gScreenScale));
	qDebug("DPI: %f, Base: %f", dpi, baseDpi);
	qDebug("Computed screen scale: %d", computed);
	qDebug("DevicePixelRatio: %d", ratio);
	qDebug("ScreenScale: %d", gScreenScale);

	loadStyle();
}

void Sandbox::loadStyle() {
	auto file = QFile(":/qss/editor.css");
	if (file.open(QIODevice::ReadOnly)) {
		Ui::SetStyleSheet(this, Latin1UpToZero(file.readAll()));
	}
}

quint64 Sandbox::execExternal(const QString &command) {
	if (command == "show") {
		return (_application && _application->activateMainWindow()) ? 1 : 0;
	} else if (command == "quit") {
		// The result stays 0 whether or not the quit is accepted, and readClients() still sends
		// its reply after this returns.
		Quit();
	}
	return 0;
}

void Sandbox::newInstanceConnected() {
	DEBUG_LOG(("Sandbox Info: new local socket connected"));
	// Takes every connection that is waiting. A refused one is never added to _clients, so
	// readClients() sees only peers that passed the check.
	while (const auto socket = _localServer->nextPendingConnection()) {
		if (!PeerIsSameUser(socket->socketDescriptor())) {
			LOG(("Sandbox Error: refused a local connection "
				"of another user."));
			socket->abort();
			socket->deleteLater();
			continue;
		}
		_clients.push_back({ socket, QByteArray() });
		connect(socket, &QLocalSocket::readyRead, this, [=, this] {
			readClients();
		});
		// Removed from the loop, never under the socket's own signal.
		connect(socket, &QLocalSocket::disconnected, this, [=, this] {
			removeClients();
		}, Qt::QueuedConnection);
	}
}

void Sandbox::readClients() {
	auto paths = QStringList();
	auto dropped = std::vector<QPointer<QLocalSocket>>();
	for (auto &client : _clients) {
		// Reads every client, whichever one signalled. New bytes join the unfinished message kept
		// from the last read.
		client.buffer.append(client.socket->readAll());
		if (client.buffer.isEmpty()) {
			continue;
		}
		const auto taken = TakeChannelMessages(client.buffer);
		if (taken.malformed) {
			LOG(("Sandbox Error: %1 malformed messages dropped from local socket"
				).arg(taken.malformed));
		}
		for (const auto &message : taken.messages) {
			if (message.startsWith("CMD:")) {
				const auto result = execExternal(message.mid(4));
				// Answered at once: the client waits for nothing else.
				client.socket->write(QString("RES:%1_%2;").arg(
					QCoreApplication::applicationPid()
				).arg(result).toLatin1());
				client.socket->flush();
			} else if (message.startsWith("SEND:")) {
				// Kept behind the files still waiting to open.
				paths.push_back(UnescapeCommandText(message.mid(5)));
			} else if (message.startsWith("XDG_ACTIVATION_TOKEN:")) {
				// The 21 skipped characters are the prefix with its colon.
				qputenv(
					"XDG_ACTIVATION_TOKEN",
					UnescapeCommandText(message.mid(21)).toUtf8());
			} else {
				LOG(("Sandbox Error: unknown command %1 passed in local socket"
					).arg(message));
			}
		}
		// Measured after the complete messages were taken, so only the unfinished tail counts: a
		// large batch of finished messages passes, and so does a tail of exactly the limit.
		if (client.buffer.size() > kMaxChannelBuffer) {
			LOG(("Sandbox Error: local socket client sent %1 bytes without "
				"an end of message, disconnecting").arg(client.buffer.size()));
			client.buffer = QByteArray();
			dropped.push_back(client.socket);
		}
	}
	// Aborting removes the client from the list: after the loop.
	for (const auto &socket : dropped) {
		if (socket) {
			socket->abort();
		}
	}
	if (!paths.isEmpty()) {
		// Before the application exists the paths simply wait in gSendPaths, behind those from
		// this process's own command line.
		cSetSendPaths(gSendPaths + paths);
		if (_application) {
			// Opened from the loop, after this signal returned.
			_application->checkSendPaths();
		}
	}
}

void Sandbox::removeClients() {
	DEBUG_LOG(("Sandbox Info: remove clients slot called, clients %1"
		).arg(_clients.size()));
	for (auto i = _clients.begin(); i != _clients.end();) {
		// Goes by the state of each socket, not by the sender, so one call can clear several
		// clients and a later queued call finds nothing left to do.
		if (i->socket->state() != QLocalSocket::ConnectedState) {
			DEBUG_LOG(("Sandbox Info: removing client"));
			i->socket->deleteLater();
			i = _clients.erase(i);
		} else {
			++i;
		}
	}
}

void Sandbox::closeApplication() {
	// Both start() and aboutToQuit lead here; the state lets only the first call do the work.
	if (CurrentLaunchState() == LaunchState::Closed) {
		return;
	}
	// Set before the application is destroyed, so anything that checks the state during its
	// destruction already sees Closed.
	SetLaunchState(LaunchState::Closed);
	_application = nullptr;
	_localServer->close();
	for (const auto &client : _clients) {
		// Pushes out a reply still waiting to be written, such as the answer to "CMD:quit".
		client.socket->flush();
		client.socket->close();
	}
	_clients.clear();
	_localSocket->close();
}

bool Sandbox::event(QEvent *e) {
	if (e->type() == QEvent::Quit) {
		// A quit that comes from Qt is first put through Quit(), where the application may refuse
		// it. The event itself is ignored; if the quit is accepted, QuitAttempt() ends the loop.
		// Once quitting, the event passes through to QApplication.
		if (!Quitting()) {
			Quit(QuitReason::QtEvent);
			e->ignore();
			return false;
		}
	} else if (e->type() == QEvent::Close) {
		Quit();
	}
	return QApplication::event(e);
}

bool Sandbox::notify(QObject *receiver, QEvent *e) {
	// The nesting counters have no locking and belong to the main thread, so events of other
	// threads bypass them.
	if (QThread::currentThreadId() != _mainThreadId) {
		return notifyOrInvoke(receiver, e);
	}
	// Through the level helpers: a nested event loop entered below this
	// event is forgotten when the event ends.
	incrementEventNestingLevel();
	const auto guard = gsl::finally([&] {
		decrementEventNestingLevel();
	});
	if (e->type() == QEvent::UpdateRequest) {
		// The subscribers run before the widget gets its event and may delete it. The guarded
		// pointer notices that, and the event then counts as handled.
		const auto weak = QPointer<QObject>(receiver);
		_widgetUpdateRequests.fire({});
		if (!weak) {
			return true;
		}
	}
	return notifyOrInvoke(receiver, e);
}

bool Sandbox::notifyOrInvoke(QObject *receiver, QEvent *e) {
	// Queued calls run right here, without passing through QApplication::notify() and its event
	// filters.
	if (e->type() == base::InvokeQueuedEvent::kType) {
		static_cast<base::InvokeQueuedEvent*>(e)->invoke();
		return true;
	}
	return QApplication::notify(receiver, e);
}

rpl::producer<> Sandbox::widgetUpdateRequests() const {
	return _widgetUpdateRequests.events();
}

void Sandbox::registerEnterFromEventLoop() {
	Expects(_eventNestingLevel >= _loopNestingLevel);

	// An event is still being handled while a loop fetches the next one, so a nested loop must be
	// running. If a handler at level 1 opens such a loop, event level 1 exceeds loop level 0: the
	// 0 is saved and the loop level becomes 1. Further native events at level 1 change nothing.
	if (_eventNestingLevel > _loopNestingLevel) {
		_previousLoopNestingLevels.push_back(_loopNestingLevel);
		_loopNestingLevel = _eventNestingLevel;
	}
}

void Sandbox::incrementEventNestingLevel() {
	++_eventNestingLevel;
}

void Sandbox::decrementEventNestingLevel() {
	Expects(_eventNestingLevel >= _loopNestingLevel);

	// The event that contained a nested loop is ending, so the saved level returns. With both
	// levels at 1 and 0 saved, the loop level goes back to 0 before the event level drops to 0. An
	// event inside the nested loop only goes from 2 to 1 and skips this.
	if (_eventNestingLevel == _loopNestingLevel) {
		Assert(!_previousLoopNestingLevels.empty());
		_loopNestingLevel = _previousLoopNestingLevels.back();
		_previousLoopNestingLevels.pop_back();
		if (_eventNestingLevel == _loopNestingLevel) {
			Assert(!_previousLoopNestingLevels.empty());
			_loopNestingLevel = _previousLoopNestingLevels.back();
			_previousLoopNestingLevels.pop_back();
		}
	}
	--_eventNestingLevel;
	Ensures(_eventNestingLevel >= _loopNestingLevel);
}

bool Sandbox::nativeEventFilter(
		const QByteArray &,
		void *,
		long *) {
	// Native events are handed out by a running loop, which makes this the place to notice a
	// nested one. Returning false lets the event go on as usual.
	registerEnterFromEventLoop();
	return false;
}

} // namespace Core
