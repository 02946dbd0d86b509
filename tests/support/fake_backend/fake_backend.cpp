#include "fake_backend.h"

#include <QtCore/QBuffer>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <openssl/evp.h>

#include <cstdio>

namespace test {
namespace {

QByteArray Envelope(const QByteArray &data) {
	return "{\"code\":200,\"msg\":\"success\",\"data\":" + data + "}";
}

HttpResponse Reply(const QByteArray &data) {
	return HttpResponse::Json(Envelope(data));
}

QByteArray Svg(const QString &shape) {
	return QString(
		"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
		"viewBox=\"0 0 64 64\">%1</svg>").arg(shape).toUtf8();
}

QByteArray Png(QColor color) {
	auto image = QImage(96, 96, QImage::Format_ARGB32);
	image.fill(color);
	auto result = QByteArray();
	auto buffer = QBuffer(&result);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return result;
}

} // namespace

FakeBackEnd::FakeBackEnd(quint16 port, std::shared_ptr<FakeObjectStore> store)
: _server(LoopbackHttpServer::Scheme::Http, port)
, _store(store ? std::move(store) : std::make_shared<FakeObjectStore>()) {
	const auto files = origin().toUtf8() + "/files/printers/";
	_machineTypes = "["
		"{\"typeId\":1,\"typeName\":\"K57\",\"serialNumberPrefix\":\"K57\","
		"\"consumableMatchStatus\":1,\"imageUrl\":\"" + files + "k57.png\"},"
		"{\"typeId\":2,\"typeName\":\"K59\",\"serialNumberPrefix\":\"K59\","
		"\"consumableMatchStatus\":1,\"imageUrl\":\"" + files + "k59.png\"},"
		"{\"typeId\":3,\"typeName\":\"V24\",\"serialNumberPrefix\":\"V24\","
		"\"consumableMatchStatus\":0,\"imageUrl\":\"" + files + "v24.png\"},"
		"{\"typeId\":4,\"typeName\":\"K24\",\"serialNumberPrefix\":\"K24\","
		"\"consumableMatchStatus\":0,\"imageUrl\":\"\"}"
		"]";
	addRoutes();
}

QString FakeBackEnd::baseUrl() const {
	return origin() + "/api";
}

QString FakeBackEnd::origin() const {
	return _server.origin();
}

void FakeBackEnd::setMachineTypes(const QByteArray &json) {
	const auto lock = std::lock_guard(_mutex);
	_machineTypes = json;
}

std::vector<QByteArray> FakeBackEnd::printLogs() const {
	const auto lock = std::lock_guard(_mutex);
	return _printLogs;
}

QByteArray FakeBackEnd::LoginToken() {
	return "fake-login-token-5f1c2a";
}

QByteArray FakeBackEnd::BodyKey() {
	return QByteArray(KORVID_BODY_KEY);
}

QByteArray FakeBackEnd::Decrypt(const QByteArray &base64) {
	const auto cipher = QByteArray::fromBase64(base64);
	const auto key = BodyKey();
	const auto context = EVP_CIPHER_CTX_new();
	EVP_DecryptInit_ex(
		context,
		EVP_aes_128_ecb(),
		nullptr,
		reinterpret_cast<const unsigned char*>(key.constData()),
		nullptr);
	auto result = QByteArray(cipher.size() + 16, 0);
	auto written = 0;
	auto last = 0;
	const auto ok = EVP_DecryptUpdate(
		context,
		reinterpret_cast<unsigned char*>(result.data()),
		&written,
		reinterpret_cast<const unsigned char*>(cipher.constData()),
		cipher.size())
		&& EVP_DecryptFinal_ex(
			context,
			reinterpret_cast<unsigned char*>(result.data()) + written,
			&last);
	EVP_CIPHER_CTX_free(context);
	return ok ? result.left(written + last) : QByteArray();
}

void FakeBackEnd::setVerbose(bool verbose) {
	const auto lock = std::lock_guard(_mutex);
	_verbose = verbose;
}

void FakeBackEnd::announce(const HttpRequest &request) const {
	{
		const auto lock = std::lock_guard(_mutex);
		if (!_verbose) {
			return;
		}
	}
	// The path only: queries and headers may carry codes and tokens.
	std::printf(
		"%s %s\n",
		request.method.constData(),
		request.path.toUtf8().constData());
	std::fflush(stdout);
}

QByteArray FakeBackEnd::files(const QString &kind, const QString &name) const {
	if (kind == "stickers") {
		if (name == "star.svg") {
			return Svg("<polygon points=\"32,4 40,24 62,24 44,38 50,60 32,46 14,60 20,38 2,24 24,24\"/>");
		} else if (name == "heart.svg") {
			return Svg("<path d=\"M32 58 L6 30 A14 14 0 0 1 32 12 A14 14 0 0 1 58 30 Z\"/>");
		} else if (name == "circle.svg") {
			return Svg("<circle cx=\"32\" cy=\"32\" r=\"28\"/>");
		}
	} else if (kind == "printers") {
		if (name == "k57.png") {
			return Png(QColor(0x2a, 0x9d, 0x8f));
		} else if (name == "k59.png") {
			return Png(QColor(0xe7, 0x6f, 0x51));
		} else if (name == "v24.png") {
			return Png(QColor(0x26, 0x46, 0x53));
		}
	}
	return QByteArray();
}

void FakeBackEnd::addRoutes() {
	const auto route = [&](const QString &path, HttpHandler handler) {
		_server.route(path, [=, this](const HttpRequest &request) {
			announce(request);
			return handler(request);
		});
	};
	const auto stickers = origin().toUtf8() + "/files/stickers/";
	route("/api/machineType/listMachineType", [=, this](const HttpRequest &) {
		const auto lock = std::lock_guard(_mutex);
		return Reply(_machineTypes);
	});
	route("/api/sticker/check-update", [](const HttpRequest &) {
		return Reply("\"fake-catalogue-1\"");
	});
	route("/api/sticker/index", [=](const HttpRequest &) {
		return Reply("["
			"{\"typeId\":1,\"typeName\":\"Shapes\",\"typeIcon\":\"" + stickers + "circle.svg\","
			"\"stickerOpenDTOList\":["
			"{\"stickerId\":11,\"typeId\":\"1\",\"stickerName\":\"Star\",\"imageUrl\":\"" + stickers + "star.svg\"},"
			"{\"stickerId\":12,\"typeId\":\"1\",\"stickerName\":\"Circle\",\"imageUrl\":\"" + stickers + "circle.svg\"}]},"
			"{\"typeId\":2,\"typeName\":\"Symbols\",\"typeIcon\":\"" + stickers + "heart.svg\","
			"\"stickerOpenDTOList\":["
			"{\"stickerId\":21,\"typeId\":\"2\",\"stickerName\":\"Heart\",\"imageUrl\":\"" + stickers + "heart.svg\"}]}"
			"]");
	});
	route("/api/sticker/listSticker", [=](const HttpRequest &) {
		return Reply("{\"total\":1,\"rows\":["
			"{\"stickerId\":21,\"typeIds\":\"2\",\"stickerName\":\"Heart\",\"imageUrl\":\"" + stickers + "heart.svg\"}]}");
	});
	route("/api/version", [](const HttpRequest &) {
		return Reply("{\"versionNum\":\"1.9.0\",\"resourceUrl\":\"\",\"forceUpdate\":0}");
	});
	route("/api/version/firmware", [=](const HttpRequest &) {
		return Reply("{\"firmwareVersionNum\":\"1.0.0\",\"resourceUrl\":\"\",\"machineType\":1}");
	});
	route("/api/index/config/getSts", [=, this](const HttpRequest &) {
		const auto credentials = _store->issue();
		const auto text = [](const QString &value) {
			return "\"" + value.toUtf8() + "\"";
		};
		return Reply("{"
			"\"securityToken\":" + text(credentials.securityToken) + ","
			"\"accessKeySecret\":" + text(credentials.accessKeySecret) + ","
			"\"accessKeyId\":" + text(credentials.accessKeyId) + ","
			"\"bucketName\":" + text(FakeObjectStore::bucket()) + ","
			"\"endpoint\":" + text(_store->endpoint()) + ","
			"\"region\":\"fake-region-1\","
			"\"domainName\":" + text(_store->endpoint() + "/" + FakeObjectStore::bucket() + "/")
			+ "}");
	});
	route("/api/printLog", [=, this](const HttpRequest &request) {
		const auto plain = Decrypt(request.body);
		const auto lock = std::lock_guard(_mutex);
		_printLogs.push_back(plain);
		return Reply(plain.isEmpty() ? "false" : "true");
	});
	route("/api/qrcode/v1/create", [=, this](const HttpRequest &) {
		const auto lock = std::lock_guard(_mutex);
		return Reply("{\"code\":\"fake-qr-" + QByteArray::number(++_qrCodes) + "\"}");
	});
	route("/api/qrcode/v1/connect", [](const HttpRequest &) {
		auto result = HttpResponse();
		result.headers.push_back({ "Content-Type", "text/event-stream" });
		result.headers.push_back({ "Cache-Control", "no-cache" });
		result.chunked = true;
		result.keepOpen = true;
		result.pieces = {
			{ ": waiting\n\n", 0 },
			{ "event: message\ndata: {\"status\":\"SCAN\",\"info\":\"\"}\n\n", 1500 },
			{ "data: {\"status\":\"COMPLETE\",\n"
				"data: \"info\":\"" + LoginToken() + "\"}\n\n", 1500 },
		};
		return result;
	});
	route("/api/qrcode/v1/disconnect", [](const HttpRequest &) {
		return Reply("true");
	});
	_server.fallback([=, this](const HttpRequest &request) {
		announce(request);
		const auto path = request.path;
		for (const auto &kind : { QString("stickers"), QString("printers") }) {
			const auto prefix = "/files/" + kind + "/";
			if (path.startsWith(prefix)) {
				const auto bytes = files(kind, path.mid(prefix.size()));
				if (!bytes.isEmpty()) {
					auto result = HttpResponse();
					result.headers.push_back({
						"Content-Type",
						(kind == "stickers") ? "image/svg+xml" : "image/png" });
					result.body = bytes;
					return result;
				}
			}
		}
		return HttpResponse::Json("{\"code\":404,\"msg\":\"not found\"}", 404);
	});
}

} // namespace test
