// Placing new elements and drops onto the canvas.
#include "Graphics/widgets/graphics_scene.h"

#include "Data/DataImage/data_image.h"
#include "Data/data_import.h"
#include "Graphics/Item/Command/command_placement.h"
#include "Graphics/Item/Command/command_structure.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_address.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_image.h"
#include "Graphics/Item/item_line.h"
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/Item/item_rfid.h"
#include "Graphics/Item/item_serial_number.h"
#include "Graphics/Item/item_shape.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/Item/item_time.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_picture_refusal.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene_p.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/scene_services.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "base/logs.h"
#include "lang/lang_instance.h"
#include "ui/image/image_prepare.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtWidgets/QGraphicsSceneDragDropEvent>

namespace Graphics {
namespace {

using Type = Core::GraphicsType;

// A dropped spreadsheet of this size or more is refused by the import.
constexpr auto kMaxDroppedSpreadsheetSize = qint64(5) * 1024 * 1024;

// The text a new address element starts with.
constexpr auto kDefaultAddress = "Anna Berg\n12 Harbour Road, Leeds\nLS1 4AB";

// The message is looked up by key when it is shown, so it follows the language in use at that
// moment.
void Warn(ushort key) {
	ShowToast(Lang::details::Current(key), Ui::Toast::Warning, 3000);
}

// Why a picture file does not decode within the budget of pictures from
// outside; None when it does.
[[nodiscard]] Images::PictureRefusal PictureRefused(const QString &path) {
	// The file is really decoded here, so the answer rests on its content and not on its suffix. A
	// null image for which the reader gave no reason becomes Unknown, which lets callers take None
	// to mean that the picture decoded.
	const auto read = Images::Read({ .path = path });
	return read.image.isNull()
		? ((read.refusal == Images::PictureRefusal::None)
			? Images::PictureRefusal::Unknown
			: read.refusal)
		: Images::PictureRefusal::None;
}

// Whether the element's picture was refused as past the document's
// budget of pictures.
[[nodiscard]] bool OverBudget(Item::Base *element) {
	// The refusal is recognised by its text, so refusedWhy() and PictureOverBudgetText() have to
	// keep giving the same string. A null element or one that isn't an image gives false.
	const auto image = dynamic_cast<Item::Image*>(element);
	return image && (image->refusedWhy() == PictureOverBudgetText());
}

// Takes the drop with the action it proposed; the scene event's own
// acceptProposedAction leaves the event's acceptance as it is.
void AcceptProposed(QGraphicsSceneDragDropEvent *e) {
	e->acceptProposedAction();
	e->accept();
}

} // namespace

// The steps shared by every element that add() creates. The element joins the scene first, which
// also makes the scene its owner. Its stacking, size limit, rotation and position are then set in
// that order, and connectElement() comes last. No undo command is recorded here; that is left to
// the code that asked for the element.
void Scene::wireAdded(Item::Base *element) {
	addItem(element);
	element->setZValue(generateNextZValue(Type(element->ID())));
	applyInitialItemSizeLimit(element);
	initRotateByDirection(element);
	initPositionByDirection(element);
	itemZValueChanged(element);
	// Cleared before makeCursor() runs, so the cursor sent out belongs to a scene with no kind
	// waiting to be placed.
	_impl->chosenType = kNoChosenType;
	_impl->chooseChanged.fire_copy(makeCursor());
	if (const auto shown = view()) {
		shown->setFocus();
	}
	connectElement(element);
}

// Drops the old selection before the new element exists, then constructs it and hands it to
// wireAdded(). The concrete type is returned so that callers such as addText() can go on to set
// properties that Item::Base may not have. The scene owns the result.
template <typename T, typename ...Args>
T *Scene::add(Args &&...args) {
	clearSelection(nullptr);
	const auto result = new T(std::forward<Args>(args)...);
	wireAdded(result);
	return result;
}

// Takes no position, so a point given to addByType() has no effect on this kind.
Item::Base *Scene::addRfid() {
	return add<Item::Rfid>(false, false);
}

Item::Base *Scene::addImage(const QPointF &pos) {
	return add<Item::Image>(pos, Template(), nullptr);
}

// With a null image the result is the bare element from addImage(). Otherwise the size limit and
// position are worked out again, because wireAdded() applied them before the element had a
// picture.
Item::Base *Scene::addSticker(
		const QPointF &pos,
		std::shared_ptr<Data::Image> image) {
	const auto result = addImage(pos);
	if (image) {
		setImageData(result, std::move(image));
		applyInitialItemSizeLimit(result);
		initItemPos(result);
	}
	return result;
}

// The origin is only a starting point: with a picture, addSticker() goes on to initItemPos().
// Unlike addSticker(), this also records the placement for undo.
Item::Base *Scene::addStickerInCenter(std::shared_ptr<Data::Image> image) {
	const auto result = addSticker(QPointF(), std::move(image));
	if (result) {
		pushAddCommand({ result });
	}
	return result;
}

// Asks for a file and places it as an image. With no chooser installed the path stays empty, which
// ends the same way as a cancelled dialog: nothing is added.
void Scene::addLocalImage() {
	const auto &open = InstalledSceneServices().openFileName;
	// The chooser runs an event loop of its own, in which the label's
	// tab may close.
	const auto alive = QPointer<Scene>(this);
	const auto path = open
		? open(
			Lang::details::Current(lng_image_choose),
			QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
			QString::fromLatin1("Images (*.png *.bmp *.jpg *.jpeg)"))
		: QString();
	if (!alive) {
		return;
	}
	// Done before the empty path is tested, so cancelling the dialog also clears the kind that
	// onGraphicsChoose() stored.
	_impl->chosenType = kNoChosenType;
	if (path.isEmpty()) {
		return;
	}
	if (Core::IsAppLaunched()) {
		Core::App().settings().setLastImageFolder(
			QFileInfo(path).absoluteDir().absolutePath());
	}
	// Charged to the document's pictures.
	const auto pictures = PictureBudgetScope(_impl->pictureBudget);
	// The budget scope above has to be alive while setImageData() loads the picture, and it lasts
	// until the end of the function.
	if (const auto element = addImage(QPointF())) {
		setImageData(element, std::make_shared<Data::Image>(path));
		// Tested before pushAddCommand(), so no undo command refers to the element when it is
		// deleted. removeItem() gives ownership back to the caller, hence the explicit delete.
		if (OverBudget(element)) {
			removeItem(element);
			delete element;
			ShowToast(PictureOverBudgetText(), Ui::Toast::Warning, 3000);
			return;
		}
		initItemPos(element);
		// Undone like any other placement.
		pushAddCommand({ element });
	}
}

// An image goes straight to the file chooser, while other kinds are only remembered as chosen. The
// scene may be gone when addLocalImage() returns, so nothing that uses it may follow that call.
void Scene::onGraphicsChoose(const Core::GraphicsType &kind) {
	_impl->chosenType = int(kind);
	if (kind == Type::Image) {
		addLocalImage();
	}
}

int Scene::chosenType() const {
	return _impl->chosenType;
}

// The pixel size is set after construction because it is worked out from the text the element
// holds. addText() and addTime() do the same.
Item::Base *Scene::addAddress(const QPointF &pos) {
	const auto result = add<Item::Address>(
		pos,
		QString::fromUtf8(kDefaultAddress));
	result->setPixelSize(initialTextPixelSize(result->text(), false));
	return result;
}

Item::Base *Scene::addText(const QString &text, const QPointF &pos) {
	const auto result = add<Item::Text>(
		pos,
		text,
		false,
		false,
		false,
		false,
		false);
	result->setPixelSize(initialTextPixelSize(result->text(), false));
	return result;
}

Item::Base *Scene::addSerialNo(const QPointF &pos) {
	return add<Item::SerialNumber>(pos);
}

Item::Base *Scene::addTime(const QPointF &pos) {
	const auto result = add<Item::Time>(pos);
	result->setPixelSize(initialTextPixelSize(result->text(), false));
	return result;
}

Item::Base *Scene::addQrCode(const QPointF &pos) {
	return add<Item::QrCode>(pos, false, false, false, nullptr);
}

Item::Base *Scene::addTable(const QPointF &pos) {
	return add<Item::Table>(pos, nullptr);
}

// The box is twice as wide as it is high: an elementWidth() of 40 gives 80 by 40. With no template
// header the size passed is 0 by 0.
Item::Base *Scene::addShape(const QPointF &pos) {
	const auto width = _impl->header ? _impl->header->elementWidth() : 0;
	return add<Item::Shape>(pos, QSize(2 * width, width), nullptr);
}

Item::Base *Scene::addLine(const QPointF &pos) {
	return add<Item::Line>(pos, nullptr);
}

Item::Base *Scene::addBarCode(const QPointF &pos) {
	return add<Item::BarCode>(pos, false, false, false, nullptr);
}

// Does nothing when the element isn't an Item::Image, null included.
void Scene::setImageData(Item::Base *image, std::shared_ptr<Data::Image> data) {
	if (const auto cast = dynamic_cast<Item::Image*>(image)) {
		cast->updateImageData(std::move(data), true, false);
	}
}

// Returns true when the kind may not be placed, and by then the user has been told why, so callers
// only have to stop. A label holds at most one table and one RFID element, and a continuous label
// takes no RFID at all. That last case is tested first, so its message wins.
bool Scene::refusePlacement(Core::GraphicsType kind) {
	if (kind == Type::Table && containsTable(itemList(false))) {
		Warn(lng_insert_at_most_one_table);
		return true;
	} else if (kind == Type::Rfid && isContinueLabel()) {
		Warn(lng_rfid_add_error_msg2);
		return true;
	} else if (kind == Type::Rfid && getRfidItem()) {
		Warn(lng_rfid_add_error_msg);
		return true;
	}
	return false;
}

// Adds an element without a given point: it is created at the origin, positioned by initItemPos()
// and recorded as one undo step. The edited flag is used for plain text only, and the text only
// for text and the two code kinds.
void Scene::onGraphicsApplies(
		const Core::GraphicsType &kind,
		const QString &text,
		bool edited) {
	if (kind == Type::Image) {
		// The dialog inside can outlive the scene, so this returns without touching any member.
		addLocalImage();
		return;
	} else if (refusePlacement(kind)) {
		return;
	}
	auto element = (Item::Base*)nullptr;
	switch (kind) {
	case Type::Sticker: element = addImage(QPointF()); break;
	case Type::Time: element = addTime(QPointF()); break;
	case Type::Text: {
		element = addText(
			text.isEmpty() ? Lang::details::Current(lng_draw_default_text) : text,
			QPointF());
		if (element) {
			SetTextEdited(element, edited);
		}
	} break;
	case Type::QrCode:
	case Type::BarCode: {
		element = (kind == Type::QrCode)
			? addQrCode(QPointF())
			: addBarCode(QPointF());
		const auto code = dynamic_cast<Item::Excel*>(element);
		// An empty text leaves the code with the content it was constructed with.
		if (code && !text.isEmpty()) {
			code->setText(text);
		}
	} break;
	case Type::Line: element = addLine(QPointF()); break;
	case Type::Shape: element = addShape(QPointF()); break;
	case Type::Address: element = addAddress(QPointF()); break;
	case Type::SerialNumber: {
		// A serial number added this way is a text element holding "1", marked as a serial and
		// closed to editing. addByType() creates an Item::SerialNumber instead.
		element = addText(QString::fromLatin1("1"), QPointF());
		if (element) {
			element->setMatchSerialNumber(true);
			SetTextEditable(element, false);
		}
	} break;
	case Type::Rfid: {
		element = addRfid();
		if (element) {
			element->notifyChanged();
		}
	} break;
	case Type::Table: element = addTable(QPointF()); break;
	default: break;
	}
	// Kinds the switch doesn't handle end here, with no undo step. RFID skips initItemPos() and
	// keeps the position wireAdded() gave it.
	if (!element) {
		return;
	} else if (kind != Type::Rfid) {
		initItemPos(element);
	}
	pushAddCommand({ element });
}

// Adds an element at a given point. Nothing here checks whether the kind is allowed, so a caller
// must ask refusePlacement() first, as dropEvent() does. An image is created empty, without the
// file chooser.
void Scene::addByType(const Core::GraphicsType &kind, const QPointF &pos) {
	auto element = (Item::Base*)nullptr;
	switch (kind) {
	case Type::Image: element = addImage(pos); break;
	case Type::Sticker: element = addSticker(pos, nullptr); break;
	case Type::Time: element = addTime(pos); break;
	case Type::Text: {
		element = addText(Lang::details::Current(lng_draw_default_text), pos);
		if (element) {
			SetTextEdited(element, false);
		}
	} break;
	case Type::QrCode: element = addQrCode(pos); break;
	case Type::BarCode: element = addBarCode(pos); break;
	case Type::Line: element = addLine(pos); break;
	case Type::Shape: element = addShape(pos); break;
	case Type::SerialNumber: element = addSerialNo(pos); break;
	case Type::Rfid: {
		element = addRfid();
		if (element) {
			element->notifyChanged();
		}
	} break;
	case Type::Table: element = addTable(pos); break;
	default: break;
	}
	// wireAdded() has already done this for an element that was created; here it also covers a
	// kind the switch doesn't handle.
	_impl->chosenType = kNoChosenType;
	if (element) {
		pushAddCommand({ element });
	}
	if (const auto shown = view()) {
		shown->setSaved(false);
	}
}

// Records elements that are already in the scene. The whole list becomes one command, so a single
// undo takes back all of it. Without a view nothing is recorded, though the elements stay.
void Scene::pushAddCommand(const QList<Item::Base*> &elements) {
	const auto shown = view();
	if (!shown || elements.isEmpty()) {
		return;
	}
	auto items = QList<Item::Command::Add::Item>();
	for (const auto element : elements) {
		items.push_back({ element, false });
	}
	shown->push(new Item::Command::Add(
		this,
		items,
		QString(),
		nullptr,
		-1,
		_impl->undoCallback));
	shown->updateContinuousLabelWidth(false);
}

void Scene::dragEnterEvent(QGraphicsSceneDragDropEvent *e) {
	// Drags stay as they come: only the drop reaches the scene's code.
	(void)e;
}

// The base class would offer the move to the items under the cursor; the empty body keeps them out
// of it.
void Scene::dragMoveEvent(QGraphicsSceneDragDropEvent *e) {
	(void)e;
}

// Tries the contents in a fixed order: the program's own element property, then local files, then
// plain text. The first that applies settles the drop, and a drop with none of them is refused.
void Scene::dropEvent(QGraphicsSceneDragDropEvent *e) {
	const auto data = e->mimeData();
	if (!data) {
		e->setAccepted(false);
		return;
	}
	const auto property = data->property(graphicsDragPropertyName());
	if (property.isValid()) {
		// The kind's number; a value that is none gives an image.
		auto ok = false;
		const auto value = property.toInt(&ok);
		const auto kind = ok ? Type(value) : Type::Image;
		// Tested ahead of refusePlacement() because the outcome for the event differs: here it is
		// left as it came, while a refusal below still accepts the drop.
		if (kind == Type::Rfid && isContinueLabel()) {
			Warn(lng_rfid_add_error_msg2);
			return;
		} else if (refusePlacement(kind)) {
			AcceptProposed(e);
			return;
		}
		addByType(kind, e->scenePos());
		AcceptProposed(e);
		return;
	}
	if (data->hasUrls()) {
		auto handled = false;
		// Several files can be placed in one drop, each with its own undo step. A spreadsheet ends
		// the loop, so files listed after it are not looked at.
		for (const auto &url : data->urls()) {
			const auto path = url.toLocalFile();
			const auto info = QFileInfo(path);
			// toLocalFile() is empty for an address that isn't a local file, and folders fail
			// isFile(). If every entry is skipped, handled stays false and the drop can still be
			// taken as text, as with a web link that also carries text.
			if (path.isEmpty() || !info.isFile()) {
				continue;
			}
			const auto suffix = info.suffix().toLower();
			if (suffix == "xlsx" || suffix == "xls") {
				dropSpreadsheet(path, suffix);
				AcceptProposed(e);
				return;
			} else if (suffix == "korvid" || suffix == "json") {
				if (const auto &open = InstalledSceneServices().openLabelFile) {
					open(path);
				}
				handled = true;
			} else {
				// Any other file is a picture when the picture reader takes
				// it, whatever its name; otherwise the user hears why not.
				const auto refusal = PictureRefused(path);
				// Set before the refusals are looked at, so a refused picture still counts as
				// dealt with and the drop doesn't go on to the text branch.
				handled = true;
				if (refusal == Images::PictureRefusal::Unknown) {
					ShowToast(
						Lang::details::Current(
							lng_picture_drop_unknown_format).arg(info.fileName()),
						Ui::Toast::Warning,
						3000);
					continue;
				} else if (refusal != Images::PictureRefusal::None) {
					ShowToast(PictureRefusalText(refusal), Ui::Toast::Warning, 3000);
					continue;
				}
				// Charged to the document's pictures: one past them is
				// not placed.
				const auto pictures = PictureBudgetScope(_impl->pictureBudget);
				const auto element = addSticker(
					e->scenePos(),
					std::make_shared<Data::Image>(path));
				// As in addLocalImage(), the element is taken out before any undo command can
				// refer to it. The loop then goes on with the next file.
				if (OverBudget(element)) {
					removeItem(element);
					delete element;
					ShowToast(PictureOverBudgetText(), Ui::Toast::Warning, 3000);
					continue;
				}
				if (element) {
					pushAddCommand({ element });
				}
				if (const auto shown = view()) {
					shown->setSaved(false);
				}
			}
		}
		if (handled) {
			AcceptProposed(e);
			return;
		}
	}
	if (data->hasText()) {
		// While a selected text element has the focus or a selected table is being edited, dropped
		// text is turned down instead of becoming a new element.
		for (const auto item : selectedItemList(false)) {
			const auto element = Item::CovertBaseItem(item);
			if ((IsTextKind(element) && element->isInFocus())
				|| (element->ID() == int(Type::Table) && TableIsEditing(element))) {
				e->setAccepted(false);
				return;
			}
		}
		const auto text = data->text();
		if (text.isEmpty()) {
			e->setAccepted(false);
			return;
		}
		if (const auto element = addText(text, e->scenePos())) {
			pushAddCommand({ element });
		}
		if (const auto shown = view()) {
			shown->setSaved(false);
		}
		AcceptProposed(e);
		return;
	}
	e->setAccepted(false);
}

// Imports a dropped spreadsheet through a copy of it. A file of exactly 5 * 1024 * 1024 = 5242880
// bytes already takes the refusing branch, since the comparison includes the limit.
void Scene::dropSpreadsheet(const QString &path, const QString &suffix) {
	if (!checkExcelFileMimeType(path)
		|| QFileInfo(path).size() >= kMaxDroppedSpreadsheetSize) {
		// The import refuses it with its own tip; nothing is copied.
		importExcel(QFileInfo(path).fileName(), path, nullptr, nullptr, nullptr);
		return;
	}
	const auto copy = NewExcelCopyPath(suffix);
	// QFile::copy() doesn't create folders, and it fails if the target already exists, so the
	// folder has to be there first.
	QDir().mkpath(QFileInfo(copy).absolutePath());
	if (!QFile::copy(path, copy)) {
		// Nothing is bound to a file a saved label would not find again,
		// and the history names no copy that is not there.
		LOG(("Scene Error: a dropped spreadsheet could not be copied."));
		// Clears away whatever a failed copy may have left under the new name.
		QFile::remove(copy);
		Warn(lng_import_data_upload_file_fail);
		return;
	}
	// The label is bound to the copy, as one imported with the Excel
	// button: a saved label finds it in the spreadsheet folder again.
	const auto weak = QPointer<Scene>(this);
	// The import runs from the callback, with the name the history passes back and the path of the
	// copy. The scene may be gone by then, so it is reached through the weak pointer and not
	// through this.
	DataImport().addHistoryFile(path, copy, [=](const QString &name) {
		if (weak) {
			weak->importExcel(name, copy, nullptr, nullptr, nullptr);
		}
	}, false);
}

} // namespace Graphics
