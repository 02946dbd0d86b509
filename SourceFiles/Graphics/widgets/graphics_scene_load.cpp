// Loading a label document into a scene, the label stock and background.
#include "Graphics/widgets/graphics_scene.h"

#include "Data/data_excel_document.h"
#include "Data/data_excel_network.h"
#include "Data/data_excel_selected.h"
#include "Data/data_import.h"
#include "Data/data_login_state.h"
#include "Data/data_web_fetcher.h"
#include "Data/excel_backend.h"
#include "Data/excel_book.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_image.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_picture_refusal.h"
#include "Graphics/graphics_template.h"
#include "Graphics/label_file.h"
#include "Graphics/widgets/graphics_scene_p.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/scene_services.h"
#include "base/logs.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "core/settings_globals.h"
#include "database/database.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"
#include "ui/image/image_gate.h"
#include "ui/image/image_prepare.h"
#include "ui/plain_text.h"
#include "ui/style/style_basic.h"
#include "ui/style/style_core_scale.h"
#include "util/json_util.h"
#include "ui/window_shape.h"

#include <filesystem>
#include <system_error>

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtWidgets/QAction>
#include <QtWidgets/QUndoStack>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Graphics {
namespace {

// A preview picture larger than this is not a label stock's preview.
constexpr auto kMaxPreviewBytes = qint64(16 * 1024 * 1024);
// A fetched body of this size or less is no picture.
constexpr auto kMinPreviewBytes = 63;
// Bounds the default selection in bindExcelFile when a document stores no rows: a longer sheet
// gets rows 1 to 1000 selected and the rest stay unselected.
constexpr auto kMaxSelectedRows = 1000;
// How far the rounding of a written source may move its mirror copy.
constexpr auto kCopyRounding = 0.02;

// Scene::init fills the places with a chain of arg() calls, each replacing the lowest number still
// left, so the order of those calls is the numbering: %1 gets the scaled 2 (border), %4 the scaled
// 8 (radius and side padding), %7 the scaled 14 (font). A new place needs its own call at the
// matching position.
constexpr auto kMenuStyle = "QMenu {   background: #FFFFFF;   color: #1F2124;"
	"   font-size: %7px;   border:%1px solid #F7F7F7;   border-radius: %4px;"
	"   padding: %5px %4px %5px %4px;}QMenu::item {   padding: 0px %3px 0px"
	" %3px;   height: %6px;}QMenu::item:enabled {color: #1F2124 !important;}"
	"QMenu::item:disabled {color: #949596 !important;}QMenu::item:selected "
	"{background-color: #F7F7F7;}QMenu::separator {   height: 1px;   "
	"background-color: transparent;    background-position: center;   "
	"background-repeat: no-repeat;   margin: %2px 0 %2px 0;   border-top: "
	"1.5px dashed #E6EBE9;}";

// The spreadsheet folder of the settings, without a trailing slash.
[[nodiscard]] QString ExcelFolder() {
	// Before the application object is launched there are no settings to ask, so the folder is
	// built from the working directory.
	auto result = Core::IsAppLaunched()
		? Core::App().settings().excelFolder()
		: (gWorkingDir + "Korvid/File/Excel");
	// The size test keeps a lone "/" from being cut to an empty string; "/a//" becomes "/a".
	while (result.endsWith('/') && result.size() > 1) {
		result.chop(1);
	}
	return result;
}

// Whether the path names an entry directly inside the spreadsheet folder.
[[nodiscard]] bool InsideExcelFolder(const QString &path) {
	// Both folders are compared in canonical form, so links and ".." parts on the way do not
	// matter. Only the parent is resolved, hence the file itself need not exist yet, which
	// checkExcel relies on for a copy still to be downloaded. A file in a subfolder does not count
	// as inside.
	if (path.isEmpty()) {
		return false;
	}
	const auto info = QFileInfo(path);
	const auto folder = QDir(ExcelFolder()).canonicalPath();
	const auto parent = QDir(info.absolutePath()).canonicalPath();
	// canonicalPath() is empty for a folder that does not exist, and two missing folders would
	// compare equal without the first test. The name tests are needed because a path ending in
	// ".." has the spreadsheet folder as its parent while naming the folder above it.
	return !folder.isEmpty()
		&& (parent == folder)
		&& (info.fileName() != "..")
		&& (info.fileName() != ".");
}

using BindReason = Scene::ExcelBindReason;

// Why a book at its stored path is not bound: not a regular file (a
// folder, a device, a pipe), or not within the size a book may have.
// Missing when it may be read.
[[nodiscard]] BindReason::Kind BookRefusal(const QString &path) {
	// The overload taking an error code reports a failed lookup here instead of throwing. Links
	// are followed, so a link to a regular file passes as one.
	auto error = std::error_code();
	const auto status = std::filesystem::status(
		std::filesystem::path(QFile::encodeName(path).toStdString()),
		error);
	if (error || !std::filesystem::is_regular_file(status)) {
		// A file of exactly kMaxFileBytes is already too large.
		return BindReason::Kind::NotABook;
	} else if (QFileInfo(path).size() >= Data::Excel::kMaxFileBytes) {
		return BindReason::Kind::TooLarge;
	}
	return BindReason::Kind::Missing;
}

// Missing maps to an empty text, and checkExcel takes an empty text as leave to read the book.
// Another kind of refusal therefore needs a text of its own here, or books refused for it would be
// bound.
[[nodiscard]] QString RefusalText(const BindReason &reason) {
	switch (reason.kind) {
	case BindReason::Kind::TooLarge:
		return Lang::details::Current(lng_import_data_desc2);
	case BindReason::Kind::NotABook:
		return Lang::details::Current(lng_excel_bound_not_a_file)
			.arg(reason.name);
	case BindReason::Kind::Unreadable:
		return Lang::details::Current(lng_excel_bound_unreadable)
			.arg(reason.name);
	case BindReason::Kind::Missing:
		break;
	}
	return QString();
}

// The name the user gave a book: the one the import history lists, of
// this work folder or of the one it was imported in, else the one of its
// cloud record, else its file name.
[[nodiscard]] QString BookName(
		const QString &path,
		const std::optional<Database::Dao::ExcelRecord> &record) {
	auto result = DataImport().readExcelRealName(path);
	if (result.isEmpty()) {
		result = DataImport::ReadExcelRealNameBeside(path);
	}
	// The record's name may carry folders or blanks around it; only its last part is used.
	if (result.isEmpty() && record) {
		result = QFileInfo(
			QString::fromStdString(record->rFileName).trimmed()).fileName();
	}
	return result.isEmpty() ? QFileInfo(path).fileName() : result;
}

// A name from the service reduced to a safe base name.
[[nodiscard]] QString SafeBaseName(const QString &name) {
	// The folders go first, then the characters file names cannot hold on common systems: "
	// dir/re?port.xlsx " gives "report.xlsx". The dot names are tested last because the removal
	// can produce them, as ".?." turns into "..". Callers must expect an empty result.
	auto result = QFileInfo(name.trimmed()).fileName();
	result.remove(QRegularExpression(R"([\\/:*?"<>|\x00-\x1f])"));
	return (result == "." || result == "..") ? QString() : result;
}

// A file there that opens and is not empty.
[[nodiscard]] bool UsableFile(const QString &path) {
	auto file = QFile(path);
	return file.open(QIODevice::ReadOnly) && (file.size() > 0);
}

// Only DirectionTurned rotates the picture, a quarter turn clockwise that swaps its sides: 400 by
// 300 becomes 300 by 400. Other directions keep the picture as it was read.
[[nodiscard]] QPixmap TurnedForPage(QImage image, Direction pageDirection) {
	if (pageDirection == DirectionTurned) {
		image = image.transformed(QTransform().rotate(90.), Qt::SmoothTransformation);
	}
	return QPixmap::fromImage(std::move(image));
}

// Decodes a picture within the budget of every picture from outside; a
// picture refused tells the user why.
[[nodiscard]] QImage DecodePicture(const QByteArray &bytes) {
	auto read = Images::Read({ .content = bytes });
	// The reason is taken before the image is moved out below. Empty input gives a null image
	// without a toast, so callers check isNull() and need no message of their own for a refused
	// picture.
	const auto why = read.image.isNull()
		? PictureRefusalText(read.refusal)
		: QString();
	if (!bytes.isEmpty() && !why.isEmpty()) {
		ShowToast(why, Ui::Toast::Warning, 3000);
	}
	return std::move(read.image);
}

// A picture element named by its file, or by its place in the document.
[[nodiscard]] QString RefusedPictureName(
		const nlohmann::json &entry,
		int position) {
	// A web address is first cut to its path, which keeps a query out of the name: "/a/b.png?x=1"
	// gives "b.png". When no file name is left, the third entry of the document is called "#3".
	const auto data = Item::Json::OptionalString(entry, "data").value_or(
		QString());
	const auto name = QFileInfo(data.startsWith(QLatin1String("http"))
		? QUrl(data).path()
		: data).fileName();
	return name.isEmpty() ? QString("#%1").arg(position) : name;
}

[[nodiscard]] QImage ReadPicture(const QString &path) {
	return DecodePicture(Images::ReadPictureFile(path, kMaxPreviewBytes));
}

} // namespace

// The passed settings go into _impl before init() runs, since init() and the parsing it starts
// read the header, the modes and the background from there rather than from arguments alone.
Scene::Scene(
	std::shared_ptr<Graphics::Template> header,
	const nlohmann::json &json,
	float ratio,
	int page,
	std::shared_ptr<QPixmap> background,
	bool previewMode,
	bool printMode,
	QObject *parent,
	bool lineFlag,
	bool keepUneditedTexts,
	double codeDotsPerUnit)
: QGraphicsScene(parent)
, _impl(std::make_unique<Impl>(this)) {
	_impl->header = std::move(header);
	_impl->ratio = ratio;
	_impl->background = std::move(background);
	_impl->previewMode = previewMode;
	_impl->printMode = printMode;
	_impl->lineFlag = lineFlag;
	_impl->keepPlaceholderTexts = keepUneditedTexts;
	// Printing overrides the caller's value with zero.
	_impl->codeDotsPerUnit = printMode ? 0. : codeDotsPerUnit;
	construct();
	init(json, ratio, page);
	// A preview drops a background passed in and loads the one of the header's label. On pages
	// above 0 init() returns before its own background step, so this call is what loads it there.
	if (previewMode) {
		updateBackground();
	}
}

// Builds the elements first, then subscribes to the header. Scenes for pages above 0 stop after
// following header updates; the context menu, the action handling and the guide timers are set up
// only past that point.
void Scene::init(const nlohmann::json &json, float ratio, int page) {
	ensureSelectionBound();
	parseLayers(json, ratio, page, _impl->previewMode, _impl->printMode);
	bindMethods();

	// Recomputes the scene area from the header at the ratio given to init(). With adaptive length
	// one side comes from the content instead: the width on a normal page, the height on any other
	// direction. The bound texts are laid out after the new rect is set, since it is the area they
	// belong to.
	const auto follow = [=, this](bool repaint) {
		auto rect = _impl->header->rect(int(kEditorDpi * double(ratio)));
		if (_impl->adaptiveLength) {
			if (_impl->header->getPageDirect() != DirectionNormal) {
				rect.setHeight(getAdaptiveLabelHeight(1.f, true));
			} else {
				rect.setWidth(getAdaptiveLabelWidth(1.f, true));
			}
		}
		setSceneRect(LabelFile::SceneArea(rect));
		relayoutBoundTexts();
		if (repaint) {
			update();
		}
	};
	_impl->header->update(
	) | rpl::start_with_next([=](rpl::empty_value) {
		follow(true);
	}, _impl->lifetime);
	_impl->labelSizeChanges.fire_copy(_impl->header->size());
	if (page > 0) {
		return;
	}
	_impl->header->sizeChanges(
	) | rpl::start_with_next([=](QSizeF) {
		follow(false);
	}, _impl->lifetime);

	// The menu actions arrive here through one stream. When the view reports a locked selection
	// all four stop with a toast, Copy and Paste included; a scene without a view skips that test.
	_impl->actionTriggered.events(
	) | rpl::start_with_next([=, this](ActionType action) {
		const auto shown = view();
		if (shown && shown->allSelectedContainLocked()) {
			ShowToast(
				Lang::details::Current(lng_existence_element_locked),
				Ui::Toast::Warning,
				3000);
			return;
		}
		switch (action) {
		case ActionType::Delete: remove(); break;
		case ActionType::Cut: cutSelectedItem(); break;
		case ActionType::Copy: copySelectedItem(); break;
		case ActionType::Paste: paste(); break;
		}
	}, _impl->lifetime);

	if (!_impl->contextMenu) {
		_impl->contextMenu = std::make_unique<QMenu>();
		const auto menu = _impl->contextMenu.get();
		// The position in this list is cast to ActionType below, so the order must match the
		// enumerators: moving an entry would make its text trigger another action.
		const auto texts = {
			std::make_pair(lng_title_edit_action_delete, "Delete"),
			std::make_pair(lng_title_edit_action_cut, "Ctrl+X"),
			std::make_pair(lng_title_edit_action_copy, "Ctrl+C"),
			std::make_pair(lng_title_edit_action_paste, "Ctrl+V"),
		};
		auto index = 0;
		for (const auto &[key, shortcut] : texts) {
			const auto action = new QAction(Lang::details::Current(key), menu);
			action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
			// The widget context ties the key to the menu itself: it is shown beside the text,
			// without claiming Delete or Ctrl+C across the window.
			action->setShortcutContext(Qt::WidgetShortcut);
			action->setShortcutVisibleInContextMenu(true);
			action->setEnabled(false);
			const auto type = ActionType(index++);
			connect(action, &QAction::triggered, action, [=, this] {
				_impl->actionTriggered.fire_copy(type);
				menu->close();
			}, Qt::DirectConnection);
			menu->addAction(action);
			// The menu is the parent and deletes the actions; this list keeps plain pointers in
			// the order of ActionType and must not be used after the menu is gone.
			_impl->actions.push_back(action);
		}
		using style::ConvertScale;
		Ui::KeepPopupRounded(menu, ConvertScale(8));
		Ui::SetStyleSheet(menu, QString::fromLatin1(kMenuStyle
			).arg(ConvertScale(2)
			).arg(ConvertScale(3)
			).arg(ConvertScale(6)
			).arg(ConvertScale(8)
			).arg(ConvertScale(12)
			).arg(ConvertScale(32)
			).arg(ConvertScale(14)));
		menu->setFont(st::normalFont);
		menu->setFixedWidth(ConvertScale(192));
	}

	_impl->selectExcelColumnCountChanged.events(
	) | rpl::start_with_next([=, this](int count) {
		// With no column selected the book and its selection are released together, so one is
		// never left here without the other.
		if (!count) {
			_impl->excel.document = nullptr;
			_impl->excel.selection = nullptr;
		}
	}, _impl->lifetime);

	// A background handed to the constructor is kept; otherwise the label's own picture is looked
	// up.
	if (!_impl->background) {
		updateBackground();
	}

	// The timers are only created here, not started. Each one, when it fires, hides one kind of
	// temporary guide drawn while editing.
	auto &edit = _impl->edit;
	edit.editAreaTimer = std::make_unique<base::Timer>([=, this] {
		hideEditAreaBound();
	});
	edit.centerLineTimer = std::make_unique<base::Timer>([=, this] {
		hideLabelHorCenterLine();
		hideLabelVerCenterLine();
	});
	edit.movingLinesTimer = std::make_unique<base::Timer>([=, this] {
		clearMovingItemAuxiliaryLine();
	});
	edit.beyondEdgeTimer = std::make_unique<base::Timer>([=, this] {
		clearItemsBeyondEdgeAuxiliaryLine();
	});
}

// Works in passes over the same list: make the elements, collect what was written for the mirror
// copies, make each copy anew from its source, then restore the stacking order. Accepts a bare
// array of elements or an object with a "layers" array; anything else leaves the scene as it was.
void Scene::parseLayers(
		const nlohmann::json &json,
		float ratio,
		int page,
		bool previewMode,
		bool printMode) {
	const nlohmann::json *list = nullptr;
	if (json.is_array()) {
		list = &json;
	} else if (json.is_object()) {
		const auto layers = json.find("layers");
		if (layers == json.end() || !layers->is_array()) {
			return;
		}
		list = &*layers;
		// Runs before any element is made, so a book that can be read at once is already bound
		// when the elements are created. It also runs for an empty list; a bare array has no sheet
		// keys to read.
		parseExcel(json);
	} else {
		return;
	}
	DEBUG_LOG(("Scene::parseLayers: %1 entries, page %2."
		).arg(list->size()
		).arg(page));
	if (list->empty()) {
		return;
	}
	ensureSelectionBound();
	const auto &fontById = InstalledEditorHooks().remoteFontById;
	// The document's pictures share one budget; those not read are told.
	const auto pictures = PictureBudgetScope(_impl->pictureBudget);
	// In the editor they come as they are read, the window going on.
	const auto editor = (page == 0) && !previewMode && !printMode;
	auto coming = std::optional<Item::ComingPictures>();
	if (editor) {
		coming.emplace(this);
	} else {
		Item::ReadDocumentPictures(*list);
	}
	auto refused = std::vector<RefusedPicture>();
	auto position = 0;
	// Where each element's record stands in the list, topmost first: equal
	// stacking values keep that order.
	auto written = std::vector<std::pair<std::size_t, QGraphicsItem*>>();
	// Starts at the largest value so that the first increment wraps to 0. Both counters also
	// advance over entries that are skipped, which keeps them equal to the record's place in the
	// list: the first entry has position 1 and index 0.
	auto index = std::size_t(-1);
	for (const auto &entry : *list) {
		++position;
		++index;
		if (!entry.is_object()) {
			continue;
		}
		// Holds a changed copy of the entry only when the font name must be replaced; the document
		// itself stays untouched and the common case copies nothing. It has to outlive the newItem
		// call below.
		auto fixed = std::optional<nlohmann::json>();
		const auto attribution = Item::Json::OptionalObject(entry, "textAttribution");
		if (attribution && fontById) {
			const auto id = Item::Json::Find(*attribution, "fontId");
			// The id may be stored as a number or as text: "12" gives 12, while "abc" or another
			// type gives 0. Ids of 0 or below are not looked up and the written font name stays.
			const auto fontId = !id
				? 0
				: id->is_number()
				? Item::Json::TruncateToInt(id->get<double>())
				: id->is_string()
				? QString::fromStdString(id->get<std::string>()).toInt()
				: 0;
			const auto name = Item::Json::OptionalString(*attribution, "fontName");
			if (fontId > 0 && name && !name->isEmpty()) {
				const auto font = fontById(fontId);
				if (font && !font->fontDatabaseName.empty()) {
					// The font's own name in the database, set on the key
					// alone: the texts of the element stay as they are.
					fixed = entry;
					(*fixed)["textAttribution"]["fontName"] = font->fontDatabaseName;
				}
			}
		}
		const auto element = newItem(
			fixed ? *fixed : entry,
			ratio,
			page,
			previewMode,
			printMode,
			false);
		if (!element) {
			continue;
		}
		element->setSelected(false);
		// A picture still being read is registered with its name, so that it can be named later.
		// One already refused is collected, and a single toast after the loop lists them all
		// instead of one toast each.
		if (const auto image = dynamic_cast<Item::Image*>(element)) {
			if (image->pictureComing() && coming) {
				coming->name(image, RefusedPictureName(entry, position));
			} else if (!image->refusedWhy().isEmpty()) {
				refused.push_back({
					RefusedPictureName(entry, position),
					image->refusedWhy(),
				});
			}
		}
		DEBUG_LOG(("Scene::parseLayers addItem %1 of kind %2."
			).arg(element->elementId()
			).arg(element->ID()));
		addItem(element);
		written.emplace_back(index, element);
		if (const auto bound = dynamic_cast<Item::Excel*>(element)) {
			// The editor opens an element where it was written; its
			// alignment places it again when a cell took the place of the
			// text written, and on previews and print pages.
			const auto text = Item::Json::OptionalString(entry, "data");
			if (previewMode
				|| printMode
				|| !text
				|| bound->text() != *text) {
				bound->moveAlign();
			}
		}
		if (page == 0) {
			connectElement(element);
		}
	}
	if (editor && !refused.empty()) {
		ShowToast(RefusedPicturesText(refused), Ui::Toast::Warning, 6000);
	}
	// A mirror copy is made anew from its source, with the label
	// alignments it was written with: a copy keeps none of its source's.
	auto copyAlignments = std::map<QString, std::pair<int, int>>();
	auto copyRecords = std::map<QString, std::size_t>();
	auto copyPlaces = std::map<QString, QPointF>();
	index = std::size_t(-1);
	for (const auto &entry : *list) {
		++index;
		if (!entry.is_object()
			|| !Item::Json::OptionalBool(entry, "isMirrorSelected").value_or(false)) {
			continue;
		}
		const auto id = Item::Json::OptionalString(entry, "mirrorId");
		if (!id || id->isEmpty()) {
			continue;
		}
		// Alignments run from 1 to 3, with 0 for none: a stored 2 stays 2, a stored 7 or a missing
		// key becomes 0.
		const auto align = [&](const char *key) {
			const auto value = Item::Json::OptionalInt(entry, key).value_or(0);
			return (value >= 1 && value <= 3) ? value : 0;
		};
		copyAlignments[*id] = { align("horizontalAlign"), align("verticalAlign") };
		copyRecords.emplace(*id, index);
		const auto x = Item::Json::Find(entry, "x");
		const auto y = Item::Json::Find(entry, "y");
		if (x && y && x->is_number() && y->is_number()) {
			copyPlaces.emplace(*id, QPointF(x->get<double>(), y->get<double>()));
		}
	}
	// The pairs turned round, from element to record index, for copies that have no record of
	// their own.
	auto recordOf = std::map<QGraphicsItem*, std::size_t>();
	for (const auto &[at, item] : written) {
		recordOf.emplace(item, at);
	}
	for (const auto item : itemList(false)) {
		const auto element = Item::CovertBaseItem(item);
		if (element->getIsMirrorSelected() || element->mirrorId().isEmpty()) {
			continue;
		}
		// The three lookups use the mirror id and must come before it is cleared below.
		const auto alignments = copyAlignments.find(element->mirrorId());
		const auto record = copyRecords.find(element->mirrorId());
		const auto place = copyPlaces.find(element->mirrorId());
		const auto locked = element->isLocked();
		// addMirrorItem is given a source that is unlocked and no longer tied to a copy. The lock
		// is put back on the source at the end of the loop body, whether or not a copy was made.
		element->setLocked(false);
		element->setMirrorId(QString());
		element->setMirrorItem(nullptr);
		const auto made = addMirrorItem(element);
		const auto copy = dynamic_cast<Item::Excel*>(made);
		if (copy && alignments != copyAlignments.end()) {
			copy->horizontalAlign = alignments->second.first;
			copy->verticalAlign = alignments->second.second;
		}
		if (made && place != copyPlaces.end() && !previewMode && !printMode) {
			// The copy made anew stands on its source as read, which the
			// rounding of the numbers written may have moved a little: it
			// takes the place written, so that a second save writes the
			// same numbers.
			const auto now = made->serialization();
			const auto x = Item::Json::Find(now, "x");
			const auto y = Item::Json::Find(now, "y");
			if (x && y && x->is_number() && y->is_number()) {
				// The offset is the written place less the present one. Written x 10.01 against
				// 10.00 gives 0.01, under 0.02, and the copy is moved; 10.05 gives 0.05 and the
				// copy stays, as that is more than rounding explains. Both axes must be within the
				// limit.
				const auto off = place->second
					- QPointF(x->get<double>(), y->get<double>());
				if (std::abs(off.x()) < kCopyRounding
					&& std::abs(off.y()) < kCopyRounding
					&& !off.isNull()) {
					made->moveBy(off.x(), off.y());
				}
			}
		}
		if (made) {
			// A copy without its record stands just below its source.
			const auto source = recordOf.find(item);
			// Copies are appended after all elements but carry an index from the list, which the
			// sort below uses. With the source's index the stable sort leaves the copy after its
			// source, because the source was appended earlier; with the list size it goes to the
			// bottom.
			written.emplace_back((record != copyRecords.end())
				? record->second
				: (source != recordOf.end())
				? source->second
				: list->size(), made);
		}
		element->setLocked(locked);
	}
	// Elements come in topmost first and each one added stands above the
	// ones before it: stack them as the list has them, so that a second
	// save writes equal stacking values in the same order.
	std::stable_sort(written.begin(), written.end(), [](
			const auto &a,
			const auto &b) {
		return a.first < b.first;
	});
	// Each element is put just beneath the one before it in the list: for A, B, C first B goes
	// under A, then C under B. stackBefore only orders siblings with equal stacking values, so
	// differing values still decide on their own. Both items must be in this scene.
	for (auto i = std::size_t(1); i < written.size(); ++i) {
		const auto below = written[i].second;
		const auto above = written[i - 1].second;
		if (below->scene() == this && above->scene() == this) {
			below->stackBefore(above);
		}
	}
	clearSelection(nullptr);
}

// Ends in one of three ways: the book is bound at once, the selection is parked until a download
// arrives, or the user is offered another book. A document with sheet keys but an empty path gets
// no offer.
void Scene::parseExcel(const nlohmann::json &json) {
	const auto keys = LabelFile::ReadSheetKeys(json);
	if (!keys) {
		return;
	}
	auto path = keys->excelPath;
	auto name = QString();
	auto selection = std::make_shared<Data::DataExcelSelected>();
	selection->firstRowAsHeader = keys->firstRowAsHeader;
	selection->verticalArrangement = keys->verticalArrangement ? 1 : 0;
	selection->selectedSheet = keys->selectedSheet;
	selection->setRowSelected(keys->selectedRows);
	selection->setColSelected(keys->selectedColumns);
	for (const auto column : keys->visibleColumns) {
		selection->setColVisibled(column);
	}
	if (keys->columnKinds) {
		selection->convertJsonStringToColsTypesList(*keys->columnKinds);
	}
	// When the columns or their kinds are not stored, they are worked out from the elements that
	// use them.
	if (selection->selectedColumns.empty() || selection->columnTypes.isEmpty()) {
		// The object is const, so this lookup requires the key to be present; parseLayers has
		// checked that before calling.
		const auto &layers = json["layers"];
		const auto derived = LabelFile::ColumnKindsFromLayers(layers);
		auto &types = selection->columnTypes;
		for (auto column = 0; column != int(derived.kinds.size()); ++column) {
			for (const auto &map : derived.kinds[column]) {
				auto kinds = QMap<Core::GraphicsType, int>();
				for (const auto &[kind, code] : map) {
					kinds.insert(Core::GraphicsType(kind), code);
				}
				if (column < types.size()) {
					auto list = types[column];
					list.push_back(kinds);
					selection->updateColSelectedType(column, list);
				} else {
					// Columns before this one that have no kinds get empty lists, so that the
					// position in the list stays the column number. With an empty list and column
					// 2, two empty entries are added and the kinds land at index 2; a second map
					// for column 2 then takes the branch above.
					while (types.size() < column) {
						types.push_back({});
					}
					types.push_back({ kinds });
				}
			}
		}
		// Without elements there is nothing to derive, and the selection stays as read.
		if (!layers.empty()) {
			selection->setColSelected(derived.columns);
		}
	}
	if (keys->rowIndex) {
		_impl->excel.rowIndex = LabelFile::CurrentRowFromIndex(*keys->rowIndex);
	}
	// False does not always mean failure: the fetching flag tells a started download from a book
	// that cannot be had. A book that passes the check but does not parse gets the Unreadable
	// reason and goes on to the offer below.
	if (checkExcel(path, name)) {
		if (bindExcelFile(path, name, selection)) {
			return;
		}
		LOG(("Excel file cannot be parsed: %1").arg(path));
		_impl->excel.refused = { BindReason::Kind::Unreadable, name };
		_impl->excel.refusal = RefusalText(_impl->excel.refused);
	} else if (_impl->excel.fetching) {
		// The cloud copy binds itself when it arrives.
		_impl->excel.fetchSelection = selection;
		return;
	}
	if (!_impl->excel.refusal.isEmpty()) {
		// The book is there: the box that offers another says why it is
		// not used.
		LOG(("Excel file refused: %1 (%2)").arg(path, _impl->excel.refusal));
	}
	if (!path.isEmpty()) {
		offerExcelRebind(selection);
	}
}

// Nothing in the scene changes unless the book has the selected sheet, so on false the former
// binding stands. With 3 sheets the accepted numbers are 0 to 2.
bool Scene::bindExcelFile(
		const QString &path,
		const QString &name,
		std::shared_ptr<Data::DataExcelSelected> selection) {
	auto document = std::make_shared<Data::DataExcelDocument>(path);
	const auto sheet = selection->selectedSheet;
	if (document->sheetCount < 1 || sheet < 0 || sheet >= document->sheetCount) {
		return false;
	}
	selection->fileName = name;
	if (selection->selectedRows.empty()) {
		// Row 0 is left out of the default selection: 5 rows select 1 to 4, and 5000 rows select 1
		// to 1000.
		const auto rows = document->sheetData(sheet).rowCount;
		for (auto row = 1; row < std::min(rows, kMaxSelectedRows + 1); ++row) {
			selection->setRowSelected(row);
		}
	}
	_impl->excel.document = std::move(document);
	_impl->excel.selection = std::move(selection);
	return true;
}

void Scene::offerExcelRebind(std::shared_ptr<Data::DataExcelSelected> selection) {
	// The reason is copied now because checkExcel resets the stored one. The offer waits for the
	// event loop, as this can be reached from within the constructor, and the scene as context
	// drops it if the scene is destroyed first.
	const auto reason = _impl->excel.refused;
	QTimer::singleShot(0, this, [=, this] {
		_impl->excel.rebindPending = true;
		const auto &show = InstalledSceneServices().showExcelBindList;
		if (show) {
			show(this, selection, excelImportHandler(), [=, this] {
				removeExcel();
			}, reason);
		}
	});
}

// Returns true only for a book that can be read where it is, with its name filled in. Otherwise it
// may have started a download, which the caller sees in the fetching flag. Reasons from an earlier
// check are cleared first, so that they cannot be shown for this path.
bool Scene::checkExcel(QString &path, QString &name) {
	_impl->excel.refusal = QString();
	_impl->excel.refused = BindReason();
	if (path.isEmpty()) {
		return false;
	} else if (QFileInfo(path).isAbsolute() && QFileInfo::exists(path)) {
		// A book kept elsewhere (a label of another work folder) is bound
		// where it is, as one in the folder: when it is a regular file of
		// a book's size.
		name = BookName(path, findExcelRecord(path));
		// For a readable book the kind is Missing, whose text is empty, and the result is true.
		_impl->excel.refused = { BookRefusal(path), name };
		_impl->excel.refusal = RefusalText(_impl->excel.refused);
		return _impl->excel.refusal.isEmpty();
	}
	// Reached by web addresses, relative paths and local paths that no longer exist; a record may
	// match any of them by its remote or its local address.
	const auto record = findExcelRecord(path);
	if (record) {
		auto params = Data::ExcelFileParams();
		params.fileId = record->rFileId;
		params.fileName = QString::fromStdString(record->rFileName).trimmed();
		params.fileOriginalName = params.fileName;
		params.fileUrl = QString::fromStdString(record->rFileUrl).trimmed();
		params.ossPath = QString::fromStdString(record->rOssPath).trimmed();
		params.createTime = QString::number(QDateTime::currentSecsSinceEpoch());
		const auto localName = SafeBaseName(QString::fromStdString(record->lFileName));
		params.localFileName = localName.isEmpty()
			? SafeBaseName(params.fileName)
			: localName;
		params.localPath = QString::fromStdString(record->lFileUrl).trimmed();
		if (!InsideExcelFolder(params.localPath)) {
			// A row naming a place outside the folder gets a new copy there.
			const auto suffix = QFileInfo(params.localFileName).suffix();
			// Without an ending no copy can be named. Nothing is started, so parseExcel goes on to
			// offer another book.
			if (suffix.isEmpty()) {
				return false;
			}
			params.localPath = NewExcelCopyPath(suffix);
		}
		// The download replaces a copy there only once it is whole.
		fetchExcel(params, false);
		return false;
	}
	requestCloudExcel(path, name);
	return false;
}

// Looks only at rows of the current user, with -1 standing in when there is no backend. Without an
// open database there is no record, and the caller turns to the cloud list.
std::optional<Database::Dao::ExcelRecord> Scene::findExcelRecord(
		const QString &path) const {
	const auto database = Database::Database::instance();
	const auto table = database ? database->database() : nullptr;
	if (!table) {
		return std::nullopt;
	}
	const auto backend = Data::GetExcelBackend();
	const auto userId = backend ? backend->userId() : -1;
	const auto text = path.toStdString();
	return table->getFirstObject<Database::Dao::ExcelRecord>(
		Database::kExcelRecordTable,
		(Orm::Column("userId") == userId)
			&& ((Orm::Column("rFileUrl") == text)
				|| (Orm::Column("lFileUrl") == text)));
}

// Only makes up a path of 32 hex digits and the ending, given without its dot; no file is created.
// Each call yields a new name, so existing copies are not overwritten.
QString Scene::NewExcelCopyPath(const QString &suffix) {
	return ExcelFolder()
		+ '/'
		+ QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex())
		+ '.'
		+ suffix;
}

void Scene::requestCloudExcel(const QString &url, const QString &name) {
	const auto token = Data::CurrentLogin().token();
	// Without a login nothing starts and the fetching flag is not raised, which leads parseExcel
	// to its offer.
	if (token.isEmpty()) {
		return;
	}
	const auto weak = QPointer<Scene>(this);
	const auto network = Data::DataExcelNetwork::instance();
	const auto started = network->requestExcelFileList(token, [=](
			bool ok,
			QList<Data::ExcelFileParams*> list) {
		auto found = std::optional<Data::ExcelFileParams>();
		// The callback owns the entries, so the loop runs to the end even after a match and
		// deletes each of them. The match is copied before its entry is deleted, and the scene is
		// tested only afterwards, so the list is freed even when the scene is gone.
		for (const auto entry : list) {
			if (!found && ok && entry && entry->fileUrl == url) {
				found = *entry;
			}
			delete entry;
		}
		if (!weak) {
			return;
		}
		const auto fail = [&] {
			weak->_impl->excel.fetching = false;
			weak->excelFetchFailed();
		};
		if (!found
			|| found->fileId == 0
			|| found->fileUrl.isEmpty()
			|| found->fileName.isEmpty()) {
			fail();
			return;
		}
		auto params = *found;
		params.localFileName = SafeBaseName(params.fileName);
		auto suffix = QFileInfo(params.localFileName).suffix();
		if (suffix.isEmpty()) {
			suffix = QFileInfo(SafeBaseName(name)).suffix();
		}
		if (suffix.isEmpty() || params.localFileName.isEmpty()) {
			fail();
			return;
		}
		params.localPath = NewExcelCopyPath(suffix);
		// This book came from the list and not from a stored record, so it is also added to the
		// import history and the database.
		weak->fetchExcel(params, true);
	}, 1, network->pageSize, QString(), false);
	_impl->excel.fetching = started;
}

void Scene::fetchExcel(Data::ExcelFileParams params, bool addToHistory) {
	_impl->excel.fetching = true;
	const auto weak = QPointer<Scene>(this);
	const auto target = params.localPath;
	const auto done = [=](bool ok, const QString &path, const QString &) mutable {
		if (!weak) {
			return;
		}
		weak->_impl->excel.fetching = false;
		// The path reported back may differ from the one asked for and is tested again: it must
		// lie directly in the spreadsheet folder and open as a file with content.
		if (!ok || path.isEmpty() || !InsideExcelFolder(path) || !UsableFile(path)) {
			weak->excelFetchFailed();
			return;
		}
		params.localPath = path;
		if (addToHistory) {
			DataImport().addHistoryFile(path, path, [=](const QString &shown) {
				// The record is stored under the name the history gave the file, in a copy, since
				// the captured parameters are constant in this inner callback.
				auto stored = params;
				stored.localFileName = shown;
				Data::DataExcelNetwork::instance()->addFileParamsToDatabase(&stored);
			}, false);
		}
		weak->excelFetched(path, params.localFileName);
	};
	const auto started = Data::DataExcelNetwork::instance()->requestDownloadFile(
		params.fileUrl,
		target,
		done,
		nullptr,
		nullptr,
		false);
	// While parseExcel is still running the selection has not been parked yet, so the failure call
	// finds none and parseExcel makes the offer itself once it sees the flag down. After a cloud
	// list reply the selection is waiting and the offer comes from excelFetchFailed.
	if (!started) {
		_impl->excel.fetching = false;
		excelFetchFailed();
	}
}

void Scene::excelFetched(const QString &path, const QString &name) {
	// Taking the selection out lets one download bind at most once. A download that ends while the
	// document is being replaced is dropped.
	const auto selection = std::exchange(_impl->excel.fetchSelection, nullptr);
	if (!selection || _impl->replacing) {
		return;
	}
	if (!bindExcelFile(path, name, selection)) {
		LOG(("Excel file cannot be parsed: %1").arg(path));
		offerExcelRebind(selection);
		return;
	}
	// The elements opened with their stored texts: they show the row now.
	for (const auto &element : _impl->excel.items) {
		if (!element) {
			continue;
		}
		const auto text = safeExcelDisplayText(
			_impl->excel.document,
			_impl->excel.selection,
			_impl->excel.rowIndex,
			element->excelTextColumn,
			Core::GraphicsType(element->ID()));
		// No value means the cell gives nothing to show, and the element keeps the text stored in
		// the document.
		if (text) {
			element->setText(*text);
		}
	}
	// Listeners are told after the book is bound and the texts are set, so they find the new state
	// in place.
	_impl->selectExcelRowCountChanged.fire_copy(
		int(_impl->excel.selection->selectedRows.size()));
	_impl->importExcelNotify.fire_copy(true);
}

void Scene::excelFetchFailed() {
	// The offer is made once per waiting selection; a second failure finds none and stays silent.
	if (const auto selection = std::exchange(_impl->excel.fetchSelection, nullptr)) {
		offerExcelRebind(selection);
	}
}

void Scene::setCurrentLabel(Core::Label label) {
	label.templateName = label.templateName.left(30);
	// The former preview is remembered before the label is replaced, so that the picture is
	// reloaded only when it changed. The header must get the new label first, because
	// updateBackground reads the label from there.
	const auto previewUrl = _impl->label.previewUrl;
	const auto previewPath = _impl->label.previewLocalPath;
	_impl->label = label;
	_impl->cachedTextPixelSize = 0;
	_impl->cachedHeightLimit = 0.;
	_impl->header->bindLabel(_impl->label);
	if (label.previewUrl != previewUrl || label.previewLocalPath != previewPath) {
		updateBackground();
	}
}

// Tries the nearest source first: the picture found locally, then the stored copy of the preview
// address, then a download. The local picture stays on show while a better one is fetched or if
// that fails.
void Scene::updateBackground() {
	if (!_impl->header) {
		return;
	} else if (_impl->background) {
		// Cleared before the search, so that a label without a picture does not keep the former
		// one. Holders of the old shared pointer keep their picture.
		_impl->background = nullptr;
		update();
	}
	const auto label = _impl->header->label();
	const auto direction = _impl->header->getPageDirect();
	const auto resolved = Global::resolveLabelPreviewPath(label);
	if (!resolved.isEmpty()) {
		const auto image = ReadPicture(resolved);
		if (!image.isNull()) {
			_impl->background = std::make_shared<QPixmap>(
				TurnedForPage(image, direction));
			update();
		}
	}
	const auto url = label.previewUrl;
	if (url.isEmpty()) {
		return;
	}
	const auto canonical = Global::labelPreviewCanonicalPath(url);
	// The file at that path has already been read above, so neither reading it again nor fetching
	// follows.
	if (canonical.isEmpty() || canonical == resolved) {
		return;
	}
	// Called only once the file at the canonical path has been decoded or written, so that the
	// label does not point to a picture that is not there.
	const auto recordPath = [=] {
		if (!label.labelId.isEmpty()) {
			Global::updatePreviewLocalPath(label.labelId, canonical.toStdString());
		}
	};
	if (UsableFile(canonical)) {
		const auto image = ReadPicture(canonical);
		if (!image.isNull()) {
			_impl->background = std::make_shared<QPixmap>(
				TurnedForPage(image, direction));
			update();
			recordPath();
			return;
		}
		// A copy that does not decode is removed, so that it is not tried again and the download
		// can take its place.
		QFile::remove(canonical);
	}
	if (!url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
		// Only secure addresses are fetched.
		return;
	}
	const auto fetcher = Data::CurrentWebFetcher();
	if (!fetcher) {
		return;
	}
	const auto weak = QPointer<Scene>(this);
	fetcher->get(url, false, [=](QByteArray body) {
		// The reply can come after the scene is gone or while its elements are being replaced;
		// both drop it. The page direction used below is the one at the time of the request.
		if (!weak || !weak->_impl->header || weak->_impl->replacing) {
			// 63 bytes are refused and 64 go on to decoding; at the upper end exactly 16777216
			// bytes still pass.
			return;
		} else if (body.size() <= kMinPreviewBytes || body.size() > kMaxPreviewBytes) {
			return;
		}
		// Decoding comes before writing, so only a body that is a picture is stored. The file
		// appears under its name only on commit; a failed write leaves no partial copy behind and
		// keeps the background as it was.
		const auto image = DecodePicture(body);
		if (image.isNull()) {
			return;
		}
		QDir().mkpath(QFileInfo(canonical).absolutePath());
		auto file = QSaveFile(canonical);
		if (!file.open(QIODevice::WriteOnly)
			|| file.write(body) != body.size()
			|| !file.commit()) {
			return;
		}
		weak->_impl->background = std::make_shared<QPixmap>(
			TurnedForPage(image, direction));
		recordPath();
		// The repaint is queued and tests the scene again when it runs, as things may have changed
		// in between.
		QMetaObject::invokeMethod(weak.data(), [=] {
			if (weak && !weak->_impl->replacing) {
				weak->update();
			}
		}, Qt::QueuedConnection);
	}, [](int) {});
}

std::shared_ptr<QPixmap> Scene::background() const {
	return _impl->background;
}

// Swaps the elements for those of another document while the scene and its view stay. The text is
// parsed and checked before anything is deleted, so unusable input leaves the scene as it was; it
// must be an object with a "size" key.
void Scene::replaceAllItems(QString json) {
	DEBUG_LOG(("Scene::replaceAllItems: %1 characters.").arg(json.size()));
	const auto shown = view();
	if (!shown || _impl->replacing) {
		return;
	}
	auto parsed = Util::JsonUtil::readJson(json.toUtf8());
	if (!parsed
		|| !parsed->is_object()
		|| !parsed->contains("size")) {
		return;
	}
	auto document = std::move(*parsed);
	const auto weak = QPointer<Scene>(this);
	const auto weakView = QPointer<View>(shown);
	const auto sceneBlocked = signalsBlocked();
	const auto viewBlocked = shown->signalsBlocked();
	// While this is set, arriving spreadsheets and preview pictures are dropped and a nested call
	// returns at once. It must be lowered again on the way out, or later calls would do nothing.
	_impl->replacing = true;
	blockSignals(true);
	shown->blockSignals(true);

	// Pending text loads and the item lists refer to elements about to be deleted, so they are
	// cleared first, and the undo stack with them.
	cancelExcelTextItemLoad();
	_impl->excel.items.clear();
	_impl->excel.pendingPreviewLayout.clear();
	_impl->excel.lastRowIndex = -1;
	shown->undoStack()->clear();
	clearSelection(nullptr);
	for (const auto item : itemList(false)) {
		// Removing an item hands its ownership back to the caller, which is why it is deleted
		// here.
		removeItem(item);
		delete item;
	}
	if (!weak) {
		return;
	}
	if (weakView) {
		ensureSelectionBound();
		// Page 1 makes the pictures load before the elements are built and leaves the elements
		// without the editor connections made for page 0.
		parseLayers(document, 1.f, 1, false, false);
		clearSelection(nullptr);
		update();
		weakView->blockSignals(viewBlocked);
	}
	// The former state is restored rather than plain unblocking, since the caller may have blocked
	// the signals already.
	blockSignals(sceneBlocked);
	_impl->replacing = false;
}

} // namespace Graphics
