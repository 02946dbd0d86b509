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
#include "crl/crl_main_queue.h"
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

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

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

// A font one open fetches: found in the catalogue when the document gives
// no address, then downloaded beside the fonts under a temporary name.
struct FontFetch {
	int id = 0;
	QString name;
	QString url;
	QString fileName;
	// The downloaded file, empty when nothing came.
	QString downloaded;
};

// The fonts of one open: decided on the GUI thread from the table, fetched
// on any thread, put in place and registered on the GUI thread again.
struct FontPlan {
	QString folder;
	int fonts = TemplateUtil::kMaxFontsPerOpen;
	qint64 bytes = TemplateUtil::kMaxFontBytesPerOpen;
	int skipped = 0;
	std::vector<FontFetch> fetches;
};

// A registered recorded font needs nothing; another one is fetched while
// the open's count of fonts lasts.
void PlanFont(
		FontPlan &plan,
		int fontId,
		QString fontName,
		QString fontUrl,
		QString fileName,
		QString savePath) {
	if (fontId <= 0 || RegisterRecordedFont(fontId)) {
		return;
	} else if (plan.fonts <= 0) {
		++plan.skipped;
		return;
	}
	--plan.fonts;
	if (!fontUrl.isEmpty() && !IsFontFilePath(fileName, savePath)) {
		LOG(("TemplateUtil: font %1 has no usable file name.").arg(fontId));
		return;
	}
	plan.fetches.push_back({
		.id = fontId,
		.name = fontName,
		.url = fontUrl,
		.fileName = fileName,
	});
}

// The catalogue lookups and downloads of the plan, within its bytes; any
// thread, the calling one waits for each.
void FetchFonts(FontPlan &plan) {
	if (plan.fetches.empty()) {
		return;
	}
	QDir().mkpath(plan.folder);
	auto fonts = Data::Font();
	for (auto &font : plan.fetches) {
		if (plan.bytes <= 0) {
			++plan.skipped;
			continue;
		}
		if (font.url.isEmpty()) {
			fonts.requestFontListByIDList(
				[&](bool ok, const QList<Data::FontData*> &found) {
					if (ok && !found.isEmpty() && found.front()) {
						font.url = found.front()->fontResourceUrl;
						font.name = found.front()->fontName;
					}
					qDeleteAll(found);
				},
				{ font.id },
				true);
			if (font.url.isEmpty()) {
				continue;
			}
			font.fileName = UrlFileName(font.url);
			if (font.fileName.isEmpty()
				|| plan.folder.isEmpty()
				|| !Data::Font::IsSafeSavedName(font.fileName)) {
				LOG(("TemplateUtil: font %1 has no usable file name."
					).arg(font.id));
				continue;
			}
		}
		// Fetched beside the fonts under a name no font file has, so that
		// nothing in the folder changes before the file is known.
		const auto downloaded = plan.folder
			+ ".download-"
			+ QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex());
		auto ok = false;
		auto spent = qint64(0);
		fonts.downloadFontFile([&](bool done, const QFile &) {
			ok = done;
		}, font.url, downloaded, true, plan.bytes, &spent);
		plan.bytes -= spent;
		if (!ok || QFileInfo(downloaded).size() <= 0) {
			QFile::remove(downloaded);
			LOG(("TemplateUtil: font %1 was not downloaded.").arg(font.id));
			continue;
		}
		font.downloaded = downloaded;
	}
}

// Puts a downloaded font in the font folder, registers it and records it.
void InstallFont(const QString &folder, const FontFetch &font) {
	auto &fonts = Data::Manager::instance()->font();
	auto created = false;
	const auto name = PlaceFontFile(
		font.id,
		font.fileName,
		font.downloaded,
		created);
	if (name.isEmpty()) {
		LOG(("TemplateUtil: font %1 would replace the file of another font."
			).arg(font.id));
		return;
	}
	const auto path = folder + name;
	const auto id = fonts.addFontToFontDatabase(path);
	if (id < 0) {
		if (created) {
			QFile::remove(path);
		}
		LOG(("TemplateUtil: font %1 did not register.").arg(font.id));
		return;
	}
	auto record = Data::FontData();
	record.fontID = font.id;
	record.fontName = font.name;
	record.fontResourceUrl = font.url;
	record.savedName = name;
	record.fontDatabaseName = fonts.fontFamilyNameByID(id);
	record.totalCount = 0;
	record.fontTypeID = -1;
	record.isDownloading = false;
	fonts.addRemoteFontToDatabase(&record);
}

void InstallFonts(const FontPlan &plan) {
	for (const auto &font : plan.fetches) {
		if (!font.downloaded.isEmpty()) {
			InstallFont(plan.folder, font);
		}
	}
	if (plan.skipped > 0) {
		LOG(("TemplateUtil: %1 more fonts of the document keep the default "
			"face (at most %2 fonts and %3 MiB are fetched per open)."
			).arg(plan.skipped
			).arg(TemplateUtil::kMaxFontsPerOpen
			).arg(TemplateUtil::kMaxFontBytesPerOpen / (1024 * 1024)));
	}
}

// The downloads of a plan that is not installed.
void DropFonts(const FontPlan &plan) {
	for (const auto &font : plan.fetches) {
		if (!font.downloaded.isEmpty()) {
			QFile::remove(font.downloaded);
		}
	}
}

// The fonts a document names, within one open's bounds; those of planned
// were planned before and are left out.
[[nodiscard]] FontPlan PlanFonts(
		const Json &document,
		std::set<int> *planned = nullptr) {
	auto result = FontPlan{ .folder = Data::Font::FontFolder() };
	for (const auto &font : TemplateUtil::FontsNamed(document)) {
		if (planned && !planned->insert(font.id).second) {
			continue;
		}
		const auto fileName = UrlFileName(font.url);
		PlanFont(
			result,
			font.id,
			font.name,
			font.url,
			fileName,
			result.folder + fileName);
	}
	return result;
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

// A cloud spreadsheet a template needs: the user's local copy, else a
// download (on any thread) into a new file of the spreadsheet folder,
// stored and recorded on the GUI thread.
struct SheetFetch {
	int fileId = 0;
	QString fileOriginalName;
	QString fileUrl;
	QString text;
	std::optional<QString> found;
	QString path;
	bool stored = false;
	QString key;
};

[[nodiscard]] SheetFetch PlanSheet(
		int fileId,
		const QString &fileOriginalName,
		const QString &fileUrl,
		const QString &text) {
	auto result = SheetFetch{
		.fileId = fileId,
		.fileOriginalName = fileOriginalName,
		.fileUrl = fileUrl,
		.text = text,
	};
	const auto network = Data::DataExcelNetwork::instance();
	if (const auto row = network->getFileParamsFromDatabase(fileId)) {
		result.found = QString::fromStdString(row->lFileUrl);
		return result;
	}
	const auto folder = SheetFolder();
	QDir().mkpath(folder);
	result.path = folder
		+ QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex())
		+ '.'
		+ SheetSuffix(fileOriginalName);
	return result;
}

// Any thread; the calling one waits for the download.
void FetchSheet(SheetFetch &sheet) {
	if (sheet.found) {
		return;
	}
	Data::DataExcelNetwork::instance()->requestDownloadFile(
		sheet.fileUrl,
		sheet.path,
		[&](bool ok, const QString &, const QString &key) {
			const auto info = QFileInfo(sheet.path);
			if (ok && info.isFile() && info.size() > 0) {
				sheet.stored = true;
				sheet.key = key;
			}
		},
		nullptr,
		nullptr,
		true);
}

// The text with the file's address replaced by its local path.
[[nodiscard]] QString FinishSheet(const SheetFetch &sheet) {
	auto text = sheet.text;
	const auto replace = [&](const QString &path) {
		if (!text.isEmpty() && !sheet.fileUrl.isEmpty()) {
			text.replace(sheet.fileUrl, path, Qt::CaseSensitive);
		}
		return text;
	};
	if (sheet.found) {
		return replace(*sheet.found);
	}
	if (!sheet.stored) {
		LOG(("TemplateUtil: spreadsheet %1 was not downloaded."
			).arg(sheet.fileId));
		Toast(lng_homepae_login_message34, Ui::Toast::Fail);
		return replace(sheet.path);
	}
	const auto network = Data::DataExcelNetwork::instance();
	DataImport().addHistoryFile(
		sheet.fileOriginalName,
		sheet.path,
		[&](const QString &entry) {
			if (entry.isEmpty()) {
				return;
			}
			auto params = Data::ExcelFileParams();
			params.fileId = sheet.fileId;
			params.fileOriginalName = sheet.fileOriginalName;
			params.fileUrl = sheet.fileUrl;
			params.ossPath = sheet.key;
			params.localFileName = entry;
			params.localPath = sheet.path;
			network->addFileParamsToDatabase(&params);
		},
		true);
	DEBUG_LOG(("TemplateUtil: spreadsheet %1 downloaded, %2 bytes."
		).arg(sheet.fileId
		).arg(QFileInfo(sheet.path).size()));
	return replace(sheet.path);
}

// The spreadsheet to fetch before a template opens, if any.
[[nodiscard]] std::optional<SheetFetch> SheetToFetch(
		const Sheet &sheet,
		const QString &text) {
	if (sheet.fileId > 1
		&& !sheet.fileUrl.isEmpty()
		&& !sheet.fileOriginalName.isEmpty()) {
		return PlanSheet(
			sheet.fileId,
			sheet.fileOriginalName,
			sheet.fileUrl,
			text);
	}
	return std::nullopt;
}

// The opening step once the spreadsheet of the template is in place.
[[nodiscard]] QPointer<Graphics::View> OpenWithSheet(
		const Sheet &sheet,
		const std::optional<SheetFetch> &fetched,
		const Core::Label &label,
		const QString &text,
		const QString &name,
		int id,
		Source source,
		int sourceId) {
	if (sheet.fileId > 1 && sheet.fileUrl.isEmpty()) {
		const auto result = OpenStep(label, text, name, id, source, sourceId);
		// Over the editor that has just opened.
		Toast(lng_homepae_login_message33, Ui::Toast::Fail);
		return result;
	} else if (fetched) {
		const auto final = FinishSheet(*fetched);
		return OpenStep(label, final, name, id, source, sourceId);
	}
	return OpenStep(label, text, name, id, source, sourceId);
}

[[nodiscard]] bool Quitting() {
	return QCoreApplication::closingDown() || Global::isQuitingApp();
}

// Runs work on a thread of its own, then then with its result from the
// GUI thread's event loop; never on the calling thread's stack.
template <typename Result>
void OffGuiThread(
		std::function<Result()> work,
		std::function<void(Result)> then) {
	std::thread([work = std::move(work), then = std::move(then)]() mutable {
		auto result = std::make_shared<Result>(work());
		Net::RestClient::releaseThreadManager();
		// Moved, so that what it holds is let go on the GUI thread.
		crl::on_main([=, then = std::exchange(then, nullptr)] {
			then(std::move(*result));
		});
	}).detach();
}

using Finish = std::function<void(bool)>;

// What an open fetches after its template: fonts, the spreadsheet, the
// stock's details.
struct Fetches {
	FontPlan fonts;
	std::optional<SheetFetch> sheet;
	std::optional<Data::Label::Detail> detail;
};

// The fetches run off the GUI thread; then runs on it unless the program
// is quitting, when the downloads are let go and finish gets false.
void RunFetches(
		Fetches fetches,
		std::optional<QString> detailName,
		std::function<void(Fetches)> then,
		Finish finish) {
	OffGuiThread<Fetches>([
			fetches = std::move(fetches),
			detailName = std::move(detailName)]() mutable {
		if (detailName) {
			Data::Label().reqLabelDetail(
				std::nullopt,
				*detailName,
				[&](bool ok, const std::optional<Data::Label::Detail> &detail) {
					if (ok && detail) {
						fetches.detail = detail;
					}
				},
				true);
		}
		FetchFonts(fetches.fonts);
		if (fetches.sheet) {
			FetchSheet(*fetches.sheet);
		}
		return std::move(fetches);
	}, [=](Fetches fetches) {
		if (Quitting()) {
			DropFonts(fetches.fonts);
			finish(false);
			return;
		}
		InstallFonts(fetches.fonts);
		then(std::move(fetches));
	});
}

void MarkSaved(const QPointer<Graphics::View> &view, bool saved) {
	if (view) {
		view->setSaved(saved);
	}
}

// Fetches what a cloud or printed template needs, then opens it with its
// spreadsheet, marked saved; opened runs once it is open.
void FetchAndOpenSaved(
		const Json &document,
		const Sheet &sheet,
		const Core::Label &label,
		const QString &text,
		const QString &name,
		int id,
		Source source,
		int sourceId,
		std::function<void()> opened,
		Finish finish) {
	auto fetches = Fetches{
		.fonts = PlanFonts(document),
		.sheet = SheetToFetch(sheet, text),
	};
	RunFetches(std::move(fetches), std::nullopt, [=](Fetches fetched) {
		const auto view = OpenWithSheet(
			sheet,
			fetched.sheet,
			label,
			text,
			name,
			id,
			source,
			sourceId);
		MarkSaved(view, true);
		if (opened) {
			opened();
		}
		finish(true);
	}, finish);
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

void OpenCloud(const Json &data, const QString &image, Finish finish) {
	if (!data.is_object()) {
		finish(true);
		return;
	}
	const auto templateId = IntAt(data, "templateId");
	const auto templateName = TextAt(data, "templateName");
	const auto sheet = ReadSheet(data);
	const auto text = DecodeTemplate(TextAt(data, "json"), true);
	const auto document = ParseTemplate(text);
	const auto label = CloudLabel(data, document);
	const auto keys = TextAt(document, "templateKeys");
	FetchAndOpenSaved(
		document,
		sheet,
		label,
		text,
		templateName,
		templateId,
		Source::Cloud,
		0,
		[=] { WriteCloudRecent(templateId, templateName, label, sheet, image, keys); },
		finish);
}

// finish gets false when the reply gives no template to open.
void OpenIndustry(
		const Json &data,
		const QString &name,
		int templateId,
		Finish finish) {
	if (!data.is_object()) {
		finish(false);
		return;
	}
	const auto &list = At(data, "labelList");
	if (!list.is_array() || list.empty() || !list.front().is_object()) {
		finish(false);
		return;
	}
	const auto encoded = TextAt(data, "json");
	if (encoded.isEmpty()) {
		finish(false);
		return;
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

	auto fetches = Fetches{ .fonts = PlanFonts(document) };
	RunFetches(std::move(fetches), label.labelName, [=](Fetches fetched) {
		auto stock = label;
		if (const auto &detail = fetched.detail) {
			if (!detail->previewUrl.isEmpty()) {
				stock.previewUrl = detail->previewUrl;
			}
			if (!detail->labelSize.isEmpty()) {
				stock.savedLabelSize = detail->labelSize;
			}
			if (stock.sceneType.isEmpty()) {
				stock.sceneType = detail->sceneType;
			}
		}
		const auto view = OpenStep(
			stock,
			text,
			name,
			-1,
			Source::Industry,
			templateId);
		if (!text.isEmpty()
			&& !stock.labelId.isEmpty()
			&& Core::IsAppLaunched()) {
			Core::App().settings().setInstalledLabel(stock.labelId);
		}
		MarkSaved(view, false);
		finish(true);
	}, finish);
}

void OpenPrintRecord(
		const Json &data,
		const QString &name,
		int recordId,
		Finish finish) {
	if (!data.is_object()) {
		finish(true);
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
	FetchAndOpenSaved(
		document,
		sheet,
		label,
		text,
		name,
		-1,
		Source::PrintRecord,
		recordId,
		nullptr,
		finish);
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

// The opens under way by source and id, each with the callers waiting for
// it; GUI thread.
std::map<QString, std::vector<TemplateUtil::OpenDone>> Opening;

// False when the same open is under way: done waits for its end.
bool BeginOpen(const QString &key, TemplateUtil::OpenDone done) {
	auto &waiting = Opening[key];
	waiting.push_back(std::move(done));
	return (waiting.size() == 1);
}

void EndOpen(const QString &key, bool handled) {
	auto node = Opening.extract(key);
	if (node.empty()) {
		return;
	}
	for (const auto &done : node.mapped()) {
		if (done) {
			done(handled);
		}
	}
}

// Fetches a template off the GUI thread and opens its "data" from the GUI
// thread's event loop, with a toast on any failure; finish gets false when
// the request failed or the opening refused the reply.
void FetchAndOpen(
		const QString &key,
		TemplateUtil::OpenDone done,
		const char *what,
		int id,
		QString url,
		Net::Headers headers,
		Net::Query query,
		std::function<void(const Json&, Finish)> open) {
	if (!BeginOpen(key, std::move(done))) {
		DEBUG_LOG(("TemplateUtil: %1 %2 is opening already.").arg(what).arg(id));
		return;
	}
	const auto finish = [=](bool handled) { EndOpen(key, handled); };
	OffGuiThread<Fetched>([=] {
		return FetchTemplate(url, headers, query);
	}, [=](Fetched fetched) {
		using Status = Fetched::Status;
		if (Quitting()) {
			finish(false);
			return;
		}
		switch (fetched.status) {
		case Status::NotSent:
			finish(false);
			return;
		case Status::Failed:
			Toast(lng_soft_update_tip2, Ui::Toast::Warning);
			finish(false);
			return;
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
			finish(true);
			return;
		}
		open(fetched.data, [=](bool opened) {
			if (!opened) {
				Toast(lng_homepae_login_message32, Ui::Toast::Fail);
			}
			finish(opened);
		});
	});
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

void TemplateUtil::openFromLocal(
		int templateId,
		int recordId,
		OpenDone done) {
	Q_UNUSED(recordId);
	const auto finish = [=](bool opened) {
		if (done) {
			done(opened);
		}
	};
	const auto table = Table();
	const auto main = QPointer<MainWidget>(EditorMain());
	if (!table) {
		crl::on_main([=] { finish(false); });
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
	if (!row || !main) {
		crl::on_main([=] { finish(false); });
		return;
	}
	const auto path = QString::fromStdString(row->json);
	const auto name = QString::fromStdString(row->templateName);
	main->loadTemplateFromFile(path, row->id, name, [=](Graphics::View *view) {
		if (view) {
			view->setSaved(true);
		}
		finish(view != nullptr);
	});
}

void TemplateUtil::openFromCloud(
		int templateId,
		int recordId,
		QString previewPath,
		QString sizeText,
		OpenDone done) {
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
	FetchAndOpen(
		"cloud " + QString::number(templateId),
		std::move(done),
		"cloud template",
		templateId,
		Data::Manager::userTemplateByIdUrl(),
		JsonHeaders(true),
		{ { "templateId", QString::number(templateId) } },
		[=](const Json &data, Finish finish) {
			OpenCloud(data, previewPath, finish);
		});
}

void TemplateUtil::openFromPrintRecord(
		QString name,
		int recordId,
		OpenDone done) {
	FetchAndOpen(
		"print " + QString::number(recordId),
		std::move(done),
		"print record",
		recordId,
		Data::Manager::printHistoryInfoUrl(),
		JsonHeaders(true),
		{ { "id", QString::number(recordId) } },
		[=](const Json &data, Finish finish) {
			OpenPrintRecord(data, name, recordId, finish);
		});
}

void TemplateUtil::openFromSceneRecord(
		QString name,
		int recordId,
		OpenDone done) {
	const auto languageType = Data::Manager::instance()->languageType();
	FetchAndOpen(
		"industry " + QString::number(recordId),
		std::move(done),
		"industry template",
		recordId,
		Data::Manager::templateByIdUrl(),
		JsonHeaders(false),
		{
			{ "templateId", QString::number(recordId) },
			{ "languageType", QString::number(languageType) },
		},
		[=](const Json &data, Finish finish) {
			OpenIndustry(data, name, recordId, finish);
		});
}

int TemplateUtil::OpensUnderWay() {
	return int(Opening.size());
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

void TemplateUtil::downFonts(
		const QStringList &documents,
		std::function<void()> done) {
	auto plans = std::vector<FontPlan>();
	auto planned = std::set<int>();
	auto fetches = 0;
	for (const auto &text : documents) {
		DEBUG_LOG(("TemplateUtil: font scan of a text of %1 characters."
			).arg(text.size()));
		if (const auto parsed = Util::JsonUtil::readJson(text.toUtf8())) {
			plans.push_back(PlanFonts(*parsed, &planned));
			fetches += int(plans.back().fetches.size());
		}
	}
	if (!fetches) {
		crl::on_main([done = std::move(done)] {
			if (done) {
				done();
			}
		});
		return;
	}
	using Plans = std::vector<FontPlan>;
	OffGuiThread<Plans>([plans = std::move(plans)]() mutable {
		for (auto &plan : plans) {
			FetchFonts(plan);
		}
		return std::move(plans);
	}, [done = std::move(done)](Plans plans) {
		if (Quitting()) {
			for (const auto &plan : plans) {
				DropFonts(plan);
			}
			return;
		}
		for (const auto &plan : plans) {
			InstallFonts(plan);
		}
		if (done) {
			done();
		}
	});
}

void TemplateUtil::downFont(
		int fontId,
		QString fontName,
		QString fontUrl,
		QString fileName,
		QString savePath) {
	auto plan = FontPlan{ .folder = Data::Font::FontFolder() };
	PlanFont(plan, fontId, fontName, fontUrl, fileName, savePath);
	FetchFonts(plan);
	InstallFonts(plan);
}

void TemplateUtil::downExcel(
		int fileId,
		QString fileOriginalName,
		QString fileUrl,
		QString text,
		std::function<void(QString)> done) {
	auto sheet = PlanSheet(fileId, fileOriginalName, fileUrl, text);
	FetchSheet(sheet);
	const auto result = FinishSheet(sheet);
	if (done) {
		done(result);
	}
}

rpl::producer<std::tuple<int, int, int>> TemplateUtil::opResEvent() const {
	return _opResults.events();
}
