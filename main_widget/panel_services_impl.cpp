#include "main_widget/panel_services_impl.h"

#include "Graphics/widgets/view_services.h"
#include "main_widget/main_services.h"
#include "main_widget/main_widget.h"
#include "panels/sticker_control.h"

namespace Main {

PanelServices::PanelServices(MainWidget *widget) : _widget(widget) {
}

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
		show();
	}
}

bool PanelServices::isGuideLayerShowing() {
	const auto &showing = Graphics::InstalledViewServices().guideShowing;
	return showing && showing();
}

void PanelServices::showLabelLengthGuide(
		QWidget *target,
		const QString &text) {
	Q_UNUSED(text);
	const auto &show = Graphics::InstalledViewServices().showContinueLabelGuide;
	if (show) {
		show(target);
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
	Q_UNUSED(element);
	Q_UNUSED(type);
	if (const auto &add = InstalledServices().addUsageEvent) {
		add(key, value);
	}
}

void PanelServices::checkStickerUpdates() {
	RightBar::Sticker::Control::instance().checkIsNeedToUpdateStickers();
}

void PanelServices::showConfirm(
		const RightBar::ConfirmRequest &request,
		std::function<void()> confirmed) {
	if (const auto &show = InstalledServices().showPanelConfirm) {
		show(request, std::move(confirmed));
	}
}

} // namespace Main
