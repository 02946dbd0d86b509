#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace Data {

// A plain GET of a web address through the back-end client, for the data
// objects below it; the network layer installs it.
class WebFetcher {
public:
	virtual ~WebFetcher() = default;

	// False when no request could be made. With sync the call returns after
	// the transfer; otherwise the callbacks run later on the GUI thread.
	virtual bool get(
		const QString &url,
		bool sync,
		std::function<void(QByteArray body)> onData,
		std::function<void(int error)> onError) = 0;
};

// Null until installed.
[[nodiscard]] std::shared_ptr<WebFetcher> CurrentWebFetcher();
void SetWebFetcher(std::shared_ptr<WebFetcher> fetcher);

} // namespace Data
