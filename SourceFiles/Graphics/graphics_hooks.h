#pragma once

#include "crl/crl_time.h"
#include "database/tables.h"
#include "rpl/producer.h"
#include "ui/widgets/toast.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace Graphics {

class Scene;

namespace Item {
class Image;
} // namespace Item

// What the stock catalogue gives of a label stock.
struct LabelDetail {
	int labelType = 0;
	QString labelId;
	QString previewUrl;
	int printBackground = 0;
	QString sceneType;
	QString elementSelectColor;
	QString labelSize;
};

// Services of the editor's higher layers that the label elements and the
// document header use. Each one may be left empty; the elements then do
// without (no toast, no tip owner, no catalogue, no downloaded fonts).
struct EditorHooks {
	// The editor window.

	// The scene of the current document tab; null when none is open.
	std::function<Scene*()> currentScene;
	// The main widget: toasts show over it and tool-tip bubbles of the
	// canvas are its children.
	std::function<QWidget*()> mainWidget;
	// Opens the sticker list; with show type 2 beside the image element,
	// whose picture the chosen sticker then replaces.
	std::function<void(int showType, Item::Image *image)> showStickerList;

	// Runs a command of the canvas tool bar on a scene (6 turns the
	// selection clockwise by 90 degrees); the line's top button sends it.
	std::function<void(Scene *scene, int index)> runCanvasCommand;

	// The resolution in dots per inch of the printer the current label
	// prints on; codes are laid out in its whole dots (203 when empty).
	std::function<int()> labelPrinterDpi;

	// Data of the back end and the local database.

	// Asks the stock catalogue for a label by machine type (none: any) and
	// trimmed name. Must return at once; `done` runs later on the GUI
	// thread, once, with nothing when the request failed or timed out.
	std::function<void(
		std::optional<int> machineType,
		const QString &labelName,
		crl::time timeout,
		std::function<void(std::optional<LabelDetail>)> done)> requestLabelDetail;
	// The local record of a downloaded font, by font id and by family.
	std::function<std::optional<Database::Dao::RemoteFont>(int fontId)>
		remoteFontById;
	std::function<std::optional<Database::Dao::RemoteFont>(
		const QString &family)> remoteFontByFamily;
	// Fetches the remote fonts that label documents name and that are not
	// installed yet, off the GUI thread, and registers them. Must return
	// at once; `done` runs later on the GUI thread once they are in place
	// (also when none was missing), or never when the program quits first.
	std::function<void(
		const QStringList &documents,
		std::function<void()> done)> downloadFonts;
};

void SetEditorHooks(EditorHooks hooks);
[[nodiscard]] const EditorHooks &InstalledEditorHooks();

// Shorthands over the installed hooks.
[[nodiscard]] Scene *CurrentScene();
[[nodiscard]] QWidget *MainWidget();
// The label printer's resolution; 203 without one.
[[nodiscard]] int LabelPrinterDpi();
// Whoever installs the resolution tells when it changed; the codes of the
// open documents are laid out again in the new dots.
void NotifyLabelPrinterDpiChanged();
[[nodiscard]] rpl::producer<> LabelPrinterDpiChanges();
// Over the main widget; nothing without one.
void ShowToast(const QString &text, Ui::Toast::IconType type, int duration);

// Whether Qt's font database knows the family.
[[nodiscard]] bool FontDatabaseContains(const QString &family);

} // namespace Graphics
