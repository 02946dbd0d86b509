/*
 * Lets the editor chrome reach the main widget through the Chrome::Services interface, without
 * depending on MainWidget itself. The class keeps just the widget pointer and looks up everything
 * else at the time of a call.
 */
#pragma once

#include "editor_bars/chrome_services.h"

class MainWidget;

namespace Main {

// The editor chrome's services over the main widget and its window.
class ChromeServices final : public Chrome::Services {
public:
	explicit ChromeServices(MainWidget *widget);

	QWidget *mainWindow() override;
	QWidget *mainWidget() override;
	Graphics::Scene *currentScene() override;
	QWidget *createRightBar(
		QWidget *host,
		const RightBar::Config &config) override;
	void showIdentifyImages() override;
	QWidget *createExcelImportList() override;
	void showExcelImportList(QWidget *list, QPoint position) override;
	void setDeviceSearchShown(bool shown) override;
	void alignCurrentScene(int index, int group) override;
	void addUsageEvent(
		const QString &key,
		const QString &value,
		const QString &element,
		const QString &type) override;
	void showDeviceDetails(bool homePage, QWidget *popup) override;
	bool deviceDetailsShown() override;

private:
	// Set by the constructor and dereferenced without a null check, so it must be valid and
	// outlive this object.
	MainWidget *_widget = nullptr;

};

} // namespace Main
