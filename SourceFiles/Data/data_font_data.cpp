/*
 * Converts font records from and to JSON. Reading also prepares a cover document when the cover
 * URL and folder allow it; writing leaves the cover out, as it can be made again from the stored
 * URL.
 */
#include "Data/data_font_data.h"

#include "Data/data_document.h"

#include <QtCore/QUrl>

namespace Data {
namespace {

// Takes a number or a decimal string, so 12 and "12" both give 12; anything else, a fractional
// number included, gives 0.
[[nodiscard]] int IntOf(const QJsonObject &object, const char *key) {
	const auto value = object.value(QLatin1String(key));
	if (value.isDouble()) {
		return value.toInt();
	} else if (value.isString()) {
		return value.toString().toInt();
	}
	return 0;
}

[[nodiscard]] QString TextOf(const QJsonObject &object, const char *key) {
	return object.value(QLatin1String(key)).toString();
}

[[nodiscard]] bool IsHttps(const QString &url) {
	const auto parsed = QUrl(url, QUrl::StrictMode);
	return parsed.isValid()
		&& !parsed.host().isEmpty()
		&& (parsed.scheme().compare("https", Qt::CaseInsensitive) == 0);
}

} // namespace

std::unique_ptr<FontData> FontDataFromJson(
		const QJsonObject &object,
		const FontCovers &covers) {
	auto result = std::make_unique<FontData>();
	result->totalCount = IntOf(object, "totalCount");
	result->fontID = IntOf(object, "fontID");
	result->fontName = TextOf(object, "fontName");
	result->fontTypeID = IntOf(object, "fontTypeID");
	result->fontCoverUrl = TextOf(object, "fontCoverUrl");
	result->fontResourceUrl = TextOf(object, "fontResourceUrl");
	result->fontPcCoverUrl = TextOf(object, "fontPcCoverUrl");
	result->savedName = TextOf(object, "savedName");
	result->isDownloading = object.value("isDownloading").toBool();
	result->fontDatabaseName = TextOf(object, "fontDatabaseName");
	const auto &url = result->fontPcCoverUrl;
	// A check given by the caller replaces the HTTPS test entirely rather than adding to it.
	const auto fetchable = covers.fetchable
		? covers.fetchable(url)
		: IsHttps(url);
	// When one of these conditions fails the cover stays null, while the rest of the record is
	// still returned.
	if (!covers.folder.isEmpty() && !url.isEmpty() && fetchable) {
		result->cover = std::make_shared<Data::Document>(
			url,
			covers.folder,
			true);
	}
	return result;
}

QJsonObject FontDataToJson(const FontData &data) {
	// The download flag is written as false whatever the record says, so a record read back does
	// not appear to be downloading.
	return QJsonObject{
		{ "totalCount", data.totalCount },
		{ "fontID", data.fontID },
		{ "fontName", data.fontName },
		{ "fontTypeID", data.fontTypeID },
		{ "fontCoverUrl", data.fontCoverUrl },
		{ "fontResourceUrl", data.fontResourceUrl },
		{ "fontPcCoverUrl", data.fontPcCoverUrl },
		{ "savedName", data.savedName },
		{ "isDownloading", false },
		{ "fontDatabaseName", data.fontDatabaseName },
	};
}

} // namespace Data
