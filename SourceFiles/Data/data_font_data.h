#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace Data {

class Document;

// One remote font: a font of the cloud catalogue, a recently used one
// read back from its file, or a local family.
struct FontData {
	int totalCount = 0;
	int fontID = -1;
	QString fontName;
	int fontTypeID = -1;
	QString fontCoverUrl;
	QString fontResourceUrl;
	QString fontPcCoverUrl;
	QString savedName;
	bool isDownloading = false;
	QString fontDatabaseName;
	std::shared_ptr<Data::Document> cover;
};

// Where the cover pictures of records read back go: the folder, and which
// addresses may be fetched (https only when not given). No folder: no
// covers.
struct FontCovers {
	QString folder;
	std::function<bool(const QString &url)> fetchable;
};

// A record from its object form; missing keys read as 0, false or empty
// (so a missing "fontID" is 0). The cover document is made, and its
// download started, when the covers allow the record's desktop cover.
[[nodiscard]] std::unique_ptr<FontData> FontDataFromJson(
	const QJsonObject &object,
	const FontCovers &covers = {});
// The object form; "isDownloading" is always false, the cover left out.
[[nodiscard]] QJsonObject FontDataToJson(const FontData &data);

} // namespace Data

Q_DECLARE_METATYPE(Data::FontData*)
