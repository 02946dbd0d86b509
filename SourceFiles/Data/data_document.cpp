/*
 * Keeps the picture of a web address as a local file together with one image decoded from it.
 * image() answers from the cached image, decodes the file, or starts a download through save();
 * when that ends, downloaded() stores the bytes and decodes them. The size and look of the latest
 * request are remembered, so a picture that arrives later is decoded the way it was last asked
 * for. At most one loader is held, and starting a new download drops the former one.
 */
#include "Data/data_document.h"

#include "Data/data_file_name.h"
#include "Storage/file_download/web_load_manager.h"
#include "base/algorithm.h"
#include "ui/image/image_gate.h"
#include "ui/image/image_prepare.h"
#include "util/image_util.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstdint>

namespace Data {
namespace {

[[nodiscard]] bool IsSvgPath(const QString &path) {
	return path.toLower().endsWith(".svg");
}

// Downloaded bytes are judged by content, not by name. The last test finds an svg element behind a
// leading comment or doctype; anything starting with an XML declaration counts as SVG.
[[nodiscard]] bool IsSvgBytes(const QByteArray &bytes) {
	const auto trimmed = bytes.trimmed();
	return trimmed.startsWith("<svg")
		|| trimmed.startsWith("<?xml")
		|| bytes.contains("<svg");
}

// Pictures come from outside: within the budget of every picture from
// outside, judged by what the data really holds.
[[nodiscard]] QImage ReadRaster(const QByteArray &bytes) {
	return Images::Read({ .content = bytes }).image;
}

} // namespace

Document::Document(const QString &url, const QString &folder, bool autoSave)
: _url(url)
, _folder(folder)
, _localPath(LocalPath(folder, url)) {
	if (autoSave) {
		// Marks the request, so image() does not start a second download.
		_downloadRequested = true;
		save(_url, _folder, LoadFromCloudOrLocal, true);
	}
}

Document::~Document() {
	destroyLoader();
}

QString Document::LocalPath(const QString &folder, const QString &url) {
	const auto name = SafeFileName(url);
	return name.isEmpty() ? QString() : (folder + '/' + name);
}

bool Document::localFileReady() const {
	if (_localPath.isEmpty()) {
		return false;
	}
	const auto info = QFileInfo(_localPath);
	// An empty file counts as missing, so it is fetched again.
	return info.isFile() && info.size() > 0;
}

QImage Document::decodeFile() const {
	return loadFromFile(_localPath, _lastSize, true, _fill, _thickness, _asDrawn);
}

void Document::save(
		const QString &url,
		const QString &folder,
		LoadFromCloudSetting setting,
		bool autoLoading) {
	if (!QDir(folder).exists()) {
		QDir().mkpath(folder);
	}
	_localPath = LocalPath(folder, url);
	// With the file in place, the loaded event fires before save() returns. During construction
	// with autoSave nobody can be subscribed yet, so that event reaches no one.
	if (localFileReady()) {
		_image = decodeFile();
		destroyLoader();
		_loaded.fire({});
		return;
	}
	if (url.isEmpty()) {
		// Nothing to download: the download ends at once without a picture.
		destroyLoader();
		_loaded.fire({});
		return;
	}
	destroyLoader();
	_loader = std::make_unique<webFileLoader>(
		url,
		folder,
		setting,
		autoLoading,
		kCacheTag);
	// The subscription lives in the loader's own lifetime, so the raw pointer stays valid for its
	// callbacks. It is set up before start(), so no early notification is missed.
	const auto loader = _loader.get();
	loader->lifetime().add(loader->updates().start([](rpl::empty_value) {
	}, [=, this](const FileLoader::Error &) {
		finishLoad();
		_loaded.fire({});
	}, [=, this] {
		if (!loader->wasCancelled()) {
			downloaded();
		}
	}));
	loader->start();
}

void Document::downloaded() {
	// Taken before finishLoad(), which destroys the loader.
	const auto bytes = _loader->loadedBytes();
	const auto folder = QFileInfo(_localPath).absolutePath();
	if (!QDir(folder).exists()) {
		QDir().mkpath(folder);
	}
	auto file = QFile(_localPath);
	if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
		file.write(bytes);
		file.close();
	}
	// Decodes the bytes themselves, so a picture can be shown even if the file could not be
	// written. They go as Base64 because loadFromFile() takes text; the file is tried only if this
	// fails.
	_image = loadFromFile(
		QString::fromLatin1(bytes.toBase64()),
		_lastSize,
		false,
		_fill,
		_thickness,
		_asDrawn);
	if (_image.isNull()) {
		_image = decodeFile();
	}
	if (!_image.isNull()) {
		finishLoad();
		_loaded.fire({});
	}
}

QImage Document::image(
		const QSize &size,
		bool fill,
		int thickness,
		bool asDrawn) {
	const auto valid = (size.width() > 0 && size.height() > 0);
	// For a picture neither filled nor as drawn, any new valid size means decoding again.
	// Otherwise a cached picture serves all sizes it covers: 100x100 serves 80x80, but a request
	// for 120x80 decodes again.
	const auto changed = !fill
		&& !asDrawn
		&& valid
		&& (size != _lastSize);
	if (!_image.isNull()
		&& fill == _fill
		&& thickness == _thickness
		&& asDrawn == _asDrawn
		&& !changed) {
		if (!valid
			|| (_image.width() >= size.width()
				&& _image.height() >= size.height())) {
			return _image;
		}
	}
	// An invalid size keeps the last valid one for decoding.
	if (valid) {
		_lastSize = size;
	}
	_fill = fill;
	_thickness = thickness;
	_asDrawn = asDrawn;
	if (localFileReady()) {
		// The flag is not cleared again, so image() starts at most one download per document.
		// Until that ends, callers get the previous picture, null at first.
		_image = decodeFile();
	} else if (!_downloadRequested && !_url.isEmpty()) {
		_downloadRequested = true;
		save(_url, _folder, LoadFromCloudOrLocal, true);
	}
	return _image;
}

QImage Document::loadFromFile(
		const QString &text,
		const QSize &size,
		bool fromFile,
		bool fill,
		int thickness,
		bool asDrawn) {
	if (text.isEmpty()) {
		return QImage();
	}
	if (fromFile) {
		if (IsSvgPath(text)) {
			return Util::ImageUtil::svgToQImage(
				text,
				size,
				true,
				fill,
				thickness,
				asDrawn);
		}
		return ReadRaster(Images::ReadPictureFile(text, Images::kReadMaxFileSize));
	}
	const auto bytes = QByteArray::fromBase64(text.toLatin1());
	if (IsSvgBytes(bytes)) {
		return Util::ImageUtil::svgToQImage(
			QString::fromUtf8(bytes),
			size,
			false,
			fill,
			thickness,
			asDrawn);
	}
	return ReadRaster(bytes);
}

void Document::finishLoad() {
	destroyLoader();
}

void Document::destroyLoader() {
	// The member is emptied first, so loading() is already false and a nested call finds nothing
	// to destroy.
	if (const auto loader = base::take(_loader)) {
		// Its last notification, from this cancel, changes nothing here.
		loader->lifetime().destroy();
		if (!loader->finished()) {
			loader->cancel();
		}
	}
}

} // namespace Data
