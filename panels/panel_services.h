#pragma once

#include "Data/data_font_data.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace Graphics {
class Scene;
} // namespace Graphics

namespace Graphics::Item {
class Image;
} // namespace Graphics::Item

namespace RightBar {

// The family of the embedded default face and how it is shown.
inline constexpr auto kDefaultFontFamily = "Alibaba PuHuiTi 2.0";
[[nodiscard]] QString DefaultFontShownName();

// One font of the font chooser: a cloud font of the catalogue, a recently
// used one read back from its file, or a local family.
using FontData = Data::FontData;

// A record from its object form; missing keys read as 0, false or empty.
// The cover document is made (and its download started) when the services
// give a cover folder and may fetch the record's cover.
[[nodiscard]] std::unique_ptr<FontData> FontDataFromJson(
	const QJsonObject &object);
// The object form; "isDownloading" is always false.
using Data::FontDataToJson;

// The file name a downloaded font is saved under: the UUID's 32 hex
// digits, ".", and the suffix of the URL path's last segment when it is
// ttf, otf or ttc (any case), else "ttf".
[[nodiscard]] QString FontSavedName(const QString &url, const QUuid &uuid);
// Whether a saved name read back may be used: a plain file name, no
// folders, no "." or "..", none of the font folder's own files
// ("RemoteFontFile", "RecentlyUsedFile", "Cover").
[[nodiscard]] bool IsPlainFontFileName(const QString &name);

// The path of a saved font file in the font folder; empty when the name is
// not a plain file name or there is no font folder.
[[nodiscard]] QString SavedFontPath(const QString &savedName);
// Whether the record's font file is on disk.
[[nodiscard]] bool FontFileExists(const FontData &data);

// A row of the local table of downloaded fonts.
struct RemoteFontRow {
	int fontID = -1;
	QString fontName;
	QString savedName;
	QString familyName;
	QString url;
};

// What the property panels need of the layers above them; the main widget
// installs the real one, tests a recorder. Every member has a harmless
// default so that the panels work (and tests run) without it.
// A confirmation box a page asks for: the texts (an empty cancel text
// means no cancel button, an empty check text no check box), the title bar
// kind (true: the confirmation title bar with the header text), whether
// the confirm button is checkable, the layer options and the box style.
struct ConfirmRequest {
	enum class Style {
		DisconnectExcel,
	};

	QString header;
	QString title;
	QString text;
	QString confirmText;
	QString cancelText;
	QString checkText;
	Style style = Style::DisconnectExcel;
	bool confirmTitleBar = true;
	bool checkableConfirm = false;
	int layerOptions = 2;
};

class PanelServices {
public:
	virtual ~PanelServices() = default;

	// The scene of the current document, null when none.
	[[nodiscard]] virtual Graphics::Scene *currentScene();
	// Opens the sticker picker beside the right bar (show type 1) for the
	// element whose picture it replaces.
	virtual void showStickerList(int showType, Graphics::Item::Image *image);
	// The label stock library in switch mode (close button, no back
	// button): a pick replaces the current document's label stock.
	virtual void showLabelLibrary();

	// The label-length guide: its state in the settings (0 and 1 not shown
	// yet, 2 shown), whether any guide layer is up, showing it beside the
	// widget with a body text (empty: the guide's own), closing it.
	[[nodiscard]] virtual int labelGuideState();
	[[nodiscard]] virtual bool isGuideLayerShowing();
	virtual void showLabelLengthGuide(QWidget *target, const QString &text);
	virtual void closeGuideLayer();

	// Records one usage event.
	virtual void addEvent(
		const QString &key,
		const QString &value,
		const QString &element,
		const QString &type);

	// The interface language and the unit of length.
	[[nodiscard]] virtual bool isChinese();
	[[nodiscard]] virtual bool isUnitsOfLengthMM();

	// Asks the sticker library whether its catalogue changed.
	virtual void checkStickerUpdates();

	// Remote fonts. The font folder ends in "/".
	[[nodiscard]] virtual QString fontFolder();
	virtual void ensureFontCacheReady(bool force);
	[[nodiscard]] virtual QString fontCacheFilePath();
	[[nodiscard]] virtual QString remoteFontName(const QString &name);
	[[nodiscard]] virtual std::optional<RemoteFontRow> remoteFontFromDatabase(
		int fontID);
	[[nodiscard]] virtual std::optional<RemoteFontRow> remoteFontFromDatabase(
		const QString &name);
	virtual void addRemoteFontToDatabase(const FontData &data);
	// The application font id of a font file, -1 on failure.
	[[nodiscard]] virtual int addFontToFontDatabase(const QString &path);
	[[nodiscard]] virtual QString fontFamilyNameByID(int id);
	// Downloads the URL into the file; both callbacks on the GUI thread.
	virtual void downloadFontFile(
		const QString &url,
		const QString &path,
		std::function<void(bool ok)> done,
		std::function<void(qint64 received, qint64 total)> progress);
	// The folder of the cover pictures of the catalogue, empty: no covers.
	[[nodiscard]] virtual QString fontCoverFolder();
	// Whether a cover or font address may be fetched; https only here.
	[[nodiscard]] virtual bool isFontUrlFetchable(const QString &url);

	// A confirmation box over the main window; confirmed runs on its
	// confirm button only (never on cancel or close). Default: no box,
	// nothing confirmed.
	virtual void showConfirm(
		const ConfirmRequest &request,
		std::function<void()> confirmed);

};

void SetPanelServices(std::shared_ptr<PanelServices> services);
[[nodiscard]] PanelServices &Services();

} // namespace RightBar
