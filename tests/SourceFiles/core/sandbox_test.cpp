/*
 * Covers the single-instance channel (text escaping, message splitting, socket name, peer check),
 * the scale maths, the application object's loop and the SIGTERM watcher. The first group calls
 * free functions directly in the test process. The loop and signal tests need an application
 * object, so each runs in its own process through InOwnProcess. There they queue their calls
 * first, start the loop, and compare the recorded steps or counts once it has ended.
 */
#include "core/sandbox.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(SandboxTest, CommandTextEscaping) {
	// An escape is "%" and four lower-case hexadecimal digits. The "%" itself is escaped so that
	// the text can be read back unchanged, and ";" because it ends a message on the channel.
	const struct {
		QString text;
		QString escaped;
	} cases[] = {
		{ "/home/a b/x.korvid", "/home/a b/x.korvid" },
		{ QString::fromUtf8("caf\xc3\xa9"), "caf%00e9" },
		{ "100%", "100%0025" },
		{ "a;b", "a%003bb" },
		{ "tab\there", "tab%0009here" },
		{ QString::fromUtf8("\xe4\xb8\xad"), "%4e2d" },
		{ "", "" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Core::EscapeCommandText(c.text), c.escaped) << c.text.toStdString();
		EXPECT_EQ(Core::UnescapeCommandText(c.escaped), c.text) << c.text.toStdString();
	}
	// A "%" without four hexadecimal digits after it stays as it is.
	EXPECT_EQ(Core::UnescapeCommandText("50%"), "50%");
	EXPECT_EQ(Core::UnescapeCommandText("%00e"), "%00e");
	// Upper-case digits do not count as an escape, since escaping writes lower-case ones.
	EXPECT_EQ(Core::UnescapeCommandText("%00E9"), "%00E9");
}

// A message holding a zero byte is dropped alone; the bytes after the
// last ";" wait for the rest of their message.
TEST(SandboxTest, ChannelMessages) {
	using namespace std::string_literals;
	// The size is passed along because a plain C string would end at the first zero byte.
	const auto bytes = [](const std::string &text) {
		return QByteArray(text.data(), int(text.size()));
	};
	const struct {
		std::string bytes;
		QStringList messages;
		int malformed;
		std::string rest;
	} cases[] = {
		{ "CMD:show;", { "CMD:show" }, 0, "" },
		{ "SEND:a;CMD:sh", { "SEND:a" }, 0, "CMD:sh" },
		{ "SEND:a\0b;CMD:show;SEND:c;"s, { "CMD:show", "SEND:c" }, 1, "" },
		{ "\0;\0;x"s, {}, 2, "x" },
		{ "SEND:\0"s, {}, 0, "SEND:\0"s },
		{ ";;", { "", "" }, 0, "" },
	};
	for (const auto &c : cases) {
		// The buffer is changed in place: "SEND:a;CMD:sh" gives one message and keeps "CMD:sh". A
		// zero byte in an unfinished message is not counted as malformed yet, so "SEND:\0" simply
		// stays.
		auto buffer = bytes(c.bytes);
		const auto taken = Core::TakeChannelMessages(buffer);
		EXPECT_EQ(taken.messages, c.messages) << c.bytes;
		EXPECT_EQ(taken.malformed, c.malformed) << c.bytes;
		EXPECT_EQ(buffer, bytes(c.rest)) << c.bytes;
	}
}

TEST(SandboxTest, ScaleMaths) {
	const struct {
		double ratio;
		int result;
	} ratios[] = {
		{ 1., 1 }, { 1.5, 1 }, { 1.75, 2 }, { 2.74, 2 }, { 3.5, 3 },
		{ 4., 3 }, { 0.5, 1 },
	};
	for (const auto &c : ratios) {
		EXPECT_EQ(Core::ComputePixelRatio(c.ratio), c.result) << c.ratio;
	}
	EXPECT_EQ(Core::ComputeScreenScale(120., 96.), 125);
	EXPECT_EQ(Core::ComputeScreenScale(96., 96.), 100);
	// 43.2 / 96 is 0.45, so a screen below the base density gives a percentage under 100.
	EXPECT_EQ(Core::ComputeScreenScale(43.2, 96.), 45);
}

TEST(SandboxTest, ServerNameIsPerUserAndPerExecutable) {
	QTemporaryDir dir;
	ASSERT_TRUE(dir.isValid());
	const auto saved = qgetenv("XDG_RUNTIME_DIR");
	qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
	const auto first = Core::SingleInstanceServerName("/opt/a/korvid");
	const auto second = Core::SingleInstanceServerName("/opt/b/korvid");
	EXPECT_TRUE(first.startsWith(dir.path() + '/'));
	EXPECT_NE(first, second);

	qunsetenv("XDG_RUNTIME_DIR");
	const auto fallback = Core::SingleInstanceFolder();
	EXPECT_EQ(QFile::permissions(fallback) & 0x0FFF,
		QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
	qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(SandboxTest, PeerOfAnotherUserIsRefused) {
	int pair[2] = { -1, -1 };
	ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
	EXPECT_TRUE(Core::PeerIsSameUser(pair[0]));
	close(pair[0]);
	close(pair[1]);
	EXPECT_FALSE(Core::PeerIsSameUser(-1));

	// Only root can switch the child to another user; the checks above have already run by then.
	if (geteuid() != 0) {
		GTEST_SKIP() << "a peer of another user needs root";
	}
	QTemporaryDir dir;
	ASSERT_TRUE(dir.isValid());
	// QTemporaryDir makes a folder for its owner alone; the other user must be able to reach the
	// socket in it.
	QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
	const auto path = QFile::encodeName(dir.path() + "/peer");
	const auto server = socket(AF_UNIX, SOCK_STREAM, 0);
	auto address = sockaddr_un();
	address.sun_family = AF_UNIX;
	std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
	ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
	// Connecting needs write access to the socket file, which the umask may have taken away.
	chmod(path.constData(), 0777);
	ASSERT_EQ(listen(server, 1), 0);

	const auto child = fork();
	if (child == 0) {
		if (setuid(65534) != 0) {
			_exit(2);
		}
		const auto client = socket(AF_UNIX, SOCK_STREAM, 0);
		const auto connected = ::connect(
			client,
			reinterpret_cast<sockaddr*>(&address),
			sizeof(address));
		char byte = 0;
		// Blocks until the parent closes its end, which keeps the peer alive while it is checked.
		[[maybe_unused]] const auto read = ::read(client, &byte, 1);
		_exit(connected == 0 ? 0 : 3);
	}
	const auto accepted = accept(server, nullptr, nullptr);
	ASSERT_GE(accepted, 0);
	EXPECT_FALSE(Core::PeerIsSameUser(accepted));
	// Must come before waitpid: the child waits for this close, and the parent would wait for the
	// child forever.
	close(accepted);
	auto status = 0;
	waitpid(child, &status, 0);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	close(server);
}

} // namespace

#include "base/integration.h"
#include "base/invoke_queued.h"
#include "core/base_integration.h"
#include "core/launcher.h"
#include "own_process.h"
#include "process_launcher.h"
#include "support/test_integration.h"

namespace {

// The sandbox of this test process: it is the application object, so each
// test that makes it runs in a fresh process.
Core::Sandbox &MakeSandbox() {
	// Qt needs argc and argv for as long as the application object lives, so they are static like
	// the sandbox itself.
	static char program[] = "korvid";
	static char *argv[] = { program, nullptr };
	static auto argc = 1;
	static const auto sandbox = new Core::Sandbox(test::ProcessLauncher(), argc, argv);
	return *sandbox;
}

TEST(SandboxLoopTest, QuitBeforeTheLoopIsRemembered) {
	test::InOwnProcess([&] {
		auto &sandbox = MakeSandbox();
		EXPECT_TRUE(QFile::exists(":/qss/editor.css"));
		EXPECT_FALSE(Core::Quitting());
		Core::Quit();
		EXPECT_TRUE(Core::Quitting());
		EXPECT_EQ(Core::CurrentLaunchState(), Core::LaunchState::QuitAsked);
		EXPECT_TRUE(Core::Sandbox::QuitOnStartRequested);
		sandbox.closeApplication();
		EXPECT_EQ(Core::CurrentLaunchState(), Core::LaunchState::Closed);
		// A second quit must not move the state back from Closed to QuitAsked.
		Core::Quit();
		EXPECT_EQ(Core::CurrentLaunchState(), Core::LaunchState::Closed);
	});
}

TEST(SandboxLoopTest, QueuedCallsAndEntriesFromTheLoopNest) {
	test::InOwnProcess([&] {
		auto &sandbox = MakeSandbox();
		auto &integration = base::Integration::Instance();
		auto steps = QStringList();
		base::InvokeQueued(&sandbox, [&] {
			steps.push_back("queued");
			integration.enterFromEventLoop([&] {
				steps.push_back("entered");
				integration.enterFromEventLoop([&] {
					steps.push_back("nested");
				});
			});
			QCoreApplication::quit();
		});
		sandbox.exec();
		EXPECT_EQ(steps, QStringList({ "queued", "entered", "nested" }));
		base::Integration::Set(&test::InstallIntegration());
	});
}

// The outer call starts a nested loop, which runs the first inner call and is ended by it. The
// second inner call is queued only then, so it runs from the main loop, one level further out.
TEST(SandboxLoopTest, EntriesAfterANestedLoopOfAnEvent) {
	test::InOwnProcess([&] {
		// A modal dialog runs its own loop inside an event; entries from the
		// main loop after it closed must not see its nesting any more.
		auto &sandbox = MakeSandbox();
		static char program[] = "korvid";
		static char *argv[] = { program, nullptr };
		static auto integration = Core::BaseIntegration(1, argv);
		base::Integration::Set(&integration);
		auto steps = QStringList();
		base::InvokeQueued(&sandbox, [&] {
			auto loop = QEventLoop();
			base::InvokeQueued(&sandbox, [&] {
				integration.enterFromEventLoop([&] {
					steps.push_back("inside");
				});
				loop.quit();
			});
			loop.exec();
			base::InvokeQueued(&sandbox, [&] {
				integration.enterFromEventLoop([&] {
					steps.push_back("after");
				});
				QCoreApplication::quit();
			});
		});
		sandbox.exec();
		EXPECT_EQ(steps, QStringList({ "inside", "after" }));
		base::Integration::Set(&test::InstallIntegration());
	});
}

} // namespace

#include "core/termination_signal.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <csignal>

namespace {

// A SIGTERM reaches the loop as a call, once per signal burst, and the
// process lives on to end as a quit does; without the watcher it is the
// signal's default again.
TEST(TerminationSignalTest, SigtermBecomesACallOnTheLoop) {
	test::InOwnProcess([&] {
		static char program[] = "korvid";
		static char *argv[] = { program, nullptr };
		static auto argc = 1;
		auto application = QCoreApplication(argc, argv);
		auto calls = 0;
		{
			auto watcher = Core::TerminationSignal([&] {
				++calls;
				QCoreApplication::quit();
			});
			ASSERT_TRUE(watcher.installed());
			// A second watcher does not take the signal from the first.
			const auto second = Core::TerminationSignal([] {});
			EXPECT_FALSE(second.installed());
			// Both signals are sent in one call from the running loop, so the watcher's callback
			// can run only afterwards and must count them as one.
			QTimer::singleShot(0, [] {
				::kill(::getpid(), SIGTERM);
				::kill(::getpid(), SIGTERM);
			});
			EXPECT_EQ(QCoreApplication::exec(), 0);
			EXPECT_EQ(calls, 1);
		}
		// Passing no new action only reads the current one; the watcher's scope has ended, so the
		// default must be back.
		struct sigaction previous = {};
		::sigaction(SIGTERM, nullptr, &previous);
		EXPECT_EQ(previous.sa_handler, SIG_DFL);
	});
}

} // namespace
