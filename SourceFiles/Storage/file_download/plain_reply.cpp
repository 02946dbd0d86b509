#include "Storage/file_download/plain_reply.h"

#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace Storage {

void AskPlainBody(QNetworkRequest &request) {
	request.setRawHeader("Accept-Encoding", "identity");
}

bool HasEncodedBody(const QNetworkReply *reply) {
	// Every Content-Encoding line and every coding listed in one.
	for (const auto &[name, value] : reply->rawHeaderPairs()) {
		if (name.compare("content-encoding", Qt::CaseInsensitive) != 0) {
			continue;
		}
		for (const auto &coding : value.split(',')) {
			const auto trimmed = coding.trimmed();
			if (!trimmed.isEmpty()
				&& trimmed.compare("identity", Qt::CaseInsensitive) != 0) {
				return true;
			}
		}
	}
	return false;
}

bool HasSuccessStatus(const QNetworkReply *reply) {
	const auto status = reply->attribute(
		QNetworkRequest::HttpStatusCodeAttribute);
	if (!status.isValid()) {
		return false;
	}
	const auto code = status.toInt();
	return (code >= 200) && (code < 300);
}

bool IsPlainSuccess(const QNetworkReply *reply) {
	return HasSuccessStatus(reply) && !HasEncodedBody(reply);
}

} // namespace Storage
