#pragma once

#include "panels/panel_services.h"

#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Graphics {
class Scene;
} // namespace Graphics

namespace Lang {
class Instance;
} // namespace Lang

namespace test {

// One recorded usage event.
struct UsageEvent {
	QString key;
	QString value;
	QString element;
	QString type;

	friend bool operator==(const UsageEvent&, const UsageEvent&) = default;
};

// The panel services as a recorder: usage events, sticker and library
// requests, guide calls, the font table and downloads are kept for the
// test to look at; the font folder is a temporary folder.
class RecordingServices final : public RightBar::PanelServices {
public:
	RecordingServices();
	~RecordingServices();

	Graphics::Scene *currentScene() override {
		return scene;
	}
	void showStickerList(int showType, Graphics::Item::Image *image) override;
	void showLabelLibrary() override {
		++libraryRequests;
	}
	int labelGuideState() override {
		return guideState;
	}
	bool isGuideLayerShowing() override {
		return guideShowing;
	}
	void showLabelLengthGuide(QWidget *target, const QString &text) override;
	void closeGuideLayer() override {
		++guideCloses;
		guideShowing = false;
	}
	void addEvent(
		const QString &key,
		const QString &value,
		const QString &element,
		const QString &type) override {
		events.push_back({ key, value, element, type });
	}
	bool isChinese() override {
		return chinese;
	}
	bool isUnitsOfLengthMM() override {
		return unitsAreMM;
	}
	void checkStickerUpdates() override {
		++stickerChecks;
	}
	QString fontFolder() override;
	void ensureFontCacheReady(bool force) override {
		cacheRequests.push_back(force);
	}
	QString fontCacheFilePath() override {
		return cachePath;
	}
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

	void showConfirm(
			const RightBar::ConfirmRequest &request,
			std::function<void()> confirmed) override {
		confirms.push_back({ request, std::move(confirmed) });
	}

	// A confirmation box as asked; the test answers it.
	struct Confirm {
		RightBar::ConfirmRequest request;
		std::function<void()> confirmed;
	};
	std::vector<Confirm> confirms;

	// A download as asked; the test finishes it.
	struct Download {
		QString url;
		QString path;
		std::function<void(bool)> done;
		std::function<void(qint64, qint64)> progress;
	};

	Graphics::Scene *scene = nullptr;
	std::vector<UsageEvent> events;
	std::vector<std::pair<int, Graphics::Item::Image*>> stickerRequests;
	int libraryRequests = 0;
	int guideState = 2;
	bool guideShowing = false;
	std::vector<QString> guideTexts;
	int guideCloses = 0;
	bool chinese = false;
	bool unitsAreMM = true;
	int stickerChecks = 0;
	std::vector<bool> cacheRequests;
	QString cachePath;
	std::vector<RightBar::RemoteFontRow> fontTable;
	std::vector<QString> registeredFiles;
	std::vector<Download> downloads;
	QTemporaryDir folder;

};

// The language file the scopes made from now on load over the English
// texts; empty for English alone.
void SetScopeLanguage(const QString &path);

// Installs a fresh recorder and the English texts (or those of the scope
// language) for the life of the object.
class ServicesScope final {
public:
	ServicesScope();
	~ServicesScope();

	[[nodiscard]] RecordingServices &operator*() const {
		return *_services;
	}
	[[nodiscard]] RecordingServices *operator->() const {
		return _services.get();
	}

private:
	std::shared_ptr<RecordingServices> _services;
	std::unique_ptr<Lang::Instance> _texts;

};

} // namespace test
