#pragma once

#include "support/fake_backend/fake_object_store.h"
#include "support/loopback_http.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace test {

// The back end on 127.0.0.1 (plain http): the endpoints that the client
// uses with canned data in the reply envelope, the files they point to
// (sticker pictures, printer pictures) and the credentials of a fake
// object store. Also started by hand, as korvid_fake_backend.
class FakeBackEnd final {
public:
	explicit FakeBackEnd(
		quint16 port = 0,
		std::shared_ptr<FakeObjectStore> store = nullptr);
	~FakeBackEnd();

	// "http://127.0.0.1:<port>/api".
	[[nodiscard]] QString baseUrl() const;
	[[nodiscard]] QString origin() const;
	[[nodiscard]] LoopbackHttpServer &server() {
		return _server;
	}
	[[nodiscard]] const std::shared_ptr<FakeObjectStore> &store() const {
		return _store;
	}

	// The "data" of the printer model list.
	void setMachineTypes(const QByteArray &json);

	// The label stock catalogue: the "data" of a detail by exact name
	// (an unknown name answers code 500), the type list and the page rows.
	void setLabelDetail(const QString &name, const QByteArray &json);
	void setLabelTypes(const QByteArray &json);
	void setLabelRows(const QByteArray &json);

	// The font catalogue: the categories, and the rows of each category's
	// first page with the total it reports. Font files and covers are
	// served under "/files/fonts/" and "/files/covers/".
	void setFontTypes(const QByteArray &json);
	void setFontRows(int typeId, const QByteArray &rows, int total);
	// The family of the served "korvid-serif.ttf": a free serif face under
	// a name no computer has installed.
	[[nodiscard]] static QString DemoFontFamily();
	// The bytes of that face; empty when the system's face is missing.
	[[nodiscard]] static QByteArray DemoFontFile();
	// The decrypted bodies of the print logs received.
	[[nodiscard]] std::vector<QByteArray> printLogs() const;
	// The decrypted bodies of the usage-event and device-information
	// uploads received, and what both answer ({"code":200} by default).
	[[nodiscard]] std::vector<QByteArray> usageEvents() const;
	[[nodiscard]] std::vector<QByteArray> deviceInfos() const;
	void setUsageReply(HttpResponse reply);
	// The token that a completed QR-code login hands out.
	[[nodiscard]] static QByteArray LoginToken();

	// The login dialog's side: what the captcha and QR-code routes answer
	// (a picture, and an encrypted code, until set), and the pieces of the
	// QR-code event stream (scanned, then confirmed with the login token,
	// by default); without keepOpen the stream then ends.
	void setCaptchaReply(std::optional<HttpResponse> reply);
	void setQrReply(std::optional<HttpResponse> reply);
	void setScanPieces(std::vector<HttpResponse::Piece> pieces, bool keepOpen);

	// The body key of the encrypted bodies, as configured for the build.
	[[nodiscard]] static QByteArray BodyKey();
	[[nodiscard]] static QByteArray Decrypt(const QByteArray &base64);

	// Prints one line per request on the standard output (the program).
	void setVerbose(bool verbose);

	// The account: verification codes, login (its "data" is the encrypted
	// user and token), user information, account deletion, cloud template
	// saves, print records, spreadsheet registration and feedback. Each
	// path gives its default answer until one is scripted for it (by its
	// full path, "/api/..."); that one holds for the later requests.
	void setAccountReply(const QString &path, HttpResponse reply);
	void clearAccountReplies();
	// The decrypted bodies of the feedback received.
	[[nodiscard]] std::vector<QByteArray> feedbacks() const;
	// The envelope of a login reply whose decrypted "data" is plain.
	[[nodiscard]] static QByteArray LoginReply(const QByteArray &plain);
	[[nodiscard]] static QByteArray Encrypt(const QByteArray &plain);
	// The user of the default login and user-information replies.
	static constexpr auto kAccountUserId = 4242;
	[[nodiscard]] static QByteArray AccountToken();
	// The catalogue worker's routes: industry template categories, sizes
	// and list, the survey link, the user's cloud template and print
	// record lists, the stored print records and spreadsheets. Every route
	// of the fake can be scripted: a path answers the given reply in place
	// of its own (a kept-open reply without body stalls it) until the
	// script is removed.
	void script(const QString &path, HttpResponse reply);
	void unscript(const QString &path);
	// The "data" of a route's envelope.
	void setSceneTypes(const QByteArray &json);
	void setSceneSizes(const QByteArray &json);
	void setSceneRows(const QByteArray &json);
	void setSurveyUrl(const QString &url);
	void setCloudRows(const QByteArray &json);
	void setPrintRows(const QByteArray &json);
	// The bodies of the print records and spreadsheet registrations.
	[[nodiscard]] std::vector<QByteArray> printRecords() const;
	[[nodiscard]] std::vector<QByteArray> excelRegistrations() const;
	// A stalled reply: the route keeps the connection open and says nothing.
	[[nodiscard]] static HttpResponse Stall();
	// Requests of paths that begin with the prefix are not answered until
	// release() (or another hold); held() counts those waiting. The server
	// answers nothing else meanwhile.
	void hold(const QString &prefix);
	void release();
	[[nodiscard]] int held() const;

	// The user's spreadsheet files: listed from the registrations, deleted
	// by id, their stored objects served for download.
	[[nodiscard]] std::vector<int> deletedExcelFiles() const;

private:
	void addExcelRoutes();
	std::vector<int> _excelDeleted;
	void addRoutes();
	void addCatalogueRoutes();
	[[nodiscard]] QByteArray files(const QString &kind, const QString &name) const;
	void announce(const HttpRequest &request) const;
	// The decrypted body of an upload, for a look by hand.
	void announceDecrypted(const QByteArray &plain) const;
	void addAccountRoutes();
	[[nodiscard]] std::optional<HttpResponse> scripted(const QString &path) const;

	std::shared_ptr<FakeObjectStore> _store;
	mutable std::mutex _mutex;
	mutable std::mutex _holdMutex;
	mutable std::condition_variable _holdChanged;
	QString _holdPrefix;
	mutable int _held = 0;
	QByteArray _machineTypes;
	std::map<QString, QByteArray> _labelDetails;
	QByteArray _labelTypes;
	QByteArray _labelRows;
	QByteArray _fontTypes;
	std::map<int, std::pair<QByteArray, int>> _fontRows;
	std::vector<QByteArray> _printLogs;
	std::vector<QByteArray> _usageEvents;
	std::vector<QByteArray> _deviceInfos;
	HttpResponse _usageReply = HttpResponse::Json(R"({"code":200,"data":null})");
	bool _verbose = false;
	int _qrCodes = 0;
	std::optional<HttpResponse> _captchaReply;
	std::optional<HttpResponse> _qrReply;
	std::optional<std::vector<HttpResponse::Piece>> _scanPieces;
	bool _scanKeepOpen = true;
	std::map<QString, HttpResponse> _accountReplies;
	std::vector<QByteArray> _feedbacks;
	int _savedTemplates = 0;
	std::map<QString, HttpResponse> _scripts;
	QByteArray _sceneTypes;
	QByteArray _sceneSizes;
	QByteArray _sceneRows;
	QString _surveyUrl;
	QByteArray _cloudRows = "[]";
	QByteArray _printRows = "[]";
	std::vector<QByteArray> _printRecords;
	std::vector<QByteArray> _excelRegistrations;
	int _excelFiles = 0;

public:
	// The administrators' templates: the rows of a list request with
	// "adminFlag" 1 and the "data" of one template by id (both need the
	// token); an edit (PUT, token) answers success.
	void setAdminRows(const QByteArray &json);
	void setAdminTemplate(int templateId, const QByteArray &json);

private:
	void addAdminRoutes();
	QByteArray _adminRows = "[]";
	int _adminTotal = 0;
	std::map<int, QByteArray> _adminTemplates;

public:
	// Template deletions and print-record details: the stored print
	// records by id (their "data"), and the ids whose deletion was asked.
	void setPrintRecordInfo(int id, const QByteArray &json);
	[[nodiscard]] std::vector<int> deletedTemplates() const;
	[[nodiscard]] std::vector<int> deletedPrintRecords() const;

private:
	void addTemplateFileRoutes();
	std::map<int, QByteArray> _printRecordInfos;
	std::vector<int> _deletedTemplates;
	std::vector<int> _deletedPrintRecords;

public:
	// Opening templates: the "data" of a cloud template by id (asked with
	// a token) and of an industry template by id; an unknown id answers
	// code 500. Industry template 501 of the list is a shelf label whose
	// text is set in the served demo font.
	void setCloudTemplate(int templateId, const QByteArray &data);
	void setSceneTemplate(int templateId, const QByteArray &data);
	// A file served at the path, such as a template's spreadsheet.
	void setDownload(const QString &path, const QByteArray &bytes);
	// The label document of industry template 501.
	[[nodiscard]] static QByteArray SceneTemplateDocument();

private:
	void addTemplateOpenRoutes();
	std::map<int, QByteArray> _cloudTemplates;
	std::map<int, QByteArray> _sceneTemplates;

	// Last, so that it goes first: its thread answers from the state above
	// until it has stopped.
	LoopbackHttpServer _server;

};

} // namespace test
