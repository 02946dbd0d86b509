#pragma once

// Runs of a program built on the real start-up (the single-instance
// channel among it) in a private runtime folder, each in a working folder
// of its own.
#include "core/sandbox.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <functional>
#include <memory>
#include <vector>

namespace test {

class InstanceRuns : public ::testing::Test {
protected:
	explicit InstanceRuns(QString program) : _program(std::move(program)) {
	}

	void SetUp() override {
		ASSERT_TRUE(_dir.isValid());
		QDir().mkpath(runtime());
		QFile::setPermissions(runtime(), QFileDevice::ReadOwner
			| QFileDevice::WriteOwner
			| QFileDevice::ExeOwner);
		_environment = QProcessEnvironment::systemEnvironment();
		_environment.insert("XDG_RUNTIME_DIR", runtime());
		// The private fallback folder of the channel stays in the test's.
		QDir().mkpath(_dir.path() + "/tmp");
		_environment.insert("TMPDIR", _dir.path() + "/tmp");
		_environment.insert("QT_QPA_PLATFORM", "offscreen");
		_environment.remove("XDG_ACTIVATION_TOKEN");
	}

	void TearDown() override {
		for (const auto &process : _running) {
			if (process->state() != QProcess::NotRunning) {
				process->kill();
				process->waitForFinished(-1);
			}
		}
	}

	QString runtime() const {
		return _dir.path() + "/run";
	}
	QString workdir(const QString &name) const {
		return _dir.path() + '/' + name + '/';
	}
	// The channel's name as the program under test makes it.
	QString serverName() const {
		const auto runtime = qgetenv("XDG_RUNTIME_DIR");
		const auto temp = qgetenv("TMPDIR");
		qputenv("XDG_RUNTIME_DIR", _environment.value("XDG_RUNTIME_DIR").toUtf8());
		qputenv("TMPDIR", _environment.value("TMPDIR").toUtf8());
		const auto info = QFileInfo(_program);
		const auto result = Core::SingleInstanceServerName(
			info.absoluteDir().absolutePath() + '/' + info.fileName());
		qputenv("XDG_RUNTIME_DIR", runtime);
		qputenv("TMPDIR", temp);
		return result;
	}

	QProcess *start(const QString &name, QStringList arguments) {
		QDir().mkpath(workdir(name));
		arguments = QStringList{ "-workdir", workdir(name) } + arguments;
		auto process = std::make_unique<QProcess>();
		process->setProcessEnvironment(_environment);
		process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
		process->start(_program, arguments);
		EXPECT_TRUE(process->waitForStarted(-1));
		_running.push_back(std::move(process));
		return _running.back().get();
	}

	// Runs to the end; the exit code, or -1 on a crash.
	int run(const QString &name, const QStringList &arguments) {
		const auto process = start(name, arguments);
		if (!process->waitForFinished(-1)
			|| process->exitStatus() != QProcess::NormalExit) {
			return -1;
		}
		return process->exitCode();
	}

	QStringList lines(const QString &path) const {
		auto file = QFile(path);
		return file.open(QIODevice::ReadOnly)
			? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
			: QStringList();
	}
	// What the program's recording window saw, a line a call.
	QStringList events(const QString &name) const {
		return lines(workdir(name) + "events.txt");
	}
	QString log(const QString &name) const {
		return lines(workdir(name) + "log_start0.txt").join('\n');
	}

	// Bounded by the test's own time-out.
	bool waitFor(const std::function<bool()> &condition) const {
		while (!condition()) {
			QThread::msleep(10);
		}
		return true;
	}

	QTemporaryDir _dir;
	QProcessEnvironment _environment;
	std::vector<std::unique_ptr<QProcess>> _running;

private:
	QString _program;
};

} // namespace test
