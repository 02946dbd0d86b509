/*
 * Decides from its headers whether a network reply may be read as data, and ends replies that
 * break limits on header size, time or rate. BoundReply attaches a watch, a child of the reply,
 * that follows its signals with three timers: one for the headers, one for a small reply's whole
 * time and one that samples a download's rate. When a bound is passed the reply is marked and
 * aborted through ExpireReply, and ReplyExpired tells this from other failures. The bounds are
 * shared under a mutex, and a watch keeps the copy it took at its start.
 */
#include "Storage/file_download/plain_reply.h"

#include <QtCore/QObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <mutex>
#include <optional>

namespace Storage {
namespace {

constexpr auto kExpiredProperty = "korvidReplyExpired";

std::mutex BoundsMutex;
ReplyBounds BoundsValue;

struct Range {
	qint64 first = 0;
	// Open to the end when not set.
	std::optional<qint64> last;
};

[[nodiscard]] std::optional<qint64> Number(const QString &text) {
	// Eighteen digits always fit a qint64, whose largest value has nineteen, so last + 1 further
	// down cannot overflow.
	if (text.isEmpty() || text.size() > 18) {
		return std::nullopt;
	}
	auto ok = false;
	const auto result = text.toLongLong(&ok);
	return ok ? std::make_optional(result) : std::nullopt;
}

// "bytes=first-" or "bytes=first-last": one range, nothing else.
[[nodiscard]] std::optional<Range> AskedRange(const QNetworkRequest &request) {
	static const auto re = QRegularExpression(
		"^bytes=([0-9]+)-([0-9]*)$",
		QRegularExpression::CaseInsensitiveOption);
	const auto match = re.match(QString::fromLatin1(
		request.rawHeader("Range").trimmed()));
	if (!match.hasMatch()) {
		return std::nullopt;
	}
	const auto first = Number(match.captured(1));
	const auto last = match.captured(2).isEmpty()
		? std::optional<qint64>()
		: Number(match.captured(2));
	// A last number that is present but unreadable refuses the range instead of leaving it open.
	// So "bytes=500-" and "bytes=500-599" are taken, "bytes=500-400" is not.
	if (!first || (!match.captured(2).isEmpty() && (!last || *last < *first))) {
		return std::nullopt;
	}
	return Range{ *first, last };
}

// A single Content-Range line "bytes first-last/total" of that range.
[[nodiscard]] bool RangeMatches(const QNetworkReply *reply, const Range &asked) {
	// Lines are counted because value keeps just the latest one; two of them would leave the range
	// ambiguous, and the check fails.
	auto lines = 0;
	auto value = QByteArray();
	for (const auto &[name, line] : reply->rawHeaderPairs()) {
		if (name.compare("content-range", Qt::CaseInsensitive) == 0) {
			++lines;
			value = line;
		}
	}
	static const auto re = QRegularExpression(
		"^bytes ([0-9]+)-([0-9]+)/([0-9]+|\\*)$",
		QRegularExpression::CaseInsensitiveOption);
	const auto match = re.match(QString::fromLatin1(value.trimmed()));
	if (lines != 1 || !match.hasMatch()) {
		return false;
	}
	const auto first = Number(match.captured(1));
	const auto last = Number(match.captured(2));
	// A total of "*" is unknown: enough for a range with a fixed end, refused for an open one. For
	// "bytes=100-" the line "bytes 100-999/1000" matches, as 999 + 1 is 1000; "bytes 100-999/999"
	// fails, since last must lie below the total.
	const auto total = (match.captured(3) == "*")
		? std::optional<qint64>()
		: Number(match.captured(3));
	if (!first || !last || *last < *first || *first != asked.first) {
		return false;
	} else if (match.captured(3) != "*" && (!total || *last >= *total)) {
		return false;
	} else if (asked.last) {
		return (*last == *asked.last);
	}
	// An open range runs to the end of what the server holds.
	return total && (*last + 1 == *total);
}

class Watch final : public QObject {
public:
	Watch(QNetworkReply *reply, ReplyKind kind)
	: QObject(reply)
	, _reply(reply)
	, _kind(kind)
	, _bounds(CurrentReplyBounds()) {
		_headers.setSingleShot(true);
		connect(&_headers, &QTimer::timeout, this, [=, this] { expire(); });
		connect(reply, &QNetworkReply::metaDataChanged, this, [=, this] {
			headersArrived();
		});
		connect(reply, &QNetworkReply::redirected, this, [=, this] {
			// The next answer's headers have their own time, and its
			// bytes are counted from nothing.
			_headers.start(_bounds.headersMs);
			// Stopped so that headersArrived() starts a fresh window for the next answer; its
			// isActive() check would otherwise leave the old one running.
			_rate.stop();
			_received = _windowStart = 0;
		});
		connect(reply, &QNetworkReply::downloadProgress, this, [=, this](
				qint64 received,
				qint64) {
			_received = received;
		});
		connect(reply, &QNetworkReply::finished, this, [=, this] {
			_headers.stop();
			_whole.stop();
			_rate.stop();
		});
		_headers.start(_bounds.headersMs);
		if (_kind == ReplyKind::Small) {
			_whole.setSingleShot(true);
			connect(&_whole, &QTimer::timeout, this, [=, this] { expire(); });
			_whole.start(_bounds.smallMs);
		}
		connect(&_rate, &QTimer::timeout, this, [=, this] { checkRate(); });
	}

private:
	using HeaderList = QList<QPair<QByteArray, QByteArray>>;

	// A redirect that Qt follows by itself.
	[[nodiscard]] static bool Followed(const QNetworkReply *reply) {
		const auto status = reply->attribute(
			QNetworkRequest::HttpStatusCodeAttribute).toInt();
		// A request without the policy attribute counts as manual here, so its redirect ends the
		// wait for headers.
		const auto policy = reply->request().attribute(
			QNetworkRequest::RedirectPolicyAttribute,
			int(QNetworkRequest::ManualRedirectPolicy)).toInt();
		return (status >= 300)
			&& (status < 400)
			&& (policy != int(QNetworkRequest::ManualRedirectPolicy))
			&& reply->hasRawHeader("Location");
	}

	[[nodiscard]] static bool WithinBounds(
			const HeaderList &headers,
			const ReplyBounds &bounds) {
		if (headers.size() > bounds.maxHeaderLines) {
			return false;
		}
		auto bytes = qint64(0);
		for (const auto &[name, value] : headers) {
			// A line counts four bytes more than its name and value: "Content-Type" with
			// "text/html" is 12 + 9 + 4 = 25.
			bytes += name.size() + value.size() + 4;
		}
		return (bytes <= bounds.maxHeaderBytes);
	}

	void headersArrived() {
		if (_reply->isFinished()) {
			return;
		}
		if (!WithinBounds(_reply->rawHeaderPairs(), _bounds)) {
			expire();
			return;
		} else if (Followed(_reply)) {
			// The answer that follows is still awaited.
			return;
		}
		_headers.stop();
		// metaDataChanged can come again for the same answer; restarting the timer would then put
		// off the rate check.
		if (_kind == ReplyKind::Download && !_rate.isActive()) {
			_windowStart = _received;
			_rate.start(_bounds.rateWindowMs);
		}
	}
	void checkRate() {
		// The timer repeats, so a window is measured from where the last one ended. With the
		// default bounds, 20000 bytes in 30 seconds are below 32768 and end the download.
		if (_received - _windowStart < _bounds.rateBytes) {
			expire();
		}
		_windowStart = _received;
	}
	void expire() {
		_headers.stop();
		_whole.stop();
		_rate.stop();
		ExpireReply(_reply);
	}

	QNetworkReply * const _reply = nullptr;
	const ReplyKind _kind = ReplyKind::Small;
	const ReplyBounds _bounds;
	QTimer _headers;
	QTimer _whole;
	QTimer _rate;
	qint64 _received = 0;
	qint64 _windowStart = 0;

};

} // namespace

void AskPlainBody(QNetworkRequest &request) {
	request.setRawHeader("Accept-Encoding", "identity");
}

bool HasEncodedBody(const QNetworkReply *reply) {
	// Every Content-Encoding line and every coding listed in one.
	for (const auto &[name, value] : reply->rawHeaderPairs()) {
		if (name.compare("content-encoding", Qt::CaseInsensitive) != 0) {
			continue;
		}
		// "identity, gzip" counts as encoded because of its second coding; empty items between
		// commas are passed over.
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
	if (code == 206) {
		// A part is data only for the request that asked for it.
		const auto asked = AskedRange(reply->request());
		return asked && RangeMatches(reply, *asked);
	}
	return (code >= 200) && (code < 300);
}

bool IsPlainSuccess(const QNetworkReply *reply) {
	return HasSuccessStatus(reply) && !HasEncodedBody(reply);
}

ReplyBounds CurrentReplyBounds() {
	const auto lock = std::lock_guard(BoundsMutex);
	return BoundsValue;
}

void SetReplyBounds(ReplyBounds bounds) {
	const auto lock = std::lock_guard(BoundsMutex);
	BoundsValue = bounds;
}

void BoundReply(QNetworkReply *reply, ReplyKind kind) {
	// A finished reply gets no watch: no finished signal would come to stop its timers.
	if (reply && !reply->isFinished()) {
		new Watch(reply, kind);
	}
}

void ExpireReply(QNetworkReply *reply) {
	if (reply && !reply->isFinished()) {
		// Marked first, because abort() emits signals before it returns and a handler may already
		// ask ReplyExpired().
		reply->setProperty(kExpiredProperty, true);
		reply->abort();
	}
}

bool ReplyExpired(const QNetworkReply *reply) {
	return reply && reply->property(kExpiredProperty).toBool();
}

} // namespace Storage
