#pragma once

#include "network/data_login.h"
#include "rpl/event_stream.h"
#include "rpl/producer.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <set>
#include <tuple>
#include <vector>

class QWidget;

// The template operations of the home page's cards and menu. Each caller
// owns one; the operations keep no state between calls.
class TemplateUtil {
public:
	TemplateUtil();
	~TemplateUtil();

	// Opens the local template's file in a new editor tab, marked saved,
	// once the remote fonts it names are in place (fetched off the GUI
	// thread). done runs from the GUI thread's event loop once the opening
	// ended: true when the tab opened.
	using OpenDone = std::function<void(bool handled)>;
	void openFromLocal(int templateId, int recordId, OpenDone done = nullptr);
	// The back end's template, its fonts, its spreadsheet and its label
	// stock are fetched on a thread of their own: the call returns at once
	// and the tab opens later from the GUI thread's event loop, with the
	// same messages. done runs there once the opening ended: true when it
	// was handled (a refused template counts), false when the request
	// failed or the reply gave nothing to open. The same template asked
	// for again while it opens is opened once; every done gets the result.
	void openFromCloud(
		int templateId,
		int recordId,
		QString previewPath,
		QString sizeText,
		OpenDone done = nullptr);
	void openFromPrintRecord(
		QString name,
		int recordId,
		OpenDone done = nullptr);
	// done gets whether the industry template opened.
	void openFromSceneRecord(
		QString name,
		int recordId,
		OpenDone done = nullptr);
	// Opens of templates under way, for tests.
	[[nodiscard]] static int OpensUnderWay();

	// Registers every remote font the label documents name, downloading
	// the ones this computer lacks on a thread of its own, as the openings
	// above do: the call returns at once and done runs from the GUI
	// thread's event loop once the fonts are in place, also when none was
	// missing (never when the program quits meanwhile). Each document
	// fetches at most kMaxFontsPerOpen fonts and kMaxFontBytesPerOpen
	// bytes; the other fonts keep the default face. A font of an earlier
	// document is not fetched again.
	static void downFonts(
		const QStringList &documents,
		std::function<void()> done);
	static constexpr auto kMaxFontsPerOpen = 20;
	static constexpr auto kMaxFontBytesPerOpen = qint64(64) * 1024 * 1024;

	// A font a label document names: each id once, in document order,
	// with the name and address of its first text element.
	struct NamedFont {
		int id = 0;
		QString name;
		QString url;
	};
	[[nodiscard]] static std::vector<NamedFont> FontsNamed(
		const nlohmann::json &document);
	// One font; without a URL the font catalogue gives it.
	static void downFont(
		int fontId,
		QString fontName,
		QString fontUrl,
		QString fileName,
		QString savePath);
	// Finds the user's local copy of a cloud spreadsheet or downloads it,
	// then calls done once, before it returns, with the text in which the
	// file's address is replaced by the local path. Waits for the download;
	// the openings above download off the GUI thread.
	static void downExcel(
		int fileId,
		QString fileOriginalName,
		QString fileUrl,
		QString text,
		std::function<void(QString)> done);

	void copyLocalTemplate(int templateId);
	// Fetches the template and its preview and stores the preview's copy
	// off the GUI thread, then asks the back end for the copy; the call
	// returns at once. The result arrives on the cloud data's save
	// results, kind 11, a failure before the request on opResEvent as
	// (1, 2, 0). A template being copied is not copied again meanwhile.
	void copyCloudTemplate(int templateId);
	[[nodiscard]] bool copying(int templateId) const;

	// Fetches the template off the GUI thread and writes it to the path;
	// the call returns at once. The result arrives on opResEvent as
	// operation 1. A template being exported is not exported again
	// meanwhile.
	void getCloudTemplateToFile(int templateId, QString path);
	[[nodiscard]] bool exporting(int templateId) const;

	// Deletes the entry (and, for a recent entry with templateToo, the
	// template it stands for); without batch it shows its own toast. done
	// gets whether the deletion succeeded: at once for one that asks the
	// back end nothing, else from the answer, on the GUI thread.
	void deleteItem(
		Data::Login::TemplateRecord record,
		QWidget *parent,
		bool templateToo,
		bool batch,
		std::function<void(bool deleted)> done);

	// Operation, result (0 success), value.
	[[nodiscard]] rpl::producer<std::tuple<int, int, int>> opResEvent() const;

	// One template asked for and waited for (the calling thread holds until
	// the answer; for threads other than the GUI thread).
	struct Fetched {
		enum class Status {
			NotSent,
			Failed,
			// A reply came, but without a template.
			Refused,
			Ok,
		};
		Status status = Status::NotSent;
		// The reply's size, for the logs.
		int replySize = 0;
		// The reply's "data" when Ok.
		nlohmann::json data;
	};
	// The user's cloud template of that id.
	[[nodiscard]] static Fetched FetchCloudTemplate(int templateId);

private:
	rpl::event_stream<std::tuple<int, int, int>> _opResults;

	// Copying, deleting, exporting and uploading (template_util_files.cpp).
public:
	// The local file of a template preview in the label folder, or empty.
	// With wait the download is over on return; without it the result is
	// empty unless the file was there, and opResEvent says (2, result, 0).
	QString downImage(QString url, bool wait);

	// Uploads a local template's preview and bound spreadsheet (which is
	// registered) off the GUI thread and saves it as a new cloud template;
	// the call returns at once. The outcome arrives on the cloud data's
	// save results, kind 10. Logged out it shows the log-in prompt and
	// touches nothing. started runs, inside the call, when the transfers
	// begin; false when they did not. Else ended, when given, runs once on
	// the GUI thread: false when they stopped before the save's request,
	// true once it is made. A template being uploaded is not uploaded
	// again meanwhile.
	bool uploadItem(
		Data::Login::TemplateRecord record,
		const std::function<void()> &started,
		std::function<void(bool sent)> ended);
	bool uploadItem(
		Data::Login::TemplateRecord record,
		const std::function<void()> &started);
	[[nodiscard]] bool uploading(int templateId) const;

	// The bodies of a cloud copy and of an upload, for a template given by
	// the "data" of its reply and by its local row.
	[[nodiscard]] static std::string CopyBody(
		const nlohmann::json &data,
		const QString &imageUrl);
	struct UploadFields {
		QString name;
		std::string keys;
		int labelId = 0;
		int labelType = 0;
		int width = 0;
		int height = 0;
		QString rowName;
		std::string labelSize;
		QString imageUrl;
		QString labelText;
		int excelFileId = -1;
	};
	[[nodiscard]] static std::string UploadBody(const UploadFields &fields);

	// Whether a stored path names a file inside the user or label folder,
	// the only places the deletions remove files from.
	[[nodiscard]] static bool OwnFile(const QString &path);

private:
	// Outlives the object in the answers that come after it went.
	std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
	// Templates whose copy or export is before its end.
	std::set<int> _copying;
	std::set<int> _exporting;
	std::set<int> _uploading;

};
