// The object store's replies: an object is deleted or put while a server
// on 127.0.0.1 answers with the input over TLS, whole or in small pieces,
// and closes. What the client keeps of a reply stays within its caps: the
// error document's first 64 KiB, the headers' bounds.
#include "fuzz_support.h"

#include "network/object_store_client.h"
#include "raw_reply_server.h"

#include <QtCore/QUrl>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>

namespace {

// The operation is one half of an input's mode and the piece size the other: mode % kModes picks
// the operation, mode / kModes indexes kPieces. Mode 3 is thus 3 % 2 = 1, a put, with 3 / 2 = 1,
// pieces of 7 bytes.
enum Mode {
	kDelete,
	kPut,
	kModes,
};
// The pieces the reply is written in: whole, by 7 bytes, byte by byte.
constexpr int kPieces[] = { 0, 7, 1 };
constexpr auto kPieceModes = int(std::size(kPieces));

constexpr auto kMaxKept = std::size_t(64) * 1024;

// What the server is to answer next. The target fills it before a request and the server's handler
// reads it while building the reply, both under the mutex.
struct Current {
	std::mutex mutex;
	QByteArray reply;
	int piece = 0;
};

Current &Now() {
	// Built in place on first use; a mutex can't be moved, so this form relies on C++17's
	// guaranteed elision.
	static auto result = Current();
	return result;
}

test::RawReplyServer &Server() {
	// Allocated and never deleted, so no destructor of the server runs while the process exits.
	static const auto result = new test::RawReplyServer(
		test::LoopbackHttpServer::Scheme::Https,
		[](const QByteArray &) {
			auto &now = Now();
			const auto lock = std::lock_guard(now.mutex);
			const auto piece = now.piece;
			if (!piece) {
				return test::RawReplyServer::Reply{ .head = now.reply };
			}
			// The source is called after the lock is gone, so it owns its copy of the reply. The
			// offset is behind a shared pointer because the lambda's own captures are const, and
			// copies of the lambda must go on from the same place.
			const auto bytes = std::make_shared<QByteArray>(now.reply);
			const auto at = std::make_shared<int>(0);
			return test::RawReplyServer::Reply{
				.source = [=] {
					// mid() shortens the last block and gives an empty one past the end: 16 bytes
					// in pieces of 7 come as 7, 7, 2 and then nothing.
					const auto block = bytes->mid(*at, piece);
					*at += block.size();
					return block;
				},
			};
		});
	return *result;
}

void Seed(const QString &folder, const QString &name, int mode, const QByteArray &reply) {
	fuzz::Seed(folder, name, mode, reply);
}

void WriteSeeds(const QString &folder) {
	const auto error = QByteArray(
		"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error>\n"
		"  <Code>AccessDenied</Code>\n  <Message>The bucket you access does "
		"not belong to you.</Message>\n  <RequestId>5C3D9175B6FC201293AD****</RequestId>\n"
		"  <HostId>korvid-bucket.oss-cn-hangzhou.aliyuncs.com</HostId>\n</Error>\n");
	// Content-Length is computed from the body, so these replies are consistent; a text passed as
	// more must end with its own line break.
	const auto head = [](const QByteArray &status, const QByteArray &body, const QByteArray &more = {}) {
		return "HTTP/1.1 " + status + "\r\nServer: AliyunOSS\r\n"
			"x-oss-request-id: 5C3D9175B6FC201293AD4890\r\n" + more
			+ "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
	};
	Seed(folder, "deleted", kDelete, head("204 No Content", {}));
	Seed(folder, "put", kPut, head("200 OK", {}, "ETag: \"D41D8CD98F00B204E9800998ECF8427E\"\r\n"));
	// Mode 0 + 2 * 2 = 4: a delete (4 % 2 = 0) whose reply is written byte by byte (4 / 2 = 2).
	Seed(folder, "denied", kDelete + 2 * kModes, head("403 Forbidden", error,
		"Content-Type: application/xml\r\n"));
	Seed(folder, "denied_put", kPut + kModes, head("403 Forbidden", error,
		"Content-Type: application/xml\r\n"));
	Seed(folder, "continue", kPut, "HTTP/1.1 100 Continue\r\n\r\n" + head("200 OK", {}));
	// A chunk's size is written in hexadecimal, hence the base 16; the zero chunk ends the body.
	Seed(folder, "chunked", kDelete + kModes, "HTTP/1.1 503 Service Unavailable\r\n"
		"Transfer-Encoding: chunked\r\n\r\n"
		+ QByteArray::number(error.size(), 16) + "\r\n" + error + "\r\n0\r\n\r\n");
	// The header announces gzip while the body is plain text.
	Seed(folder, "encoded", kDelete, head("403 Forbidden", error, "Content-Encoding: gzip\r\n"));
	Seed(folder, "partial", kPut, head("206 Partial Content", "abc",
		"Content-Range: bytes 0-2/3\r\n"));
	// The body is far shorter than the 900 bytes announced, so the connection closes in the middle
	// of it.
	Seed(folder, "short", kDelete, "HTTP/1.1 404 Not Found\r\nContent-Length: 900\r\n\r\n"
		+ error);
	Seed(folder, "no_status", kDelete, "HTTP/1.0\r\n\r\n");
	auto many = QByteArray("HTTP/1.1 200 OK\r\n");
	for (auto i = 0; i != 140; ++i) {
		many += "x-oss-meta-" + QByteArray::number(i) + ": 1\r\n";
	}
	Seed(folder, "many_headers", kDelete, many + "Content-Length: 0\r\n\r\n");
	auto large = error;
	// Puts 71680 bytes inside the message element, which takes it past the 65536 bytes of
	// kMaxKept.
	large.insert(large.indexOf("</Message>"), QByteArray(70 * 1024, 'm'));
	Seed(folder, "large_error", kPut, head("400 Bad Request", large));
}

void Prepare() {
	(void)Server();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds, Prepare);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, kModes * kPieceModes);
	auto &server = Server();
	{
		auto &now = Now();
		// The lock must end with this block, before the request: the handler takes the same mutex,
		// and holding it here would leave the client waiting for a reply that can't be built.
		const auto lock = std::lock_guard(now.mutex);
		now.reply = input.data;
		now.piece = kPieces[input.mode / kModes];
	}
	// Made once, at the first input, and used for all later ones; this works because the server,
	// and so its address, lives as long as the process.
	static const auto client = Net::ObjectStoreClient(
		QUrl(server.url("/")).adjusted(QUrl::RemovePath).toString().toStdString(),
		{ .accessKeyId = "id", .accessKeySecret = "secret", .securityToken = "token" },
		"region",
		{ .caFile = test::LoopbackHttpServer::CertificateFile().toStdString() });
	auto outcome = Net::ObjectStoreOutcome();
	if (input.mode % kModes == kPut) {
		outcome = client.putObject(
			"korvid-bucket",
			"business/app/a.png",
			std::make_shared<std::istringstream>(std::string(64, 'p')));
	} else {
		outcome = client.deleteObject("korvid-bucket", "business/app/a.png");
	}
	// Each kept string is held to the cap by itself, and a success must carry a status from 200 to
	// 299. An outcome that isn't ok may have any status. The abort makes the fuzzer report the
	// input.
	if (outcome.code.size() > kMaxKept
		|| outcome.message.size() > kMaxKept
		|| outcome.requestId.size() > kMaxKept
		|| (outcome.ok && (outcome.httpStatus < 200 || outcome.httpStatus > 299))) {
		std::abort();
	}
	return 0;
}
