/*
 * Connects the property panels and label lookups to the cloud data clients. The font services
 * forward panel calls to their own font client or to the shared manager's catalogue cache, and
 * convert database rows to the panels' row type on the way. The label request wraps its callback
 * so that a reply and a failed start both end in the same single call.
 */
#include "network/cloud_data_services.h"

#include "network/data_font.h"
#include "network/data_font_remote_cache.h"
#include "network/data_label.h"
#include "network/data_manager.h"
#include "panels/panel_services.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>

namespace Net {
namespace {

[[nodiscard]] std::optional<RightBar::RemoteFontRow> ToRow(
		const std::optional<Database::Dao::RemoteFont> &row) {
	// Callers thus need to test just the optional, not the id as well.
	if (!row || row->fontID == 0) {
		return std::nullopt;
	}
	return RightBar::RemoteFontRow{
		.fontID = row->fontID,
		.fontName = QString::fromStdString(row->fontName),
		.savedName = QString::fromStdString(row->fontSavedName),
		.familyName = QString::fromStdString(row->fontDatabaseName),
		.url = QString::fromStdString(row->fontUrl),
	};
}

// The font client keeps no state, so the services hold their own; the
// catalogue cache is the hub's.
class RemoteFontServices final : public RightBar::PanelServices {
public:
	QString fontFolder() override {
		return Data::Font::FontFolder();
	}
	void ensureFontCacheReady(bool force) override {
		Data::Manager::instance()->fontRemoteCache().ensureCacheReady(force);
	}
	QString fontCacheFilePath() override {
		return Data::Font::FontFolder() + Data::Font::kCacheFileName;
	}
	QString remoteFontName(const QString &name) override {
		return _fonts.remoteFontName(name);
	}
	std::optional<RightBar::RemoteFontRow> remoteFontFromDatabase(
			int fontID) override {
		return ToRow(_fonts.remoteFontFromDatabase(fontID));
	}
	std::optional<RightBar::RemoteFontRow> remoteFontFromDatabase(
			const QString &name) override {
		return ToRow(_fonts.remoteFontFromDatabase(name));
	}
	void addRemoteFontToDatabase(const RightBar::FontData &data) override {
		// The client takes a pointer to a mutable object, so it gets a copy and the caller's data
		// stays unchanged.
		auto copy = data;
		_fonts.addRemoteFontToDatabase(&copy);
	}
	int addFontToFontDatabase(const QString &path) override {
		return _fonts.addFontToFontDatabase(path);
	}
	QString fontFamilyNameByID(int id) override {
		return _fonts.fontFamilyNameByID(id);
	}
	void downloadFontFile(
			const QString &url,
			const QString &path,
			std::function<void(bool ok)> done,
			std::function<void(qint64 received, qint64 total)> progress) override {
		_fonts.downloadFontFileByProgress(
			url,
			path,
			[=](bool ok, const QFile &file) {
				if (done) {
					// The client's ok is not enough: the file must also have a name and exist on
					// disk, so ok with an unnamed file is reported as false.
					done(ok && !file.fileName().isEmpty() && file.exists());
				}
			},
			std::move(progress),
			false);
	}
	QString fontCoverFolder() override {
		return Data::Font::CoverFolder();
	}
	bool isFontUrlFetchable(const QString &url) override {
		return Data::Font::IsFetchableUrl(url);
	}

private:
	Data::Font _fonts;

};

} // namespace

std::shared_ptr<RightBar::PanelServices> CreateRemoteFontServices() {
	return std::make_shared<RemoteFontServices>();
}

void RequestLabelDetail(
		const QString &name,
		std::function<void(std::optional<Core::Label>)> done) {
	// Both paths below copy finish, and copies of a plain std::function would each be callable.
	// Sharing one through a pointer lets the first call use it up for both.
	const auto shared = std::make_shared<decltype(done)>(std::move(done));
	const auto finish = [=](std::optional<Core::Label> label) {
		// Emptied before the call, so a second finish(), even one made from inside the callback,
		// finds null and does nothing. An empty done is skipped in the same way.
		if (const auto callback = std::exchange(*shared, nullptr)) {
			callback(std::move(label));
		}
	};
	const auto started = Data::Manager::instance()->label().reqLabelDetail(
		std::nullopt,
		name,
		[=](bool ok, const std::optional<Data::Label::Detail> &detail) {
			// A successful reply without a detail also counts as nothing found.
			finish((ok && detail)
				? std::make_optional(Data::Label::ToCoreLabel(*detail))
				: std::nullopt);
		},
		false);
	// A request that did not start still owes the caller an answer. The zero timer gives it from
	// the event loop, after this function has returned, and the application object as context
	// makes it run on that object's thread.
	if (!started) {
		QTimer::singleShot(0, QCoreApplication::instance(), [=] {
			finish(std::nullopt);
		});
	}
}

} // namespace Net
