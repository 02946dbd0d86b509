#pragma once

#include "rpl/event_stream.h"
#include "rpl/producer.h"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QPointer>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtWidgets/QApplication>

#include <gsl/gsl>

#include <memory>
#include <vector>

class QLockFile;
class QTimer;

namespace Core {

class Launcher;
class Application;
class TerminationSignal;

enum class QuitReason {
	Normal,
	QtEvent,
};

enum class LaunchState {
	Running,
	QuitAsked,
	Closed,
};

[[nodiscard]] LaunchState CurrentLaunchState();
void SetLaunchState(LaunchState state);

// The one way to end the program; only the first request is accepted.
void Quit(QuitReason reason = QuitReason::Normal);
void QuitAttempt();
[[nodiscard]] bool Quitting();

// Channel payloads: "%", ";" and every code unit outside 32..127 become
// "%" and four lower-case hexadecimal digits.
[[nodiscard]] QString EscapeCommandText(const QString &text);
[[nodiscard]] QString UnescapeCommandText(const QString &text);

// The complete messages (each ended by ";") at the front of a client's
// unread bytes, in order; the bytes after the last ";" stay in `buffer`.
// A message holding a zero byte is malformed: it is dropped alone and
// counted.
struct ChannelMessages {
	QStringList messages;
	int malformed = 0;
};
[[nodiscard]] ChannelMessages TakeChannelMessages(QByteArray &buffer);

// A client whose unread bytes pass this bound is disconnected.
inline constexpr auto kMaxChannelBuffer = 1024 * 1024;

// The longest path a Unix socket's address holds, without its zero byte.
inline constexpr auto kMaxLocalSocketPath = 107;

// The per-user folder of the single-instance channel: XDG_RUNTIME_DIR, or
// a private folder under the temporary folder. A channel file of
// `nameBytes` bytes that would not fit a socket's address in
// XDG_RUNTIME_DIR goes to the private folder too.
[[nodiscard]] QString SingleInstanceFolder(int nameBytes = 0);
[[nodiscard]] QString SingleInstanceServerName(const QString &executablePath);

// Whether the peer of a connected local socket runs under our user.
[[nodiscard]] bool PeerIsSameUser(qintptr descriptor);

// The interface pixel ratio for a device pixel ratio: rounded down, up
// from a fraction of 0.75, limited to 1..3.
[[nodiscard]] int ComputePixelRatio(double devicePixelRatio);
// The interface scale in percent, in steps of 5.
[[nodiscard]] int ComputeScreenScale(double dpi, double baseDpi);

// The program's application object: the single-instance channel, the
// event loop and the quit machinery.
class Sandbox final : public QApplication, public QAbstractNativeEventFilter {
public:
	Sandbox(gsl::not_null<Launcher*> launcher, int &argc, char **argv);
	~Sandbox();

	[[nodiscard]] static Sandbox &Instance();

	int start();

	static void QuitWhenStarted();

	[[nodiscard]] rpl::producer<> widgetUpdateRequests() const;

	void registerEnterFromEventLoop();
	void incrementEventNestingLevel();
	void decrementEventNestingLevel();

	quint64 execExternal(const QString &command);
	void closeApplication();

	[[nodiscard]] Application *application() const;

	bool event(QEvent *e) override;
	bool notify(QObject *receiver, QEvent *e) override;
	bool nativeEventFilter(
		const QByteArray &eventType,
		void *message,
		long *result) override;

	static QLocalServer *_localServer;
	static QLocalSocket *_localSocket;
	static bool QuitOnStartRequested;

private:
	struct Client {
		QLocalSocket *socket = nullptr;
		QByteArray buffer;
	};

	bool notifyOrInvoke(QObject *receiver, QEvent *e);
	void checkForQuit();
	void socketConnected();
	void socketDisconnected();
	void socketError(QLocalSocket::LocalSocketError error);
	void socketWritten(qint64 bytes);
	void socketReading();
	void newInstanceConnected();
	void readClients();
	void removeClients();
	void singleInstanceChecked();
	void launchApplication();
	void makeApplication();
	void setupScreenScale();
	void loadStyle();

	Qt::HANDLE _mainThreadId = nullptr;
	int _eventNestingLevel = 0;
	int _loopNestingLevel = 0;
	std::vector<int> _previousLoopNestingLevels;
	gsl::not_null<Launcher*> _launcher;
	std::unique_ptr<Application> _application;
	QString _serverName;
	QString _reply;
	std::vector<Client> _clients;
	std::unique_ptr<QLockFile> _lockFile;
	std::unique_ptr<QTimer> _answerTimeout;
	std::unique_ptr<TerminationSignal> _termination;
	bool _secondInstance = false;
	bool _started = false;
	bool _preparing = false;
	std::unique_ptr<QObject> _preparation;
	bool _startFailed = false;
	rpl::event_stream<> _widgetUpdateRequests;

};

} // namespace Core
