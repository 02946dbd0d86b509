#pragma once

#include "dialogs/guide/update_package.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <optional>

namespace test::guide {

// A download run to its end: the test's own loop waits for it.
inline Dialog::UpdatePackage::Failure DownloadToEnd(
		const Dialog::UpdatePackage::Transfer &transfer) {
	auto result = std::optional<Dialog::UpdatePackage::Failure>();
	const auto download = Dialog::UpdatePackage::Download(transfer, [&](
			Dialog::UpdatePackage::Failure failure) {
		result = failure;
	});
	while (!result) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		QThread::msleep(1);
	}
	return *result;
}

} // namespace test::guide
