/*
 * Puts time and surroundings of the guide dialogs under the test's control. Waits asked for are
 * queued in the clock and run only on request; calls to the environment are recorded as events and
 * counts on the fixture. The clock and the environment are installed after the base set-up and
 * taken out before the base is torn down.
 */
#pragma once

#include "dialogs/device_access.h"
#include "dialogs/dialog_fixture.h"
#include "dialogs/guide/guide_environment.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace test::guide {

// The waits of the dialogs run only when the test says so.
class ManualClock final : public Dialog::DeviceClock {
public:
	struct Pending {
		int ms = 0;
		QPointer<QObject> context;
		std::function<void()> callback;
	};

	void callAfter(
			int ms,
			QObject *context,
			std::function<void()> callback) override {
		pending.push_back({ ms, context, std::move(callback) });
	}

	[[nodiscard]] bool asked(int ms) const {
		return std::any_of(pending.begin(), pending.end(), [&](const auto &p) {
			return p.ms == ms;
		});
	}

	// Runs every wait of that length asked for so far.
	void run(int ms) {
		auto due = std::vector<Pending>();
		auto rest = std::vector<Pending>();
		for (auto &p : pending) {
			((p.ms == ms) ? due : rest).push_back(std::move(p));
		}
		// Set before the callbacks run, as one of them may ask for a new wait, which is then added
		// to this list and not run until the next call.
		pending = std::move(rest);
		for (auto &p : due) {
			// A wait whose object has been destroyed is dropped without a call.
			if (p.context) {
				p.callback();
			}
		}
	}

	std::vector<Pending> pending;
};

struct UsageEvent {
	QString key;
	QString value;

	friend bool operator==(const UsageEvent &, const UsageEvent &) = default;
};

// The dialog window, the settings, a manual clock and a recording
// environment.
class GuideTest : public test::dialogs::DialogsTest {
public:
	void SetUp() override {
		DialogsTest::SetUp();
		clock = std::make_shared<ManualClock>();
		Dialog::SetDeviceClock(clock);
		environment.addUsageEvent = [this](
				const QString &key,
				const QString &value,
				const QString &,
				const QString &) {
			events.push_back({ key, value });
		};
		environment.mainWidget = [] { return nullptr; };
		// Reads the field when asked, so a test can change it without installing again.
		environment.printerConnected = [this] { return printerConnected; };
		environment.quitNow = [this] { ++quits; };
		environment.startHomePageGuide = [this] { ++homeGuideStarts; };
		environment.closeLabelsUnsaved = [this] { ++labelsClosed; };
		environment.clearLocalUserData = [this] { ++localDataCleared; };
		environment.refreshHomePage = [this] { ++refreshes; };
		install();
	}
	void TearDown() override {
		// The callbacks hold this fixture, so they are removed while it still stands.
		Dialog::Guide::SetEnvironment({});
		Dialog::SetDeviceClock(nullptr);
		DialogsTest::TearDown();
	}

	// Takes changes of `environment`.
	void install() {
		Dialog::Guide::SetEnvironment(environment);
	}

	Dialog::Guide::Environment environment;
	std::shared_ptr<ManualClock> clock;
	std::vector<UsageEvent> events;
	bool printerConnected = false;
	int quits = 0;
	int homeGuideStarts = 0;
	int labelsClosed = 0;
	int localDataCleared = 0;
	int refreshes = 0;
};

} // namespace test::guide
