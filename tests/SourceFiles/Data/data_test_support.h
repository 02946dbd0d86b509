#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Core {
class Application;
} // namespace Core

namespace test::data {

// Keeps every Qt debug line while alive.
class DebugCapture final {
public:
	DebugCapture();
	~DebugCapture();

	[[nodiscard]] QStringList lines() const;
	[[nodiscard]] bool contains(const QString &part) const;
	void clear();

private:
	static void Handler(QtMsgType, const QMessageLogContext &, const QString &);

	mutable std::mutex _mutex;
	QStringList _lines;
	QtMessageHandler _previous = nullptr;

};

// The application object, for the code that asks it for the language.
class ScopedApplication final {
public:
	explicit ScopedApplication(bool chinese);
	~ScopedApplication();

private:
	std::unique_ptr<Core::Application> _application;

};

// Runs a script of this folder with the system's python3; its standard
// output, or nothing when it failed (the reason goes to the test log).
[[nodiscard]] std::optional<QByteArray> RunScript(
	const QString &script,
	const QStringList &arguments);

// Runs the event loop until the condition holds.
bool WaitFor(const std::function<bool()> &condition);
void RunEventsFor(int ms);

} // namespace test::data
