#pragma once

#include <QtCore/QObject>

#include <functional>

class QSocketNotifier;

namespace Core {

// SIGTERM (a logout, a shutdown, "kill") turned into a call on the thread
// that made the watcher: the signal handler only writes a byte to a pipe
// whose reading end a socket notifier watches. One watcher at a time; its
// end gives the signal its default action back.
class TerminationSignal final : public QObject {
public:
	explicit TerminationSignal(
		std::function<void()> handler,
		QObject *parent = nullptr);
	~TerminationSignal();

	[[nodiscard]] bool installed() const;

private:
	void readPipe();

	std::function<void()> _handler;
	int _read = -1;
	int _write = -1;
	QSocketNotifier *_notifier = nullptr;
	bool _installed = false;

};

} // namespace Core
