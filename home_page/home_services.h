#pragma once

#include "rpl/producer.h"

#include <QtCore/QString>

#include <functional>
#include <tuple>
#include <utility>
#include <vector>

class QWidget;

namespace Graphics {

// The feedback page of the right column, made by the account layer.
struct FeedbackPage {
	QWidget *widget = nullptr;
	// Fills the contact field from the logged-in user.
	std::function<void()> setUserText;
};

// What the home page takes from the layers above it. The program installs
// the entries at start; an empty one is skipped and logged once.
struct HomeServices {
	// The log-in dialog; Main::Services::showLogin when empty.
	std::function<void()> showLogin;
	// The label picker of a new label; the main widget's when empty.
	std::function<void()> showLabelPicker;
	// The account dialog of a logged-in user: 1 the log-out confirmation.
	std::function<void(int mode)> showAccount;
	std::function<FeedbackPage(QWidget *parent)> createFeedbackPage;
	// The prompt to log in before a cloud upload.
	std::function<void()> showLoginPrompt;
	// The rename dialog: record kind, record id, card index, name.
	std::function<void(int kind, int recordId, int index, QString name)>
		showRename;
	// The share dialog of a label file written at path.
	std::function<void(QString name, QString path)> showShare;
	// The industry size popup under the anchor; chosen gets width, height
	// and the text of the entry.
	std::function<void(
		QWidget *anchor,
		std::function<void(QString, QString, QString)> chosen)> showSizePopup;
	// The welcome guide over the page, pointing at the printer indicator.
	std::function<void(QWidget *page, QWidget *target)> showWelcomeGuide;
	std::function<bool()> isShowingLayer;
	// The cloud-save results: request kind, code, recent row, cloud id.
	std::function<rpl::producer<std::tuple<int, int, int, int>>()>
		saveResults;
	// The catalogue worker's download queue: kind, card index, address;
	// and its finished downloads: kind, card index, result, path.
	std::function<void(int kind, int index, QString url)> downloadPreview;
	std::function<rpl::producer<std::tuple<int, int, int, QString>>()>
		previewDownloads;
	// The catalogue worker's industry categories, id and name, in its
	// order.
	std::function<std::vector<std::pair<int, QString>>()> industryCategories;
};

void SetHomeServices(HomeServices services);
[[nodiscard]] const HomeServices &CurrentHomeServices();

// Logs once per entry that the installed services lack it.
void LogMissingHomeService(const char *entry);

// The log-in dialog through the installed entry, else the main widget's
// services.
void ShowHomeLogin();

// One usage event: key, value, element, type; the installed sink takes it.
void AddHomeUsageEvent(
	const QString &key,
	const QString &value,
	const QString &element = QString(),
	const QString &type = QString());

} // namespace Graphics
