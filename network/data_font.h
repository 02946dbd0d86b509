#pragma once

#include "Data/data_font_data.h"
#include "database/tables.h"

#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QPixmap>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace Data {

// The client of the back end's font catalogue (categories, font pages,
// fonts by id), the font downloads, and the registration of downloaded
// fonts with the application font database and the table "remote_font".
//
// Records handed to a callback are allocated for the receiver, who owns
// and deletes them. Every request with a callback calls it exactly once
// when the request returns true; a reply that gives no result (refused
// envelope, malformed "data") calls back false. GUI thread; the catalogue
// requests and downloadFontFile, waited for, also serve other threads.
class Font final {
public:
	// One font category.
	struct FontType {
		int fontTypeID = -1;
		QString name;
	};
	using FontData = Data::FontData;

	// The most records taken from one reply: categories, and fonts of a
	// page or of a by-id list (the catalogue's pages hold 99); the rest of
	// a longer list is dropped.
	static constexpr auto kMaxFontTypes = 100;
	static constexpr auto kMaxFontRows = 200;

	// The largest font file that is downloaded or installed.
	static constexpr auto kMaxFontFileSize = qint64(64) * 1024 * 1024;
	// The most faces of a font collection that is installed: each is
	// read and kept as a font of its own (the largest collections of the
	// free fonts hold a few dozen).
	static constexpr auto kMaxCollectionFaces = 64;
	// The files of the font folder that are never fonts.
	static constexpr auto kCacheFileName = "RemoteFontFile";
	static constexpr auto kCoverFolderName = "Cover";

	using TypeListDone = std::function<void(
		bool ok,
		const QList<FontType*> &types)>;
	using FontListDone = std::function<void(
		bool ok,
		const QList<FontData*> &fonts,
		FontType *type)>;
	using FontsDone = std::function<void(
		bool ok,
		const QList<FontData*> &fonts)>;
	using ImageDone = std::function<void(bool ok, const QPixmap &picture)>;
	using FileDone = std::function<void(bool ok, const QFile &file)>;
	using Progress = std::function<void(qint64 received, qint64 total)>;

	[[nodiscard]] static QJsonObject fontDataToQJsonObject(FontData *font);
	// Never null; the cover document goes to the font folder's "Cover".
	[[nodiscard]] static FontData *qJsonObjectToFontData(
		const QJsonObject &object);

	bool requestFontTypeList(TypeListDone done, bool wait);
	// False without a request for a null type.
	bool requestFontList(
		FontListDone done,
		FontType *type,
		int pageNum,
		int pageSize,
		bool wait);
	bool requestFontListByIDList(FontsDone done, const QList<int> &ids, bool wait);
	bool requestFontImage(ImageDone done, const QString &url, bool wait);

	// Both downloads fetch only addresses that IsFetchableUrl allows (else
	// done(false) at once and false, without a request), write a temporary
	// file beside the target and put it in place when the body is
	// complete: a failure leaves the old file and no partial one. Bodies
	// over kMaxFontFileSize (or the plain download's maxBytes) fail while
	// they arrive. spent, when given, gets the bytes the download took:
	// the file's size, or maxBytes when the body was cut.
	bool downloadFontFile(
		FileDone done,
		const QString &url,
		const QString &path,
		bool wait,
		qint64 maxBytes = kMaxFontFileSize,
		qint64 *spent = nullptr);
	// done(true) comes 500 ms after the file is in place.
	bool downloadFontFileByProgress(
		const QString &url,
		const QString &path,
		FileDone done,
		Progress progress,
		bool wait);

	// A single-shot timer of its own that runs fn once and goes away.
	static void createDelayedTimer(int ms, const std::function<void()> &fn);

	// Whether a font file holds at most kMaxCollectionFaces faces.
	[[nodiscard]] static bool FacesWithinBound(const QString &path);
	// Font files are taken only from the font folder, under a plain name
	// that is none of the folder's own files, up to kMaxFontFileSize; from
	// the file's path, else from its bytes. -1 on failure.
	[[nodiscard]] int addFontToFontDatabase(const QString &path);
	[[nodiscard]] QString fontFamilyNameByID(int id);
	[[nodiscard]] QFont loadFontByFontID(int id);
	bool removeFontFromFontDatabase(int id);
	// Whether the family a name stands for (its registered family when the
	// table knows the name) is in the font database.
	[[nodiscard]] bool isFontDatabaseContains(const QString &name);

	// Replaces the row of the font's id; a record whose saved name is no
	// plain file name writes nothing.
	void addRemoteFontToDatabase(FontData *font);
	// Always a row: the stored one (an unsafe saved name read as empty),
	// else id 0 with empty texts; by name, else id 0 with the name as both
	// the font name and the family.
	[[nodiscard]] std::optional<Database::Dao::RemoteFont> remoteFontFromDatabase(
		int fontId);
	[[nodiscard]] std::optional<Database::Dao::RemoteFont> remoteFontFromDatabase(
		const QString &name);
	// The catalogue name of a registered family or a catalogue name; empty
	// when the table knows neither.
	[[nodiscard]] QString remoteFontName(const QString &name);

	// The font folder (ending in "/") and its cover folder.
	[[nodiscard]] static QString FontFolder();
	[[nodiscard]] static QString CoverFolder();
	// https, or http to a loopback host while the back end is one.
	[[nodiscard]] static bool IsFetchableUrl(const QString &url);
	// A saved name that may be stored and installed.
	[[nodiscard]] static bool IsSafeSavedName(const QString &name);

	// The readers of the replies' "data"; nothing when it has the wrong
	// shape.
	[[nodiscard]] static std::optional<QList<FontType*>> ReadTypeList(
		const nlohmann::json &data);
	[[nodiscard]] static std::optional<QList<FontData*>> ReadFontPage(
		const nlohmann::json &data);
	[[nodiscard]] static std::optional<QList<FontData*>> ReadFontsById(
		const nlohmann::json &data);

};

} // namespace Data
