#include "home_page/template_util.h"

#include "home_page/home_page.h"

#include "Data/data_excel_network.h"
#include "Data/data_import.h"
#include "Data/data_util.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "base/logs.h"
#include "base/unixtime.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "core/settings_globals.h"
#include "database/database.h"
#include "database/tables.h"
#include "home_page/home_services.h"
#include "lang/lang_instance.h"
#include "main_widget/main_widget.h"
#include "main_widget/main_window.h"
#include "network/data_font.h"
#include "network/data_label.h"
#include "network/data_manager.h"
#include "network/net_rest_client.h"
#include "ui/widgets/toast.h"
#include "util/json_util.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>

namespace {

constexpr auto kToastTime = 3000;
constexpr auto kTableType = 15;

using Json = nlohmann::json;

// Where a template comes from; the new tab's header is marked per source.
enum class Source {
	Cloud,
	Industry,
	PrintRecord,
};

// The spreadsheet a template is bound to; file id -1 without one.
struct Sheet {
	int fileId = -1;
	QString fileUrl;
	QString fileOriginalName;
};

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

[[nodiscard]] MainWidget *EditorMain() {
	if (const auto main = Graphics::HomePage::Main()) {
		return main;
	}
	return dynamic_cast<MainWidget*>(Graphics::MainWidget());
}

void Toast(ushort key, Ui::Toast::IconType icon) {
	const auto main = EditorMain();
	const auto host = main ? static_cast<QWidget*>(main) : Graphics::MainWidget();
	if (host) {
		Ui::Toast::showToast(host, Text(key), icon, kToastTime);
	}
}

[[nodiscard]] Orm::Database *Table() {
	const auto database = Database::Database::instance();
	return database ? database->database() : nullptr;
}

[[nodiscard]] std::int64_t Now() {
	return std::int64_t(base::unixtime::now());
}

[[nodiscard]] int CurrentUserId() {
	return Data::Login::instance()->userInfo().userId;
}

[[nodiscard]] Net::Headers JsonHeaders(bool withToken) {
	auto result = Net::Headers{ { "Content-Type", "application/json" } };
	if (withToken) {
		result.insert("Authorization", Data::Login::instance()->token());
	}
	return result;
}

[[nodiscard]] const Json &At(const Json &object, const char *key) {
	static const auto missing = Json();
	if (!object.is_object()) {
		return missing;
	}
	const auto i = object.find(key);
	return (i != object.end()) ? *i : missing;
}

[[nodiscard]] bool Has(const Json &object, const char *key) {
	return object.is_object() && object.contains(key);
}

[[nodiscard]] int IntAt(const Json &object, const char *key) {
	return Util::JsonUtil::jsonToInt(At(object, key));
}

[[nodiscard]] double DoubleAt(const Json &object, const char *key) {
	const auto &value = At(object, key);
	return value.is_number() ? value.get<double>() : 0.;
}

[[nodiscard]] QString TextAt(const Json &object, const char *key) {
	const auto &value = At(object, key);
	return value.is_string()
		? QString::fromStdString(value.get_ref<const std::string&>())
		: QString();
}

// Sizes come as texts; a number is taken as its shortest text.
[[nodiscard]] QString SizeTextAt(const Json &object, const char *key) {
	const auto &value = At(object, key);
	if (value.is_string()) {
		return QString::fromStdString(value.get_ref<const std::string&>());
	} else if (value.is_number_integer()) {
		return QString::number(Util::JsonUtil::jsonToInt(value));
	} else if (value.is_number()) {
		return QString::number(value.get<double>());
	}
	return QString();
}

// An id held as text: a text as it is, a number as its decimal digits.
[[nodiscard]] QString IdTextAt(const Json &object, const char *key) {
	const auto &value = At(object, key);
	return value.is_string()
		? QString::fromStdString(value.get_ref<const std::string&>())
		: value.is_number()
		? QString::number(Util::JsonUtil::jsonToInt(value))
		: QString();
}

// The leading integer of a text, as C's atoi reads it (0 without one).
[[nodiscard]] int LeadingInt(const QString &text) {
	auto i = 0;
	while (i < text.size() && text[i].isSpace()) {
		++i;
	}
	auto negative = false;
	if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
		negative = (text[i] == '-');
		++i;
	}
	auto result = qint64(0);
	for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
		result = std::min(
			result * 10 + (text[i].unicode() - '0'),
			qint64(std::numeric_limits<int>::max()));
	}
	return int(negative ? -result : result);
}

[[nodiscard]] QString CustomLabelName(const QString &name) {
	return name.isEmpty() ? Text(lng_new_label_custom) : name;
}

// The label file's text from a reply: Base64 of its UTF-8, or (for cloud
// templates) plain JSON.
[[nodiscard]] QString DecodeTemplate(const QString &value, bool plainAllowed) {
	if (plainAllowed && value.startsWith('{')) {
		return value;
	}
	return QString::fromUtf8(QByteArray::fromBase64(value.toLatin1()));
}

// The top level of a template text; an empty object when it is none.
[[nodiscard]] Json ParseTemplate(const QString &text) {
	if (text.isEmpty()) {
		return Json::object();
	}
	auto parsed = Util::JsonUtil::readJson(text.toUtf8());
	return (parsed && parsed->is_object()) ? std::move(*parsed) : Json::object();
}

[[nodiscard]] Sheet ReadSheet(const Json &data) {
	const auto &file = At(data, "excelFile");
	if (!file.is_object()) {
		return {};
	}
	return {
		.fileId = IntAt(file, "fileId"),
		.fileUrl = TextAt(file, "fileUrl"),
		.fileOriginalName = TextAt(file, "fileOriginalName"),
	};
}

// The file name of a URL's path, percent-decoded; empty for none.
[[nodiscard]] QString UrlFileName(const QString &url) {
	return url.isEmpty()
		? QString()
		: QUrl(url).fileName(QUrl::FullyDecoded);
}

// Only plain names, directly inside the font folder.
[[nodiscard]] bool IsFontFilePath(const QString &fileName, const QString &path) {
	const auto folder = Data::Font::FontFolder();
	return !fileName.isEmpty()
		&& !folder.isEmpty()
		&& Data::Font::IsSafeSavedName(fileName)
		&& (path == folder + fileName);
}

// What one open may still fetch of the fonts its document names.
struct FontBudget {
	int fonts = TemplateUtil::kMaxFontsPerOpen;
	qint64 bytes = TemplateUtil::kMaxFontBytesPerOpen;
	int skipped = 0;
};

[[nodiscard]] bool SameBytes(const QString &first, const QString &second) {
	auto a = QFile(first);
	auto b = QFile(second);
	if (a.size() != b.size()
		|| !a.open(QIODevice::ReadOnly)
		|| !b.open(QIODevice::ReadOnly)) {
		return false;
	}
	constexpr auto kBlock = qint64(256) * 1024;
	while (!a.atEnd()) {
		if (a.read(kBlock) != b.read(kBlock)) {
			return false;
		}
	}
	return true;
}

// The table's row of the font id, if any.
[[nodiscard]] std::optional<Database::Dao::RemoteFont> RecordedRow(int fontId) {
	const auto table = Table();
	return table
		? table->getFirstObject<Database::Dao::RemoteFont>(
			Database::kRemoteFontTable,
			Orm::Column("fontID") == fontId)
		: std::nullopt;
}

// Whether the table records the file name for this very font.
[[nodiscard]] bool RecordedFor(int fontId, const QString &fileName) {
	const auto row = RecordedRow(fontId);
	return row && (QString::fromStdString(row->fontSavedName) == fileName);
}

// Where a downloaded font goes: its own name unless that file holds
// something else of another font, then a name with the id before it.
// The file name kept, or empty when the download was dropped; created is
// false when an identical file was there already.
[[nodiscard]] QString PlaceFontFile(
		int fontId,
		const QString &fileName,
		const QString &downloaded,
		bool &created) {
	const auto folder = Data::Font::FontFolder();
	const auto candidates = {
		fileName,
		QString::number(fontId) + '-' + fileName,
	};
	for (const auto &name : candidates) {
		const auto path = folder + name;
		if (!Data::Font::IsSafeSavedName(name)) {
			continue;
		}
		const auto info = QFileInfo(path);
		if (!info.exists() && !info.isSymLink()) {
			created = QFile::rename(downloaded, path);
			if (created) {
				return name;
			}
			break;
		} else if (info.isFile() && !info.isSymLink() && SameBytes(downloaded, path)) {
			QFile::remove(downloaded);
			created = false;
			return name;
		} else if (info.isFile() && !info.isSymLink() && RecordedFor(fontId, name)) {
			// This font's own file, which did not register: replaced.
			QFile::remove(path);
			created = QFile::rename(downloaded, path);
			if (created) {
				return name;
			}
			break;
		}
	}
	QFile::remove(downloaded);
	return QString();
}

// Downloads the font into the font folder, registers it and records it.
void DownloadFont(
		FontBudget &budget,
		int fontId,
		const QString &fontName,
		const QString &fontUrl,
		const QString &fileName,
		const QString &savePath) {
	if (!IsFontFilePath(fileName, savePath)) {
		LOG(("TemplateUtil: font %1 has no usable file name.").arg(fontId));
		return;
	}
	const auto folder = Data::Font::FontFolder();
	QDir().mkpath(folder);
	auto &fonts = Data::Manager::instance()->font();
	// Fetched beside the fonts under a name no font file has, so that
	// nothing in the folder changes before the file is known.
	const auto downloaded = folder
		+ ".download-"
		+ QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex());
	auto ok = false;
	auto spent = qint64(0);
	fonts.downloadFontFile([&](bool done, const QFile &) {
		ok = done;
	}, fontUrl, downloaded, true, budget.bytes, &spent);
	budget.bytes -= spent;
	const auto size = QFileInfo(downloaded).size();
	if (!ok || size <= 0) {
		QFile::remove(downloaded);
		LOG(("TemplateUtil: font %1 was not downloaded.").arg(fontId));
		return;
	}
	auto created = false;
	const auto name = PlaceFontFile(fontId, fileName, downloaded, created);
	if (name.isEmpty()) {
		LOG(("TemplateUtil: font %1 would replace the file of another font."
			).arg(fontId));
		return;
	}
	const auto path = folder + name;
	const auto id = fonts.addFontToFontDatabase(path);
	if (id < 0) {
		if (created) {
			QFile::remove(path);
		}
		LOG(("TemplateUtil: font %1 did not register.").arg(fontId));
		return;
	}
	auto record = Data::FontData();
	record.fontID = fontId;
	record.fontName = fontName;
	record.fontResourceUrl = fontUrl;
	record.savedName = name;
	record.fontDatabaseName = fonts.fontFamilyNameByID(id);
	record.totalCount = 0;
	record.fontTypeID = -1;
	record.isDownloading = false;
	fonts.addRemoteFontToDatabase(&record);
}

// Registers the recorded font of the id; false when there is none, or its
// file is gone or does not register.
[[nodiscard]] bool RegisterRecordedFont(int fontId) {
	const auto row = RecordedRow(fontId);
	if (!row) {
		return false;
	}
	const auto saved = QString::fromStdString(row->fontSavedName);
	const auto path = Data::Font::FontFolder() + saved;
	if (IsFontFilePath(saved, path)
		&& QFileInfo(path).isFile()
		&& Data::Manager::instance()->font().addFontToFontDatabase(path) >= 0) {
		return true;
	}
	LOG(("TemplateUtil: recorded font %1 is fetched again.").arg(fontId));
	return false;
}

// Registers a recorded font, else fetches it within the budget (from the
// catalogue when the document gives no address).
void InstallFont(
		FontBudget &budget,
		int fontId,
		QString fontName,
		QString fontUrl,
		QString fileName,
		QString savePath) {
	if (fontId <= 0 || RegisterRecordedFont(fontId)) {
		return;
	} else if (budget.fonts <= 0 || budget.bytes <= 0) {
		++budget.skipped;
		return;
	}
	--budget.fonts;
	if (!fontUrl.isEmpty()) {
		DownloadFont(budget, fontId, fontName, fontUrl, fileName, savePath);
		return;
	}
	auto found = false;
	Data::Manager::instance()->font().requestFontListByIDList(
		[&](bool ok, const QList<Data::FontData*> &fonts) {
			if (ok && !fonts.isEmpty() && fonts.front()) {
				found = true;
				fontUrl = fonts.front()->fontResourceUrl;
				fontName = fonts.front()->fontName;
			}
			qDeleteAll(fonts);
		},
		{ fontId },
		true);
	if (!found || fontUrl.isEmpty()) {
		return;
	}
	fileName = UrlFileName(fontUrl);
	DownloadFont(
		budget,
		fontId,
		fontName,
		fontUrl,
		fileName,
		Data::Font::FontFolder() + fileName);
}

// Installs the fonts a document names, within one open's budget.
void ScanFonts(const Json &document) {
	const auto folder = Data::Font::FontFolder();
	auto budget = FontBudget();
	for (const auto &font : TemplateUtil::FontsNamed(document)) {
		const auto fileName = UrlFileName(font.url);
		InstallFont(
			budget,
			font.id,
			font.name,
			font.url,
			fileName,
			folder + fileName);
	}
	if (budget.skipped > 0) {
		LOG(("TemplateUtil: %1 more fonts of the document keep the default "
			"face (at most %2 fonts and %3 MiB are fetched per open)."
			).arg(budget.skipped
			).arg(TemplateUtil::kMaxFontsPerOpen
			).arg(TemplateUtil::kMaxFontBytesPerOpen / (1024 * 1024)));
	}
}

// Puts the label stock where the header reader finds it, opens the text in
// a new tab and marks its header; the new tab's view, or null.
[[nodiscard]] QPointer<Graphics::View> OpenStep(
		const Core::Label &label,
		const QString &text,
		const QString &name,
		int id,
		Source source,
		int sourceId) {
	if (text.isEmpty()) {
		return nullptr;
	}
	Global::cacheLabel(label);
	Global::insertOrReplaceLabel(label);
	const auto main = QPointer<MainWidget>(EditorMain());
	if (!main) {
		return nullptr;
	}
	const auto before = main->tabWidgetCount();
	if (const auto window = qobject_cast<MainWindow*>(main->window())) {
		window->loadTemplateFromJson(name, text, id);
	} else {
		main->loadTemplateFromJson(name, text, id);
	}
	if (!main || main->tabWidgetCount() <= before) {
		return nullptr;
	}
	const auto scene = main->currentScene();
	if (!scene) {
		return nullptr;
	}
	const auto header = scene->Template();
	switch (source) {
	case Source::Cloud: header->templateKind = 2; break;
	case Source::Industry:
	case Source::PrintRecord: header->recordId = sourceId; break;
	}
	return scene->view();
}

// The opening step after the spreadsheet of the template is in place.
[[nodiscard]] QPointer<Graphics::View> OpenWithSheet(
		const Sheet &sheet,
		const Core::Label &label,
		const QString &text,
		const QString &name,
		int id,
		Source source,
		int sourceId) {
	auto result = QPointer<Graphics::View>();
	const auto open = [&](QString final) {
		result = OpenStep(label, final, name, id, source, sourceId);
	};
	if (sheet.fileId > 1 && sheet.fileUrl.isEmpty()) {
		open(text);
		// Over the editor that has just opened.
		Toast(lng_homepae_login_message33, Ui::Toast::Fail);
	} else if (sheet.fileId > 1 && !sheet.fileOriginalName.isEmpty()) {
		TemplateUtil::downExcel(
			sheet.fileId,
			sheet.fileOriginalName,
			sheet.fileUrl,
			text,
			open);
	} else {
		open(text);
	}
	return result;
}

void MarkSaved(const QPointer<Graphics::View> &view, bool saved) {
	if (view) {
		view->setSaved(saved);
	}
}

// The label stock of a cloud template: its label list's first entry, or a
// custom label from the template's size.
[[nodiscard]] Core::Label CloudLabel(const Json &data, const Json &document) {
	auto result = Core::Label();
	result.isCustom = true;
	const auto templateName = TextAt(data, "templateName");
	const auto &list = At(data, "labelList");
	if (list.is_array() && !list.empty()) {
		const auto &first = list.front();
		result.isCustom = false;
		result.labelId = QString::number(IntAt(first, "labelId"));
		result.typeId = IntAt(first, "typeId");
		result.labelType = IntAt(first, "labelType");
		result.machineType = IntAt(first, "machineType");
		result.labelName = CustomLabelName(TextAt(first, "labelName"));
		result.templateName = templateName;
		const auto width = SizeTextAt(first, "width");
		const auto height = SizeTextAt(first, "height");
		result.width = float(LeadingInt(width));
		result.height = float(LeadingInt(height));
		result.labelSize = (result.labelType == 1)
			? TextAt(first, "labelSize")
			: QString("%1*%2mm").arg(width, height);
		result.savedLabelSize = result.labelSize;
		result.editTop = DoubleAt(first, "editTop");
		result.editBottom = DoubleAt(first, "editBottom");
		result.editLeft = DoubleAt(first, "editLeft");
		result.editRight = DoubleAt(first, "editRight");
		result.previewUrl = TextAt(first, "previewUrl");
		result.sceneType = TextAt(first, "sceneType");
		result.elementSelectColor = TextAt(first, "elementSelectColor");
		const auto direction = IntAt(first, "direction");
		result.direction = (direction >= 0 && direction <= 3) ? direction : 0;
	}
	if (Has(document, "isLockLabel")) {
		result.isLockLabel = IntAt(document, "isLockLabel");
	}
	if (result.isCustom) {
		result.labelId = "0";
		result.labelType = IntAt(data, "labelType");
		const auto &size = At(document, "size");
		if (size.is_object()) {
			result.editTop = DoubleAt(size, "editTop");
			result.editLeft = DoubleAt(size, "editLeft");
			result.editBottom = DoubleAt(size, "editBottom");
			result.editRight = DoubleAt(size, "editRight");
			result.labelName = CustomLabelName(TextAt(size, "labelName"));
			result.templateName = templateName;
			result.width = float(IntAt(size, "width"));
			result.height = float(IntAt(size, "height"));
		}
	}
	return result;
}

// The recently-used row of a cloud template: one per template and user.
void WriteCloudRecent(
		int templateId,
		const QString &templateName,
		const Core::Label &label,
		const Sheet &sheet,
		const QString &image,
		const QString &keys) {
	const auto table = Table();
	if (!table) {
		return;
	}
	const auto user = CurrentUserId();
	const auto now = Now();
	auto row = Database::Dao::RecentlyUsed();
	row.templateId = unsigned(templateId);
	row.cdt = row.udt = now;
	row.labelSize = label.labelSize.toStdString();
	row.templateName = templateName.toStdString();
	row.isCloud = true;
	row.isCustom = label.isCustom;
	row.isExcel = (sheet.fileId > 1);
	row.labelType = label.isCustom ? 0 : label.labelType;
	row.image = image.toStdString();
	row.msgKey = keys.toStdString();
	row.userId = user;
	row.labelName = label.labelName.toStdString();
	const auto where = (Orm::Column("templateId") == templateId)
		&& (Orm::Column("userId") == user)
		&& (Orm::Column("isCloud") == true);
	const auto found = table->getFirstObject<Database::Dao::RecentlyUsed>(
		Database::kRecentlyUsedTable,
		where);
	if (found) {
		table->updateRows(Database::kRecentlyUsedTable, row, {
			"templateId",
			"udt",
			"labelSize",
			"templateName",
			"isCloud",
			"isExcel",
			"image",
			"userId",
			"isCustom",
			"labelType",
			"msgKey",
			"labelName",
		}, where);
	} else {
		row.isAutoIncrement = true;
		table->insertObject(row, Database::kRecentlyUsedTable);
	}
}

void OpenCloud(const Json &data, const QString &image) {
	if (!data.is_object()) {
		return;
	}
	const auto templateId = IntAt(data, "templateId");
	const auto templateName = TextAt(data, "templateName");
	const auto sheet = ReadSheet(data);
	const auto text = DecodeTemplate(TextAt(data, "json"), true);
	const auto document = ParseTemplate(text);
	const auto label = CloudLabel(data, document);
	const auto keys = TextAt(document, "templateKeys");
	ScanFonts(document);
	const auto view = OpenWithSheet(
		sheet,
		label,
		text,
		templateName,
		templateId,
		Source::Cloud,
		0);
	MarkSaved(view, true);
	WriteCloudRecent(templateId, templateName, label, sheet, image, keys);
}

// False when the reply gives no template to open.
[[nodiscard]] bool OpenIndustry(
		const Json &data,
		const QString &name,
		int templateId) {
	if (!data.is_object()) {
		return false;
	}
	const auto &list = At(data, "labelList");
	if (!list.is_array() || list.empty() || !list.front().is_object()) {
		return false;
	}
	const auto encoded = TextAt(data, "json");
	if (encoded.isEmpty()) {
		return false;
	}
	const auto &first = list.front();
	auto label = Core::Label();
	label.isCustom = false;
	label.labelId = "-1";
	if (Has(first, "labelType")) {
		label.labelType = IntAt(first, "labelType");
	}
	if (Has(first, "labelSize")) {
		auto size = (label.labelType == 1)
			? TextAt(first, "labelSize")
			: QString("%1*%2mm").arg(
				SizeTextAt(first, "width"),
				SizeTextAt(first, "height"));
		size.replace("mm*", "*");
		label.labelSize = label.savedLabelSize = size;
	}
	const auto text = DecodeTemplate(encoded, false);
	const auto document = ParseTemplate(text);
	if (Has(document, "isLockLabel")) {
		label.isLockLabel = IntAt(document, "isLockLabel");
	}
	if (!Has(first, "labelType") && Has(document, "labelType")) {
		label.labelType = IntAt(document, "labelType");
	}
	label.width = float(IntAt(document, "width"));
	label.height = float(IntAt(document, "height"));
	const auto &size = At(document, "size");
	label.editTop = IntAt(size, "editTop");
	label.editBottom = IntAt(size, "editBottom");
	label.editLeft = IntAt(size, "editLeft");
	label.editRight = IntAt(size, "editRight");
	label.labelName = CustomLabelName(TextAt(size, "labelName"));
	label.labelId = IdTextAt(size, "labelId");
	label.sceneType = TextAt(size, "sceneType");
	label.elementSelectColor = TextAt(size, "elementSelectColor");

	Data::Manager::instance()->label().reqLabelDetail(
		std::nullopt,
		label.labelName,
		[&](bool ok, const std::optional<Data::Label::Detail> &detail) {
			if (!ok || !detail) {
				return;
			}
			if (!detail->previewUrl.isEmpty()) {
				label.previewUrl = detail->previewUrl;
			}
			if (!detail->labelSize.isEmpty()) {
				label.savedLabelSize = detail->labelSize;
			}
			if (label.sceneType.isEmpty()) {
				label.sceneType = detail->sceneType;
			}
		},
		true);

	ScanFonts(document);
	const auto view = OpenStep(
		label,
		text,
		name,
		-1,
		Source::Industry,
		templateId);
	if (!text.isEmpty() && !label.labelId.isEmpty() && Core::IsAppLaunched()) {
		Core::App().settings().setInstalledLabel(label.labelId);
	}
	MarkSaved(view, false);
	return true;
}

void OpenPrintRecord(const Json &data, const QString &name, int recordId) {
	if (!data.is_object()) {
		return;
	}
	auto label = Core::Label();
	label.isCustom = false;
	const auto sheet = ReadSheet(data);
	const auto text = DecodeTemplate(TextAt(data, "json"), false);
	const auto document = ParseTemplate(text);
	if (Has(document, "isLockLabel")) {
		label.isLockLabel = IntAt(document, "isLockLabel");
	}
	label.labelType = IntAt(document, "editorType");
	const auto &size = At(document, "size");
	if (size.is_object()) {
		label.labelId = IdTextAt(document, "labelId");
		label.editTop = IntAt(size, "editTop");
		label.editBottom = IntAt(size, "editBottom");
		label.editLeft = IntAt(size, "editLeft");
		label.editRight = IntAt(size, "editRight");
		label.labelName = CustomLabelName(TextAt(size, "labelName"));
		label.width = float(IntAt(size, "width"));
		label.height = float(IntAt(size, "height"));
		const auto &custom = At(size, "isCustom");
		label.isCustom = custom.is_boolean() && custom.get<bool>();
		label.sceneType = TextAt(size, "sceneType");
		label.elementSelectColor = TextAt(size, "elementSelectColor");
	}
	ScanFonts(document);
	const auto view = OpenWithSheet(
		sheet,
		label,
		text,
		name,
		-1,
		Source::PrintRecord,
		recordId);
	MarkSaved(view, true);
}

// The suffix of an uploaded file's name when it is a plain one.
[[nodiscard]] QString SheetSuffix(const QString &name) {
	const auto dot = name.lastIndexOf('.');
	if (dot < 0) {
		return QString();
	}
	const auto suffix = name.mid(dot + 1);
	for (const auto ch : suffix) {
		if (!ch.isLetterOrNumber() || ch.unicode() > 0x7F) {
			return QString();
		}
	}
	return suffix.left(16);
}

[[nodiscard]] QString SheetFolder() {
	auto result = Core::IsAppLaunched()
		? Core::App().settings().excelFolder()
		: (gWorkingDir + "Korvid/File/Excel/");
	if (!result.isEmpty() && !result.endsWith('/')) {
		result += '/';
	}
	return result;
}

using Fetched = TemplateUtil::Fetched;

[[nodiscard]] Fetched FetchTemplate(
		const QString &url,
		const Net::Headers &headers,
		const Net::Query &query) {
	auto result = Fetched();
	auto failed = false;
	auto body = std::optional<QByteArray>();
	const auto sent = Net::RestClient::get(
		url,
		true,
		headers,
		query,
		[&](QByteArray reply) { body = std::move(reply); },
		[&](QNetworkReply::NetworkError) { failed = true; });
	if (failed) {
		result.status = Fetched::Status::Failed;
	} else if (sent && body) {
		result.replySize = int(body->size());
		const auto ok = Data::DataUtil::instance()->parseJson(
			*body,
			[&](const Json &data) { result.data = data; });
		result.status = ok ? Fetched::Status::Ok : Fetched::Status::Refused;
	}
	return result;
}

// Opens a fetched template's "data", with a toast on any failure. False
// when the request failed or the opening refused it.
bool OpenFetched(
		const Fetched &fetched,
		const char *what,
		int id,
		const std::function<bool(const Json&)> &open) {
	using Status = Fetched::Status;
	switch (fetched.status) {
	case Status::NotSent:
		return false;
	case Status::Failed:
		Toast(lng_soft_update_tip2, Ui::Toast::Warning);
		return false;
	case Status::Refused:
	case Status::Ok:
		break;
	}
	DEBUG_LOG(("TemplateUtil: %1 %2, reply of %3 bytes."
		).arg(what
		).arg(id
		).arg(fetched.replySize));
	if (fetched.status == Status::Refused) {
		Toast(lng_homepae_login_message32, Ui::Toast::Fail);
		// A refused envelope still counts as handled.
		return true;
	} else if (!open(fetched.data)) {
		Toast(lng_homepae_login_message32, Ui::Toast::Fail);
		return false;
	}
	return true;
}

} // namespace

TemplateUtil::TemplateUtil() = default;

TemplateUtil::Fetched TemplateUtil::FetchCloudTemplate(int templateId) {
	return FetchTemplate(
		Data::Manager::userTemplateByIdUrl(),
		JsonHeaders(true),
		{ { "templateId", QString::number(templateId) } });
}

TemplateUtil::~TemplateUtil() = default;

void TemplateUtil::openFromLocal(int templateId, int recordId) {
	const auto table = Table();
	if (!table) {
		return;
	}
	const auto now = Now();
	table->updateRows(
		Database::kTemplateRecordTable,
		"udt",
		now,
		Orm::Column("id") == templateId);
	table->updateRows(
		Database::kRecentlyUsedTable,
		"udt",
		now,
		(Orm::Column("templateId") == templateId)
			&& (Orm::Column("isCloud") == false));
	const auto row = table->getFirstObject<Database::Dao::TemplateRecord>(
		Database::kTemplateRecordTable,
		Orm::Column("id") == templateId);
	const auto main = QPointer<MainWidget>(EditorMain());
	if (!row || !main) {
		return;
	}
	const auto path = QString::fromStdString(row->json);
	const auto name = QString::fromStdString(row->templateName);
	const auto before = main->tabWidgetCount();
	if (const auto window = qobject_cast<MainWindow*>(main->window())) {
		window->loadTemplateFromFile(path, row->id, name, recordId);
	} else {
		main->loadTemplateFromFile(path, row->id, name);
	}
	if (main && main->tabWidgetCount() > before) {
		if (const auto view = main->currentView()) {
			view->setSaved(true);
		}
	}
}

void TemplateUtil::openFromCloud(
		int templateId,
		int recordId,
		QString previewPath,
		QString sizeText) {
	Q_UNUSED(recordId);
	Q_UNUSED(sizeText);
	if (const auto table = Table()) {
		table->updateRows(
			Database::kRecentlyUsedTable,
			"udt",
			Now(),
			(Orm::Column("templateId") == templateId)
				&& (Orm::Column("userId") == CurrentUserId())
				&& (Orm::Column("isCloud") == true));
	}
	OpenFetched(
		FetchCloudTemplate(templateId),
		"cloud template",
		templateId,
		[=](const Json &data) { OpenCloud(data, previewPath); return true; });
}

void TemplateUtil::openFromPrintRecord(QString name, int recordId) {
	OpenFetched(
		FetchTemplate(
			Data::Manager::printHistoryInfoUrl(),
			JsonHeaders(true),
			{ { "id", QString::number(recordId) } }),
		"print record",
		recordId,
		[=](const Json &data) {
			OpenPrintRecord(data, name, recordId);
			return true;
		});
}

bool TemplateUtil::openFromSceneRecord(QString name, int recordId) {
	const auto languageType = Data::Manager::instance()->languageType();
	return OpenFetched(
		FetchTemplate(
			Data::Manager::templateByIdUrl(),
			JsonHeaders(false),
			{
				{ "templateId", QString::number(recordId) },
				{ "languageType", QString::number(languageType) },
			}),
		"industry template",
		recordId,
		[=](const Json &data) { return OpenIndustry(data, name, recordId); });
}

std::vector<TemplateUtil::NamedFont> TemplateUtil::FontsNamed(
		const Json &document) {
	auto result = std::vector<NamedFont>();
	const auto &layers = At(document, "layers");
	if (!layers.is_array()) {
		return result;
	}
	auto seen = std::set<int>();
	const auto add = [&](int id, const Json *text) {
		if (id <= 0 || !seen.insert(id).second) {
			return;
		}
		result.push_back(text
			? NamedFont{ id, TextAt(*text, "fontName"), TextAt(*text, "fontUrl") }
			: NamedFont{ id });
	};
	for (const auto &element : layers) {
		if (!element.is_object()) {
			continue;
		}
		if (Has(element, "textAttribution")) {
			const auto &text = At(element, "textAttribution");
			add(IntAt(text, "fontId"), &text);
		} else if (IntAt(element, "type") == kTableType
			&& Has(element, "formAttribution")) {
			const auto &cells = At(element, "formAttribution");
			if (!cells.is_array()) {
				continue;
			}
			for (const auto &cell : cells) {
				if (!cell.is_object()) {
					continue;
				}
				add(IntAt(cell, "fontId"), nullptr);
				const auto &merged = At(cell, "formItemMerge");
				if (merged.is_array()) {
					for (const auto &part : merged) {
						if (part.is_object()) {
							add(IntAt(part, "fontId"), nullptr);
						}
					}
				}
			}
		}
	}
	return result;
}

void TemplateUtil::downFont(QString text) {
	DEBUG_LOG(("TemplateUtil: font scan of a text of %1 characters."
		).arg(text.size()));
	const auto parsed = Util::JsonUtil::readJson(text.toUtf8());
	if (!parsed) {
		return;
	}
	ScanFonts(*parsed);
}

void TemplateUtil::downFont(
		int fontId,
		QString fontName,
		QString fontUrl,
		QString fileName,
		QString savePath) {
	auto budget = FontBudget();
	InstallFont(budget, fontId, fontName, fontUrl, fileName, savePath);
}

void TemplateUtil::downExcel(
		int fileId,
		QString fileOriginalName,
		QString fileUrl,
		QString text,
		std::function<void(QString)> done) {
	const auto finish = [&](const QString &path) {
		if (!text.isEmpty() && !fileUrl.isEmpty()) {
			text.replace(fileUrl, path, Qt::CaseSensitive);
		}
		if (done) {
			done(text);
		}
	};
	const auto network = Data::DataExcelNetwork::instance();
	if (const auto row = network->getFileParamsFromDatabase(fileId)) {
		finish(QString::fromStdString(row->lFileUrl));
		return;
	}
	const auto folder = SheetFolder();
	QDir().mkpath(folder);
	const auto path = folder
		+ QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex())
		+ '.'
		+ SheetSuffix(fileOriginalName);
	auto stored = false;
	network->requestDownloadFile(
		fileUrl,
		path,
		[&](bool ok, const QString &, const QString &key) {
			const auto info = QFileInfo(path);
			if (!ok || !info.isFile() || info.size() <= 0) {
				return;
			}
			stored = true;
			DataImport().addHistoryFile(
				fileOriginalName,
				path,
				[&](const QString &entry) {
					if (entry.isEmpty()) {
						return;
					}
					auto params = Data::ExcelFileParams();
					params.fileId = fileId;
					params.fileOriginalName = fileOriginalName;
					params.fileUrl = fileUrl;
					params.ossPath = key;
					params.localFileName = entry;
					params.localPath = path;
					network->addFileParamsToDatabase(&params);
				},
				true);
		},
		nullptr,
		nullptr,
		true);
	if (!stored) {
		LOG(("TemplateUtil: spreadsheet %1 was not downloaded.").arg(fileId));
		Toast(lng_homepae_login_message34, Ui::Toast::Fail);
	} else {
		DEBUG_LOG(("TemplateUtil: spreadsheet %1 downloaded, %2 bytes."
			).arg(fileId
			).arg(QFileInfo(path).size()));
	}
	finish(path);
}

rpl::producer<std::tuple<int, int, int>> TemplateUtil::opResEvent() const {
	return _opResults.events();
}
