// Copying, deleting, exporting and uploading templates, and the preview
// downloads they need.
#include "home_page/template_util.h"

#include "Data/data_excel_network.h"
#include "Data/data_import.h"
#include "Data/data_util.h"
#include "Storage/storage.h"
#include "base/logs.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "database/database.h"
#include "database/tables.h"
#include "dialogs/dialog_hooks.h"
#include "home_page/home_page.h"
#include "home_page/home_services.h"
#include "lang/lang_instance.h"
#include "main_widget/main_widget.h"
#include "network/alibaba_oss.h"
#include "network/data_manager.h"
#include "network/label_list_task.h"
#include "network/net_rest_client.h"
#include "network/off_gui_work.h"
#include "ui/widgets/toast.h"
#include "util/file_util.h"
#include "util/json_util.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QUuid>
#include <QtWidgets/QApplication>

#include <memory>

namespace {

constexpr auto kToastTime = 3000;
// A preview reply of this size or less is no picture.
constexpr auto kSmallestPreview = 63;
constexpr auto kOk = 200;

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

// The main widget, else the given widget, else the active window.
[[nodiscard]] QWidget *ToastHost(QWidget *fallback) {
	// The result can still be null: QApplication::activeWindow() gives nullptr when no window of
	// the program has the focus.
	if (const auto main = Graphics::HomePage::Main()) {
		return main;
	}
	return fallback ? fallback : QApplication::activeWindow();
}

void Toast(QWidget *host, ushort key, Ui::Toast::IconType icon) {
	Ui::Toast::showToast(host, Text(key), icon, kToastTime);
}

// The token is read on each call, so a request carries the log-in that holds when it is built.
[[nodiscard]] Net::Headers Headers() {
	return {
		{ "Content-Type", "application/json" },
		{ "Authorization", Data::CurrentLogin().token() },
	};
}

// Null without an instance and also when the instance holds no database, so a caller has to test
// the result before use.
[[nodiscard]] Orm::Database *LocalDatabase() {
	const auto instance = Database::Database::instance();
	return instance ? instance->database() : nullptr;
}

[[nodiscard]] QString TextOf(const nlohmann::json &object, const char *key) {
	// A missing key, a value that is no string and a value that is no object at all give the same
	// empty text; find() returns end() on a non-object instead of throwing.
	const auto i = object.find(key);
	return (i != object.end() && i->is_string())
		? QString::fromStdString(i->get<std::string>())
		: QString();
}

// A number, or a text holding one; the fallback otherwise.
[[nodiscard]] int IntOf(
		const nlohmann::json &object,
		const char *key,
		int fallback = 0) {
	const auto i = object.find(key);
	if (i == object.end()) {
		return fallback;
	} else if (i->is_number()) {
		// A fraction is cut, not rounded: 40.7 becomes 40.
		return i->get<int>();
	} else if (i->is_string()) {
		auto ok = false;
		const auto value = QString::fromStdString(
			i->get<std::string>()).toInt(&ok);
		// toInt() takes the text as a whole: "40" gives 40, while "40mm", "40.5" and an empty text
		// give the fallback.
		return ok ? value : fallback;
	}
	return fallback;
}

// Id128 leaves out braces and dashes, so the 32 hex digits can serve as a file name as they are.
[[nodiscard]] QString NewUuid() {
	return QUuid::createUuid().toString(QUuid::Id128);
}

[[nodiscard]] QString Today() {
	return QDate::currentDate().toString("yyyyMMdd");
}

[[nodiscard]] std::shared_ptr<Storage::alibabaOss> ObjectStore() {
	return Storage::alibabaOss::getInstance();
}

// False also when there is no store, so callers have one failure to handle.
[[nodiscard]] bool Upload(const QString &key, const QString &path) {
	const auto store = ObjectStore();
	return store
		&& store->uploadFile(
			key.toStdString(),
			path.toStdString(),
			nullptr,
			nullptr);
}

// Domain and key are joined with nothing between them. The keys built here start without a slash,
// so the separator has to come with domainName(). Without a store the result is empty, which
// callers read as "not stored".
[[nodiscard]] QString PublicUrl(const QString &key) {
	const auto store = ObjectStore();
	return store
		? (QString::fromStdString(store->domainName()) + key)
		: QString();
}

// The canonical form of a folder, with a trailing slash; empty when the
// folder is not there.
[[nodiscard]] QString FolderPrefix(const QString &folder) {
	// QDir of an empty path means the working directory; without this test an unset folder would
	// make OwnFile() accept the files there.
	if (folder.isEmpty()) {
		return QString();
	}
	const auto canonical = QDir(folder).canonicalPath();
	// The slash keeps a prefix test to whole folder names: "/data/user/" does not match
	// "/data/user2/a.png", which "/data/user" would.
	return canonical.isEmpty() ? QString() : (canonical + '/');
}

// Removes the files that lie in the user or label folder; others stay.
void RemoveOwnFiles(const QStringList &paths) {
	for (const auto &path : paths) {
		// A path that is already gone is passed over without a log entry, so a list may name the
		// same file twice.
		if (path.isEmpty() || !QFileInfo::exists(path)) {
			continue;
		} else if (!TemplateUtil::OwnFile(path)) {
			LOG(("Template files: kept a file outside the template folders."));
			continue;
		}
		QFile::remove(path);
	}
}

// Posts without waiting: done gets the envelope's code, -1 for a reply
// without one, std::nullopt for a network error, on the GUI thread and
// never inside the call.
void PostForCode(
		const QString &url,
		const QByteArray &body,
		std::function<void(std::optional<int> code)> done) {
	const auto issued = Net::RestClient::post(
		url,
		body,
		false,
		Headers(),
		[=](QByteArray reply) { done(Data::parse(reply, nullptr)); },
		[=](QNetworkReply::NetworkError) { done(std::nullopt); });
	// A request that was not issued is still answered. Queueing the call keeps the promise that
	// done never runs before PostForCode() returned, so callers need not handle a nested answer.
	if (!issued) {
		QMetaObject::invokeMethod(QCoreApplication::instance(), [=] {
			done(std::nullopt);
		}, Qt::QueuedConnection);
	}
}

// The body of a GET of the address, waited for; none when it failed.
[[nodiscard]] std::optional<QByteArray> GetWaited(const QString &url) {
	// The handlers write to this local by reference, which holds only because the request is
	// waited for: they must have run before get() returns. After a network error it stays empty,
	// so an issued request can give std::nullopt too.
	auto body = std::optional<QByteArray>();
	const auto issued = Net::RestClient::get(
		url,
		true,
		{},
		{},
		[&](QByteArray reply) { body = std::move(reply); },
		[&](QNetworkReply::NetworkError) {});
	return issued ? body : std::nullopt;
}

// The bytes as the whole file at the path, its folder made.
[[nodiscard]] bool WriteWhole(const QString &path, const QByteArray &bytes) {
	// QSaveFile does not create folders, so the path's folder is made first. It writes to a
	// temporary file that takes the final name in commit(); after a failed or short write the path
	// keeps what it had, and no partial picture is later taken for a finished one.
	QDir().mkpath(QFileInfo(path).absolutePath());
	auto file = QSaveFile(path);
	return file.open(QIODevice::WriteOnly)
		&& file.write(bytes) == bytes.size()
		&& file.commit();
}

// A preview picture in the label folder, fetched when it is not there;
// the path, or empty. For any thread.
[[nodiscard]] QString FetchPreview(const QString &url, const QString &path) {
	if (path.isEmpty()) {
		return QString();
	}
	const auto existing = QFileInfo(path);
	// An empty file counts as absent and is fetched again.
	if (existing.exists() && existing.size() > 0) {
		return path;
	}
	const auto body = GetWaited(url);
	// 63 bytes are refused, 64 are taken. The test comes before the write because a stored file is
	// returned from disk by later calls without another look at its content.
	if (!body || body->size() <= kSmallestPreview || !WriteWhole(path, *body)) {
		return QString();
	}
	return path;
}

// A cloud copy's preview: here, and its copy in the store.
struct StoredPreview {
	// The local path from FetchPreview(). When it is empty the upload is not tried, so publicUrl
	// is empty as well; the caller tells the two failures apart by testing this field first.
	QString preview;
	// Empty when the preview did not reach the store.
	QString publicUrl;
};

// Off the GUI thread: every step waits for its answer.
[[nodiscard]] StoredPreview StorePreviewCopy(
		const QString &url,
		const QString &path,
		const QString &key) {
	auto result = StoredPreview{ .preview = FetchPreview(url, path) };
	if (!result.preview.isEmpty() && Upload(key, result.preview)) {
		result.publicUrl = PublicUrl(key);
	}
	return result;
}

} // namespace

// Both sides of the comparison are canonical, with links and ".." resolved. A path that runs
// through an own folder but ends elsewhere is refused, and an own folder reached through a link is
// still recognised. A file that does not exist has no canonical path and gives false, as does a
// folder.
bool TemplateUtil::OwnFile(const QString &path) {
	const auto canonical = QFileInfo(path).canonicalFilePath();
	if (canonical.isEmpty() || !QFileInfo(canonical).isFile()) {
		return false;
	}
	const auto &settings = Dialog::CurrentSettings();
	for (const auto &folder : { settings.userFolder(), settings.labelFolder() }) {
		const auto prefix = FolderPrefix(folder);
		if (!prefix.isEmpty() && canonical.startsWith(prefix)) {
			return true;
		}
	}
	return false;
}

// Width and height are settled in up to three passes, the later one winning: the reply's own
// numbers, then the texts of the first label in labelList, then the numbers in the decoded label
// document. With 40, "50" and 60 the body gets "60"; when the document cannot be read it gets
// "50".
std::string TemplateUtil::CopyBody(
		const nlohmann::json &data,
		const QString &imageUrl) {
	const auto suffix = '-' + Text(lng_homepage_copyed);
	auto name = TextOf(data, "templateName");
	auto width = QString::number(IntOf(data, "width"));
	auto height = QString::number(IntOf(data, "height"));

	// Flag 0 with id -1 stands for a template without a spreadsheet. Here both keys go into the
	// body in either case, while UploadBody() leaves the id out.
	auto excelFlag = 0;
	auto excelId = -1;
	if (const auto i = data.find("excelFile");
			i != data.end() && i->is_object()) {
		excelFlag = 1;
		excelId = IntOf(*i, "fileId");
	}

	// Stays -1 when the reply has no usable label list. A first label without a labelId gives 0
	// through IntOf() and is then handled like a label of id 0, whose own name is carried over or
	// replaced by the default custom name.
	auto labelId = -1;
	auto customName = QString();
	auto customSize = QString();
	const auto list = data.find("labelList");
	if (list != data.end() && list->is_array() && !list->empty()) {
		const auto &first = list->front();
		if (first.is_object()) {
			labelId = IntOf(first, "labelId");
			width = TextOf(first, "width");
			height = TextOf(first, "height");
			if (labelId == 0) {
				customName = TextOf(first, "labelName");
				if (customName.isEmpty()) {
					customName = Text(lng_new_label_custom);
				}
			}
		}
	}

	// The encoded text goes into the copy's body unchanged; it is decoded here just to read the
	// size from it.
	const auto json = TextOf(data, "json");
	const auto text = QString::fromUtf8(
		QByteArray::fromBase64(json.toUtf8()));
	auto custom = false;
	// Text that does not start as a JSON object is not parsed, and the sizes found so far stand.
	if (text.startsWith('{')) {
		const auto parsed = Util::JsonUtil::readJson(text.toUtf8());
		if (parsed && parsed->is_object()) {
			width = QString::number(IntOf(*parsed, "width"));
			height = QString::number(IntOf(*parsed, "height"));
			const auto size = parsed->find("size");
			if (size != parsed->end() && size->is_object()) {
				const auto flag = size->find("isCustom");
				// The flag has to be a real boolean: a 1 or a "true" in quotes does not make the
				// label custom, and get<bool>() is not reached for them.
				if (flag != size->end()
					&& flag->is_boolean()
					&& flag->get<bool>()) {
					customSize = TextOf(*size, "labelSize");
					custom = true;
				}
			}
		}
	}

	// An empty name stays empty rather than turning into the bare suffix; the same goes for the
	// custom name below.
	if (!name.isEmpty()) {
		name += suffix;
	}
	if (!customName.isEmpty()) {
		customName += suffix;
	}
	// Runs after the suffixes were added, so the custom label takes the template's name with one
	// suffix, in place of a name found in the label list. A missing size is built from the final
	// width and height: "60" and "40" give "60*40mm".
	if (custom) {
		customName = name;
		if (customSize.isEmpty()) {
			customSize = QString("%1*%2mm").arg(width, height);
		}
	}

	auto body = nlohmann::json::object();
	body["templateName"] = name.toStdString();
	body["templateKeys"] = TextOf(data, "templateKeys").toStdString();
	body["labelId"] = labelId;
	body["labelType"] = IntOf(data, "labelType");
	body["imageUrl"] = imageUrl.toStdString();
	body["labelWidth"] = width.toStdString();
	body["labelHeight"] = height.toStdString();
	body["json"] = json.toStdString();
	body["customLabelName"] = customName.toStdString();
	body["customLabelSize"] = customSize.toStdString();
	body["excelFileFlag"] = excelFlag;
	body["excelFileId"] = excelId;
	return Util::JsonUtil::dumpJson11(body);
}

std::string TemplateUtil::UploadBody(const UploadFields &fields) {
	auto body = nlohmann::json::object();
	body["templateName"] = fields.name.toStdString();
	body["templateKeys"] = fields.keys;
	body["labelId"] = fields.labelId;
	body["labelType"] = fields.labelType;
	body["imageUrl"] = fields.imageUrl.toStdString();
	body["labelWidth"] = QString::number(fields.width).toStdString();
	body["labelHeight"] = QString::number(fields.height).toStdString();
	// UTF-8 and then Base64 is the form that CopyBody() and getCloudTemplateToFile() decode; a
	// change here has to be made there too.
	body["json"] = fields.labelText.toUtf8().toBase64().toStdString();
	// The custom name and size are sent for label id 0 alone; for other ids the keys are absent,
	// not empty.
	if (fields.labelId == 0) {
		body["customLabelName"] = fields.rowName.toStdString();
		body["customLabelSize"] = fields.labelSize;
	}
	// Registered files have ids from 1 up. The default -1, and 0 as well, give flag 0 and no
	// excelFileId key.
	const auto excel = (fields.excelFileId >= 1);
	body["excelFileFlag"] = excel ? 1 : 0;
	if (excel) {
		body["excelFileId"] = fields.excelFileId;
	}
	return Util::JsonUtil::dumpJson11(body);
}

void TemplateUtil::copyCloudTemplate(int templateId) {
	using Status = Fetched::Status;
	// insert() tests and marks in one step. From here on each path that ends the copy while the
	// object lives has to erase the id, or the template could not be copied again.
	if (!_copying.insert(templateId).second) {
		LOG(("Template copy: template %1 is being copied.").arg(templateId));
		return;
	}
	// The answers capture this as a plain pointer. They have to find this token unexpired before
	// they touch a member, as the object may be destroyed while the fetch runs.
	const auto alive = std::weak_ptr<bool>(_alive);
	// The template, then its preview, each fetched off the GUI thread.
	Net::RunThenOnGuiThread(nullptr, [=] {
		return FetchCloudTemplate(templateId);
	}, [=, this](Fetched fetched) {
		if (alive.expired()) {
			return;
		}
		const auto &data = fetched.data;
		// The mark goes before the event is fired, so a listener that starts the same copy again
		// from its handler is not turned away.
		const auto fail = [&] {
			_copying.erase(templateId);
			_opResults.fire({ 1, 2, 0 });
		};
		if (fetched.status == Status::Failed) {
			LOG(("Template copy: template %1 could not be fetched."
				).arg(templateId));
			fail();
			return;
		} else if (fetched.status == Status::NotSent) {
			_copying.erase(templateId);
			return;
		} else if (fetched.status != Status::Ok || !data.is_object()) {
			LOG(("Template copy: no template %1 in a reply of %2 bytes."
				).arg(templateId).arg(fetched.replySize));
			// Without a word the card's progress would just run out.
			fail();
			return;
		}
		const auto url = TextOf(data, "imageUrl");
		const auto path = Global::labelPreviewCanonicalPath(url);
		// A new UUID for each copy gives the copy a picture of its own in the store, so it shares
		// no key with the template it came from.
		const auto key = QString("business/app/template/%1/%2").arg(
			Today(),
			QString("%1.png").arg(NewUuid()));
		Net::RunThenOnGuiThread(nullptr, [=] {
			return StorePreviewCopy(url, path, key);
		}, [=, this](StoredPreview stored) {
			// The object may have gone during this second transfer as well, so the first check
			// does not cover it. The captured data is a copy of the JSON, although it was a
			// reference above, and so outlives the first answer.
			if (alive.expired()) {
				return;
			}
			// The mark ends before the save is requested: copying() covers the transfers, not the
			// back end's answer to the save.
			_copying.erase(templateId);
			if (stored.preview.isEmpty()) {
				LOG(("Template copy: no preview of template %1."
					).arg(templateId));
				_opResults.fire({ 1, 2, 0 });
				return;
			} else if (stored.publicUrl.isEmpty()) {
				LOG(("Template copy: the preview of template %1 was not "
					"stored.").arg(templateId));
				_opResults.fire({ 1, 2, 0 });
				return;
			}
			const auto copy = CopyBody(data, stored.publicUrl);
			LOG(("Template copy: template %1 saved as a copy, %2 bytes."
				).arg(templateId).arg(copy.size()));
			Data::Login::instance()->savedTemplate(
				true,
				-1,
				QString::fromStdString(copy),
				false,
				false,
				false,
				Data::Login::kCopySource,
				false,
				nullptr);
		});
	});
}

bool TemplateUtil::copying(int templateId) const {
	return _copying.contains(templateId);
}

bool TemplateUtil::exporting(int templateId) const {
	return _exporting.contains(templateId);
}

// The files are copied first and the row is inserted last, so a stored row does not name a label
// file that failed to copy.
void TemplateUtil::copyLocalTemplate(int templateId) {
	const auto instance = Database::Database::instance();
	const auto database = LocalDatabase();
	auto row = Database::Dao::TemplateRecord();
	// A non-null database implies a non-null instance, see LocalDatabase(), so instance can be
	// used after the first test.
	if (!database || !instance->getTemplateRecord(templateId, row)) {
		return;
	}
	const auto &settings = Dialog::CurrentSettings();
	const auto now = QDateTime::currentSecsSinceEpoch();
	row.cdt = row.udt = now;
	// The two-argument arg() fills both places in one pass, so a name that itself contains "%2" is
	// kept as it is. "Box" becomes "Box-副本".
	row.templateName = QString("%1-%2").arg(
		QString::fromStdString(row.templateName),
		QString::fromUtf8("副本")).toStdString();

	const auto userFolder = settings.userFolder();
	const auto labelFolder = settings.labelFolder();
	QDir().mkpath(userFolder);
	QDir().mkpath(labelFolder);
	// The folder is put in front of the name with no separator, so the setting has to end with a
	// slash; the same holds for the label folder below.
	const auto json = QString("%1%2.korvid").arg(userFolder, NewUuid());
	if (!Util::FileUtil::copyFile(QString::fromStdString(row.json), json)) {
		LOG(("Template copy: the label file of template %1 was not copied."
			).arg(templateId));
		Toast(ToastHost(nullptr), lng_savetemplate_login_message13, Ui::Toast::Fail);
		return;
	}
	row.json = json.toStdString();

	const auto oldImage = QFileInfo(QString::fromStdString(row.image));
	const auto image = labelFolder + QString("%1.png").arg(NewUuid());
	// The preview is optional. The field is cleared first so that a copy without one does not
	// point at the original's picture, which deleting the copy would then remove.
	row.image = std::string();
	if (oldImage.exists()
		&& oldImage.size() > 0
		&& Util::FileUtil::copyFile(oldImage.filePath(), image)) {
		row.image = image.toStdString();
	}

	row.isAutoIncrement = true;
	if (!database->insertObject(row, Database::kTemplateRecordTable)) {
		LOG(("Template copy: the copy of template %1 was not stored."
			).arg(templateId));
		// Without a row nothing refers to the new files any more, so both are taken away again;
		// the image only if it was really copied.
		QFile::remove(json);
		if (!row.image.empty()) {
			QFile::remove(image);
		}
		return;
	}
	Toast(ToastHost(nullptr), lng_savetemplate_login_message12, Ui::Toast::Success);
}

// Works by record.type: 0 is an entry of the recent list, 1 a local template, 2 a cloud template,
// 3 a print record. Rows and files of types 0 and 1 go inside the call. Type 3, type 2 and a
// recent cloud entry with templateToo then ask the back end, and finish() runs from its answer.
void TemplateUtil::deleteItem(
		Data::Login::TemplateRecord record,
		QWidget *parent,
		bool templateToo,
		bool batch,
		std::function<void(bool deleted)> done) {
	using Orm::Column;
	const auto alive = std::weak_ptr<bool>(_alive);
	// The parent may be closed before the back end answers; the pointer then turns null and
	// ToastHost() picks another window.
	const auto guardedParent = QPointer<QWidget>(parent);
	const auto database = LocalDatabase();
	const auto instance = Database::Database::instance();
	auto deleted = false;
	auto files = QStringList();
	// Reads the picture's path while the row still exists, so it has to be called before the
	// matching deleteObjects().
	const auto image = [&](const Orm::Condition &where) {
		if (!database) {
			return;
		}
		const auto found = database->getFirstObject<Database::Dao::RecentlyUsed>(
			Database::kRecentlyUsedTable,
			where);
		if (found) {
			files.push_back(QString::fromStdString(found->image));
		}
	};
	const auto localTemplate = [&](int id) {
		auto row = Database::Dao::TemplateRecord();
		if (instance && instance->getTemplateRecord(id, row)) {
			files.push_back(QString::fromStdString(row.image));
			files.push_back(QString::fromStdString(row.json));
		}
		if (database) {
			database->deleteObjects(
				Database::kTemplateRecordTable,
				Column("id") == id);
		}
	};

	switch (record.type) {
	case 0:
		// Without templateToo only the row goes and the picture stays on disk.
		if (templateToo) {
			image(Column("id") == record.id);
		}
		if (database) {
			database->deleteObjects(
				Database::kRecentlyUsedTable,
				Column("id") == record.id);
		}
		deleted = true;
		if (templateToo && !record.isCloud) {
			localTemplate(record.templateId);
		}
		break;
	case 1: {
		// Local and cloud templates are numbered separately in this table, so the id alone could
		// match the entry of a cloud template with the same number.
		const auto recent = Column("templateId") == record.id
			&& Column("isCloud") == 0;
		localTemplate(record.id);
		image(recent);
		if (database) {
			database->deleteObjects(Database::kRecentlyUsedTable, recent);
		}
		deleted = true;
	} break;
	}
	// A template and its recent entry may name the same picture; the second mention finds no file
	// and is skipped.
	RemoveOwnFiles(files);

	// The outcome, once the back end answered where it was asked.
	const auto finish = [=](bool deleted) {
		if (alive.expired()) {
			return;
		}
		if (!batch) {
			Toast(
				ToastHost(guardedParent.data()),
				deleted ? lng_savetemplate_login_message12 : lng_savetemplate_login_message13,
				deleted ? Ui::Toast::Normal : Ui::Toast::Fail);
		}
		if (done) {
			done(deleted);
		}
	};
	if (record.type == 3) {
		PostForCode(
			Data::Manager::deletePrintHistoryUrl(),
			QString("{\"historyIdList\": [%1]}").arg(record.id).toUtf8(),
			[=](std::optional<int> code) {
				if (alive.expired()) {
					return;
				} else if (!code) {
					Toast(
						guardedParent.data(),
						lng_import_data_delete_file_fail,
						Ui::Toast::Fail);
				}
				// An empty optional also differs from kOk, so a network error, a reply without a
				// code (-1) and a refusal all end here.
				if (code != kOk) {
					finish(false);
					return;
				}
				// The list is kept again before the outcome is told.
				Dialog::LabelListTask::getInstance()->getPrintRecord(
					QString(),
					false,
					[=] { finish(true); });
			});
		return;
	}
	const auto cloud = (record.type == 2)
		|| (record.type == 0 && record.isCloud && templateToo);
	if (!cloud) {
		finish(deleted);
		return;
	}
	// A recent entry's own id names its row in the recent list; the template behind it is in
	// templateId.
	const auto id = (record.type == 2) ? record.id : record.templateId;
	PostForCode(
		Data::Manager::deleteSavedTemplateUrl(),
		QString("{\"idList\": [%1]}").arg(id).toUtf8(),
		[=](std::optional<int> code) {
			if (alive.expired()) {
				return;
			}
			if (code && record.type == 2) {
				if (const auto database = LocalDatabase()) {
					const auto recent = Column("templateId") == id
						&& Column("isCloud") == 1;
					auto files = QStringList();
					const auto found = database->getFirstObject<
						Database::Dao::RecentlyUsed>(
							Database::kRecentlyUsedTable,
							recent);
					if (found) {
						files.push_back(QString::fromStdString(found->image));
					}
					RemoveOwnFiles(files);
					database->deleteObjects(Database::kRecentlyUsedTable, recent);
				}
			}
			LOG(("Template delete: cloud template %1, code %2."
				).arg(id).arg(code.value_or(-1)));
			// The list is kept again before the outcome is told; the user
			// asked for the cloud template to go: that is the outcome.
			Dialog::LabelListTask::getInstance()->getCloudTemplate(false, [=] {
				// False for a network error too, as an empty code does not equal kOk.
				finish(code == kOk);
			});
		});
}

// The second number of the event tells how the export ended: 0 written, 1 the request failed or
// was not sent, 2 a reply without a template, 3 a template without label text, 4 the file could
// not be written.
void TemplateUtil::getCloudTemplateToFile(int templateId, QString path) {
	using Status = Fetched::Status;
	if (!_exporting.insert(templateId).second) {
		LOG(("Template export: template %1 is being exported."
			).arg(templateId));
		return;
	}
	const auto alive = std::weak_ptr<bool>(_alive);
	Net::RunThenOnGuiThread(nullptr, [=] {
		return FetchCloudTemplate(templateId);
	}, [=, this](Fetched fetched) {
		if (alive.expired()) {
			return;
		}
		// Erased ahead of all the events below, so a listener may start the same export again at
		// once.
		_exporting.erase(templateId);
		if (fetched.status == Status::Failed
			|| fetched.status == Status::NotSent) {
			_opResults.fire({ 1, 1, 0 });
			return;
		}
		LOG(("openFromCloud: template %1, a reply of %2 bytes."
			).arg(templateId).arg(fetched.replySize));
		if (fetched.status != Status::Ok || !fetched.data.is_object()) {
			// Also for a refused request, so that its waiting caller ends.
			_opResults.fire({ 1, 2, 0 });
			return;
		}
		const auto text = QString::fromUtf8(
			QByteArray::fromBase64(TextOf(fetched.data, "json").toUtf8()));
		if (text.isEmpty()) {
			_opResults.fire({ 1, 3, 0 });
			return;
		}
		if (!Storage::instance().writeTemplate(path, text)) {
			LOG(("Template export: template %1 could not be written."
				).arg(templateId));
			_opResults.fire({ 1, 4, 0 });
			return;
		}
		_opResults.fire({ 1, 0, 0 });
	});
}

// wait chooses how the outcome is told, not whether the call holds: GetWaited() holds in both
// cases. Without wait the event is fired before the call returns. A picture already on disk is
// returned in both cases with no event.
QString TemplateUtil::downImage(QString url, bool wait) {
	const auto path = Global::labelPreviewCanonicalPath(url);
	if (path.isEmpty()) {
		return QString();
	}
	const auto existing = QFileInfo(path);
	if (existing.exists() && existing.size() > 0) {
		return path;
	}
	const auto alive = std::weak_ptr<bool>(_alive);
	const auto body = GetWaited(url);
	// The object can be destroyed while the request is waited for, so nothing of it may be used
	// before this test.
	if (alive.expired()) {
		return QString();
	}
	const auto report = [&](int result) {
		if (!wait) {
			_opResults.fire({ 2, result, 0 });
		}
	};
	// Result 2 is a failed request, 1 a body too small for a picture or not written, 0 a stored
	// picture.
	if (!body) {
		report(2);
		return QString();
	} else if (body->size() <= kSmallestPreview || !WriteWhole(path, *body)) {
		report(1);
		return QString();
	}
	report(0);
	return wait ? path : QString();
}

bool TemplateUtil::uploadItem(
		Data::Login::TemplateRecord record,
		const std::function<void()> &started) {
	return uploadItem(std::move(record), started, nullptr);
}

bool TemplateUtil::uploadItem(
		Data::Login::TemplateRecord record,
		const std::function<void()> &started,
		std::function<void(bool sent)> ended) {
	if (record.isCloud) {
		return false;
	}
	const auto token = Data::CurrentLogin().token();
	if (token.isEmpty()) {
		if (const auto &prompt = Graphics::CurrentHomeServices().showLoginPrompt) {
			prompt();
		} else {
			Graphics::LogMissingHomeService("log-in prompt");
		}
		return false;
	}
	// The id of the template's row, whichever list the record came from. _uploading is keyed by
	// it, so an upload begun from the recent list also blocks one from the template list, and
	// uploading() has to be asked with this id.
	const auto rowId = (record.type == 1) ? record.id : record.templateId;
	const auto instance = Database::Database::instance();
	auto row = Database::Dao::TemplateRecord();
	if (!instance || !instance->getTemplateRecord(rowId, row)) {
		return false;
	}
	const auto labelPath = QString::fromStdString(row.json);
	if (!QFileInfo::exists(labelPath)) {
		return false;
	} else if (_uploading.contains(rowId)) {
		LOG(("Template upload: template %1 is being uploaded.").arg(rowId));
		return false;
	}
	const auto alive = std::weak_ptr<bool>(_alive);
	const auto day = Today();
	// Preview and spreadsheet share one UUID, so their keys differ in the extension alone.
	const auto uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
	const auto previewKey = QString("business/app/template/%1/%2.png").arg(
		day,
		uuid);
	if (started) {
		started();
	}
	// What the body needs is read here on the GUI thread; the spreadsheet's id and the picture's
	// address are filled in after the transfers. The name comes from the record, the custom
	// label's name from the row.
	auto fields = UploadFields{
		.name = QString::fromStdString(record.templateName),
		.keys = row.msgKey,
		.labelId = row.labelid,
		.labelType = row.labelType,
		.width = row.width,
		.height = row.height,
		.rowName = QString::fromStdString(row.templateName),
		.labelSize = row.labelSize,
		.labelText = Storage::instance().readTemplate(labelPath),
	};
	if (fields.labelText.isEmpty()) {
		// An unreadable label file would become an empty cloud template.
		LOG(("Template upload: the label file of template %1 is unreadable."
			).arg(rowId));
		return false;
	}

	// What goes to the store and the back end off the GUI thread.
	struct Sheet {
		QString path;
		QString key;
		QString name;
	};
	// Empty means that there is no spreadsheet to send: the worker then goes straight to the
	// preview, and fields.excelFileId stays -1.
	auto sheet = std::optional<Sheet>();
	const auto excelPath = QString::fromStdString(row.excelPath);
	if (record.isExcel
		&& !excelPath.isEmpty()
		&& QFileInfo(excelPath).isFile()) {
		const auto excelKey = QString("business/app/template/%1/%2.%3").arg(
			day,
			uuid,
			QFileInfo(excelPath).suffix());
		LOG(("Template upload: template %1, spreadsheet %2 of %3 bytes."
			).arg(rowId).arg(excelKey).arg(QFileInfo(excelPath).size()));
		// The name listed for the file is preferred, as it may differ from the name on disk, which
		// serves when none is listed.
		const auto listed = DataImport().readExcelRealName(excelPath);
		sheet = Sheet{
			.path = excelPath,
			.key = excelKey,
			.name = listed.isEmpty() ? QFileInfo(excelPath).fileName() : listed,
		};
	}
	const auto preview = QString::fromStdString(record.image);
	LOG(("Template upload: template %1, preview %2 of %3 bytes."
		).arg(rowId).arg(previewKey).arg(QFileInfo(preview).size()));
	if (preview.isEmpty()) {
		return false;
	}
	struct Stored {
		// Where it stopped, for the log; null when everything is there.
		const char *stopped = nullptr;
		QString excelUrl;
		std::optional<Data::ExcelFileParams> params;
		QString imageUrl;
	};
	// Marked after the last early return, so a call that gives false leaves no id behind that
	// would block later uploads.
	_uploading.insert(rowId);
	Net::RunThenOnGuiThread(nullptr, [=] {
		auto result = Stored();
		if (sheet) {
			if (!Upload(sheet->key, sheet->path)) {
				result.stopped = "stored";
				return result;
			}
			result.excelUrl = PublicUrl(sheet->key);
			// The handler writes to result by reference and result.params is tested right below,
			// so the request has to be answered before this call returns.
			Data::DataExcelNetwork::instance()->requestUploadFile(
				token,
				[&](bool success, Data::ExcelFileParams *params) {
					// The handler owns the parameters it is given; the pointer frees them on
					// success and on failure alike, after the copy was taken.
					const auto owned = std::unique_ptr<Data::ExcelFileParams>(
						params);
					if (success && owned) {
						result.params = *owned;
					}
				},
				sheet->name,
				result.excelUrl,
				"0",
				true);
			if (!result.params) {
				result.stopped = "registered";
				return result;
			}
		}
		// A failed preview leaves stopped null, as that names a spreadsheet step alone; the answer
		// recognises this case by the empty imageUrl.
		if (!Upload(previewKey, preview)) {
			return result;
		}
		result.imageUrl = PublicUrl(previewKey);
		return result;
	}, [=, this](Stored stored) mutable {
		if (alive.expired()) {
			return;
		}
		_uploading.erase(rowId);
		const auto end = [&](bool sent) {
			if (ended) {
				ended(sent);
			}
		};
		// Comes before the failure checks on purpose of order: the spreadsheet may be registered
		// although the preview failed afterwards, and its local record is then still kept.
		if (stored.params) {
			auto &params = *stored.params;
			fields.excelFileId = params.fileId;
			params.ossPath = sheet->key;
			params.localFileName = sheet->name;
			params.localPath = sheet->path;
			Data::DataExcelNetwork::instance()->addFileParamsToDatabase(&params);
			// The label text names the spreadsheet by its local path, which means nothing on
			// another computer. The replacement has to come before UploadBody(), where the text is
			// encoded and the path can no longer be found.
			fields.labelText.replace(sheet->path, stored.excelUrl);
		}
		if (stored.stopped) {
			LOG(("Template upload: the spreadsheet of template %1 was not "
				"%2.").arg(rowId).arg(stored.stopped));
			end(false);
			return;
		} else if (stored.imageUrl.isEmpty()) {
			LOG(("Template upload: the preview of template %1 was not stored."
				).arg(rowId));
			end(false);
			return;
		}
		fields.imageUrl = stored.imageUrl;
		Data::Login::instance()->savedTemplate(
			true,
			-1,
			QString::fromStdString(UploadBody(fields)),
			true,
			false,
			false,
			0,
			false,
			nullptr);
		end(true);
	});
	return true;
}

bool TemplateUtil::uploading(int templateId) const {
	return _uploading.contains(templateId);
}
