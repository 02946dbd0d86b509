#include "base/call_delayed.h"

#include "base/assertion.h"

#include <QtCore/QCoreApplication>

namespace base {
namespace {

constexpr auto kPreciseLimit = crl::time(240);

DelayedCallTimer *Shared = nullptr;
bool Finishing = false;

void CreateTimer() {
	const auto application = QCoreApplication::instance();
	Assert(QCoreApplication::instance() != nullptr);

	Shared = new DelayedCallTimer();
	QObject::connect(
		application,
		&QCoreApplication::aboutToQuit,
		application,
		[] { Finishing = true; },
		Qt::DirectConnection);
	QObject::connect(
		application,
		&QObject::destroyed,
		application,
		[] {
			Finishing = true;
			delete std::exchange(Shared, nullptr);
		},
		Qt::DirectConnection);
}

} // namespace

void call_delayed(crl::time delay, unique_function<void()> &&callback) {
	if (Finishing) {
		return;
	}
	if (!Shared) {
		CreateTimer();
	}
	Shared->call(
		delay,
		std::move(callback),
		(delay <= kPreciseLimit) ? Qt::PreciseTimer : Qt::CoarseTimer);
}

} // namespace base
