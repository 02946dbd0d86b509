#pragma once

#include "support/loopback_http.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace test {

// A cloud object store on 127.0.0.1 over TLS: objects put and deleted by
// path ("/<bucket>/<key>"), every request checked against the temporary
// credentials it handed out (the "OSS" header signature, the security
// token, a date within 15 minutes).
class FakeObjectStore final {
public:
	struct Credentials {
		QString accessKeyId;
		QString accessKeySecret;
		QString securityToken;
	};
	struct Call {
		QByteArray method;
		QString bucket;
		QString key;
		QByteArray contentType;
		// 200 or 204 when stored or deleted, else the refusal's status.
		int status = 0;
		QString code;
	};

	FakeObjectStore();
	~FakeObjectStore();

	// "https://127.0.0.1:<port>".
	[[nodiscard]] QString endpoint() const;
	[[nodiscard]] static QString bucket();

	// A new set of credentials, valid from now on.
	[[nodiscard]] Credentials issue();
	// Makes every credential handed out so far invalid.
	void revokeAll();
	// The next count puts are refused with 503 whatever they carry.
	void refuseNextPuts(int count);
	// The first put of this key is refused with 503.
	void refuseFirstPut(const QString &key);
	// While held, every request waits unanswered until the release.
	void hold();
	void release();
	// Requests waiting for the release now.
	[[nodiscard]] int waiting() const;

	[[nodiscard]] QMap<QString, QByteArray> objects() const;
	[[nodiscard]] std::vector<Call> calls() const;

private:
	HttpResponse handle(const HttpRequest &request);
	[[nodiscard]] QString checkSignature(
		const HttpRequest &request,
		const QString &resource) const;

	mutable std::mutex _mutex;
	std::condition_variable _released;
	bool _held = false;
	int _waiting = 0;
	QMap<QString, Credentials> _valid;
	int _issued = 0;
	int _refuse = 0;
	QStringList _refuseOnce;
	QMap<QString, QByteArray> _objects;
	std::vector<Call> _calls;
	// Last, so that it stops answering before the state above goes.
	LoopbackHttpServer _server;

};

} // namespace test
