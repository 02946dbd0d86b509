#pragma once

class QNetworkReply;
class QNetworkRequest;

namespace Storage {

// Every request of the program asks for its body as the server keeps it.
// Qt inflates a gzip or deflate body by itself unless the request names
// its own Accept-Encoding, and the bounds on what a reply may hold would
// then count inflated bytes only once they were made.
void AskPlainBody(QNetworkRequest &request);

// A body sent encoded all the same (gzip, deflate, br, ...): refused,
// never read as data.
[[nodiscard]] bool HasEncodedBody(const QNetworkReply *reply);

// An HTTP status from 200 to 299; false while none has arrived.
[[nodiscard]] bool HasSuccessStatus(const QNetworkReply *reply);

// The body may be read as data: a success status, the body as it stands.
[[nodiscard]] bool IsPlainSuccess(const QNetworkReply *reply);

} // namespace Storage
