/*
 * Lists the registered spreadsheets, notes deletions and hands out the stored bytes. A file's id
 * is its place among the registrations plus 7000, and deleting only adds the id to _excelDeleted,
 * so the other ids never shift. The list is rebuilt from these two on each request. Its addresses
 * lead to the object route, which reads the bytes from _store.
 */
#include "fake_backend.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>

#include <algorithm>

namespace test {
namespace {

HttpResponse ExcelReply(const QByteArray &data) {
	return HttpResponse::Json("{\"code\":200,\"msg\":\"success\",\"data\":" + data + "}");
}

// Where an object's key begins within a registered address.
constexpr auto kObjectPrefix = "business/app/";

} // namespace

// The user's spreadsheet files: those registered through
// "/userExcelFile/add" (ids from 7001 on) less the deleted ones, newest
// first. Their addresses point at this back end, which serves the stored
// objects' bytes over plain http, so that a download needs no TLS trust.
void FakeBackEnd::addExcelRoutes() {
	const auto route = [&](const QString &path, HttpHandler handler) {
		_server.route(path, [=, this](const HttpRequest &request) {
			announce(request);
			{
				// Released at the end of the block, since the handlers lock the same mutex again.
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
			// The object route is exempt, so that a listed address can be fetched without the
			// token.
			if (request.header("authorization").isEmpty()
				&& request.path != "/api/userExcelFile/object") {
				return HttpResponse::Json("{\"code\":20101,\"msg\":\"token expired\"}");
			}
			return handler(request);
		});
	};
	route("/api/userExcelFile/list", [=, this](const HttpRequest &) {
		const auto lock = std::lock_guard(_mutex);
		auto rows = QJsonArray();
		// Counts down with a one-based index: three registrations give 7003, 7002, 7001, and none
		// gives an empty list.
		for (auto i = int(_excelRegistrations.size()); i != 0; --i) {
			const auto id = 7000 + i;
			if (std::find(_excelDeleted.begin(), _excelDeleted.end(), id)
					!= _excelDeleted.end()) {
				continue;
			}
			const auto body = QJsonDocument::fromJson(
				_excelRegistrations[i - 1]).object();
			const auto registered = body.value("fileUrl").toString();
			const auto at = registered.indexOf(kObjectPrefix);
			// The key runs from the prefix to the end: "x/business/app/a b.xlsx" becomes
			// "business/app/a%20b.xlsx". Without the encoding, a "&" or "#" in a file name would
			// cut the query value short; slashes stay readable. An address without the prefix is
			// listed as registered.
			const auto url = (at >= 0)
				? (origin() + "/api/userExcelFile/object?key="
					+ QString::fromLatin1(QUrl::toPercentEncoding(
						registered.mid(at), "/")))
				: registered;
			const auto name = body.value("fileOriginalName").toString();
			rows.append(QJsonObject{
				{ "fileId", id },
				{ "fileName", name },
				{ "fileOriginalName", name },
				{ "fileUrl", url },
				{ "createTime", "2026-03-01 10:00:00" },
			});
		}
		return ExcelReply("{\"total\":" + QByteArray::number(rows.size())
			+ ",\"rows\":" + QJsonDocument(rows).toJson(QJsonDocument::Compact)
			+ "}");
	});
	route("/api/userExcelFile/delete", [=, this](const HttpRequest &request) {
		const auto ids = QJsonDocument::fromJson(request.body)
			.object().value("idList").toArray();
		const auto lock = std::lock_guard(_mutex);
		// Ids are noted unchecked, so unknown and repeated ones also appear in
		// deletedExcelFiles(). A body without the list adds nothing and still answers success.
		for (const auto &id : ids) {
			_excelDeleted.push_back(id.toInt());
		}
		return ExcelReply("true");
	});
	route("/api/userExcelFile/object", [=, this](const HttpRequest &request) {
		// A copy made under the store's own lock, so the iterator below stays valid while uploads
		// go on and _mutex is not needed.
		const auto objects = _store->objects();
		const auto i = objects.find(request.queryValue("key"));
		if (i == objects.end()) {
			return HttpResponse::Json("{\"code\":404,\"msg\":\"no such object\"}", 404);
		}
		auto result = HttpResponse();
		result.headers.push_back({ "Content-Type", "application/octet-stream" });
		result.body = i.value();
		return result;
	});
}

// The ids that "/userExcelFile/delete" was asked to delete.
std::vector<int> FakeBackEnd::deletedExcelFiles() const {
	const auto lock = std::lock_guard(_mutex);
	return _excelDeleted;
}

} // namespace test
