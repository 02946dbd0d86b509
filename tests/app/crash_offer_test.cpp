// Two real instances of the program on one working folder: the crash
// records of a killed instance are offered at the next start, also after
// a second start handed its file to the running instance and ended.
#include "support/virtual_display.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// A label with one date element, as the program writes it.
constexpr auto kLabel = R"({"direct":0,"editorType":2,"height":20,)"
	R"("isLockLabel":0,"lang":3,"layers":[{"autoPixelSize":false,)"
	R"("boundLayout":false,"boundSlot":0,"data":"1798415876028",)"
	R"("editable":true,"excelTextColumn":-1,"formatter":1,)"
	R"("formatterTime":1,"height":43,"horizontalAlign":0,"isEdited":true,)"
	R"("isFixedWidth":false,"isMatchExcel":false,"isMirrorSelected":false,)"
	R"("lang":3,"locked":false,"mirrorId":"","realTime":false,)"
	R"("rotationAngle":0,"scale":1,)"
	R"("stringList":["Sunday,December 27,2026 23:57:56"],)"
	R"("textAttribution":{"alignment":1,"direct":0,"fontId":0,)"
	R"("fontName":"Alibaba PuHuiTi 2.0","fontSize":20,"fontUrl":"",)"
	R"("isBold":false,"isHighlight":false,"isItalic":false,)"
	R"("isUnderLine":false,"letterSpaces":0,"lineSpacing":1},"type":3,)"
	R"("verticalAlign":0,"width":336,"x":31.8031,"y":58.4213,)"
	R"("zIndex":2002}],"pageDirect":0,"size":{"direction":0,)"
	R"("editBottom":0,"editLeft":0,"editRight":0,"editTop":0,"height":20,)"
	R"("isCustom":true,"labelId":"0","labelName":"K24-94","lang":3,)"
	R"("previewUrl":"","width":50},"version":1000,"width":50})";

std::string DisplayName;

bool WaitFor(const std::function<bool()> &condition) {
	while (!condition()) {
		QThread::msleep(50);
	}
	return true;
}

// Key presses on the X server, as a keyboard gives them to the window
// that has the focus.
class Keyboard final {
public:
	Keyboard() : _connection(xcb_connect(DisplayName.c_str(), nullptr)) {
	}
	~Keyboard() {
		xcb_disconnect(_connection);
	}

	[[nodiscard]] bool valid() const {
		return !xcb_connection_has_error(_connection);
	}

	// Presses the keys in order and releases them in reverse.
	void chord(std::initializer_list<xcb_keysym_t> keysyms) {
		auto codes = std::vector<xcb_keycode_t>();
		for (const auto keysym : keysyms) {
			codes.push_back(code(keysym));
		}
		for (const auto code : codes) {
			fake(XCB_KEY_PRESS, code);
		}
		for (auto i = codes.rbegin(); i != codes.rend(); ++i) {
			fake(XCB_KEY_RELEASE, *i);
		}
		xcb_flush(_connection);
		QThread::msleep(150);
	}

private:
	[[nodiscard]] xcb_keycode_t code(xcb_keysym_t keysym) const {
		const auto setup = xcb_get_setup(_connection);
		const auto first = setup->min_keycode;
		const auto count = setup->max_keycode - first + 1;
		const auto reply = xcb_get_keyboard_mapping_reply(
			_connection,
			xcb_get_keyboard_mapping(_connection, first, count),
			nullptr);
		if (!reply) {
			return 0;
		}
		const auto syms = xcb_get_keyboard_mapping_keysyms(reply);
		const auto per = reply->keysyms_per_keycode;
		auto result = xcb_keycode_t(0);
		for (auto i = 0; i != count * per && !result; ++i) {
			if (syms[i] == keysym) {
				result = xcb_keycode_t(first + i / per);
			}
		}
		free(reply);
		return result;
	}
	void fake(uint8_t type, xcb_keycode_t code) {
		xcb_test_fake_input(
			_connection,
			type,
			code,
			XCB_CURRENT_TIME,
			XCB_NONE,
			0,
			0,
			0);
	}

	xcb_connection_t *_connection = nullptr;

};

class CrashOfferTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(_dir.isValid());
		for (const auto &name : { "home", "run", "work" }) {
			QDir().mkpath(path(name));
		}
		QFile::setPermissions(path("run"), QFileDevice::ReadOwner
			| QFileDevice::WriteOwner
			| QFileDevice::ExeOwner);
		_environment = QProcessEnvironment::systemEnvironment();
		_environment.insert("HOME", path("home"));
		_environment.insert("XDG_RUNTIME_DIR", path("run"));
		_environment.insert("DISPLAY", QString::fromStdString(DisplayName));
		_environment.insert("QT_QPA_PLATFORM", "xcb");
		_environment.insert("ASAN_OPTIONS", "detect_leaks=0");
		// No session bus: no secret store either, the settings stay as
		// they are. A bus address that leads nowhere, rather than none,
		// so that D-Bus does not start a bus of its own on the display
		// (dbus-x11's autolaunch), whose keyring would wait for a prompt.
		_environment.insert(
			"DBUS_SESSION_BUS_ADDRESS",
			"unix:path=" + path("no-session-bus"));
		_environment.remove("XDG_ACTIVATION_TOKEN");
		writeLabel("label.korvid");
		writeLabel("other.korvid");
	}

	void TearDown() override {
		for (const auto &process : _running) {
			if (process->state() != QProcess::NotRunning) {
				process->kill();
				process->waitForFinished(-1);
			}
		}
	}

	QString path(const QString &name) const {
		return _dir.path() + '/' + name;
	}
	QString work() const {
		return path("work") + '/';
	}
	void writeLabel(const QString &name) const {
		auto file = QFile(path(name));
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(kLabel);
	}

	QProcess *start(const QStringList &arguments) {
		auto process = std::make_unique<QProcess>();
		process->setProcessEnvironment(_environment);
		process->setProcessChannelMode(QProcess::ForwardedChannels);
		process->start(
			KORVID_PROGRAM,
			QStringList{ "-workdir", work() } + arguments);
		EXPECT_TRUE(process->waitForStarted(-1));
		_running.push_back(std::move(process));
		return _running.back().get();
	}

	// Every start log of the working folder, joined.
	QString logs() const {
		auto result = QString();
		const auto names = QDir(work()).entryList({ "log_start*.txt" });
		for (const auto &name : names) {
			auto file = QFile(work() + name);
			if (file.open(QIODevice::ReadOnly)) {
				result += QString::fromUtf8(file.readAll());
			}
		}
		return result;
	}
	QStringList records() const {
		return QDir(work() + "tdata").entryList({ "crash_*.korvid" });
	}

	QTemporaryDir _dir;
	QProcessEnvironment _environment;
	std::vector<std::unique_ptr<QProcess>> _running;
};

TEST_F(CrashOfferTest, KilledInstanceOffersItsWorkAfterAHandOver) {
	auto keyboard = Keyboard();
	ASSERT_TRUE(keyboard.valid());

	// The first instance opens the label; selecting all and moving it
	// leaves it unsaved, and its crash record is written.
	const auto first = start({ path("label.korvid") });
	ASSERT_TRUE(WaitFor([&] {
		return logs().contains("Open file request from");
	})) << logs().toStdString();
	ASSERT_TRUE(WaitFor([&] {
		keyboard.chord({ 0xffe3, 'a' });
		keyboard.chord({ 0xff53 });
		return !records().isEmpty();
	})) << logs().toStdString();
	EXPECT_FALSE(logs().contains("Crash records: offering"));

	// A second start hands its file over and ends; the first still runs.
	const auto second = start({ path("other.korvid") });
	ASSERT_TRUE(second->waitForFinished(-1));
	EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
	EXPECT_EQ(second->exitCode(), 0);
	EXPECT_TRUE(QFile::exists(work() + "tdata/working"));

	first->kill();
	ASSERT_TRUE(first->waitForFinished(-1));
	ASSERT_FALSE(records().isEmpty());

	// The next start offers the records of the killed instance.
	const auto third = start({});
	EXPECT_TRUE(WaitFor([&] {
		return logs().contains("Crash records: offering 1 records");
	})) << logs().toStdString();

	// Unanswered, the offer keeps the records; a clean end removes the
	// marker of the third instance.
	const auto quit = start({ "-quit" });
	EXPECT_TRUE(quit->waitForFinished(-1));
	ASSERT_TRUE(third->waitForFinished(-1));
	EXPECT_EQ(third->exitCode(), 0);
	EXPECT_FALSE(QFile::exists(work() + "tdata/working"));
	EXPECT_FALSE(records().isEmpty());
}

// Waits for what a test checks until the runner ends the test.
void WaitUntil(const std::function<bool()> &condition) {
	while (!condition()) {
		QThread::msleep(50);
	}
}

// A SIGTERM (a logout, a shutdown) ends the program as a quit does: the
// event loop ends and the program exits normally. A label left unsaved
// keeps a record of what it held then, and the next start offers it.
TEST_F(CrashOfferTest, SigtermKeepsTheUnsavedLabelForTheNextStart) {
	auto keyboard = Keyboard();
	ASSERT_TRUE(keyboard.valid());

	const auto first = start({ path("label.korvid") });
	WaitUntil([&] { return logs().contains("Open file request from"); });
	WaitUntil([&] {
		keyboard.chord({ 0xffe3, 'a' });
		keyboard.chord({ 0xff53 });
		return !records().isEmpty();
	});
	first->terminate();
	ASSERT_TRUE(first->waitForFinished(-1));
	EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
	EXPECT_EQ(first->exitCode(), 0);
	EXPECT_TRUE(logs().contains("SIGTERM received")) << logs().toStdString();
	EXPECT_EQ(records().size(), 1) << records().join(' ').toStdString();
	EXPECT_TRUE(QFile::exists(work() + "tdata/working"));

	const auto second = start({});
	WaitUntil([&] {
		return logs().contains("Crash records: offering 1 records");
	});
	second->terminate();
	ASSERT_TRUE(second->waitForFinished(-1));
	EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
}

// With nothing unsaved a SIGTERM is a clean end: no marker, no record,
// nothing offered next time.
TEST_F(CrashOfferTest, SigtermWithNothingUnsavedEndsCleanly) {
	const auto first = start({ path("label.korvid") });
	WaitUntil([&] { return logs().contains("Open file request from"); });
	first->terminate();
	ASSERT_TRUE(first->waitForFinished(-1));
	EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
	EXPECT_EQ(first->exitCode(), 0);
	EXPECT_TRUE(records().isEmpty()) << records().join(' ').toStdString();
	EXPECT_FALSE(QFile::exists(work() + "tdata/working"));
	EXPECT_TRUE(logs().contains("LocalCrashReports: finished cleanly."))
		<< logs().toStdString();
}

// openbox on the display, so that the program's window gets the focus.
class WindowManager final {
public:
	WindowManager() {
		_pid = fork();
		if (!_pid) {
			prctl(PR_SET_PDEATHSIG, SIGTERM);
			const auto null = open("/dev/null", O_WRONLY);
			dup2(null, STDOUT_FILENO);
			dup2(null, STDERR_FILENO);
			execlp(
				"openbox",
				"openbox",
				"--sm-disable",
				static_cast<char*>(nullptr));
			_exit(127);
		}
	}
	~WindowManager() {
		if (_pid > 0) {
			kill(_pid, SIGTERM);
			waitpid(_pid, nullptr, 0);
		}
	}

	// Whether a window manager announces itself on the root window.
	[[nodiscard]] bool waitRunning() const {
		const auto connection = xcb_connect(DisplayName.c_str(), nullptr);
		const auto guard = std::unique_ptr<xcb_connection_t, void(*)(xcb_connection_t*)>(
			connection,
			xcb_disconnect);
		if (xcb_connection_has_error(connection)) {
			return false;
		}
		const auto name = "_NET_SUPPORTING_WM_CHECK";
		const auto atom = xcb_intern_atom_reply(
			connection,
			xcb_intern_atom(connection, 0, strlen(name), name),
			nullptr);
		if (!atom) {
			return false;
		}
		const auto property = atom->atom;
		free(atom);
		const auto root = xcb_setup_roots_iterator(
			xcb_get_setup(connection)).data->root;
		return WaitFor([&] {
			const auto reply = xcb_get_property_reply(
				connection,
				xcb_get_property(
					connection,
					0,
					root,
					property,
					XCB_ATOM_WINDOW,
					0,
					1),
				nullptr);
			const auto found = reply && xcb_get_property_value_length(reply) > 0;
			free(reply);
			return found;
		});
	}

private:
	pid_t _pid = -1;

};

TEST(ProgramStart, HelpPrintsTheUsageWithoutADisplay) {
	auto environment = QProcessEnvironment::systemEnvironment();
	environment.remove("DISPLAY");
	environment.remove("WAYLAND_DISPLAY");
	environment.insert("QT_QPA_PLATFORM", "xcb");
	environment.insert("ASAN_OPTIONS", "detect_leaks=0");
	for (const auto &spelling : { "--help", "-h" }) {
		auto process = QProcess();
		process.setProcessEnvironment(environment);
		process.start(KORVID_PROGRAM, { spelling });
		ASSERT_TRUE(process.waitForFinished(-1));
		EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
		EXPECT_EQ(process.exitCode(), 0);
		const auto out = QString::fromLocal8Bit(process.readAllStandardOutput());
		EXPECT_TRUE(out.startsWith("Usage: korvid")) << out.toStdString();
		EXPECT_TRUE(out.contains("-workdir")) << out.toStdString();
	}
}

} // namespace

int main(int argc, char *argv[]) {
	testing::InitGoogleTest(&argc, argv);
	if (GTEST_FLAG_GET(list_tests)) {
		return RUN_ALL_TESTS();
	}
	auto application = QCoreApplication(argc, argv);
	const auto display = std::make_unique<test::VirtualDisplay>("1280x800x24");
	if (display->name().empty()) {
		std::fprintf(stderr, "Xvfb did not start.\n");
		return 1;
	}
	DisplayName = display->name();
	qputenv("DISPLAY", QByteArray::fromStdString(DisplayName));
	const auto manager = std::make_unique<WindowManager>();
	if (!manager->waitRunning()) {
		std::fprintf(stderr, "openbox did not start.\n");
		return 1;
	}
	return RUN_ALL_TESTS();
}
