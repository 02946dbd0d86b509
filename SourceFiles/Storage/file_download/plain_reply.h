#pragma once

#include <QtCore/QtGlobal>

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

// An HTTP status from 200 to 299; false while none has arrived. A 206 is
// a success only for a request that asked for one range of bytes, with a
// Content-Range of exactly that range.
[[nodiscard]] bool HasSuccessStatus(const QNetworkReply *reply);

// The body may be read as data: a success status, the body as it stands.
[[nodiscard]] bool IsPlainSuccess(const QNetworkReply *reply);

// The time and rate bounds of every reply, in milliseconds and bytes.
struct ReplyBounds {
	// From the request (or a redirect that is followed) until all
	// headers of the answer arrived.
	int headersMs = 10000;
	// What the headers of one answer may hold, checked line by line as
	// they arrive (by the transport of Storage::NetworkManager).
	int maxHeaderLines = 128;
	qint64 maxHeaderBytes = qint64(64) * 1024;
	// The whole time of a small reply (an API call, a list, a version).
	int smallMs = 60000;
	// A download that moves less than rateBytes in rateWindowMs ends.
	int rateWindowMs = 30000;
	qint64 rateBytes = qint64(32) * 1024;
};
[[nodiscard]] ReplyBounds CurrentReplyBounds();
// For tests.
void SetReplyBounds(ReplyBounds bounds);

enum class ReplyKind {
	// Headers, then a whole time.
	Small,
	// Headers, then a minimum rate.
	Download,
	// Headers only: a stream of events may stay quiet for long.
	Stream,
};

// Ends the reply (an abort, on its own thread) once one of its time or
// rate bounds is passed. Called right after the request is issued, on the
// reply's thread; the watch goes with the reply.
void BoundReply(QNetworkReply *reply, ReplyKind kind);

// Ends the reply as one of the bounds does.
void ExpireReply(QNetworkReply *reply);

// The reply was ended by one of the bounds above.
[[nodiscard]] bool ReplyExpired(const QNetworkReply *reply);

} // namespace Storage
