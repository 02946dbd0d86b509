/*
 * Answers the property panels' requests by passing them to the main widget, to the view services
 * or to the program's services. Each hook is looked up at the time of the call, so one installed
 * later is picked up without rebuilding this object. An absent hook turns a command into a no-op
 * and a guide query into false. Font calls go to the remote-font services when present; without
 * them, most fall back to the base class, while cache preparation and database insertion do
 * nothing.
 */
#include "main_widget/panel_services_impl.h"

#include "Graphics/widgets/view_services.h"
#include "main_widget/main_services.h"
#include "main_widget/main_widget.h"
#include "panels/sticker_control.h"

namespace Main {
namespace {

// Borrowed pointer; ownership stays with the installed services, so callers use it within one call
// and do not store it. The object behind it must not be this same class, or each forwarded call
// would come back here without end.
[[nodiscard]] RightBar::PanelServices *RemoteFonts() {
	return InstalledServices().remoteFonts.get();
}

} // namespace

PanelServices::PanelServices(MainWidget *widget) : _widget(widget) {
}

// Null when the widget is gone or has no current view, so callers must test the result. Testing
// the view first keeps currentScene() from being called with no document open.
Graphics::Scene *PanelServices::currentScene() {
	return (_widget && _widget->currentView())
		? _widget->currentScene()
		: nullptr;
}

void PanelServices::showStickerList(
		int showType,
		Graphics::Item::Image *image) {
	if (_widget) {
		_widget->showStickerList(showType, image);
	}
}

void PanelServices::showLabelLibrary() {
	if (const auto &show = Graphics::InstalledViewServices().showLabelLibrary) {
		// The label settings page changes the current document's label.
		show(true);
	}
}

bool PanelServices::isGuideLayerShowing() {
	const auto &showing = Graphics::InstalledViewServices().guideShowing;
	// The hook is tested before it is called, because calling an empty std::function throws
	// std::bad_function_call.
	return showing && showing();
}

void PanelServices::showLabelLengthGuide(
		QWidget *target,
		const QString &text) {
	const auto &show = Graphics::InstalledViewServices().showContinueLabelGuide;
	if (show) {
		show(target, text);
	}
}

void PanelServices::closeGuideLayer() {
	if (const auto &close = Graphics::InstalledViewServices().closeGuide) {
		close();
	}
}

void PanelServices::addEvent(
		const QString &key,
		const QString &value,
		const QString &element,
		const QString &type) {
	if (const auto &add = InstalledServices().addUsageEvent) {
		add(key, value, element, type);
	}
}

void PanelServices::checkStickerUpdates() {
	// Goes directly to the shared sticker control, with no replaceable hook in between.
	RightBar::Sticker::Control::instance().checkIsNeedToUpdateStickers();
}

void PanelServices::showConfirm(
		const RightBar::ConfirmRequest &request,
		std::function<void()> confirmed) {
	// With no confirmation hook the request is dropped and confirmed never runs, so a missing
	// dialog does not count as consent.
	if (const auto &show = InstalledServices().showPanelConfirm) {
		show(request, std::move(confirmed));
	}
}

QString PanelServices::fontFolder() {
	const auto fonts = RemoteFonts();
	// The qualified call selects the base implementation; an unqualified one would dispatch back
	// to this override and recurse.
	return fonts ? fonts->fontFolder() : RightBar::PanelServices::fontFolder();
}

void PanelServices::ensureFontCacheReady(bool force) {
	// No fallback here: without remote-font services the request, forced or not, has no effect.
	if (const auto fonts = RemoteFonts()) {
		fonts->ensureFontCacheReady(force);
	}
}

QString PanelServices::fontCacheFilePath() {
	const auto fonts = RemoteFonts();
	return fonts
		? fonts->fontCacheFilePath()
		: RightBar::PanelServices::fontCacheFilePath();
}

QString PanelServices::remoteFontName(const QString &name) {
	const auto fonts = RemoteFonts();
	return fonts
		? fonts->remoteFontName(name)
		: RightBar::PanelServices::remoteFontName(name);
}

std::optional<RightBar::RemoteFontRow> PanelServices::remoteFontFromDatabase(
		int fontID) {
	const auto fonts = RemoteFonts();
	return fonts
		? fonts->remoteFontFromDatabase(fontID)
		: RightBar::PanelServices::remoteFontFromDatabase(fontID);
}

std::optional<RightBar::RemoteFontRow> PanelServices::remoteFontFromDatabase(
		const QString &name) {
	const auto fonts = RemoteFonts();
	return fonts
		? fonts->remoteFontFromDatabase(name)
		: RightBar::PanelServices::remoteFontFromDatabase(name);
}

void PanelServices::addRemoteFontToDatabase(const RightBar::FontData &data) {
	// Without remote-font services the record is discarded, and the caller gets no sign of it.
	if (const auto fonts = RemoteFonts()) {
		fonts->addRemoteFontToDatabase(data);
	}
}

int PanelServices::addFontToFontDatabase(const QString &path) {
	const auto fonts = RemoteFonts();
	return fonts
		? fonts->addFontToFontDatabase(path)
		: RightBar::PanelServices::addFontToFontDatabase(path);
}

QString PanelServices::fontFamilyNameByID(int id) {
	const auto fonts = RemoteFonts();
	return fonts
		? fonts->fontFamilyNameByID(id)
		: RightBar::PanelServices::fontFamilyNameByID(id);
}

void PanelServices::downloadFontFile(
		const QString &url,
		const QString &path,
		std::function<void(bool ok)> done,
		std::function<void(qint64 received, qint64 total)> progress) {
	// Only one branch runs, so each callback is moved once. In both cases the receiver takes over
	// done and progress, and nothing here calls them.
	if (const auto fonts = RemoteFonts()) {
		fonts->downloadFontFile(url, path, std::move(done), std::move(progress));
	} else {
		RightBar::PanelServices::downloadFontFile(
			url,
			path,
			std::move(done),
			std::move(progress));
	}
}

QString PanelServices::fontCoverFolder() {
	const auto fonts = RemoteFonts();
	return fonts
		? fonts->fontCoverFolder()
		: RightBar::PanelServices::fontCoverFolder();
}

bool PanelServices::isFontUrlFetchable(const QString &url) {
	const auto fonts = RemoteFonts();
	return fonts
		? fonts->isFontUrlFetchable(url)
		: RightBar::PanelServices::isFontUrlFetchable(url);
}

} // namespace Main
