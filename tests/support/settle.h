#pragma once

#include "support/wait_cap.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <tuple>
#include <vector>

namespace test {

// Delivers events, timers among them, until the condition holds or
// test::WaitCap(ms) has passed; returns the condition. A check that
// follows an action waits for what it checks this way rather than for a
// count of event passes: where everything runs slower (valgrind, a loaded
// machine) the work comes in more passes.
[[nodiscard]] inline bool WaitFor(
		const std::function<bool()> &condition,
		int ms = 10000) {
	const auto cap = WaitCap(ms);
	auto timer = QElapsedTimer();
	timer.start();
	while (!condition()) {
		if (timer.elapsed() > cap) {
			return condition();
		}
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	}
	return true;
}

namespace details {

using Place = std::tuple<const QWidget*, QRect, bool>;

inline void AddPlaces(const QWidget *root, std::vector<Place> &to) {
	to.emplace_back(root, root->geometry(), root->isVisible());
	for (const auto widget : root->findChildren<QWidget*>()) {
		to.emplace_back(widget, widget->geometry(), widget->isVisible());
	}
}

} // namespace details

// Delivers events until the given widgets and everything inside them
// have settled: none has moved, changed its size or been shown or hidden
// for a few passes, and for at least quietMs (longer than any timer the
// widgets wait on before they lay themselves out again). Adds a failure
// and returns false when they are still moving after test::WaitCap(ms).
inline bool Settle(
		const std::vector<QWidget*> &widgets,
		int quietMs = 50,
		int ms = 10000) {
	constexpr auto kStillPasses = 3;
	auto roots = std::vector<QPointer<QWidget>>();
	for (const auto widget : widgets) {
		roots.emplace_back(widget);
	}
	const auto places = [&] {
		auto result = std::vector<details::Place>();
		for (const auto &root : roots) {
			if (root) {
				details::AddPlaces(root, result);
			} else {
				result.emplace_back(nullptr, QRect(), false);
			}
		}
		return result;
	};
	const auto cap = WaitCap(ms);
	auto timer = QElapsedTimer();
	timer.start();
	auto last = places();
	auto still = 0;
	auto quietSince = timer.elapsed();
	while (true) {
		const auto passStart = timer.elapsed();
		if (passStart > cap) {
			break;
		}
		QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		auto now = places();
		if (now != last) {
			last = std::move(now);
			still = 0;
			quietSince = timer.elapsed();
		} else if (++still >= kStillPasses
			&& passStart - quietSince >= quietMs) {
			// A whole pass began after the quiet time: a timer started by
			// the last change has run in it.
			return true;
		}
	}
	ADD_FAILURE() << "the widgets did not settle";
	return false;
}

inline bool Settle(
		std::initializer_list<QWidget*> widgets,
		int quietMs = 50,
		int ms = 10000) {
	return Settle(std::vector<QWidget*>(widgets), quietMs, ms);
}

inline bool Settle(QWidget *widget, int quietMs = 50, int ms = 10000) {
	return Settle(std::vector<QWidget*>{ widget }, quietMs, ms);
}

// Every window of the application settles; with no quiet time this only
// delivers events until the layouts stop changing.
inline bool SettleWindows(int quietMs = 0, int ms = 10000) {
	auto windows = std::vector<QWidget*>();
	for (const auto widget : QApplication::topLevelWidgets()) {
		windows.push_back(widget);
	}
	return Settle(windows, quietMs, ms);
}

} // namespace test
