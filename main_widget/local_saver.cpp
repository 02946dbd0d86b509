/*
 * Saves a document as a local template or hands it to the cloud hook, then reports the outcome
 * through done and the finished handler. save() goes straight to SaveTemplateToLocal, to the cloud
 * hook or through the save dialog, with the name asker taking over when no dialog is installed. A
 * local save writes the label file, then the preview, then the database rows, so a failed label
 * file leaves the rows as they were. The dialog, cloud and folder settings are static and shared
 * by all savers.
 */
#include "main_widget/local_saver.h"

#include "Graphics/Item/item_json.h"
#include "Graphics/graphics_refresh.h"
#include "Graphics/graphics_template.h"
#include "Graphics/label_file.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/label_name.h"
#include "Storage/storage.h"
#include "Data/data_excel_document.h"
#include "Data/data_login_state.h"
#include "base/logs.h"
#include "base/platform/base_platform_file_utilities.h"
#include "database/database.h"
#include "database/tables.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "lang/lang_instance.h"
#include "ui/widgets/toast.h"
#include "window/dialog_host.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtCore/QUuid>
#include <QtGui/QPainter>

namespace Main {
namespace {

// Function-local statics are built on first use, so these settings can be set at any point of the
// startup. The reference lets the setters assign to them.
QString &FolderOverride() {
	static auto result = QString();
	return result;
}

SaveDialog &DialogHook() {
	static auto result = SaveDialog();
	return result;
}

CloudSave &CloudHook() {
	static auto result = CloudSave();
	return result;
}

[[nodiscard]] QString NewLocalStem() {
	// The 16 raw bytes of the UUID become 32 hex digits, without the braces and dashes of its
	// usual text form.
	return QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex());
}

void ShowResultToast(bool saved) {
	const auto host = Window::DialogWindow();
	if (!host) {
		return;
	}
	Ui::Toast::showToast(
		host,
		Lang::details::Current(saved ? lng_saved_success : lng_saved_fail),
		saved ? Ui::Toast::Success : Ui::Toast::Fail,
		3000);
}

// A document that the dialog saves locally becomes a local template. A
// cloud document gets a record of its own: its cloud id names no local
// record. Gives back what undoes the change when the save fails.
[[nodiscard]] std::function<void()> BecomeLocal(
		const std::shared_ptr<Graphics::Template> &header) {
	const auto kind = header->templateKind;
	const auto id = header->templateId;
	// SaveTemplateToLocal reads templateId as a local record id. A cloud document with id 57 would
	// otherwise update local record 57; with 0 it gets a new row.
	if (kind == 2) {
		header->templateId = 0;
	}
	header->templateKind = 1;
	return [=] {
		header->templateKind = kind;
		header->templateId = id;
	};
}

// Saves through the dialog's answer: as a new or the document's own local
// template.
[[nodiscard]] bool SaveChosenLocal(
		Graphics::View *view,
		const QString &name,
		const std::shared_ptr<Graphics::Template> &header) {
	// Must run before the save, which reads kind and id to choose between insert and update and
	// binds a new record only to a header of kind 1.
	const auto restore = BecomeLocal(header);
	const auto saved = SaveTemplateToLocal(view, name, header, false);
	if (!saved) {
		restore();
	}
	return saved;
}

} // namespace

QImage PreviewImage(Graphics::View *view) {
	const auto scene = view->Scene();
	const auto label = view->Template()->label();
	// Sizes are cut to whole dots: 50 by 30 mm gives 400 by 240, and a turned page 240 by 400.
	auto w = int(label.width * 8);
	auto h = int(label.height * 8);
	if (int(view->Template()->getPageDirect()) == 1) {
		std::swap(w, h);
	}
	// A side under an eighth of a millimetre would be cut to 0 and give an empty image.
	w = std::max(w, 1);
	h = std::max(h, 1);
	auto background = QImage();
	if (const auto picture = scene->background(); picture && !picture->isNull()) {
		background = picture->scaled(
			w,
			h,
			Qt::IgnoreAspectRatio,
			Qt::FastTransformation).toImage();
	} else {
		background = QImage(w, h, QImage::Format_RGB32);
		background.fill(Qt::white);
	}
	// The label as printed: a print scene read from the document, so that
	// nothing of the editor (selection, handles, table bars, guides, an
	// open cell editor) shows, whatever is selected.
	auto document = scene->contentsJson(0, false);
	if (document.is_object()) {
		// Only painted: no spreadsheet is read or offered for binding.
		document.erase("excelPath");
	}
	const auto stock = scene->currentLabel();
	const auto header = std::make_shared<Graphics::Template>(
		stock.labelName,
		stock);
	// The new header does not take the page direction from the stock, so it is copied to match the
	// swapped sides above.
	header->setPageDirect(view->Template()->getPageDirect());
	auto printed = Graphics::Scene(
		header,
		document,
		1.f,
		1,
		nullptr,
		false,
		true);
	printed.setItemIndexMethod(QGraphicsScene::NoIndex);
	printed.setCurrentLabel(stock);
	return printed.toImage(1.0, true, background, QSize());
}

bool WritePreviewPicture(const QImage &image, const QString &path) {
	auto bytes = QByteArray();
	auto buffer = QBuffer(&bytes);
	// The PNG is encoded in memory first, so an encoding error is found before any file is opened.
	if (image.isNull()
		|| !buffer.open(QIODevice::WriteOnly)
		|| !image.save(&buffer, "PNG")) {
		return false;
	}
	auto file = QSaveFile(path);
	// QSaveFile replaces the target only in commit(); leaving before that discards the temporary
	// file.
	if (!file.open(QIODevice::WriteOnly)
		|| file.write(bytes) != bytes.size()
		|| !file.commit()) {
		return false;
	}
	base::Platform::SyncParentDirectory(path);
	base::Platform::RemoveStaleSaveFiles(path);
	return true;
}

QString LabelSizeText(double width, double height) {
	// %g drops trailing zeros, so 50 and 30.5 give "50*30.5mm".
	return QString::asprintf("%g*%gmm", width, height).trimmed();
}

// Updates the existing record when the header is not a cloud document and has an id above 0,
// unless saveAs is set; in all other cases it inserts a new one.
bool SaveTemplateToLocal(
		Graphics::View *view,
		const QString &templateName,
		const std::shared_ptr<Graphics::Template> &header,
		bool saveAs) {
	Expects(view != nullptr);
	Expects(header != nullptr);

	const auto scene = view->Scene();
	auto recordId = header->templateId;
	const auto folder = LocalTemplateSaver::Folder();
	QDir().mkpath(folder);
	const auto stem = NewLocalStem();
	// The stem is appended directly, so the folder has to end with a separator. Both paths are
	// only defaults: an update replaces them below with those of its record.
	auto labelPath = folder + stem + ".korvid";
	auto picturePath = folder + stem + ".png";
	const auto excel = scene->excelDoc();

	if (!saveAs) {
		// A new name goes to the header and to the scene's label, so that the open document and
		// the record agree.
		if (header->templateName() != templateName) {
			header->setTemplateName(templateName);
			auto label = view->Template()->label();
			label.templateName = templateName;
			scene->setCurrentLabel(label);
		}
	} else {
		// Id 0 leads to the insert below, whatever record the header is bound to.
		recordId = 0;
	}
	const auto label = header->label();
	const auto now = QDateTime::currentSecsSinceEpoch();
	const auto userId = Data::CurrentLogin().userId();

	auto record = Database::Dao::TemplateRecord();
	record.udt = now;
	// Custom labels are stored with id and type 0; a labelId that is not a number also becomes 0
	// through toInt().
	record.labelid = label.isCustom ? 0 : label.labelId.toInt();
	record.labelType = label.isCustom ? 0 : label.labelType;
	// The record keeps whole millimetres, so 30.5 becomes 30; the recent entry keeps the fraction
	// in its size text.
	record.width = int(label.width);
	record.height = int(label.height);
	record.labelSize = label.savedLabelSize.toStdString();
	record.templateName = templateName.toStdString();
	record.isExcel = (excel != nullptr);
	record.excelPath = excel ? excel->path.toStdString() : std::string();
	record.labelName = label.labelName.toStdString();

	auto recent = Database::Dao::RecentlyUsed();
	recent.udt = now;
	recent.labelSize = LabelSizeText(label.width, label.height).toStdString();
	recent.templateName = record.templateName;
	recent.isCloud = false;
	recent.isExcel = record.isExcel;
	recent.labelType = label.isCustom ? 0 : label.labelType;
	recent.userId = userId;
	recent.labelName = record.labelName;

	const auto database = Database::Database::instance()->database();
	auto newRecord = true;
	if (header->templateKind != 2 && recordId > 0) {
		auto existing = Database::Dao::TemplateRecord();
		// The stored paths are reused so that the update overwrites the same two files. A missing
		// record ends the save here, before any file is written.
		if (!Database::Database::instance()->getTemplateRecord(
				recordId,
				existing)) {
			LOG(("Local save: the template record %1 is gone."
				).arg(recordId));
			ShowResultToast(false);
			return false;
		}
		newRecord = false;
		labelPath = QString::fromStdString(existing.json);
		picturePath = QString::fromStdString(existing.image);
	}
	if (newRecord) {
		// The creation time is set only for a new record; the column list of the update leaves cdt
		// out, so the old one stays.
		record.cdt = record.udt;
		recent.cdt = recent.udt;
	}
	record.json = labelPath.toStdString();
	record.image = picturePath.toStdString();
	recent.image = record.image;

	char keywords[4096] = { 0 };
	const auto json = view->contentsJson(keywords, QString(), false, 0);
	const auto dumped = Graphics::Item::Json::Dump(json);
	// Nothing is saved that could not be opened again.
	if (const auto limit = Graphics::LabelFile::PassedLimit(
			std::int64_t(dumped.size()),
			&json); limit != Graphics::LabelFile::DocumentLimit::None) {
		LOG(("Local save: the label passes the limits of a label document."));
		if (const auto host = Window::DialogWindow()) {
			Ui::Toast::showToast(
				host,
				Graphics::LabelFile::LimitMessage(limit, true),
				Ui::Toast::Fail,
				3000);
		}
		return false;
	}
	const auto text = QString::fromStdString(dumped);

	// The label file is replaced atomically, so a failed write keeps the
	// old one.
	if (!Storage::instance().writeTemplate(labelPath, text)) {
		LOG(("Local save: could not write the label file."));
		ShowResultToast(false);
		return false;
	}
	// The preview is optional: a failure is logged and the save goes on.
	if (!WritePreviewPicture(PreviewImage(view), picturePath)) {
		LOG(("Local save: could not write the preview picture."));
	}
	record.msgKey = keywords;
	recent.msgKey = keywords;

	auto result = false;
	if (newRecord) {
		record.isAutoIncrement = true;
		if (database->insertObject(record, Database::kTemplateRecordTable)) {
			const auto id = int(*record.lastInsertedRowID);
			// Binds the open document to its new record, so the next save updates it. A save-as or
			// a document of another kind stays unbound.
			if (header->templateKind == 1 && !saveAs) {
				header->templateId = id;
				header->setFilename(labelPath);
			}
			recent.templateId = unsigned(id);
			recent.isAutoIncrement = true;
			database->insertObject(recent, Database::kRecentlyUsedTable);
			result = true;
		}
	} else {
		using Orm::Column;
		database->updateRows(
			Database::kTemplateRecordTable,
			record,
			{ "udt", "isExcel", "templateName", "msgKey", "image",
				"excelPath", "labelType", "labelName", "labelSize", "width",
				"height" },
			Column("id") == recordId);
		// isCloud is part of the match so that a cloud entry with the same number is not
		// overwritten.
		const auto where = (Column("templateId") == recordId)
			&& (Column("isCloud") == false);
		const auto row = database->getFirstObject<Database::Dao::RecentlyUsed>(
			Database::kRecentlyUsedTable,
			where);
		recent.templateId = unsigned(recordId);
		// The recent entry can be absent although the template record exists; it is then created
		// anew with the current time.
		if (!row) {
			recent.cdt = now;
			recent.isAutoIncrement = true;
			database->insertObject(recent, Database::kRecentlyUsedTable);
		} else {
			database->updateRows(
				Database::kRecentlyUsedTable,
				recent,
				{ "udt", "labelSize", "templateName", "isCloud", "isExcel",
					"labelType", "image", "msgKey", "labelName", "userId" },
				where);
		}
		result = true;
	}
	ShowResultToast(result);
	if (result) {
		// Signalled only after the rows are written, so that whoever reloads finds the new state.
		Graphics::setRefreshDataEvent();
	}
	return result;
}

void LocalTemplateSaver::SetSaveDialog(SaveDialog dialog) {
	DialogHook() = std::move(dialog);
}

void LocalTemplateSaver::SetCloudSave(CloudSave cloud) {
	CloudHook() = std::move(cloud);
}

void LocalTemplateSaver::SetFolderOverride(QString folder) {
	FolderOverride() = std::move(folder);
}

QString LocalTemplateSaver::Folder() {
	if (!FolderOverride().isEmpty()) {
		return FolderOverride();
	}
	return Core::App().settings().userFolder();
}

auto LocalTemplateSaver::FindByFile(const QString &path)
-> std::optional<LocalTemplate> {
	const auto instance = Database::Database::instance();
	const auto database = instance ? instance->database() : nullptr;
	if (!database || path.isEmpty()) {
		return std::nullopt;
	}
	using Orm::Column;
	// Tries the path as given, then in absolute form, since the comparison is on exact text: a
	// relative "a.korvid" matches a stored full path only on the second try.
	auto row = database->getFirstObject<Database::Dao::TemplateRecord>(
		Database::kTemplateRecordTable,
		Column("json") == path.toStdString());
	if (!row) {
		row = database->getFirstObject<Database::Dao::TemplateRecord>(
			Database::kTemplateRecordTable,
			Column("json")
				== QFileInfo(path).absoluteFilePath().toStdString());
	}
	if (!row || row->id <= 0) {
		return std::nullopt;
	}
	return LocalTemplate{
		.id = row->id,
		.name = QString::fromStdString(row->templateName),
	};
}

void LocalTemplateSaver::setNameAsker(NameAsker asker) {
	_askName = std::move(asker);
}

void LocalTemplateSaver::askName(
		Graphics::View *view,
		const QString &proposed,
		std::function<void(std::optional<QString> name)> done) {
	if (_askName) {
		_askName(view, proposed, std::move(done));
	} else if (done) {
		// Without an asker the caller still gets its answer, the same one as for a cancel.
		done(std::nullopt);
	}
}

void LocalTemplateSaver::setFinished(
		std::function<void(Graphics::View*, bool)> finished) {
	_finished = std::move(finished);
}

void LocalTemplateSaver::finish(
		Graphics::View *view,
		bool saved,
		const Done &done) {
	// The caller's own callback runs before the general handler. The view may be null here when it
	// was closed during the save.
	if (done) {
		done(saved);
	}
	if (_finished) {
		_finished(view, saved);
	}
}

void LocalTemplateSaver::showDialog(
		Graphics::View *view,
		Graphics::SaveRequest request,
		Done done) {
	const auto weak = QPointer<Graphics::View>(view);
	// Holds no ownership: once the saver is destroyed the lock fails, and end() then calls only
	// done without touching this.
	const auto alive = std::weak_ptr<bool>(_alive);
	// Set once the dialog's answer went ahead; a save belongs to the saver
	// from then on, whatever happens to the dialog.
	const auto answered = std::make_shared<bool>(false);
	const auto end = [=, this](bool saved) {
		if (alive.lock()) {
			finish(weak.data(), saved, done);
		} else if (done) {
			done(saved);
		}
	};
	DialogHook()(view, request, [=](std::optional<SaveChoice> choice) {
		// A choice made after one that already went ahead is ignored; true tells the dialog that
		// nothing more is expected.
		if (*answered) {
			return true;
		}
		if (!choice || !weak) {
			*answered = true;
			end(false);
			return true;
		}
		// answered is still false here, so the dialog stays open and can send another name.
		if (choice->name.isEmpty()) {
			return false;
		}
		const auto header = weak->Template();
		if (!choice->cloud) {
			*answered = true;
			end(SaveChosenLocal(weak.data(), choice->name, header));
			return true;
		}
		const auto &cloud = CloudHook();
		if (!cloud) {
			ShowResultToast(false);
			return false;
		}
		*answered = true;
		const auto told = choice->settled;
		// A dialog that was never given and one that has since been destroyed both read as null
		// later, so the difference is noted now.
		const auto hadDialog = (choice->replacing != nullptr);
		const auto dialog = QPointer<QWidget>(choice->replacing);
		const auto settled = [=](bool went) {
			if (!went) {
				if (hadDialog && !dialog) {
					// Nobody is left to answer again: the save ends.
					end(false);
					return;
				}
				// Stopped before its request: the dialog may answer again.
				*answered = false;
			}
			if (told) {
				told(went);
			}
		};
		// A refusal runs neither callback, so answered is reset here and the dialog may choose
		// again.
		if (!cloud(
				weak.data(),
				choice->name,
				request,
				choice->replacing,
				end,
				settled)) {
			*answered = false;
			return false;
		}
		return true;
	});
}

void LocalTemplateSaver::save(
		Graphics::View *view,
		Graphics::SaveWay way,
		Graphics::SaveRequest request,
		Done done) {
	Q_UNUSED(request);
	// Even a null view ends through finish(), so done is still called.
	if (!view) {
		finish(view, false, done);
		return;
	}
	const auto header = view->Template();
	switch (way) {
	case Graphics::SaveWay::Local:
		finish(
			view,
			SaveTemplateToLocal(view, header->templateName(), header, false),
			done);
		return;
	case Graphics::SaveWay::Cloud:
		if (const auto &cloud = CloudHook()) {
			const auto weak = QPointer<Graphics::View>(view);
			const auto alive = std::weak_ptr<bool>(_alive);
			// The view and the saver may both be gone when the upload ends, so each is checked
			// before use.
			const auto end = [=, this](bool saved) {
				if (alive.lock()) {
					finish(weak.data(), saved, done);
				} else if (done) {
					done(saved);
				}
			};
			const auto started = cloud(
				view,
				header->templateName(),
				request,
				nullptr,
				end,
				[=](bool went) {
					// A save that stops before its request gets no call to done, so it is ended
					// here. There is no dialog on this way that could answer again.
					if (!went) {
						end(false);
					}
				});
			// Neither callback runs when the cloud save refuses at once, which leaves the ending
			// to this call.
			if (!started) {
				finish(view, false, done);
			}
			return;
		}
		LOG(("Local save: cloud templates are saved by the cloud-data layer."));
		ShowResultToast(false);
		finish(view, false, done);
		return;
	case Graphics::SaveWay::Dialog:
		break;
	}
	if (DialogHook()) {
		showDialog(view, request, std::move(done));
		return;
	}
	// With neither a dialog nor an asker there is no way to get a name, and the save ends as not
	// saved.
	if (!_askName) {
		finish(view, false, done);
		return;
	}
	const auto weak = QPointer<Graphics::View>(view);
	_askName(view, header->templateName(), [=, this](
			std::optional<QString> name) {
		// A name of blanks only counts as a cancel; otherwise the trimmed name is saved.
		if (!weak || !name || name->trimmed().isEmpty()) {
			finish(weak.data(), false, done);
			return;
		}
		finish(
			weak.data(),
			SaveChosenLocal(weak.data(), name->trimmed(), weak->Template()),
			done);
	});
}

} // namespace Main
