#pragma once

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

// Delivers events, timers among them, until the condition holds; returns
// true then. A check that follows an action waits for what it checks this
// way rather than for a count of event passes or a time: where everything
// runs slower (a sanitizer build, a busy machine, valgrind) the work comes
// in more passes. There is no cap: the runner's time limit ends a test
// whose condition never comes.
inline bool WaitFor(const std::function<bool()> &condition) {
	while (!condition()) {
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
// widgets wait on before they lay themselves out again). Widgets that
// never settle keep it waiting until the runner's time limit; returns true.
inline bool Settle(
		const std::vector<QWidget*> &widgets,
		int quietMs = 50) {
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
	auto timer = QElapsedTimer();
	timer.start();
	auto last = places();
	auto still = 0;
	auto quietSince = timer.elapsed();
	while (true) {
		const auto passStart = timer.elapsed();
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
}

inline bool Settle(
		std::initializer_list<QWidget*> widgets,
		int quietMs = 50) {
	return Settle(std::vector<QWidget*>(widgets), quietMs);
}

inline bool Settle(QWidget *widget, int quietMs = 50) {
	return Settle(std::vector<QWidget*>{ widget }, quietMs);
}

// Every window of the application settles; with no quiet time this only
// delivers events until the layouts stop changing.
inline bool SettleWindows(int quietMs = 0) {
	auto windows = std::vector<QWidget*>();
	for (const auto widget : QApplication::topLevelWidgets()) {
		windows.push_back(widget);
	}
	return Settle(windows, quietMs);
}

} // namespace test
