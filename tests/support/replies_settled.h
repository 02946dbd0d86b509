#pragma once

#include "network/net_rest_client.h"
#include "support/pump_events.h"

#include <QtCore/QCoreApplication>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <algorithm>

namespace test {

// Whether a reply of the calling thread's REST manager is under way.
[[nodiscard]] inline bool RepliesUnderWay() {
	const auto replies = Net::RestClient::manager()
		->findChildren<QNetworkReply*>();
	return std::any_of(replies.begin(), replies.end(), [](auto reply) {
		return !reply->isFinished();
	});
}

// Delivers events until the requests sent without waiting have their
// answers taken, and those the answers sent in turn: what a click that
// searches shows is there then. No time decides it.
inline void WaitForReplies() {
	do {
		while (RepliesUnderWay()) {
			QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		}
		FlushEvents();
	} while (RepliesUnderWay());
}

} // namespace test
