/*
 * Stands in for the application's services during panel tests: requests are written to public
 * lists, and font questions are answered from an in-memory table and a list of registered paths.
 * Nothing is downloaded or confirmed by itself; the test calls the stored callbacks. A scope
 * object installs a new recorder together with a text instance and removes both at its end.
 */
#include "panel_test_support.h"

#include "lang/lang_instance.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace test {

RecordingServices::RecordingServices() = default;

RecordingServices::~RecordingServices() = default;

void RecordingServices::showStickerList(
		int showType,
		Graphics::Item::Image *image) {
	stickerRequests.emplace_back(showType, image);
}

void RecordingServices::showLabelLengthGuide(
		QWidget *target,
		const QString &text) {
	Q_UNUSED(target);
	guideTexts.push_back(text);
	guideShowing = true;
}

QString RecordingServices::fontFolder() {
	return QDir(folder.path()).absolutePath() + '/';
}

// Either name of a row matches and the first such row wins; without a match the result is an empty
// string.
QString RecordingServices::remoteFontName(const QString &name) {
	for (const auto &row : fontTable) {
		if (row.fontName == name || row.familyName == name) {
			return row.familyName;
		}
	}
	return QString();
}

std::optional<RightBar::RemoteFontRow> RecordingServices::remoteFontFromDatabase(
		int fontID) {
	for (const auto &row : fontTable) {
		if (row.fontID == fontID) {
			return row;
		}
	}
	return std::nullopt;
}

std::optional<RightBar::RemoteFontRow> RecordingServices::remoteFontFromDatabase(
		const QString &name) {
	for (const auto &row : fontTable) {
		if (row.fontName == name || row.familyName == name) {
			return row;
		}
	}
	return std::nullopt;
}

// A known ID overwrites its row in place, so the table gets no second row for it and a lookup by
// ID finds the latest data.
void RecordingServices::addRemoteFontToDatabase(
		const RightBar::FontData &data) {
	for (auto &row : fontTable) {
		if (row.fontID == data.fontID) {
			row = { data.fontID, data.fontName, data.savedName,
				data.fontDatabaseName, data.fontResourceUrl };
			return;
		}
	}
	fontTable.push_back({ data.fontID, data.fontName, data.savedName,
		data.fontDatabaseName, data.fontResourceUrl });
}

// The ID is the one-based position in the list. A missing file still takes a place: if the second
// path is no file it returns -1, and the next good file gets 3.
int RecordingServices::addFontToFontDatabase(const QString &path) {
	registeredFiles.push_back(path);
	return QFileInfo(path).isFile() ? int(registeredFiles.size()) : -1;
}

// Undoes the one-based ID: 1 reads index 0, while 0 and -1 fall below the range and give an empty
// string.
QString RecordingServices::fontFamilyNameByID(int id) {
	const auto index = id - 1;
	return (index >= 0 && index < int(registeredFiles.size()))
		? ("Family of " + QFileInfo(registeredFiles[index]).completeBaseName())
		: QString();
}

void RecordingServices::downloadFontFile(
		const QString &url,
		const QString &path,
		std::function<void(bool)> done,
		std::function<void(qint64, qint64)> progress) {
	downloads.push_back({ url, path, std::move(done), std::move(progress) });
}

namespace {

QString ScopeLanguage;

} // namespace

void SetScopeLanguage(const QString &path) {
	ScopeLanguage = path;
}

ServicesScope::ServicesScope()
: _services(std::make_shared<RecordingServices>())
, _texts(std::make_unique<Lang::Instance>()) {
	RightBar::SetPanelServices(_services);
	if (!ScopeLanguage.isEmpty()) {
		_texts->loadFromCustomFile(ScopeLanguage);
	}
	Lang::SetInstance(_texts.get());
}

ServicesScope::~ServicesScope() {
	// The instance was installed by plain pointer, so it is withdrawn before the member that owns
	// it is destroyed.
	Lang::SetInstance(nullptr);
	RightBar::SetPanelServices(nullptr);
}

} // namespace test
