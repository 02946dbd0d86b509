/*
 * Declares the adapter through which the property panels reach the rest of the program without
 * depending on the main widget directly. Panels call the base interface, and the overrides pass
 * each request on to whichever service is installed at that moment. The object keeps no state
 * besides a weak link to the widget.
 */
#pragma once

#include "panels/panel_services.h"

#include <QtCore/QPointer>

class MainWidget;

namespace Main {

// The property panels' services over the main widget, the view services
// and the program's services.
class PanelServices final : public RightBar::PanelServices {
public:
	// The widget is not owned and may be destroyed first.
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

	// Forwarded to the program's remote-font services.
	QString fontFolder() override;
	// Has no effect when no remote-font services are installed, unlike the font queries, which
	// then use the base answer.
	void ensureFontCacheReady(bool force) override;
	QString fontCacheFilePath() override;
	QString remoteFontName(const QString &name) override;
	std::optional<RightBar::RemoteFontRow> remoteFontFromDatabase(
		int fontID) override;
	std::optional<RightBar::RemoteFontRow> remoteFontFromDatabase(
		const QString &name) override;
	void addRemoteFontToDatabase(const RightBar::FontData &data) override;
	int addFontToFontDatabase(const QString &path) override;
	QString fontFamilyNameByID(int id) override;
	void downloadFontFile(
		const QString &url,
		const QString &path,
		std::function<void(bool ok)> done,
		std::function<void(qint64 received, qint64 total)> progress) override;
	QString fontCoverFolder() override;
	bool isFontUrlFetchable(const QString &url) override;

private:
	// Becomes null when the widget is destroyed, so each use has to test it first.
	QPointer<MainWidget> _widget;

};

} // namespace Main
