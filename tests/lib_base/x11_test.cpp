// X11 queries against an Xvfb server that the tests start and stop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/platform/linux/base_info_linux.h"
#include "base/platform/linux/base_linux_xcb_utilities.h"
#include "support/nested_loop_guard.h"
#include "support/system_seams.h"
#include "support/virtual_display.h"

#include <QtCore/QEventLoop>
#include <QtGui/QGuiApplication>

#include <xcb/bigreq.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

namespace XCB = base::Platform::XCB;

using test::VirtualDisplay;

// The suite shares one virtual server and one application, while each test takes the connection
// and root window anew. Properties set on the root would leak from test to test, so TearDown
// deletes them.
class X11Test : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		display = std::make_unique<VirtualDisplay>();
		// An empty name means the server did not start. The application then stays null, and SetUp
		// skips every test of the suite.
		if (display->name().empty()) {
			return;
		}
		// Both variables have to be set before the application is constructed, as Qt chooses its
		// platform plugin and connects to the display at that point.
		displayVariable.emplace("DISPLAY", QByteArray::fromStdString(
			display->name()));
		platformVariable.emplace("QT_QPA_PLATFORM", "xcb");
		// QGuiApplication keeps a reference to argc, so the variable has to outlive it.
		static auto argc = 0;
		application = std::make_unique<QGuiApplication>(argc, nullptr);
	}
	static void TearDownTestSuite() {
		// The reverse order of the setup: the application closes its connection while the server
		// still runs.
		application = nullptr;
		platformVariable.reset();
		displayVariable.reset();
		display = nullptr;
	}

	void SetUp() override {
		if (!application) {
			GTEST_SKIP() << "Xvfb did not start.";
		}
		connection = XCB::GetConnectionFromQt();
		ASSERT_NE(connection, nullptr);
		const auto rootWindow = XCB::GetRootWindow(connection);
		ASSERT_TRUE(rootWindow.has_value());
		root = *rootWindow;
	}
	void TearDown() override {
		// TearDown runs after a skipped SetUp too, and then there is no connection.
		if (connection) {
			for (const auto name : {
					"_NET_SUPPORTED",
					"_NET_SUPPORTING_WM_CHECK",
					"_NET_WM_NAME" }) {
				xcb_delete_property(connection, root, atom(name));
			}
		}
	}

	// A failed lookup marks the test as failed and returns 0, the value X uses for no atom, so the
	// caller can go on.
	std::uint32_t atom(const QString &name) const {
		const auto result = XCB::GetAtom(connection, name);
		EXPECT_TRUE(result.has_value()) << name.toStdString();
		return result.value_or(0);
	}

	// Replaces the whole list on the root. With format 32 the length counts atoms, not bytes.
	// Another type stores the same numbers under a wrong label.
	void setSupported(
			const std::vector<std::uint32_t> &atoms,
			std::uint32_t type = XCB_ATOM_ATOM) {
		xcb_change_property(
			connection,
			XCB_PROP_MODE_REPLACE,
			root,
			atom("_NET_SUPPORTED"),
			type,
			32,
			atoms.size(),
			atoms.data());
	}

	static inline std::unique_ptr<VirtualDisplay> display;
	static inline std::optional<test::ScopedEnvironment> displayVariable;
	static inline std::optional<test::ScopedEnvironment> platformVariable;
	static inline std::unique_ptr<QGuiApplication> application;

	xcb_connection_t *connection = nullptr;
	std::uint32_t root = 0;
};

TEST_F(X11Test, PlatformIsX11) {
	EXPECT_TRUE(Platform::IsX11());
	EXPECT_FALSE(Platform::IsWayland());
}

TEST_F(X11Test, AtomsAreInternedOnce) {
	const auto first = atom("KORVID_TEST_ATOM");
	EXPECT_NE(first, 0u);
	EXPECT_EQ(atom("KORVID_TEST_ATOM"), first);
	EXPECT_NE(atom("KORVID_OTHER_ATOM"), first);
}

TEST_F(X11Test, SupportedListIsReadInPages) {
	auto all = std::vector<std::uint32_t>();
	// All atoms differ, so a part of the list that is lost, repeated or out of order shows in the
	// comparison.
	for (auto i = 0; i != 2500; ++i) {
		all.push_back(atom(QString("KORVID_TEST_ATOM_%1").arg(i)));
	}
	EXPECT_TRUE(XCB::GetWMSupported(connection, root).empty());
	// The counts lie just below, at and just above 1024, at its double, and at 2500, which is 2 *
	// 1024 + 452.
	for (const auto count : { 1, 1023, 1024, 1025, 2048, 2500 }) {
		const auto atoms = std::vector<std::uint32_t>(
			all.begin(),
			all.begin() + count);
		setSupported(atoms);
		EXPECT_EQ(XCB::GetWMSupported(connection, root), atoms) << count;
	}
	// Atom 2499 is the last of the 2500 set in the final round, so it is found only if the list is
	// read to its end.
	EXPECT_TRUE(XCB::IsSupportedByWM(connection, "KORVID_TEST_ATOM_2499"));
	EXPECT_FALSE(XCB::IsSupportedByWM(connection, "KORVID_OTHER_ATOM"));
}

TEST_F(X11Test, WindowManagerNameOnItsOwnConnection) {
	EXPECT_EQ(Platform::GetWindowManager(), QString());

	// The root names itself as the window manager's check window.
	xcb_change_property(
		connection,
		XCB_PROP_MODE_REPLACE,
		root,
		atom("_NET_SUPPORTING_WM_CHECK"),
		XCB_ATOM_WINDOW,
		32,
		1,
		&root);
	// A check window without a name is not enough: the window manager name stays empty until the
	// property below is set.
	EXPECT_EQ(XCB::GetSupportingWMCheck(connection, root), root);
	EXPECT_EQ(Platform::GetWindowManager(), QString());

	// The last two bytes are one UTF-8 character. Format 8 makes the length count bytes, here 10
	// for 9 characters.
	const auto name = QByteArray("Test WM \xC3\xBC");
	xcb_change_property(
		connection,
		XCB_PROP_MODE_REPLACE,
		root,
		atom("_NET_WM_NAME"),
		atom("UTF8_STRING"),
		8,
		name.size(),
		name.constData());
	(void)atom("KORVID_ROUND_TRIP"); // the server has the property now
	EXPECT_EQ(Platform::GetWindowManager(), QString::fromUtf8(name));
}

TEST_F(X11Test, SystemVersionNamesKernelDesktopServerAndLibrary) {
	// The variable holds a list separated by colons, and only its first entry appears in the
	// expected text.
	const auto desktop = test::ScopedEnvironment(
		"XDG_CURRENT_DESKTOP",
		"KDE:Plasma");
	const auto wayland = test::ScopedEnvironment(
		"WAYLAND_DISPLAY",
		std::nullopt);
	EXPECT_EQ(
		Platform::SystemVersionPretty(),
		"Linux KDE X11 glibc " + Platform::GetLibcVersion());
	EXPECT_FALSE(Platform::GetLibcVersion().isEmpty());
}

// The time comes from the event loop, never from a loop run under the
// caller.
TEST_F(X11Test, ServerTimestampFromAPropertyChange) {
	const auto ask = [] {
		// The outer optional tells whether the callback has run, the inner one whether it was
		// given a time.
		auto result = std::optional<std::optional<std::uint32_t>>();
		{
			auto guard = test::NestedLoopGuard();
			XCB::GetTimestamp([&](std::optional<std::uint32_t> time) {
				result = time;
			});
			// No loop pass and no result here prove that the call returned before its answer came.
			EXPECT_EQ(guard.passes(), 0);
			EXPECT_FALSE(result.has_value());
		}
		// The callback writes to a local variable, so this function can't return before it has
		// run. Each turn handles events for at most about 10 ms.
		while (!result) {
			QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		}
		return *result;
	};
	const auto first = ask();
	ASSERT_TRUE(first.has_value());
	const auto second = ask();
	ASSERT_TRUE(second.has_value());
	// Both requests may fall into the same millisecond, so equal times are fine.
	EXPECT_GE(*second, *first);

	// However short the bound: one answer, and the property goes as well.
	auto answers = 0;
	// With a bound of 0 either a time or an empty answer will do, so only the number of answers is
	// checked.
	XCB::GetTimestamp([&](std::optional<std::uint32_t>) { ++answers; }, 0);
	while (!answers) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	}
	(void)atom("KORVID_ROUND_TRIP");
	// A late property event would be handled here and show up as a second answer.
	QCoreApplication::processEvents();
	EXPECT_EQ(answers, 1);

	// The temporary property is gone again.
	const auto reply = xcb_get_property_reply(
		connection,
		xcb_get_property(
			connection,
			0,
			root,
			atom("CLIP_TEMPORARY"),
			XCB_GET_PROPERTY_TYPE_ANY,
			0,
			1),
		nullptr);
	ASSERT_NE(reply, nullptr);
	// The server reports type none for a property that does not exist. The reply itself is still
	// allocated and has to be freed.
	EXPECT_EQ(reply->type, uint32_t(XCB_NONE));
	std::free(reply);
}

TEST_F(X11Test, ExtensionPresence) {
	EXPECT_TRUE(XCB::IsExtensionPresent(connection, &xcb_big_requests_id));
	EXPECT_FALSE(XCB::IsExtensionPresent(nullptr, &xcb_big_requests_id));
}

TEST_F(X11Test, SupportedListOfAnotherTypeIsIgnored) {
	setSupported({ atom("KORVID_TEST_ATOM") }, XCB_ATOM_CARDINAL);
	EXPECT_TRUE(XCB::GetWMSupported(connection, root).empty());
	EXPECT_FALSE(XCB::IsSupportedByWM(connection, "KORVID_TEST_ATOM"));
}

// This is a plain test without the fixture, so no application exists while it runs and Qt has no
// connection to give.
TEST(X11NoConnection, AnswersNeutralValues) {
	EXPECT_FALSE(XCB::IsSupportedByWM(nullptr, "_GTK_FRAME_EXTENTS"));
	EXPECT_FALSE(XCB::GetRootWindow(nullptr).has_value());
	EXPECT_FALSE(XCB::GetAtom(nullptr, "_NET_SUPPORTED").has_value());
	EXPECT_EQ(XCB::GetConnectionFromQt(), nullptr);
}

} // namespace
