/*
 * Saves a view's document as a cloud template in stages that alternate between two threads. On the
 * GUI thread SaveTemplateToCloud reads what the transfers need into one CloudUploads, so the
 * worker touches neither the view nor the login. UploadForCloudSave then sends the spreadsheet,
 * the local images and the preview, and returns a CloudUploaded. Back on the GUI thread that
 * result becomes database rows and a request body for the installed savedTemplate service. A
 * property on the view marks the time up to that request and keeps a second save of the same
 * document out.
 */
#include "dialogs/label/cloud_save.h"

#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Data/data_login_state.h"
#include "Data/data_util.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/label_writer.h"
#include "base/logs.h"
#include "database/database.h"
#include "database/tables.h"
#include "dialogs/label/label_services.h"
#include "dialogs/loading_box.h"
#include "lang/lang_instance.h"
#include "main_widget/local_saver.h"
#include "network/alibaba_oss.h"
#include "network/data_login.h"
#include "network/data_manager.h"
#include "network/net_rest_client.h"
#include "network/off_gui_work.h"
#include "ui/widgets/toast.h"
#include "util/file_util.h"
#include "window/dialog_host.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QUuid>

#include <curl/curl.h>

#include <array>

namespace Dialog {
namespace {

// An empty text stands for the general failure message. Without a dialog window nothing is shown,
// so callers log the reason themselves.
void ShowFailToast(QString text = QString()) {
	if (text.isEmpty()) {
		text = Lang::details::Current(lng_saved_fail);
	}
	if (const auto host = Window::DialogWindow()) {
		Ui::Toast::showToast(
			host,
			text,
			Ui::Toast::Fail,
			// Longer when it says why.
			(text.size() > 20) ? 5000 : 3000);
	}
}

// The transfer library's code in "ClientError:<code>", else -1.
[[nodiscard]] int TransferCode(const std::string &code) {
	// "ClientError:28" gives 28. A bare "ClientError", or a prefix followed by something that is
	// not a number, gives -1, which matches no case in CloudSaveFailureText.
	const auto prefix = std::string("ClientError:");
	if (code.rfind(prefix, 0) != 0) {
		return -1;
	}
	auto ok = false;
	const auto result = QString::fromStdString(code.substr(prefix.size()))
		.toInt(&ok);
	return ok ? result : -1;
}

// Six significant digits without trailing zeros: 40.0 becomes "40", and a float 50.8 widened to
// double still reads "50.8".
[[nodiscard]] QString Number(double value) {
	return QString::number(value, 'g', 6);
}

// The body carries the id as a number, so an empty or non-numeric id becomes 0.
[[nodiscard]] int LabelIdNumber(const QString &id) {
	auto ok = false;
	const auto result = id.toInt(&ok, 10);
	return ok ? result : 0;
}

} // namespace

// The most exact cause is tried first: the transfer library's code, then a time-out known only
// from the message, then the HTTP status, and last the general text.
QString CloudSaveFailureText(const Net::ObjectStoreOutcome &outcome) {
	const auto text = [](ushort key) {
		return Lang::details::Current(key);
	};
	switch (TransferCode(outcome.code)) {
	case CURLE_OPERATION_TIMEDOUT:
		return text(lng_cloud_save_failed_timeout);
	case CURLE_PEER_FAILED_VERIFICATION:
	case CURLE_SSL_CACERT_BADFILE:
	case CURLE_SSL_CERTPROBLEM:
	case CURLE_SSL_ISSUER_ERROR:
	case CURLE_SSL_INVALIDCERTSTATUS:
	case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
		return text(lng_cloud_save_failed_certificate);
	case CURLE_COULDNT_RESOLVE_HOST:
	case CURLE_COULDNT_RESOLVE_PROXY:
	case CURLE_COULDNT_CONNECT:
	case CURLE_SSL_CONNECT_ERROR:
	case CURLE_SEND_ERROR:
	case CURLE_RECV_ERROR:
	case CURLE_GOT_NOTHING:
		return text(lng_cloud_save_failed_unreachable);
	default:
		break;
	}
	// Without a code after the prefix TransferCode gave -1, so this time-out can only be told by
	// its message.
	if (outcome.code == "ClientError"
		&& outcome.message.find("too long") != std::string::npos) {
		return text(lng_cloud_save_failed_timeout);
	} else if (outcome.httpStatus >= 300) {
		// The store's own error code, else the status.
		const auto code = outcome.code.rfind("HttpError:", 0) == 0
			? QStringLiteral("HTTP %1").arg(outcome.httpStatus)
			: QString::fromStdString(outcome.code);
		// With status 403, "HttpError:403" shows as "HTTP 403", while a code such as
		// "AccessDenied" shows as it is. The cut at 64 characters keeps the toast short.
		return text(lng_cloud_save_failed_refused).arg(code.left(64));
	}
	return text(lng_saved_fail);
}

// Sizes travel as strings and the document as Base64, so its own quotes need no escaping inside
// the outer JSON. Optional ids are left out rather than sent as null or -1.
nlohmann::json CloudSaveBody(
		const Core::Label &label,
		const CloudBodyParts &parts) {
	auto result = nlohmann::json::object();
	result["templateName"] = parts.templateName.toStdString();
	result["templateKeys"] = parts.keys.toStdString();
	result["labelId"] = LabelIdNumber(label.labelId);
	result["labelType"] = label.labelType;
	result["imageUrl"] = parts.imageUrl.toStdString();
	result["labelWidth"] = Number(label.width).toStdString();
	result["labelHeight"] = Number(label.height).toStdString();
	result["json"] = parts.json.toBase64().toStdString();
	result["excelFileFlag"] = parts.excel ? 1 : 0;
	result["customLabelName"] = label.isCustom
		? label.labelName.toStdString()
		: std::string();
	// A 40 by 30 label gives "40mm*30mm", width first. Labels of type 1 send their size even when
	// they are not custom.
	result["customLabelSize"] = (label.isCustom || label.labelType == 1)
		? QStringLiteral("%1mm*%2mm").arg(
			Number(label.width),
			Number(label.height)).toStdString()
		: std::string();
	// Both conditions count: a bound spreadsheet whose id is still the default -1 sets
	// excelFileFlag but sends no id.
	if (parts.excel && parts.excelFileId > 0) {
		result["excelFileId"] = parts.excelFileId;
	}
	if (parts.templateId) {
		result["templateId"] = *parts.templateId;
	}
	return result;
}

nlohmann::json ExcelRegistrationBody(
		const QString &originalName,
		const QString &fileUrl) {
	return nlohmann::json{
		{ "fileOriginalName", originalName.toStdString() },
		{ "fileUrl", fileUrl.toStdString() },
		{ "replaceFlag", 0 },
	};
}

namespace {

// A dynamic property keeps the mark on the view itself, so it goes away with the view and needs no
// list of running saves.
constexpr auto kRunningProperty = "korvidCloudSaveRunning";

// What a cloud save hands its transfer thread: everything read from the
// document and the settings beforehand.
struct CloudUploads {
	// The bound spreadsheet, when it is not in the cloud yet.
	struct Sheet {
		// The path that is uploaded and later looked up in the database. `selection` only supplies
		// the name that is registered and stored beside it.
		QString local;
		QString selection;
		QString key;
		QString registrationUrl;
		QString token;
	};
	std::optional<Sheet> sheet;
	QString picture;
	QString pictureKey;
	// The document with its local images' paths.
	nlohmann::json document;
	int userId = -1;
};

// What the transfers gave back.
struct CloudUploaded {
	// Where it stopped, for the log; null when everything is there.
	const char *stopped = nullptr;
	Net::ObjectStoreOutcome failure;
	QString excelUrl;
	int excelFileId = -1;
	// The spreadsheet's row of this computer, for a fresh registration.
	std::optional<Database::Dao::ExcelRecord> sheetRecord;
	QString imageUrl;
	nlohmann::json document;
};

// The spreadsheet's upload and registration; on the transfer thread.
bool UploadSheet(
		const CloudUploads::Sheet &sheet,
		CloudUploaded &result) {
	// Returns true only when the file is in the store and the back end has given it an id;
	// sheetRecord is filled in that case alone.
	const auto oss = Storage::alibabaOss::getInstance();
	if (!oss || !oss->uploadFile(
			sheet.key.toStdString(),
			sheet.local.toStdString(),
			nullptr,
			nullptr,
			&result.failure)) {
		return false;
	}
	// The address is a plain concatenation: the key has no leading slash and none is put in
	// between.
	const auto domain = QString::fromStdString(oss->domainName());
	// Only the file's name goes to the back end, not the local folders.
	const auto body = ExcelRegistrationBody(
		QFileInfo(sheet.selection).fileName(),
		domain + sheet.key);
	// The reply handler writes to these locals by reference and `registered` is read right after
	// post, so the call has to finish before it returns. That is why it belongs on the transfer
	// thread.
	auto registered = false;
	auto record = Database::Dao::ExcelRecord();
	Net::RestClient::post(
		sheet.registrationUrl,
		QByteArray::fromStdString(body.dump()),
		true,
		{
			{ "Content-Type", "application/json" },
			{ "Authorization", sheet.token },
		},
		[&](const QByteArray &reply) {
			Data::parse(reply, [&](const nlohmann::json &data) {
				if (!data.is_object()) {
					return;
				}
				// A missing fileId reads as null, and one sent as the string "12" is no integer
				// either; both leave `registered` false.
				const auto id = data.value("fileId", nlohmann::json());
				if (!id.is_number_integer()) {
					return;
				}
				result.excelFileId = id.get<int>();
				result.excelUrl = QString::fromStdString(
					data.value("fileUrl", std::string()));
				record.rFileName = data.value(
					"fileOriginalName",
					std::string());
				registered = true;
			});
		},
		nullptr);
	// No reply, a reply that is no object and a missing id all end here.
	if (!registered) {
		return false;
	}
	// The r fields describe the copy in the cloud, the l fields this computer's file. lFileUrl
	// must be the same path that SaveTemplateToCloud searches for, or the next save would upload
	// the spreadsheet again. The user is added on the GUI thread.
	record.rFileUrl = result.excelUrl.toStdString();
	record.rOssPath = sheet.key.toStdString();
	record.dt = QDateTime::currentSecsSinceEpoch();
	record.lFileName = sheet.selection.toStdString();
	record.lFileUrl = sheet.local.toStdString();
	record.rFileId = result.excelFileId;
	record.isAutoIncrement = true;
	result.sheetRecord = std::move(record);
	return true;
}

// Every transfer of a cloud save before its request; on a thread of its
// own, where the store and the back end may keep it waiting.
CloudUploaded UploadForCloudSave(CloudUploads uploads) {
	// The order matters for the document: the spreadsheet's address and the image addresses are
	// written into it before it is handed back. A failed spreadsheet or preview stops the save, a
	// failed local image does not.
	auto result = CloudUploaded();
	result.document = std::move(uploads.document);
	if (uploads.sheet) {
		if (!UploadSheet(*uploads.sheet, result)) {
			result.stopped = "the spreadsheet";
			return result;
		}
		// The document was written before this address existed, with an empty one in its place, so
		// it is put in now, and only where the document has the field.
		if (result.document.is_object()
			&& result.document.contains("excelPath")) {
			result.document["excelPath"] = result.excelUrl.toStdString();
		}
	}
	// A local image that cannot be uploaded keeps its path.
	if (!Graphics::LabelWriter::UploadLocalImages(
			Util::FileUtil::objectUploader().get(),
			result.document,
			uploads.userId)) {
		LOG(("Cloud save: a local image stays a path."));
	}
	const auto oss = Storage::alibabaOss::getInstance();
	if (!oss || !oss->uploadFile(
			uploads.pictureKey.toStdString(),
			uploads.picture.toStdString(),
			nullptr,
			nullptr,
			&result.failure)) {
		result.stopped = "the preview";
		return result;
	}
	result.imageUrl = QString::fromStdString(oss->domainName())
		+ uploads.pictureKey;
	return result;
}

} // namespace

// A null view and a view that never had the property both count as not running.
bool CloudSaveRunning(const Graphics::View *view) {
	return view && view->property(kRunningProperty).toBool();
}

bool SaveTemplateToCloud(
		Graphics::View *view,
		const QString &name,
		bool saveAs,
		bool sync,
		QWidget *parent,
		std::function<void(bool saved)> done,
		std::function<void(bool went)> settled) {
	const auto &request = LabelServices().savedTemplate;
	if (!view || !request || Data::CurrentLogin().token().isEmpty()) {
		LOG(("Cloud save: no cloud data or nobody logged in."));
		ShowFailToast();
		return false;
	} else if (CloudSaveRunning(view)) {
		LOG(("Cloud save: the document's cloud save is under way."));
		return false;
	}
	const auto scene = view->Scene();
	const auto header = view->Template();
	const auto excel = (scene->excelDoc() != nullptr);
	const auto recordId = header->templateId;
	const auto kind = header->templateKind;
	const auto now = QDateTime::currentDateTime();

	// One fresh id names the local picture, its key in the store and the spreadsheet's key, so
	// saves do not overwrite each other's files.
	const auto stem = QUuid::createUuid().toString(QUuid::WithoutBraces);
	const auto folder = Main::LocalTemplateSaver::Folder();
	QDir().mkpath(folder);
	const auto picture = folder + stem + ".png";
	const auto key = QStringLiteral("business/app/template/%1/%2.png").arg(
		now.toString("yyyyMMdd"),
		stem);
	// Read once at the start, so the rows and uploads of this save stay with the account that
	// began it even if the login changes meanwhile.
	const auto userId = Data::CurrentLogin().userId();

	// A spreadsheet this computer has sent before is known by its row.
	auto uploads = CloudUploads();
	// A known row fills these two now; a new upload fills the completion handler's own copies,
	// which is one reason that lambda is mutable.
	auto excelUrl = QString();
	auto excelFileId = -1;
	if (excel) {
		const auto document = scene->excelDoc();
		const auto local = document->path;
		const auto selected = scene->excelSelected();
		const auto selection = selected ? selected->fileName : local;
		if (!QFileInfo::exists(local)) {
			LOG(("Cloud save: the spreadsheet is not there."));
			ShowFailToast();
			return false;
		}
		const auto database = Database::Database::instance()->database();
		using Orm::Column;
		// The path and the user must both match, so a row left by another account on this computer
		// does not count.
		if (const auto row = database->getFirstObject<Database::Dao::ExcelRecord>(
				Database::kExcelRecordTable,
				(Column("lFileUrl") == local.toStdString())
					&& (Column("userId") == userId))) {
			excelUrl = QString::fromStdString(row->rFileUrl);
			excelFileId = row->rFileId;
		} else {
			uploads.sheet = CloudUploads::Sheet{
				.local = local,
				.selection = selection,
				.key = QStringLiteral("business/app/excel/%1/%2.%3").arg(
					QDate::currentDate().toString("yyyyMMdd"),
					stem,
					QFileInfo(local).suffix()),
				.registrationUrl = Data::Manager::uploadExcelUrl(),
				.token = Data::CurrentLogin().token(),
			};
		}
	}
	// The preview goes through a file because the upload takes a path. The file stays afterwards,
	// since the recently used row points to it.
	if (!Main::WritePreviewPicture(Main::PreviewImage(view), picture)) {
		LOG(("Cloud save: could not write the preview picture."));
		ShowFailToast();
		return false;
	}
	// The document as it is now; its local images go to the store with
	// the preview.
	auto keywords = std::make_shared<std::array<char, 4096>>();
	// contentsJson fills this buffer now and the completion handler reads it after this function
	// has returned, hence the shared ownership. The zeros make it an empty string if nothing is
	// written.
	keywords->fill(0);
	uploads.document = view->contentsJson(
		keywords->data(),
		excelUrl,
		true,
		0);
	uploads.picture = picture;
	uploads.pictureKey = key;
	uploads.userId = userId;

	// A save that its caller waits for without a dialog of its own (before
	// a close or a quit) shows the waiting layer from its start; the
	// request's layer replaces it.
	auto waiting = QPointer<Loading>();
	if (sync && !parent) {
		if (const auto window = Window::DialogWindow()) {
			waiting = showLoading(window, LayerOption::KeepShown);
		}
	}
	// The request may already have removed the layer; the QPointer is null then and nothing
	// happens.
	const auto dismiss = [=] {
		if (waiting) {
			waiting->dissmiss();
		}
	};
	const auto weak = QPointer<Graphics::View>(view);
	const auto replacing = QPointer<QWidget>(waiting
		? static_cast<QWidget*>(waiting.data())
		: parent);
	// The common end of a save that stops before its request. The mark is cleared before the
	// callback runs, so the callback may start another save.
	const auto settle = [=](bool went) {
		if (weak) {
			weak->setProperty(kRunningProperty, false);
		}
		dismiss();
		if (settled) {
			settled(went);
		}
	};
	// Set after the last early return, so a call that returns false cannot leave the document
	// marked as running.
	view->setProperty(kRunningProperty, true);
	// `mutable` lets the captured uploads be moved on to the worker function; in a const lambda
	// the move would turn into a copy of the whole document.
	Net::RunThenOnGuiThread(nullptr, [uploads = std::move(uploads)]() mutable {
		return UploadForCloudSave(std::move(uploads));
	}, [=](CloudUploaded uploaded) mutable {
		// Stored before `stopped` is looked at: when the preview fails after the spreadsheet was
		// registered, the row is kept and the next save finds it instead of uploading again.
		if (uploaded.sheetRecord) {
			uploaded.sheetRecord->userId = userId;
			Database::Database::instance()->database()->insertObject(
				*uploaded.sheetRecord,
				Database::kExcelRecordTable);
			excelUrl = uploaded.excelUrl;
			excelFileId = uploaded.excelFileId;
		}
		if (uploaded.stopped) {
			LOG(("Cloud save: %1 did not reach the cloud (%2 %3)."
				).arg(
					uploaded.stopped,
					QString::fromStdString(uploaded.failure.code),
					QString::fromStdString(uploaded.failure.message)));
			ShowFailToast(CloudSaveFailureText(uploaded.failure));
			settle(false);
			return;
		} else if (!weak) {
			LOG(("Cloud save: the document was closed during the save."));
			settle(false);
			return;
		}
		const auto text = QByteArray::fromStdString(
			Graphics::Item::Json::Dump(uploaded.document));
		// Kind and id are those read at the start of the save. Kind 2 with id 57 updates template
		// 57; the same document with saveAs adds a new one and sends no id.
		const auto add = (kind == 1) || (recordId <= 0) || saveAs;
		auto label = header->label();
		if (!saveAs) {
			label.templateName = name;
		}
		const auto body = CloudSaveBody(label, {
			.templateName = name,
			.keys = QString::fromUtf8(keywords->data()),
			.imageUrl = uploaded.imageUrl,
			.json = text,
			.excel = excel,
			.excelFileId = excelFileId,
			.templateId = add ? std::nullopt : std::make_optional(recordId),
		});

		auto recent = Database::Dao::RecentlyUsed();
		recent.udt = now.toSecsSinceEpoch();
		recent.labelSize = QString::asprintf(
			"%g*%gmm",
			label.width,
			label.height).toStdString();
		recent.templateName = name.toStdString();
		recent.isCloud = true;
		recent.isCustom = false;
		recent.isExcel = excel;
		// Custom labels are recorded with type 0, whatever type the label itself carries.
		recent.labelType = label.isCustom ? 0 : label.labelType;
		recent.image = picture.toStdString();
		recent.msgKey = keywords->data();
		recent.userId = userId;
		recent.labelName = label.labelName.toStdString();

		const auto database = Database::Database::instance()->database();
		auto rowId = 0;
		// A new template gets its recently used row before the request, with template id 0 because
		// none is known yet. rowId tells the request which row that is; it stays 0 for an update
		// or when the insert fails.
		if (add) {
			recent.templateId = 0;
			recent.cdt = recent.udt;
			recent.isAutoIncrement = true;
			if (database->insertObject(recent, Database::kRecentlyUsedTable)
				&& recent.lastInsertedRowID) {
				rowId = int(*recent.lastInsertedRowID);
			}
		}

		const auto shared = header;
		// The request ends the running mark: a save after it may begin.
		weak->setProperty(kRunningProperty, false);
		request(
			add,
			rowId,
			QString::fromStdString(body.dump()),
			saveAs,
			sync,
			replacing.data(),
			weak.data(),
			[=](int state, int templateId) mutable {
				const auto saved = (state == 0);
				if (saved && !saveAs) {
					// Only a confirmed save makes the document a cloud one.
					shared->templateKind = 2;
					// An id of 0 or less leaves the header's id alone.
					if (templateId > 0) {
						shared->templateId = templateId;
					}
					// The name is held both in the header and in the scene's current label, so
					// both are changed. The view may have been closed during the request, the
					// header is still there.
					if (shared->templateName() != name) {
						shared->setTemplateName(name);
						if (weak) {
							auto current = weak->Template()->label();
							current.templateName = name;
							weak->Scene()->setCurrentLabel(current);
						}
					}
					if (!add) {
						using Orm::Column;
						// Matched by the id the document had when the save began. The isCloud
						// condition leaves a local template's row with the same id alone, and the
						// creation time is not among the written columns.
						Database::Database::instance()->database()->updateRows(
							Database::kRecentlyUsedTable,
							recent,
							{ "udt", "labelSize", "templateName", "isCloud",
								"isExcel", "labelType", "labelName", "image",
								"userId", "msgKey" },
							(Column("templateId") == recordId)
								&& (Column("isCloud") == true));
					}
				}
				if (done) {
					done(saved);
				}
			});
		dismiss();
		Data::Login::instance()->initRecentlyUsed(QString());
		if (const auto &refresh = LabelServices().refreshCloudTemplates) {
			refresh();
		}
		if (settled) {
			settled(true);
		}
	});
	return true;
}

} // namespace Dialog
