/*
 * Serves the administrators' template list, single templates by id and the edit request, along
 * with the industry list that shares the list path. Adding the routes also stores templates 601
 * and 602, both as list rows and as details, so there is data before a test sets its own. Setters
 * replace this data under _mutex and handlers read it on each request, so a change shows at the
 * next one. A reply in _scripts goes before one in _accountReplies, and either goes before the
 * handler.
 */
#include "fake_backend.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace test {
namespace {

QByteArray Envelope(const QByteArray &data) {
	return "{\"code\":200,\"msg\":\"success\",\"data\":" + data + "}";
}

HttpResponse Reply(const QByteArray &data) {
	return HttpResponse::Json(Envelope(data));
}

// The rows are pasted in as they are, so they must already be the text of a JSON array.
HttpResponse Page(const QByteArray &rows, int total) {
	return Reply("{\"total\":" + QByteArray::number(total)
		+ ",\"rows\":" + rows + "}");
}

// Text that is not a JSON array counts as 0 rows.
int Count(const QByteArray &rows) {
	return int(QJsonDocument::fromJson(rows).array().size());
}

} // namespace

void FakeBackEnd::setAdminRows(const QByteArray &json) {
	// Parsed before locking, to keep the lock short. Rows and total then change under one lock, so
	// that a list reply cannot pair new rows with the old total.
	const auto total = Count(json);
	const auto lock = std::lock_guard(_mutex);
	_adminRows = json;
	_adminTotal = total;
}

void FakeBackEnd::setAdminTemplate(int templateId, const QByteArray &json) {
	const auto lock = std::lock_guard(_mutex);
	_adminTemplates[templateId] = json;
}

void FakeBackEnd::addAdminRoutes() {
	const auto route = [&](const QString &path, HttpHandler handler) {
		_server.route(path, [=, this](const HttpRequest &request) {
			announce(request);
			{
				// The block ends the lock before the handler is called: handlers lock _mutex
				// themselves, and a second lock by the same thread would never be granted.
				const auto lock = std::lock_guard(_mutex);
				const auto i = _scripts.find(request.path);
				if (i != _scripts.end()) {
					return i->second;
				}
				const auto j = _accountReplies.find(request.path);
				if (j != _accountReplies.end()) {
					return j->second;
				}
			}
			return handler(request);
		});
	};
	// The answer is a callable, run only when the authorization header is not empty; the header's
	// value is not compared with any token.
	const auto tokenChecked = [](const HttpRequest &request, auto answer) {
		return request.header("authorization").isEmpty()
			? HttpResponse::Json("{\"code\":20101,\"msg\":\"token expired\"}")
			: answer();
	};
	const auto labels = origin().toUtf8() + "/files/labels/";
	// A document travels as a base64 string inside the JSON, so its own quotes need no escaping.
	const auto version = [](const QByteArray &json) {
		return "\"" + json.toBase64() + "\"";
	};
	const auto document = [](int lang) {
		return "{\"direct\":0,\"editorType\":2,\"width\":40,\"height\":30,"
			"\"isLockLabel\":0,\"lang\":" + QByteArray::number(lang)
			+ ",\"version\":1000,\"size\":{\"direction\":0,\"width\":40,"
			"\"height\":30,\"editTop\":0,\"editBottom\":0,\"editLeft\":0,"
			"\"editRight\":0,\"isCustom\":false,\"labelId\":\"3001\","
			"\"labelName\":\"Shelf 40x30\",\"lang\":" + QByteArray::number(lang)
			+ "},\"layers\":[{\"type\":11,\"x\":20,\"y\":20,\"width\":60,"
			"\"height\":40,\"rotationAngle\":0,\"locked\":false,"
			"\"zIndex\":1,\"thickness\":1,\"shape\":0,\"pattern\":0}]}";
	};
	const auto stock = QByteArray("[{\"labelId\":3001,\"typeId\":1,"
		"\"labelName\":\"Shelf 40x30\",\"machineType\":1,\"width\":\"40\","
		"\"height\":\"30\",\"labelSize\":\"40*30mm\",\"editTop\":0,"
		"\"editBottom\":0,\"editLeft\":0,\"editRight\":0,\"previewUrl\":\"\","
		"\"sceneType\":\"\",\"labelType\":2,\"direction\":0}]");
	// Takes _mutex itself, so it must not be called with the lock held. It also sets the total,
	// here 2. The rows differ on purpose of coverage: plain "40" against "50mm", and a filled
	// against an empty label list.
	setAdminRows("[{\"templateId\":601,\"templateName\":\"Shelf price\","
		"\"width\":\"40\",\"height\":\"30\",\"imageUrl\":\""
		+ labels + "scene-501.png\",\"labelList\":[{\"labelName\":"
		"\"Shelf 40x30\"}]},"
		"{\"templateId\":602,\"templateName\":\"Jar\",\"width\":\"50mm\","
		"\"height\":\"30mm\",\"imageUrl\":\"\",\"labelList\":[]}]");
	// Template 601 names two languages but has a document only in "hansJson"; 602 has no document
	// at all.
	_adminTemplates[601] = "{\"templateId\":601,\"languageType\":[1,3],"
		"\"hans\":\"Shelf price (zh)\",\"hansJson\":"
		+ version(document(1)) + ",\"en\":\"Shelf price\","
		"\"enJson\":\"\",\"labelList\":" + stock + "}";
	_adminTemplates[602] = "{\"templateId\":602,\"languageType\":[1],"
		"\"hans\":\"Jar\",\"hansJson\":\"\",\"labelList\":" + stock + "}";

	// Administrators list with "adminFlag" 1; other lists are the
	// industry templates of the catalogue.
	route("/api/template/listTemplate", [=, this](const HttpRequest &request) {
		// A body that is not JSON has flag 0 and so gets the industry rows. Paging fields are not
		// read: the reply holds all stored rows.
		const auto body = QJsonDocument::fromJson(request.body).object();
		const auto lock = std::lock_guard(_mutex);
		if (body.value("adminFlag").toInt() == 1) {
			return Page(_adminRows, _adminTotal);
		}
		return Page(_sceneRows, Count(_sceneRows));
	});
	route("/api/template/getAdminTemplateById", [=, this](
			const HttpRequest &request) {
		return tokenChecked(request, [&] {
			// A missing or non-numeric id becomes 0, which gets code 500 unless a template 0 was
			// set.
			const auto id = request.queryValue("templateId").toInt();
			const auto lock = std::lock_guard(_mutex);
			const auto i = _adminTemplates.find(id);
			return (i != _adminTemplates.end())
				? Reply(i->second)
				: HttpResponse::Json("{\"code\":500,\"msg\":\"no template\"}");
		});
	});
	// Nothing is stored: after a successful PUT, getAdminTemplateById still gives the earlier
	// data.
	route("/api/template/editAdminTemplate", [=](const HttpRequest &request) {
		return tokenChecked(request, [&] {
			return (request.method == "PUT")
				? Reply("true")
				: HttpResponse::Json("{\"code\":405,\"msg\":\"method\"}");
		});
	});
}

} // namespace test
