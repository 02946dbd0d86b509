/*
 * Serves single templates by id, the user's cloud ones and the industry ones, and files at paths
 * chosen by a test. Template data sits in two maps that the setters change under _mutex and each
 * request reads afresh, while a download's bytes live in its own route handler. Adding the routes
 * stores industry template 501, built around SceneTemplateDocument. Its text names the demo font,
 * so that opening it leads the client on to the font catalogue.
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

HttpResponse Unknown() {
	return HttpResponse::Json("{\"code\":500,\"msg\":\"no such template\"}");
}

} // namespace

// The label id, name and size repeat those in the "labelList" of template 501; change them in both
// places.
QByteArray FakeBackEnd::SceneTemplateDocument() {
	const auto size = QJsonObject{
		{ "labelId", "9002" },
		{ "labelName", "K57-40x30" },
		{ "width", 40 },
		{ "height", 30 },
		{ "editTop", 1 },
		{ "editBottom", 1 },
		{ "editLeft", 1 },
		{ "editRight", 1 },
		{ "machineType", "1" },
		{ "sceneType", "1" },
		{ "elementSelectColor", "#2A9D8F" },
	};
	// No font address: the program asks the font catalogue for it.
	const auto text = QJsonObject{
		{ "type", 4 },
		{ "x", 16 },
		{ "y", 40 },
		{ "width", 260 },
		{ "height", 60 },
		{ "rotationAngle", 0 },
		{ "locked", false },
		{ "zIndex", 1 },
		{ "data", "Fresh bread 2.40" },
		{ "textAttribution", QJsonObject{
			{ "fontId", 7 },
			{ "fontName", DemoFontFamily() },
			{ "fontSize", 28 },
		} },
	};
	// One text layer is all the document holds; the layer takes its family from DemoFontFamily(),
	// so it follows a change of that name.
	const auto document = QJsonObject{
		{ "size", size },
		{ "layers", QJsonArray{ text } },
	};
	return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

void FakeBackEnd::setCloudTemplate(int templateId, const QByteArray &data) {
	const auto lock = std::lock_guard(_mutex);
	_cloudTemplates[templateId] = data;
}

void FakeBackEnd::setSceneTemplate(int templateId, const QByteArray &data) {
	const auto lock = std::lock_guard(_mutex);
	_sceneTemplates[templateId] = data;
}

// The handler keeps its own copy of the bytes, so the caller's array may go away. No token is
// asked for, and a script for the path still goes first.
void FakeBackEnd::setDownload(const QString &path, const QByteArray &bytes) {
	_server.route(path, [=, this](const HttpRequest &request) {
		announce(request);
		{
			const auto lock = std::lock_guard(_mutex);
			const auto i = _scripts.find(request.path);
			if (i != _scripts.end()) {
				return i->second;
			}
		}
		auto result = HttpResponse();
		result.headers.push_back({ "Content-Type", "application/octet-stream" });
		result.body = bytes;
		return result;
	});
}

void FakeBackEnd::addTemplateOpenRoutes() {
	// Sizes are strings in the label list but numbers in the document. The document itself is
	// carried as base64 in "json", which keeps its quotes out of the surrounding text.
	const auto shelf = QJsonObject{
		{ "templateId", 501 },
		{ "templateName", "Shelf price" },
		{ "labelType", 2 },
		{ "imageUrl", origin() + "/files/labels/scene-501.png" },
		{ "labelList", QJsonArray{ QJsonObject{
			{ "labelId", "9002" },
			{ "typeId", 1 },
			{ "labelType", 2 },
			{ "width", "40" },
			{ "height", "30" },
			{ "labelSize", "40mm*30mm" },
			{ "labelName", "K57-40x30" },
		} } },
		{ "json", QString::fromLatin1(SceneTemplateDocument().toBase64()) },
	};
	// Does not overwrite: a template already stored under 501 would stay.
	_sceneTemplates.emplace(
		501,
		QJsonDocument(shelf).toJson(QJsonDocument::Compact));

	const auto route = [&](const QString &path, HttpHandler handler) {
		_server.route(path, [=, this](const HttpRequest &request) {
			announce(request);
			{
				// The lock must end before the handler runs, because both handlers below lock
				// _mutex again.
				const auto lock = std::lock_guard(_mutex);
				const auto i = _scripts.find(request.path);
				if (i != _scripts.end()) {
					return i->second;
				}
			}
			return handler(request);
		});
	};
	// The token is checked before the id, so a request without one gets 20101 even for an unknown
	// template.
	route("/api/savedTemplate/getTemplateById", [=, this](const HttpRequest &request) {
		if (request.header("authorization").isEmpty()) {
			return HttpResponse::Json("{\"code\":20101,\"msg\":\"token expired\"}");
		}
		const auto lock = std::lock_guard(_mutex);
		// A missing or non-numeric id becomes 0 and normally ends as an unknown template.
		const auto i = _cloudTemplates.find(
			request.queryValue("templateId").toInt());
		return (i != _cloudTemplates.end())
			? HttpResponse::Json(Envelope(i->second))
			: Unknown();
	});
	// Unlike the cloud route, this one answers without a token.
	route("/api/template/getTemplateById", [=, this](const HttpRequest &request) {
		const auto lock = std::lock_guard(_mutex);
		const auto i = _sceneTemplates.find(
			request.queryValue("templateId").toInt());
		return (i != _sceneTemplates.end())
			? HttpResponse::Json(Envelope(i->second))
			: Unknown();
	});
}

} // namespace test
