/*
 * Runs a loopback HTTP server that imitates the program's web service with prepared JSON, pictures
 * and fonts. In the routes set up here a request is first announced, which may hold it back, then
 * answered by a scripted reply if its path has one, and otherwise by the route's own handler;
 * paths without a route fall back to the files. Handlers read the prepared data when a request
 * comes, so a test can change it between requests. That data and the recorded requests are shared
 * with the server under one mutex, and holding requests has a mutex of its own.
 */
#include "fake_backend.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <openssl/evp.h>

#include <cstdio>

namespace test {
namespace {

// The data is pasted in as it stands, so it must already be valid JSON: a string needs its quotes,
// as Quoted gives them.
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

// A cover strip of the font list: the font's name on white.
QByteArray Cover(const QString &text) {
	auto image = QImage(169, 20, QImage::Format_ARGB32);
	image.fill(Qt::white);
	{
		// The painter lives in its own block so that it has finished with the image before the
		// image is saved.
		auto painter = QPainter(&image);
		painter.setPen(QColor(0x33, 0x33, 0x33));
		auto font = painter.font();
		font.setPixelSize(13);
		painter.setFont(font);
		painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
	}
	auto result = QByteArray();
	auto buffer = QBuffer(&result);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return result;
}

// A picture captcha: a few letters over light lines.
QByteArray Captcha(const QString &text) {
	auto image = QImage(120, 52, QImage::Format_ARGB32);
	image.fill(QColor(0xF3, 0xF6, 0xF5));
	{
		// As in Cover, painting has to end before the image is encoded below.
		auto painter = QPainter(&image);
		painter.setRenderHint(QPainter::Antialiasing);
		painter.setPen(QPen(QColor(0xB8, 0xD8, 0xD6), 2));
		painter.drawLine(4, 40, 116, 12);
		painter.drawLine(8, 10, 110, 44);
		painter.setPen(QColor(0x13, 0x39, 0x6D));
		auto font = painter.font();
		font.setPixelSize(28);
		font.setBold(true);
		painter.setFont(font);
		painter.drawText(image.rect(), Qt::AlignCenter, text);
	}
	auto result = QByteArray();
	auto buffer = QBuffer(&result);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return result;
}

// Lets Qt do the escaping: the text is written as an array of one string, and the two brackets are
// cut off. A text of a\"b goes through [\"a\\\"b\"] and comes out as a quoted JSON string.
QByteArray Quoted(const QString &text) {
	return QJsonDocument(QJsonArray{ text }).toJson(QJsonDocument::Compact)
		.mid(1)
		.chopped(1);
}

} // namespace

QString FakeBackEnd::DemoFontFamily() {
	return "Korvid Serif";
}

QByteArray FakeBackEnd::DemoFontFile() {
	// The name records of the free face, rewritten in place: the new
	// family has the length of the old one.
	auto file = QFile("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
	// Without this font on the machine the result is empty, and a request for the file ends in the
	// fallback's 404.
	if (!file.open(QIODevice::ReadOnly)) {
		return QByteArray();
	}
	auto bytes = file.readAll();
	const auto from = QString("DejaVu Serif");
	const auto to = DemoFontFamily();
	// Font name records may hold UTF-16 with the high byte first, so K becomes 00 4B.
	const auto wide = [](const QString &text) {
		auto result = QByteArray();
		for (const auto ch : text) {
			result.append(char(ch.unicode() >> 8));
			result.append(char(ch.unicode() & 0xFF));
		}
		return result;
	};
	// Both spellings are replaced, the one-byte and the two-byte one. DemoFontFamily must stay at
	// 12 characters like the old name: another length would move the tables behind it away from
	// the offsets written in the font's directory.
	bytes.replace(from.toLatin1(), to.toLatin1());
	bytes.replace(wide(from), wide(to));
	return bytes;
}

// A caller may pass a store to share it with the test; with a null one the server makes its own.
// The addresses in the data below come from origin(), so they point back at this very server.
FakeBackEnd::FakeBackEnd(quint16 port, std::shared_ptr<FakeObjectStore> store)
: _store(store ? std::move(store) : std::make_shared<FakeObjectStore>())
, _server(LoopbackHttpServer::Scheme::Http, port) {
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
	const auto labels = origin().toUtf8() + "/files/labels/";
	// The same builder serves the single details and the list, so both describe a label alike. The
	// id also names the preview picture, which files() answers for any name ending in .png.
	const auto stock = [&](
			const QByteArray &id,
			const QByteArray &name,
			const QByteArray &width,
			const QByteArray &height) {
		return "{\"labelId\":\"" + id + "\",\"typeId\":1,\"labelType\":2,"
			"\"direction\":0,\"editTop\":1.5,\"editBottom\":1.5,"
			"\"editLeft\":1.5,\"editRight\":1.5,\"width\":\"" + width + "\","
			"\"height\":\"" + height + "\",\"printBackground\":0,"
			"\"labelName\":\"" + name + "\",\"machineType\":\"1\","
			"\"languageType\":\"1\",\"previewUrl\":\"" + labels + id + ".png\","
			"\"sceneType\":\"1\",\"elementSelectColor\":\"#2A9D8F\"}";
	};
	_labelDetails.emplace("K57-60x40", stock("9001", "K57-60x40", "60", "40"));
	_labelDetails.emplace("K57-40x30", stock("9002", "K57-40x30", "40", "30"));
	_labelTypes = "[{\"labelType\":2,\"typeId\":1,\"width\":\"60\",\"height\":\"40\","
		"\"labelSize\":\"60*40mm\"}]";
	_labelRows = "[" + stock("9001", "K57-60x40", "60", "40") + ","
		+ stock("9002", "K57-40x30", "40", "30") + "]";
	const auto fonts = origin().toUtf8() + "/files/fonts/";
	const auto covers = origin().toUtf8() + "/files/covers/";
	// The id doubles as the name of the cover, so a new font here needs its case among the covers
	// in files(): font 7 asks for covers/7.png. The name is escaped, but the address is pasted in
	// as it is.
	const auto font = [&](int id, int type, const QString &name, const QByteArray &url) {
		const auto number = QByteArray::number(id);
		return "{\"fontId\":" + number + ",\"typeId\":" + QByteArray::number(type)
			+ ",\"fontName\":" + Quoted(name)
			+ ",\"coverUrl\":\"" + covers + number + ".png\""
			+ ",\"pcCoverUrl\":\"" + covers + number + ".png\""
			+ ",\"resourceUrl\":\"" + url + "\"}";
	};
	_fontTypes = "[{\"typeId\":1,\"typeName\":\"Serif\"},"
		"{\"typeId\":2,\"typeName\":\"Other\"}]";
	// Each type keeps its rows as a JSON array together with the total that listFont reports for
	// them.
	_fontRows.emplace(1, std::make_pair(
		"[" + font(7, 1, DemoFontFamily(), fonts + "korvid-serif.ttf") + "]",
		1));
	// A plain-http address elsewhere: the program must not fetch it.
	_fontRows.emplace(2, std::make_pair(
		"[" + font(9, 2, "Plain Http Font", "http://fonts.korvid.example/plain.ttf") + "]",
		1));
	addRoutes();
}

QString FakeBackEnd::baseUrl() const {
	return origin() + "/api";
}

QString FakeBackEnd::origin() const {
	return _server.origin();
}

// Takes only the data part, since the route adds the envelope when it answers. The text is not
// checked, and a request that comes later sees the new value.
void FakeBackEnd::setMachineTypes(const QByteArray &json) {
	const auto lock = std::lock_guard(_mutex);
	_machineTypes = json;
}

void FakeBackEnd::setLabelDetail(const QString &name, const QByteArray &json) {
	const auto lock = std::lock_guard(_mutex);
	_labelDetails[name] = json;
}

void FakeBackEnd::setLabelTypes(const QByteArray &json) {
	const auto lock = std::lock_guard(_mutex);
	_labelTypes = json;
}

void FakeBackEnd::setLabelRows(const QByteArray &json) {
	const auto lock = std::lock_guard(_mutex);
	_labelRows = json;
}

void FakeBackEnd::setFontTypes(const QByteArray &json) {
	const auto lock = std::lock_guard(_mutex);
	_fontTypes = json;
}

// The total is reported as given and not counted from the rows, so a test can claim more rows than
// one page holds.
void FakeBackEnd::setFontRows(int typeId, const QByteArray &rows, int total) {
	const auto lock = std::lock_guard(_mutex);
	_fontRows[typeId] = std::make_pair(rows, total);
}

// Returns a copy made under the lock, so the caller can go through it while further requests are
// being recorded.
std::vector<QByteArray> FakeBackEnd::printLogs() const {
	const auto lock = std::lock_guard(_mutex);
	return _printLogs;
}

std::vector<QByteArray> FakeBackEnd::usageEvents() const {
	const auto lock = std::lock_guard(_mutex);
	return _usageEvents;
}

std::vector<QByteArray> FakeBackEnd::deviceInfos() const {
	const auto lock = std::lock_guard(_mutex);
	return _deviceInfos;
}

// One reply serves both the event and the user route.
void FakeBackEnd::setUsageReply(HttpResponse reply) {
	const auto lock = std::lock_guard(_mutex);
	_usageReply = std::move(reply);
}

QByteArray FakeBackEnd::LoginToken() {
	return "fake-login-token-5f1c2a";
}

// AES-128 reads 16 bytes from this key in Decrypt, so the macro must give at least that many.
QByteArray FakeBackEnd::BodyKey() {
	return QByteArray(KORVID_BODY_KEY);
}

// Undoes Base64 and then AES-128 in ECB mode, which takes no initial vector, hence the null last
// argument. A wrong length or bad padding makes the final step fail and gives an empty result, so
// callers cannot tell that from an empty text.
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
	// One spare block, as OpenSSL may ask for that much room beyond the input. For a text of 20
	// bytes the cipher has 32: the update writes 16 and holds the last block back, the final step
	// adds 4, and the result is cut to 20.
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

// An empty optional brings the built-in picture back.
void FakeBackEnd::setCaptchaReply(std::optional<HttpResponse> reply) {
	const auto lock = std::lock_guard(_mutex);
	_captchaReply = std::move(reply);
}

void FakeBackEnd::setQrReply(std::optional<HttpResponse> reply) {
	const auto lock = std::lock_guard(_mutex);
	_qrReply = std::move(reply);
}

// Replaces the built-in course of a scan. An empty list counts as set too and gives a stream
// without pieces.
void FakeBackEnd::setScanPieces(
		std::vector<HttpResponse::Piece> pieces,
		bool keepOpen) {
	const auto lock = std::lock_guard(_mutex);
	_scanPieces = std::move(pieces);
	_scanKeepOpen = keepOpen;
}

void FakeBackEnd::setVerbose(bool verbose) {
	const auto lock = std::lock_guard(_mutex);
	_verbose = verbose;
}

FakeBackEnd::~FakeBackEnd() {
	// A held answer would keep the server's thread from ending.
	release();
}

// Requests whose path starts with the prefix wait in announce() from now on. There is one prefix
// at a time: a new one lets go those waiting on the old one that it does not match, and an empty
// one lets all go.
void FakeBackEnd::hold(const QString &prefix) {
	const auto lock = std::lock_guard(_holdMutex);
	_holdPrefix = prefix;
	_holdChanged.notify_all();
}

void FakeBackEnd::release() {
	hold(QString());
}

// Counts the requests waiting right now, so a test can make sure one has arrived before it goes
// on.
int FakeBackEnd::held() const {
	const auto lock = std::lock_guard(_holdMutex);
	return _held;
}

// Runs before a reply is looked up, so a script set while a request is held still applies to it
// once it is let go. The two mutexes are taken one after the other and never together here, which
// keeps the setters usable during a hold.
void FakeBackEnd::announce(const HttpRequest &request) const {
	{
		const auto waiting = [&] {
			// Every path starts with an empty string, so without this check an empty prefix would
			// hold all requests. The prefix is read here, so _holdMutex must be locked.
			return !_holdPrefix.isEmpty()
				&& request.path.startsWith(_holdPrefix);
		};
		auto lock = std::unique_lock(_holdMutex);
		if (waiting()) {
			++_held;
			// The wait gives up the lock while it sleeps, so hold() and held() can get in, and it
			// tests the prefix anew after each wake-up.
			_holdChanged.wait(lock, [&] { return !waiting(); });
			--_held;
		}
	}
	{
		const auto lock = std::lock_guard(_mutex);
		if (!_verbose) {
			return;
		}
	}
	// The path only: queries and headers may carry codes and tokens; a
	// token is only marked.
	std::printf(
		"%s %s%s\n",
		request.method.constData(),
		request.path.toUtf8().constData(),
		request.hasHeader("authorization") ? " (with Authorization)" : "");
	// Output to a pipe or file is buffered, and this makes the line show up at once.
	std::fflush(stdout);
}

// Locks _mutex itself, so handlers call it before they take that lock.
void FakeBackEnd::announceDecrypted(const QByteArray &plain) const {
	{
		const auto lock = std::lock_guard(_mutex);
		if (!_verbose) {
			return;
		}
	}
	std::printf(
		"  decrypted: %s\n",
		plain.isEmpty() ? "(unreadable)" : plain.constData());
	std::fflush(stdout);
}

// An empty result means there is no such file, which the fallback turns into a 404. The names here
// have to agree with the addresses in the prepared JSON.
QByteArray FakeBackEnd::files(const QString &kind, const QString &name) const {
	if (kind == "stickers") {
		if (name == "star.svg") {
			return Svg("<polygon points=\"32,4 40,24 62,24 44,38 50,60 32,46 14,60 20,38 2,24 24,24\"/>");
		} else if (name == "heart.svg") {
			return Svg("<path d=\"M32 58 L6 30 A14 14 0 0 1 32 12 A14 14 0 0 1 58 30 Z\"/>");
		} else if (name == "circle.svg") {
			return Svg("<circle cx=\"32\" cy=\"32\" r=\"28\"/>");
		}
	} else if (kind == "fonts") {
		if (name == "korvid-serif.ttf") {
			return DemoFontFile();
		}
	} else if (kind == "covers") {
		if (name == "7.png") {
			return Cover(DemoFontFamily());
		} else if (name == "9.png") {
			return Cover("Plain Http Font");
		}
	} else if (kind == "labels") {
		// Any label picture will do, so previews of new rows, and the scene template's picture,
		// need no case of their own.
		if (name.endsWith(".png")) {
			return Png(QColor(0xf4, 0xa2, 0x61));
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

// Replaces the answer of one exact path until unscript() is called; a second call for the path
// overwrites the first. The route wrappers look it up, but the fallback does not, so it has no
// effect on files served there.
void FakeBackEnd::script(const QString &path, HttpResponse reply) {
	const auto lock = std::lock_guard(_mutex);
	_scripts[path] = std::move(reply);
}

void FakeBackEnd::unscript(const QString &path) {
	const auto lock = std::lock_guard(_mutex);
	_scripts.erase(path);
}

void FakeBackEnd::setSceneTypes(const QByteArray &json) {
	const auto lock = std::lock_guard(_mutex);
	_sceneTypes = json;
}

void FakeBackEnd::setSceneSizes(const QByteArray &json) {
	const auto lock = std::lock_guard(_mutex);
	_sceneSizes = json;
}

void FakeBackEnd::setSceneRows(const QByteArray &json) {
	const auto lock = std::lock_guard(_mutex);
	_sceneRows = json;
}

void FakeBackEnd::setSurveyUrl(const QString &url) {
	const auto lock = std::lock_guard(_mutex);
	_surveyUrl = url;
}

void FakeBackEnd::setCloudRows(const QByteArray &json) {
	const auto lock = std::lock_guard(_mutex);
	_cloudRows = json;
}

void FakeBackEnd::setPrintRows(const QByteArray &json) {
	const auto lock = std::lock_guard(_mutex);
	_printRows = json;
}

std::vector<QByteArray> FakeBackEnd::printRecords() const {
	const auto lock = std::lock_guard(_mutex);
	return _printRecords;
}

std::vector<QByteArray> FakeBackEnd::excelRegistrations() const {
	const auto lock = std::lock_guard(_mutex);
	return _excelRegistrations;
}

// Without a length, an HTTP reply on a plain connection ends only when the connection closes.
// Keeping that open leaves the client waiting for an end.
HttpResponse FakeBackEnd::Stall() {
	auto result = HttpResponse();
	result.keepOpen = true;
	result.noContentLength = true;
	return result;
}

void FakeBackEnd::addCatalogueRoutes() {
	// Wraps a handler in the steps common to these routes. The inner function copies the handler,
	// as it is called long after this method has returned.
	const auto route = [&](const QString &path, HttpHandler handler) {
		_server.route(path, [=, this](const HttpRequest &request) {
			announce(request);
			{
				// The lock ends with this block because handlers take _mutex themselves.
				const auto lock = std::lock_guard(_mutex);
				const auto i = _scripts.find(request.path);
				if (i != _scripts.end()) {
					return i->second;
				}
				// Scripts come first and account replies second, so a script wins where a path has
				// both. The wrapper in addRoutes has no such second step.
				const auto j = _accountReplies.find(request.path);
				if (j != _accountReplies.end()) {
					return j->second;
				}
			}
			return handler(request);
		});
	};
	const auto labels = origin().toUtf8() + "/files/labels/";
	_sceneTypes = "[{\"typeId\":1,\"typeName\":\"Retail\",\"typeIcon\":\"\"},"
		"{\"typeId\":2,\"typeName\":\"Office\",\"typeIcon\":\"\"}]";
	_sceneSizes = "[{\"width\":\"40\",\"height\":\"30\","
		"\"templateSize\":\"40*30mm\",\"status\":1},"
		"{\"width\":\"60\",\"height\":\"40\","
		"\"templateSize\":\"60*40mm\",\"status\":1}]";
	_sceneRows = "[{\"templateId\":501,\"templateName\":\"Shelf price\","
		"\"typeName\":\"Retail\",\"createTime\":\"2026-03-01 10:00:00\","
		"\"width\":\"40\",\"height\":\"30\",\"labelSize\":\"40*30mm\","
		"\"imageUrl\":\"" + labels + "scene-501.png\"}]";
	_surveyUrl = "https://survey.korvid.example/form";
	// Counts the total from the rows, so two rows report 2, and text that is no JSON array reports
	// 0. Callers hold _mutex while their field is read here.
	const auto page = [](const QByteArray &rows) {
		const auto total = QJsonDocument::fromJson(rows).array().size();
		return Reply("{\"total\":" + QByteArray::number(total)
			+ ",\"rows\":" + rows + "}");
	};
	route("/api/template/listType", [=, this](const HttpRequest &) {
		const auto lock = std::lock_guard(_mutex);
		return Reply(_sceneTypes);
	});
	route("/api/template/listShowSize", [=, this](const HttpRequest &) {
		const auto lock = std::lock_guard(_mutex);
		return Reply(_sceneSizes);
	});
	route("/api/template/listTemplate", [=, this](const HttpRequest &) {
		const auto lock = std::lock_guard(_mutex);
		return page(_sceneRows);
	});
	route("/api/index/config/link", [=, this](const HttpRequest &) {
		const auto lock = std::lock_guard(_mutex);
		return Reply("{\"surveyUrl\":" + Quoted(_surveyUrl) + "}");
	});
	// Checks only that the header is there: any value that is not empty passes. The answer is a
	// function so that without a token it does not run, and nothing gets recorded.
	const auto tokenChecked = [=](const HttpRequest &request, auto answer) {
		return request.header("authorization").isEmpty()
			? HttpResponse::Json("{\"code\":20101,\"msg\":\"token expired\"}")
			: answer();
	};
	route("/api/savedTemplate/listTemplate", [=, this](const HttpRequest &request) {
		return tokenChecked(request, [&] {
			const auto lock = std::lock_guard(_mutex);
			return page(_cloudRows);
		});
	});
	route("/api/printHistory/list", [=, this](const HttpRequest &request) {
		return tokenChecked(request, [&] {
			const auto lock = std::lock_guard(_mutex);
			return page(_printRows);
		});
	});
	route("/api/printHistory/save", [=, this](const HttpRequest &request) {
		return tokenChecked(request, [&] {
			const auto lock = std::lock_guard(_mutex);
			// The body is kept just as it was sent, without the decryption that the print log goes
			// through.
			_printRecords.push_back(request.body);
			return Reply("true");
		});
	});
	route("/api/userExcelFile/add", [=, this](const HttpRequest &request) {
		return tokenChecked(request, [&] {
			// A body that is not a JSON object gives empty strings in the reply, but is recorded
			// all the same.
			const auto body = QJsonDocument::fromJson(request.body).object();
			const auto lock = std::lock_guard(_mutex);
			_excelRegistrations.push_back(request.body);
			// Each registration gets a fresh number, starting with 7001.
			const auto id = 7000 + (++_excelFiles);
			return Reply("{\"fileId\":" + QByteArray::number(id)
				+ ",\"fileUrl\":" + Quoted(body.value("fileUrl").toString())
				+ ",\"fileOriginalName\":"
				+ Quoted(body.value("fileOriginalName").toString()) + "}");
		});
	});
}

void FakeBackEnd::addRoutes() {
	// Also fills in the scene data and the survey address, so values set before this call would be
	// overwritten.
	addCatalogueRoutes();
	const auto route = [&](const QString &path, HttpHandler handler) {
		_server.route(path, [=, this](const HttpRequest &request) {
			announce(request);
			{
				const auto lock = std::lock_guard(_mutex);
				const auto i = _scripts.find(request.path);
				if (i != _scripts.end()) {
					return i->second;
				}
			}
			return handler(request);
		});
	};
	// Handlers that use this address capture it by value, since this local is gone by the time a
	// request comes.
	const auto stickers = origin().toUtf8() + "/files/stickers/";
	route("/api/machineType/listMachineType", [=, this](const HttpRequest &) {
		const auto lock = std::lock_guard(_mutex);
		return Reply(_machineTypes);
	});
	route("/api/label/getPreciseLabel", [=, this](const HttpRequest &request) {
		const auto lock = std::lock_guard(_mutex);
		// The name must match in full. A label that is not found gets an error code inside the
		// JSON, without a data part.
		const auto i = _labelDetails.find(request.queryValue("labelName"));
		return (i != _labelDetails.end())
			? Reply(i->second)
			: HttpResponse::Json("{\"code\":500,\"msg\":\"no such label\"}");
	});
	route("/api/label/listLabelType", [=, this](const HttpRequest &) {
		const auto lock = std::lock_guard(_mutex);
		return Reply(_labelTypes);
	});
	route("/api/label/listLabel", [=, this](const HttpRequest &) {
		const auto lock = std::lock_guard(_mutex);
		return Reply("{\"total\":" + QByteArray::number(
			QJsonDocument::fromJson(_labelRows).array().size())
			+ ",\"rows\":" + _labelRows + "}");
	});
	route("/api/label/listSearch", [=, this](const HttpRequest &request) {
		const auto lock = std::lock_guard(_mutex);
		const auto text = request.queryValue("labelName");
		auto found = QJsonArray();
		for (const auto &row : QJsonDocument::fromJson(_labelRows).array()) {
			// Matches any part of the name, with case: 40x30 finds one of the built-in labels, K57
			// finds both, and an empty text finds every row.
			if (row.toObject().value("labelName").toString().contains(text)) {
				found.append(row);
			}
		}
		// A bare array here, unlike listLabel, which wraps its rows together with a total.
		return Reply(QJsonDocument(found).toJson(QJsonDocument::Compact));
	});
	route("/api/font/listFontType", [=, this](const HttpRequest &) {
		const auto lock = std::lock_guard(_mutex);
		return Reply(_fontTypes);
	});
	route("/api/font/listFont", [=, this](const HttpRequest &request) {
		const auto lock = std::lock_guard(_mutex);
		// A missing or unreadable typeId becomes 0, which gives an empty page unless a test has
		// set rows for type 0.
		const auto i = _fontRows.find(request.queryValue("typeId").toInt());
		const auto rows = (i != _fontRows.end()) ? i->second.first : QByteArray("[]");
		const auto total = (i != _fontRows.end()) ? i->second.second : 0;
		return Reply("{\"total\":" + QByteArray::number(total)
			+ ",\"rows\":" + rows + "}");
	});
	route("/api/font/listFontById", [=, this](const HttpRequest &request) {
		const auto lock = std::lock_guard(_mutex);
		// The ids come in the body, not in the query. They are compared as JSON values, so the
		// number 7 finds font 7 and the string \"7\" does not.
		const auto wanted = QJsonDocument::fromJson(request.body)
			.object().value("idList").toArray();
		auto found = QJsonArray();
		// Goes through the fonts of all types, so the reply follows the order of the stored rows
		// and not that of the asked ids. Unknown ids are just left out.
		for (const auto &[type, page] : _fontRows) {
			for (const auto &row : QJsonDocument::fromJson(page.first).array()) {
				if (wanted.contains(row.toObject().value("fontId"))) {
					found.append(row);
				}
			}
		}
		return Reply(QJsonDocument(found).toJson(QJsonDocument::Compact));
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
		// Asks the store anew on each request, so credentials are issued by the same store whose
		// endpoint is given below.
		const auto credentials = _store->issue();
		// Adds quotes but escapes nothing, so the values must be free of quotes and backslashes.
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
		// A body that cannot be decrypted is recorded too, as an empty entry, so a test can see
		// that it arrived; the reply then says false.
		_printLogs.push_back(plain);
		return Reply(plain.isEmpty() ? "false" : "true");
	});
	route("/api/data/v1/event", [=, this](const HttpRequest &request) {
		const auto plain = Decrypt(request.body);
		// Has to come before the lock below, as it takes _mutex itself.
		announceDecrypted(plain);
		const auto lock = std::lock_guard(_mutex);
		_usageEvents.push_back(plain);
		// The reply is the one set by the test, whether or not the body could be decrypted.
		return _usageReply;
	});
	route("/api/data/v1/user", [=, this](const HttpRequest &request) {
		const auto plain = Decrypt(request.body);
		announceDecrypted(plain);
		const auto lock = std::lock_guard(_mutex);
		_deviceInfos.push_back(plain);
		return _usageReply;
	});
	// The network probe of the login dialog asks for the bare base.
	route("/api", [](const HttpRequest &) {
		return Reply("true");
	});
	route("/api/login/captcha.jpg", [=, this](const HttpRequest &) {
		const auto lock = std::lock_guard(_mutex);
		if (_captchaReply) {
			return *_captchaReply;
		}
		auto result = HttpResponse();
		// The path ends in .jpg, but Captcha encodes a PNG, and the type names what is really
		// sent.
		result.headers.push_back({ "Content-Type", "image/png" });
		result.body = Captcha("7K3Q");
		return result;
	});
	route("/api/qrcode/v1/create", [=, this](const HttpRequest &) {
		const auto lock = std::lock_guard(_mutex);
		// Counts ahead of the check for a set reply, so requests answered that way use up numbers
		// too. The first built-in code is fake-qr-1.
		++_qrCodes;
		if (_qrReply) {
			return *_qrReply;
		}
		return HttpResponse::Json(LoginReply(
			"{\"qrcode\":\"fake-qr-" + QByteArray::number(_qrCodes) + "\"}"));
	});
	route("/api/qrcode/v1/connect", [=, this](const HttpRequest &) {
		const auto lock = std::lock_guard(_mutex);
		auto result = HttpResponse();
		result.headers.push_back({ "Content-Type", "text/event-stream" });
		result.headers.push_back({ "Cache-Control", "no-cache" });
		result.chunked = true;
		result.keepOpen = true;
		// Server-sent events: a line that starts with a colon is a comment, and an empty line ends
		// an event. Only the first event names its type, as \"message\" is the default.
		result.pieces = {
			{ ": waiting\n\n", 0 },
			{ "event: message\ndata: {\"status\":\"SCAN\",\"info\":\"\"}\n\n", 1500 },
			{ "data: {\"status\":\"COMPLETE\",\n"
				"data: \"info\":\"" + LoginToken() + "\"}\n\n", 1500 },
		};
		if (_scanPieces) {
			result.pieces = *_scanPieces;
			result.keepOpen = _scanKeepOpen;
		}
		return result;
	});
	route("/api/qrcode/v1/disconnect", [](const HttpRequest &) {
		return Reply("true");
	});
	addAccountRoutes();
	addAdminRoutes();
	addExcelRoutes();
	addTemplateFileRoutes();
	addTemplateOpenRoutes();
	// Takes the paths that have no route, among them the pictures and fonts the prepared JSON
	// points to.
	_server.fallback([=, this](const HttpRequest &request) {
		announce(request);
		const auto path = request.path;
		const auto kinds = {
			QString("stickers"),
			QString("printers"),
			QString("fonts"),
			QString("covers"),
			QString("labels"),
		};
		for (const auto &kind : kinds) {
			const auto prefix = "/files/" + kind + "/";
			if (path.startsWith(prefix)) {
				// The rest of the path is the file name: /files/covers/7.png gives 7.png. An
				// unknown name leaves the bytes empty, matches none of the other kinds and ends in
				// the 404 below.
				const auto bytes = files(kind, path.mid(prefix.size()));
				if (!bytes.isEmpty()) {
					auto result = HttpResponse();
					result.headers.push_back({
						"Content-Type",
						(kind == "stickers")
							? "image/svg+xml"
							: (kind == "fonts")
							? "font/ttf"
							: "image/png" });
					result.body = bytes;
					return result;
				}
			}
		}
		return HttpResponse::Json("{\"code\":404,\"msg\":\"not found\"}", 404);
	});
}

} // namespace test
