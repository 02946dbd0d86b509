#pragma once

#include "Storage/file_download/file_download.h"
#include "rpl/event_stream.h"

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <memory>

namespace Data {

// A picture at a web address kept as a local file: fetched once through a
// web loader when the file is missing, decoded at a requested size (SVG or
// raster) and cached with the options it was made with. GUI thread.
class Document final {
public:
	Document(const QString &url, const QString &folder, bool autoSave);
	~Document();

	void save(
		const QString &url,
		const QString &folder,
		LoadFromCloudSetting setting,
		bool autoLoading);

	[[nodiscard]] QImage image(
		const QSize &size,
		bool fill,
		int thickness,
		bool asDrawn);

	// A file, or encoded bytes given as Base64 text.
	[[nodiscard]] static QImage loadFromFile(
		const QString &text,
		const QSize &size,
		bool fromFile,
		bool fill,
		int thickness,
		bool asDrawn);

	[[nodiscard]] bool loading() const {
		return _loader != nullptr;
	}
	void finishLoad();
	void destroyLoader();

	[[nodiscard]] std::uint8_t cacheTag() const {
		return kCacheTag;
	}

	[[nodiscard]] const QString &url() const {
		return _url;
	}
	[[nodiscard]] const QString &localPath() const {
		return _localPath;
	}

	// Fires when a picture is ready, or when the download ended without one.
	[[nodiscard]] rpl::producer<> loaded() const {
		return _loaded.events();
	}

	static constexpr auto kCacheTag = std::uint8_t(2);

	// The local file of a URL in a folder; empty for an empty URL.
	[[nodiscard]] static QString LocalPath(
		const QString &folder,
		const QString &url);

private:
	[[nodiscard]] bool localFileReady() const;
	[[nodiscard]] QImage decodeFile() const;
	void downloaded();

	QString _url;
	QString _folder;
	QString _localPath;
	bool _downloadRequested = false;
	QSize _lastSize = QSize(-1, -1);
	std::unique_ptr<FileLoader> _loader;
	QImage _image;
	bool _fill = true;
	int _thickness = 1;
	bool _asDrawn = false;
	rpl::event_stream<> _loaded;

};

} // namespace Data
