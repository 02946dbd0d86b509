#pragma once

#include "panels/panel_services.h"

#include <QtCore/QPointer>

class MainWidget;

namespace Main {

// The property panels' services over the main widget, the view services
// and the program's services.
class PanelServices final : public RightBar::PanelServices {
public:
	explicit PanelServices(MainWidget *widget);

	Graphics::Scene *currentScene() override;
	void showStickerList(int showType, Graphics::Item::Image *image) override;
	void showLabelLibrary() override;
	bool isGuideLayerShowing() override;
	void showLabelLengthGuide(QWidget *target, const QString &text) override;
	void closeGuideLayer() override;
	void addEvent(
		const QString &key,
		const QString &value,
		const QString &element,
		const QString &type) override;
	void checkStickerUpdates() override;
	void showConfirm(
		const RightBar::ConfirmRequest &request,
		std::function<void()> confirmed) override;

private:
	QPointer<MainWidget> _widget;

};

} // namespace Main
