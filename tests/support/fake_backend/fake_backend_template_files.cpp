// The template operations' routes: deleting cloud templates and print
// records, and the details of one print record.
#include "fake_backend.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace test {
namespace {

HttpResponse Reply(const QByteArray &data) {
	return HttpResponse::Json(
		"{\"code\":200,\"msg\":\"success\",\"data\":" + data + "}");
}

HttpResponse Expired() {
	return HttpResponse::Json("{\"code\":20101,\"msg\":\"token expired\"}");
}

// The ids of the body's list; nullopt when the body has none.
std::optional<std::vector<int>> Ids(const QByteArray &body, const char *key) {
	const auto list = QJsonDocument::fromJson(body).object().value(key);
	// A body that is not JSON also ends here, as its value is undefined. An empty array is a list:
	// it gives an empty vector, and the deletion succeeds.
	if (!list.isArray()) {
		return std::nullopt;
	}
	auto result = std::vector<int>();
	for (const auto &value : list.toArray()) {
		// A value that is not a number is kept as 0, so the result is as long as the list.
		result.push_back(value.toInt());
	}
	return result;
}

} // namespace

void FakeBackEnd::setPrintRecordInfo(int id, const QByteArray &json) {
	const auto lock = std::lock_guard(_mutex);
	_printRecordInfos[id] = json;
}

std::vector<int> FakeBackEnd::deletedTemplates() const {
	const auto lock = std::lock_guard(_mutex);
	return _deletedTemplates;
}

std::vector<int> FakeBackEnd::deletedPrintRecords() const {
	const auto lock = std::lock_guard(_mutex);
	return _deletedPrintRecords;
}

void FakeBackEnd::addTemplateFileRoutes() {
	const auto route = [&](const QString &path, HttpHandler handler) {
		_server.route(path, [=, this](const HttpRequest &request) {
			announce(request);
			{
				// Held for the lookup only; the handlers take the same mutex.
				const auto lock = std::lock_guard(_mutex);
				const auto i = _scripts.find(request.path);
				if (i != _scripts.end()) {
					return i->second;
				}
			}
			// Checked for each route added here, after the scripts: a scripted reply is given even
			// without a token.
			if (request.header("authorization").isEmpty()) {
				return Expired();
			}
			return handler(request);
		});
	};
	// Makes the handler for one body key and one list of ids. The list is captured by reference,
	// as a copy would swallow the ids. It is a member declared before _server, so it outlives the
	// thread that calls the handler.
	const auto deletion = [=, this](const char *key, std::vector<int> &to) {
		return [=, this, &to](const HttpRequest &request) {
			const auto ids = Ids(request.body, key);
			if (!ids) {
				return HttpResponse::Json("{\"code\":400,\"msg\":\"no ids\"}");
			}
			const auto lock = std::lock_guard(_mutex);
			// Appends in the order asked, repeats included. Stored details stay: queryInfo still
			// answers for a deleted record.
			to.insert(to.end(), ids->begin(), ids->end());
			return Reply("true");
		};
	};
	route(
		"/api/savedTemplate/delete",
		deletion("idList", _deletedTemplates));
	route(
		"/api/printHistory/deleteHistory",
		deletion("historyIdList", _deletedPrintRecords));
	route("/api/printHistory/queryInfo", [=, this](const HttpRequest &request) {
		// A missing or non-numeric id is looked up as 0.
		const auto id = request.queryValue("id").toInt();
		const auto lock = std::lock_guard(_mutex);
		const auto i = _printRecordInfos.find(id);
		return (i != _printRecordInfos.end())
			? Reply(i->second)
			: HttpResponse::Json("{\"code\":500,\"msg\":\"no such record\"}");
	});
}

} // namespace test
