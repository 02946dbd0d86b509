/*
 * Fetches the font catalogue and font files over the network, then registers the files with Qt and
 * remembers them in a local table. Catalogue replies pass through the Read functions, which turn
 * JSON into heap records that the callback's receiver owns. File downloads pass through a Sink,
 * which replaces the target once the whole body has been written. A font usually goes from
 * download to addFontToFontDatabase, whose id gives the family name, and then to
 * addRemoteFontToDatabase, which links that family with the catalogue entry for later lookups by
 * either name.
 */
#include "network/data_font.h"

#include "Data/data_key_collect.h"
#include "Data/data_util.h"
#include "base/logs.h"
#include "base/timer.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"
#include "database/database.h"
#include "network/cloud_json.h"
#include "network/data_environment.h"
#include "network/data_manager.h"
#include "network/net_rest_client.h"
#include "panels/panel_services.h"
#include "ui/image/image_gate.h"
#include "ui/image/image_prepare.h"
#include "ui/style/style_basic.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>
#include <QtGui/QFontDatabase>
#include <QtNetwork/QHostAddress>

#include <algorithm>
#include <memory>

namespace Data {
namespace {

using namespace CloudJson;

const KeyCollect Keys;

constexpr auto kDelayedSuccessMs = 500;

[[nodiscard]] Net::Headers FormHeaders() {
	return { { "Content-Type", "application/x-www-form-urlencoded" } };
}

[[nodiscard]] std::string Utf8(const QString &text) {
	return text.toStdString();
}

[[nodiscard]] QString FromUtf8(const std::string &text) {
	return QString::fromStdString(text);
}

// A host name other than "localhost" does not parse as an address, gives a null QHostAddress and
// is refused. Nothing is resolved through DNS here, so a name that merely points to the local
// machine does not count.
[[nodiscard]] bool IsLoopbackHost(const QString &host) {
	if (host.compare("localhost", Qt::CaseInsensitive) == 0) {
		return true;
	}
	const auto address = QHostAddress(host);
	return !address.isNull() && address.isLoopback();
}

// The caller takes over the record. The same total is written into each row, so a receiver can
// read the size of the whole list from any one of them.
[[nodiscard]] FontData *ReadFontRow(const nlohmann::json &row, int total) {
	const auto result = new FontData();
	result->totalCount = total;
	result->fontID = Int(row, Keys.fontId);
	result->fontName = Text(row, Keys.fontName);
	result->fontTypeID = Int(row, Keys.typeId);
	result->fontCoverUrl = Text(row, Keys.coverUrl);
	result->fontResourceUrl = Text(row, Keys.resourceUrl);
	result->fontPcCoverUrl = Text(row, Keys.pcCoverUrl);
	return result;
}

// A stored row with a saved name that may not be used reads without it.
[[nodiscard]] Database::Dao::RemoteFont Checked(Database::Dao::RemoteFont row) {
	if (!Font::IsSafeSavedName(FromUtf8(row.fontSavedName))) {
		// Just the returned copy is changed; the table keeps its text.
		row.fontSavedName.clear();
	}
	return row;
}

// Null while there is no database instance; the callers then act as if no row existed.
[[nodiscard]] Orm::Database *Table() {
	const auto database = Database::Database::instance();
	return database ? database->database() : nullptr;
}

// The text may be the catalogue name or the family the file registered under, as the two can
// differ for one font.
[[nodiscard]] std::optional<Database::Dao::RemoteFont> FindByName(
		const QString &name) {
	const auto database = Table();
	if (!database) {
		return std::nullopt;
	}
	const auto text = Utf8(name);
	return database->getFirstObject<Database::Dao::RemoteFont>(
		Database::kRemoteFontTable,
		(Orm::Column("fontName") == text)
			|| (Orm::Column("fontDatabaseName") == text));
}

// One download into a temporary file beside its target, put in place
// only when the body is complete. Every end reports once.
class Sink final {
public:
	Sink(
		QString path,
		Font::FileDone done,
		qint64 limit = Font::kMaxFontFileSize)
	: _path(std::move(path))
	, _done(std::move(done))
	, _limit(std::min(limit, Font::kMaxFontFileSize)) {
	}

	[[nodiscard]] qint64 limit() const {
		return _limit;
	}

	// False once the download has failed.
	bool write(const QByteArray &block) {
		// Blocks may still arrive after a failure. They are dropped here, so the temporary file is
		// not opened again and the failure is not reported twice.
		if (_ended) {
			return false;
		}
		if (!_file) {
			// QSaveFile writes beside the target and renames on commit, so the old file stays
			// readable during the download. It is opened with the first block, so a request that
			// fails earlier touches no file.
			_file = std::make_unique<QSaveFile>(_path);
			if (!_file->open(QIODevice::WriteOnly)) {
				fail();
				return false;
			}
		}
		// The size is added before the write, so the block that crosses the limit is not written.
		// With a limit of 100, blocks of 60 and 50 bytes fail at the second one, as 110 is above
		// 100.
		_written += block.size();
		if (_written > _limit
			|| _file->write(block) != block.size()) {
			fail();
			return false;
		}
		return true;
	}

	// Puts the file in place; false (and the failure reported) when that
	// did not work.
	bool commit() {
		if (_ended) {
			return false;
		} else if (!_file) {
			// No byte arrived: nothing to put in place.
			fail();
			return false;
		} else if (!_file->commit()) {
			_file = nullptr;
			fail();
			return false;
		}
		_file = nullptr;
		return true;
	}

	// Separate from commit() so that the report can come later than the file, as
	// downloadFontFileByProgress needs. Call it only after commit() returned true.
	void succeed() {
		// The flag is set before the callback runs, so a callback that leads back here cannot
		// cause a second report. The QFile passed on names the target but is not open.
		if (!std::exchange(_ended, true) && _done) {
			_done(true, QFile(_path));
		}
	}

	// Dropping a QSaveFile that was not committed discards its temporary file and leaves the
	// target as it was. Later calls find _ended set and report nothing.
	void fail() {
		// The temporary file goes with the object.
		_file = nullptr;
		if (!std::exchange(_ended, true) && _done) {
			_done(false, QFile());
		}
	}

private:
	QString _path;
	Font::FileDone _done;
	std::unique_ptr<QSaveFile> _file;
	qint64 _limit = 0;
	qint64 _written = 0;
	bool _ended = false;

};

// Puts the callback into shared storage, because the success and the error handler of a request
// both hold it and whichever comes first must use it up for both.
template <typename Callback>
[[nodiscard]] std::shared_ptr<Callback> Once(Callback callback) {
	return std::make_shared<Callback>(std::move(callback));
}

template <typename Callback, typename ...Args>
void Call(const std::shared_ptr<Callback> &callback, Args &&...args) {
	// The callback is taken out before it runs, so a second or nested call finds it empty and does
	// nothing. An empty callback from the caller is skipped the same way.
	if (const auto taken = std::exchange(*callback, nullptr)) {
		taken(std::forward<Args>(args)...);
	}
}

} // namespace

QString Font::FontFolder() {
	// Until the application is launched its settings cannot be asked, so the working folder is
	// used. An empty setting stays empty instead of becoming "/", which would point at the file
	// system root.
	auto result = Core::IsAppLaunched()
		? Core::App().settings().fontFolder()
		: (gWorkingDir + "Korvid/File/Font/");
	if (!result.isEmpty() && !result.endsWith('/')) {
		result += '/';
	}
	return result;
}

QString Font::CoverFolder() {
	const auto folder = FontFolder();
	return folder.isEmpty() ? QString() : (folder + kCoverFolderName);
}

bool Font::IsFetchableUrl(const QString &url) {
	// Strict parsing rejects malformed text instead of repairing it, so what is checked is what
	// the caller passed.
	const auto parsed = QUrl(url, QUrl::StrictMode);
	if (!parsed.isValid() || parsed.host().isEmpty()) {
		return false;
	}
	const auto scheme = parsed.scheme().toLower();
	if (scheme == "https") {
		return true;
	} else if (scheme != "http" || !IsLoopbackHost(parsed.host())) {
		return false;
	}
	// Plain http needs both ends local: the requested host and the back end's own address. A
	// loopback http link is therefore refused while the back end runs on https.
	const auto base = QUrl(baseUrl(), QUrl::StrictMode);
	return (base.scheme().toLower() == "http") && IsLoopbackHost(base.host());
}

// Empty passes because a record without a downloaded file has no saved name yet. Code that needs a
// real file must test for empty itself, as addFontToFontDatabase does.
bool Font::IsSafeSavedName(const QString &name) {
	return name.isEmpty() || RightBar::IsPlainFontFileName(name);
}

QJsonObject Font::fontDataToQJsonObject(FontData *font) {
	return font ? FontDataToJson(*font) : QJsonObject();
}

// The caller owns the returned record and must delete it.
FontData *Font::qJsonObjectToFontData(const QJsonObject &object) {
	return FontDataFromJson(object, {
		.folder = CoverFolder(),
		.fetchable = IsFetchableUrl,
	}).release();
}

// An empty array is a valid answer and gives an empty list, while nullopt means the wrong shape;
// the callers turn the second into a failed request. Of 250 elements the first 100 are kept.
std::optional<QList<Font::FontType*>> Font::ReadTypeList(
		const nlohmann::json &data) {
	if (!data.is_array()) {
		return std::nullopt;
	}
	auto result = QList<FontType*>();
	result.reserve(int(std::min(data.size(), std::size_t(kMaxFontTypes))));
	for (const auto &element : data) {
		if (result.size() >= kMaxFontTypes) {
			break;
		}
		result.push_back(new FontType{
			.fontTypeID = Int(element, Keys.typeId),
			.name = Text(element, Keys.typeName),
		});
	}
	return result;
}

std::optional<QList<FontData*>> Font::ReadFontPage(const nlohmann::json &data) {
	if (!data.is_object()) {
		return std::nullopt;
	}
	const auto rows = data.find(Keys.rows);
	if (rows == data.end() || !rows->is_array()) {
		return std::nullopt;
	}
	// This is the catalogue's total, not the number of rows on this page: a page of 99 rows with a
	// total of 250 puts 250 into each record, which is what paging has to count against.
	const auto total = Int(data, Keys.total);
	auto result = QList<FontData*>();
	result.reserve(int(std::min(rows->size(), std::size_t(kMaxFontRows))));
	for (const auto &row : *rows) {
		if (result.size() >= kMaxFontRows) {
			break;
		}
		result.push_back(ReadFontRow(row, total));
	}
	return result;
}

std::optional<QList<FontData*>> Font::ReadFontsById(const nlohmann::json &data) {
	if (!data.is_array()) {
		return std::nullopt;
	}
	// This reply is a bare array without a total, so the number of records kept stands in for it.
	// An array of 230 gives 200 records, each with a totalCount of 200.
	const auto total = int(std::min(data.size(), std::size_t(kMaxFontRows)));
	auto result = QList<FontData*>();
	result.reserve(total);
	for (const auto &row : data) {
		if (result.size() >= total) {
			break;
		}
		result.push_back(ReadFontRow(row, total));
	}
	return result;
}

bool Font::requestFontTypeList(TypeListDone done, bool wait) {
	const auto callback = Once(std::move(done));
	return Net::RestClient::get(
		Manager::fontTypeListUrl(),
		wait,
		FormHeaders(),
		{ { QString::fromStdString(Keys.adminFlag), "0" } },
		[=](QByteArray body) {
			// Stays empty when parseJson does not call the reader, so a refused reply and a wrong
			// shape both end as ok = false.
			auto types = std::optional<QList<FontType*>>();
			DataUtil::instance()->parseJson(body, [&](const nlohmann::json &data) {
				types = ReadTypeList(data);
			});
			Call(callback, types.has_value(), types.value_or(QList<FontType*>()));
		},
		[=](QNetworkReply::NetworkError) {
			Call(callback, false, QList<FontType*>());
		});
}

bool Font::requestFontList(
		FontListDone done,
		FontType *type,
		int pageNum,
		int pageSize,
		bool wait) {
	// The callback is not called in this case, so the caller has to handle the false result
	// itself.
	if (!type) {
		return false;
	}
	const auto callback = Once(std::move(done));
	return Net::RestClient::get(
		Manager::fontListUrl(),
		wait,
		FormHeaders(),
		{
			{ QString::fromStdString(Keys.typeId), QString::number(type->fontTypeID) },
			{ QString::fromStdString(Keys.pageNum), QString::number(pageNum) },
			{ QString::fromStdString(Keys.pageSize), QString::number(pageSize) },
			{ QString::fromStdString(Keys.adminFlag), "0" },
		},
		[=](QByteArray body) {
			auto fonts = std::optional<QList<FontData*>>();
			DataUtil::instance()->parseJson(body, [&](const nlohmann::json &data) {
				fonts = ReadFontPage(data);
			});
			// The type pointer is handed back as it came, without a copy. The caller must keep the
			// category alive until the callback has run.
			Call(
				callback,
				fonts.has_value(),
				fonts.value_or(QList<FontData*>()),
				type);
		},
		[=](QNetworkReply::NetworkError) {
			Call(callback, false, QList<FontData*>(), type);
		});
}

bool Font::requestFontListByIDList(
		FontsDone done,
		const QList<int> &ids,
		bool wait) {
	// The body as json11 writes it: {"idList": [1, 2]}.
	auto numbers = QStringList();
	numbers.reserve(ids.size());
	for (const auto id : ids) {
		numbers.push_back(QString::number(id));
	}
	// An empty id list still gives a valid body with an empty array, and the request is sent.
	const auto body = QString("{\"%1\": [%2]}").arg(
		QString::fromStdString(Keys.idList),
		numbers.join(", ")).toUtf8();
	const auto callback = Once(std::move(done));
	return Net::RestClient::post(
		Manager::fontListByIDListUrl(),
		body,
		wait,
		{ { "Content-Type", "application/json" } },
		[=](QByteArray reply) {
			auto fonts = std::optional<QList<FontData*>>();
			DataUtil::instance()->parseJson(reply, [&](const nlohmann::json &data) {
				fonts = ReadFontsById(data);
			});
			Call(callback, fonts.has_value(), fonts.value_or(QList<FontData*>()));
		},
		[=](QNetworkReply::NetworkError) {
			Call(callback, false, QList<FontData*>());
		});
}

bool Font::requestFontImage(ImageDone done, const QString &url, bool wait) {
	const auto callback = Once(std::move(done));
	if (!IsFetchableUrl(url)) {
		// Unlike a null type in requestFontList, a refused address is reported through the
		// callback as well as by the result.
		Call(callback, false, QPixmap());
		return false;
	}
	return Net::RestClient::get(
		url,
		wait,
		{},
		{},
		[=](QByteArray body) {
			// Within the budget of every picture from outside.
			const auto picture = QPixmap::fromImage(
				Images::Read({ .content = body }).image);
			// Here ok says that a body arrived, not that it decoded, so the receiver should test
			// the pixmap for null.
			Call(callback, true, picture);
		},
		[=](QNetworkReply::NetworkError) {
			Call(callback, false, QPixmap());
		});
}

bool Font::downloadFontFile(
		FileDone done,
		const QString &url,
		const QString &path,
		bool wait,
		qint64 maxBytes,
		qint64 *spent) {
	const auto sink = std::make_shared<Sink>(path, std::move(done), maxBytes);
	// Read back from the sink, as it may be lower than maxBytes. The same value bounds the request
	// and the sink, so an oversized body is stopped in transit. A used-up budget of 0 fails before
	// any request.
	const auto limit = sink->limit();
	if (!IsFetchableUrl(url) || limit <= 0) {
		sink->fail();
		return false;
	}
	// Only a waited-for download reports what it took.
	const auto taken = wait ? spent : nullptr;
	return Net::RestClient::get(
		url,
		wait,
		{},
		{},
		[=](QByteArray body) {
			// The raw pointer belongs to the caller and is sure to be valid only while the caller
			// waits, which is why it is null for a request that is not waited for.
			if (taken) {
				*taken = body.size();
			}
			// No else branch is needed: a failing write or commit has already reported through the
			// sink.
			if (sink->write(body) && sink->commit()) {
				sink->succeed();
			}
		},
		[=](QNetworkReply::NetworkError error) {
			// A cut body has no known size, so the full limit is charged. With a limit of 1000
			// bytes, a larger file takes 1000 from the caller's budget, and repeated oversized
			// files use it up instead of costing nothing.
			if (taken && error == Net::RestClient::kTooLargeError) {
				*taken = limit;
			}
			sink->fail();
		},
		limit);
}

bool Font::downloadFontFileByProgress(
		const QString &url,
		const QString &path,
		FileDone done,
		Progress progress,
		bool wait) {
	const auto sink = std::make_shared<Sink>(path, std::move(done));
	if (!IsFetchableUrl(url)) {
		sink->fail();
		return false;
	}
	const auto started = Net::RestClient::download(
		url,
		wait,
		[=] {
			// The file is already in place when the delay starts; just the report waits. The
			// timer's function holds the sink, which keeps it alive until then.
			if (sink->commit()) {
				createDelayedTimer(kDelayedSuccessMs, [=] {
					sink->succeed();
				});
			}
		},
		[=](QByteArray block) {
			// The result can be ignored: after a failed write the sink refuses further blocks, and
			// commit() returns false at the end.
			sink->write(block);
		},
		[=](qint64 received, qint64 total) {
			if (progress) {
				progress(received, total);
			}
		},
		[=](QNetworkReply::NetworkError) {
			sink->fail();
		},
		nullptr);
	// A request that did not start may have called no handler, so the failure is reported here. If
	// one did run, the sink ignores this second report.
	if (!started) {
		sink->fail();
	}
	return started;
}

void Font::createDelayedTimer(int ms, const std::function<void()> &fn) {
	// The timer deletes itself after its one call.
	const auto timer = std::make_shared<QPointer<base::Timer>>();
	*timer = new base::Timer([=] {
		if (fn) {
			fn();
		}
		// The lambda needs the pointer of the timer that holds it, which exists only after
		// construction, hence the shared QPointer filled afterwards. deleteLater is used because
		// the timer is still inside its own call.
		if (const auto self = timer->data()) {
			self->deleteLater();
		}
	});
	(*timer)->callOnce(ms);
}

bool Font::FacesWithinBound(const QString &path) {
	auto file = QFile(path);
	if (!file.open(QIODevice::ReadOnly)) {
		return false;
	}
	// A TrueType or OpenType collection: "ttcf", its version, then the
	// count of its faces.
	const auto head = file.read(12);
	// A file without the collection tag, or too short to hold the header, passes as a single font.
	// This checks the face count and does not prove that the file is a font.
	if (head.size() < 12 || !head.startsWith("ttcf")) {
		return true;
	}
	// The count is a big-endian number in bytes 8 to 11: 00 00 00 40 is 64 and passes, 00 00 01 00
	// is 256 and is refused. Unsigned arithmetic keeps a high first byte from turning negative and
	// slipping under the bound.
	const auto count = (quint32(uchar(head[8])) << 24)
		| (quint32(uchar(head[9])) << 16)
		| (quint32(uchar(head[10])) << 8)
		| quint32(uchar(head[11]));
	return count <= quint32(kMaxCollectionFaces);
}

int Font::addFontToFontDatabase(const QString &path) {
	const auto info = QFileInfo(path);
	// Canonical paths resolve links and "..", and are empty for a path that does not exist. A
	// missing font folder is therefore refused, and would otherwise compare equal to other empty
	// paths.
	const auto folder = QFileInfo(FontFolder()).canonicalFilePath();
	// A link out of the folder counts as outside it.
	const auto real = QFileInfo(info.canonicalFilePath());
	// Both the folder that holds the entry and the folder of the file it resolves to must be the
	// font folder. A link placed in the folder that leads to a file elsewhere fails on the last
	// test.
	if (folder.isEmpty()
		|| !IsSafeSavedName(info.fileName())
		|| info.fileName().isEmpty()
		|| !info.isFile()
		|| info.size() > kMaxFontFileSize
		|| info.absoluteDir().canonicalPath() != folder
		|| real.absolutePath() != folder) {
		return -1;
	}
	// Done before the file is read in full, since a small file can declare a very large number of
	// faces.
	if (!FacesWithinBound(info.absoluteFilePath())) {
		LOG(("Font: a collection of more than %1 faces is not installed."
			).arg(kMaxCollectionFaces));
		return -1;
	}
	// Added once the decoder process added it and drew its families.
	const auto bytes = Images::ReadPictureFile(
		info.absoluteFilePath(),
		std::min<std::int64_t>(kMaxFontFileSize, Images::kFontMaxFileBytes));
	return Images::AddCheckedFont(bytes);
}

QString Font::fontFamilyNameByID(int id) {
	// Qt gives an empty list for an unknown id, and value(0) turns that into an empty string. For
	// a collection this is just the first family.
	return QFontDatabase::applicationFontFamilies(id).value(0);
}

QFont Font::loadFontByFontID(int id) {
	const auto family = fontFamilyNameByID(id);
	if (!family.isEmpty()) {
		return QFont(family, -1, -1, false);
	}
	// An id without a family falls back to the interface font, or to Qt's default while the style
	// is not set up yet.
	return st::normalFont ? QFont(static_cast<const QFont&>(st::normalFont)) : QFont();
}

bool Font::removeFontFromFontDatabase(int id) {
	return QFontDatabase::removeApplicationFont(id);
}

bool Font::isFontDatabaseContains(const QString &name) {
	// An unknown name comes back as its own family, so fonts that were not downloaded through the
	// catalogue can be found too.
	const auto row = remoteFontFromDatabase(name);
	const auto registered = row ? FromUtf8(row->fontDatabaseName) : QString();
	const auto family = registered.isEmpty() ? name : registered;
	const auto database = QFontDatabase();
	return database.families().contains(family, Qt::CaseSensitive)
		|| database.hasFamily(family);
}

void Font::addRemoteFontToDatabase(FontData *font) {
	if (!font || !IsSafeSavedName(font->savedName)) {
		return;
	}
	if (const auto database = Table()) {
		database->insertOrReplaceObject(
			Database::Dao::RemoteFont(
				font->fontID,
				font->fontName,
				font->savedName,
				font->fontDatabaseName,
				font->fontResourceUrl),
			Database::kRemoteFontTable);
	}
}

std::optional<Database::Dao::RemoteFont> Font::remoteFontFromDatabase(
		int fontId) {
	const auto database = Table();
	const auto row = database
		? database->getFirstObject<Database::Dao::RemoteFont>(
			Database::kRemoteFontTable,
			Orm::Column("fontID") == fontId)
		: std::nullopt;
	// The optional is filled even on a miss, so test the row's id and not the optional.
	return row ? Checked(*row) : Database::Dao::RemoteFont();
}

std::optional<Database::Dao::RemoteFont> Font::remoteFontFromDatabase(
		const QString &name) {
	if (const auto row = FindByName(name)) {
		return Checked(*row);
	}
	auto result = Database::Dao::RemoteFont();
	// Using the name as its own family lets callers treat an ordinary installed font like a
	// registered one.
	result.fontName = result.fontDatabaseName = Utf8(name);
	return result;
}

QString Font::remoteFontName(const QString &name) {
	// Reads the table directly, because remoteFontFromDatabase would echo an unknown name and hide
	// the miss.
	const auto row = FindByName(name);
	return row ? FromUtf8(row->fontName) : QString();
}

} // namespace Data
