/*
 * Shows, converts, paints and saves the picture elements of a label. A record is resolved to a
 * file, a download, its Base64 copy or the placeholder, and the cost told by the file's headers is
 * weighed against the document's PictureBudget. While a ComingPictures exists, new file pictures
 * start as the placeholder and DocumentPictures reads them on workers; otherwise the constructor
 * reads at once, helped by ReadDocumentPictures if that ran before. In the end showImageData puts
 * the picture in, takeBudget charges for it and contrastConvert derives its printed look.
 */
#include "Graphics/Item/item_image.h"

#include "Data/DataImage/data_image.h"
#include "Data/DataImage/sticker.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_picture_reads.h"
#include "Graphics/graphics_picture_refusal.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Storage/storage.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"
#include "crl/crl_async.h"
#include "crl/crl_time.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"
#include "ui/image/image_gate.h"
#include "ui/image/image_prepare.h"
#include "ui/image/image_process.h"
#include "ui/style/style_core_scale.h"
#include "util/dither_helper.h"
#include "util/image_util.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtCore/QFutureWatcher>
#include <QtCore/QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <algorithm>
#include <utility>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace Graphics::Item {
namespace {

// The "type" of a record whose picture comes from a file. The record constructor takes any other
// number as a sticker.
constexpr auto kLocalKind = 0;
constexpr auto kStickerKind = 2;
// The four corner handles.
constexpr auto kParts = 165;
constexpr auto kMinThickness = 1;
constexpr auto kMaxThickness = 10;
constexpr auto kShowBesideElement = 2;
// Hex digits kept of a SHA-256, which has 64: half of the hash names a file.
constexpr auto kHashLength = 32;

// The document whose picture elements are made now, shown as the
// placeholder until their pictures come.
thread_local DocumentPictures *MakingDocument = nullptr;

// Not null while a ComingPictures lives on this thread. An element made then registers with that
// document instead of reading its picture itself.
[[nodiscard]] DocumentPictures *ComingTo() {
	return MakingDocument;
}

void DocumentPicturesAdd(
	DocumentPictures *document,
	Image *element,
	QSize box,
	QString look);

// Callbacks set by SetImageServices. One left unset makes the helpers below fall back to the
// running application.
[[nodiscard]] ImageServices &Services() {
	static auto result = ImageServices();
	return result;
}

// Canonical paths of the files picked by the user. Paths are added but not taken out, so a picked
// file stays readable until the process ends.
[[nodiscard]] QSet<QString> &Chosen() {
	static auto result = QSet<QString>();
	return result;
}

// An element's rect is larger than its picture by this much, half of it on each side. Code that
// turns a record's size into a rect adds it, and code that needs the picture's own size takes it
// off again.
[[nodiscard]] double Handle() {
	return Base::stretchSize().width();
}

[[nodiscard]] int InitSide() {
	return CurrentScene()
		? Base::getInitHeight()
		: st::defaultImageItem.defaultHeight;
}

// The launch test stands first because Core::App() is asked only when there is an application.
// Storage is used only after this holds.
[[nodiscard]] bool Running() {
	return Core::IsAppLaunched() && Core::App().storage();
}

// canonicalFilePath() resolves links and ".." but is empty for a file that does not exist. Such a
// path, a download's target for example, is compared in its cleaned form instead.
[[nodiscard]] QString Canonical(const QString &path) {
	const auto canonical = QFileInfo(path).canonicalFilePath();
	return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

// The slash added to the folder keeps a neighbour out: /a/Label2/x.png starts with /a/Label but
// not with /a/Label/. An empty folder holds nothing, as it would otherwise be turned into a real
// one.
[[nodiscard]] bool Inside(const QString &path, const QString &folder) {
	if (folder.isEmpty()) {
		return false;
	}
	auto root = Canonical(folder);
	if (!root.endsWith('/')) {
		root += '/';
	}
	return Canonical(path).startsWith(root);
}

[[nodiscard]] QString LabelFolder() {
	if (const auto &custom = Services().labelFolder) {
		return custom();
	} else if (Core::IsAppLaunched()) {
		return Core::App().settings().labelFolder();
	}
	return gWorkingDir + "Korvid/File/Label/";
}

[[nodiscard]] QString DownloadFolder() {
	if (const auto &custom = Services().downloadFolder) {
		return custom();
	}
	return Data::Image().stickersSavePath();
}

[[nodiscard]] QStringList RecentPaths() {
	if (const auto &custom = Services().recentPaths) {
		return custom();
	} else if (!Running()) {
		// Without storage there is no list of recent pictures to ask.
		return {};
	}
	auto result = QStringList();
	for (const auto &image : Storage::instance().getRecentImages()) {
		if (image && !image->isSticker()) {
			result.push_back(image->localPath());
		}
	}
	return result;
}

void PushRecent(const std::shared_ptr<Data::Image> &image) {
	if (const auto &custom = Services().pushRecent) {
		custom(image);
	} else if (Running()) {
		auto recent = std::shared_ptr<Storage::RecentImage>(image);
		Storage::instance().pushRecentImage(recent);
	}
}

using Probed = PictureBudgetScope::Probed;

// Why a picture file is not read, judged by what it really holds (None
// when it is read, Unknown when no such file is there), and its size.
[[nodiscard]] Probed ProbeFile(const QString &path) {
	// The size is checked before the file is read, so a huge file is not loaded into memory just
	// to be refused.
	if (Images::PictureFileTooLarge(path, Images::kReadMaxFileSize)) {
		return { .refusal = Images::PictureRefusal::TooLarge };
	}
	const auto bytes = Images::ReadPictureFile(path, Images::kReadMaxFileSize);
	// A file that is missing, empty or cannot be opened ends here, since no bytes come back for
	// it.
	if (bytes.isEmpty()) {
		return { .refusal = Images::PictureRefusal::Unknown };
	}
	const auto probe = Images::ProbePicture(bytes);
	return { .refusal = probe.refusal, .size = probe.size };
}

// A file as read: its place, size and time of change.
[[nodiscard]] QString FileKey(const QString &path) {
	// A file overwritten in place gets another key through its size or time, so neither a kept
	// probe nor a shared picture of the old content is used for the new one.
	const auto info = QFileInfo(path);
	return Canonical(path)
		+ '\n' + QString::number(info.size())
		+ '\n' + QString::number(info.lastModified().toMSecsSinceEpoch());
}

// The same file is judged once while a document opens.
[[nodiscard]] Probed KeptFileProbe(const QString &path) {
	const auto key = FileKey(path);
	if (const auto kept = PictureBudgetScope::KeptProbe(key)) {
		return *kept;
	}
	const auto result = ProbeFile(path);
	PictureBudgetScope::KeepProbe(key, result);
	return result;
}

// A picture file within the budget of pictures from outside.
[[nodiscard]] bool LoadsAsImage(const QString &path) {
	return KeptFileProbe(path).refusal == Images::PictureRefusal::None;
}

// Callers count an SVG's cost as 0, meaning unknown until it is drawn. The path is lowered first,
// so .SVG matches too.
[[nodiscard]] bool IsSvgPath(const QString &path) {
	return path.toLower().endsWith(QLatin1String(".svg"));
}

// The most pixels a picture of this size is read as to fit the box: its
// own size when it fits, else the box's share of it (a side one more, as
// a reader that shrinks in steps may round), whichever way its metadata
// turns it, and no more than a picture holds. Zero when unknown.
[[nodiscard]] std::int64_t PredictedPixels(QSize own, QSize box) {
	if (!own.isValid() || own.isEmpty()) {
		return 0;
	}
	const auto boxed = box.isValid() && !box.isEmpty();
	// For a picture of 4000x3000 and a box of 800x300, the scaled size is 400x300, taken as
	// 401x300 = 120300 pixels. Turned to 3000x4000 it gives 226x300 = 67800, so the larger 120300
	// is the prediction. The box and the own size cap the added pixel.
	const auto fit = [&](QSize size) {
		if (boxed && (size.width() > box.width() || size.height() > box.height())) {
			const auto scaled = size.scaled(box, Qt::KeepAspectRatio);
			size = QSize(
				std::min({ scaled.width() + 1, box.width(), size.width() }),
				std::min({ scaled.height() + 1, box.height(), size.height() }));
		}
		// One side is widened before multiplying, as the product of two int sides could overflow.
		return std::int64_t(size.width()) * size.height();
	};
	return std::min(
		std::max(fit(own), fit(own.transposed())),
		Images::kPictureMaxPixels);
}

// What a picture read from a document and its copy converted for
// printing are counted as in its budget: four bytes a pixel each.
[[nodiscard]] std::int64_t PredictedBytes(std::int64_t pixels) {
	return pixels * 4;
}

// Why a label's Base64 copy of a picture is not read.
[[nodiscard]] Images::PictureRefusal Base64Refusal(const QString &base64) {
	// Goes through the checks of RestoreBase64In again to find a reason, because that function
	// tells a failure only by an empty path. Four characters carry three bytes, so a text of 4000
	// characters counts as 3000 bytes.
	if (std::int64_t(base64.size()) / 4 * 3 > Images::kReadMaxFileSize) {
		return Images::PictureRefusal::TooLarge;
	}
	const auto bytes = QByteArray::fromBase64(base64.toLatin1());
	return bytes.isEmpty()
		? Images::PictureRefusal::Damaged
		: Images::PictureRefused(bytes);
}

// The dots a picture of this size in the editor's units covers on the
// label printer: it is read no larger.
[[nodiscard]] QSize PrintedBox(double width, double height) {
	constexpr auto kMaxSide = 1'000'000.;
	// With a printer of twice the editor's resolution, a side of 50.3 becomes 100.6 and is rounded
	// up to 101 dots. The lower clamp keeps a zero or negative side from giving an empty box,
	// which would mean no limit, and the upper one keeps the value within an int.
	const auto scale = double(LabelPrinterDpi()) / Scene::kEditorDpi;
	const auto side = [&](double value) {
		return int(std::ceil(std::clamp(value * scale, 1., kMaxSide)));
	};
	return QSize(side(width), side(height));
}

[[nodiscard]] QString Hashed(const QByteArray &bytes) {
	// The same bytes give the same name, so a picture restored twice or an address fetched twice
	// lands in one file.
	return QString::fromLatin1(QCryptographicHash::hash(
		bytes,
		QCryptographicHash::Sha256).toHex().left(kHashLength));
}

// The placeholder's picture, read once for every element that shows it.
[[nodiscard]] const QImage &PlaceholderPicture() {
	static const auto result = Images::Read({
		.path = QString(Image::kPlaceholder),
	}).image;
	return result;
}

[[nodiscard]] std::shared_ptr<Data::Image> Placeholder() {
	// A new object is made for each caller although the pixels are shared. contrastConvert
	// replaces the cached picture of the object an element shows, and comingShown() tells objects
	// apart by their pointer, so one common object would mix up the elements.
	auto result = std::make_shared<Data::Image>(QString(Image::kPlaceholder));
	result->setCachedImage(PlaceholderPicture());
	return result;
}

[[nodiscard]] bool IsPlaceholder(const Data::Image &image) {
	return !image.isSticker()
		&& (image.localPath() == QLatin1String(Image::kPlaceholder));
}

[[nodiscard]] QImage Converted(const QImage &source, int contrast, int filter) {
	// The contrast step is applied whatever the filter is; any filter other than 0 adds the
	// threshold step to its result. That is why the keys for a look hold just 0 or 1 for the
	// filter.
	auto picture = source.convertToFormat(QImage::Format_ARGB32);
	picture.setDevicePixelRatio(source.devicePixelRatio());
	auto result = Util::DitherHelper::grayscaleWithContrast(picture, contrast);
	if (filter != 0 && !result.isNull()) {
		result = Util::DitherHelper::printThresholdImage(result, contrast, true);
	}
	return result;
}

// The placeholder converted for a look, shared by the elements showing it.
[[nodiscard]] QImage ConvertedPlaceholder(int contrast, int filter) {
	constexpr auto kKeptLooks = 4;
	// Holds at most four looks: a fifth one clears the map before it is stored. Filters 1 and 2
	// share an entry, as the key keeps only whether the filter is 0. The map has no lock, so it
	// has to stay on one thread.
	static auto kept = std::map<std::pair<int, bool>, QImage>();
	const auto key = std::make_pair(contrast, filter != 0);
	if (const auto i = kept.find(key); i != kept.end()) {
		return i->second;
	} else if (kept.size() >= kKeptLooks) {
		kept.clear();
	}
	return kept[key] = Converted(PlaceholderPicture(), contrast, filter);
}

} // namespace

void SetImageServices(ImageServices services) {
	Services() = std::move(services);
}

void RememberChosenImage(const QString &path) {
	// Paths of built-in resources begin with ":/" and are let through by IsReadableImagePath
	// anyway, so they need no entry.
	if (!path.isEmpty() && !path.startsWith(QLatin1String(":/"))) {
		Chosen().insert(Canonical(path));
	}
}

bool IsReadableImagePath(const QString &path) {
	// A record may name any path on the disk, so a file is read only from the working, label and
	// download folders, or when the user picked it or it is among the recent pictures. The
	// comparison uses canonical paths, so an existing link counts by the file it points to.
	if (path.isEmpty()) {
		return false;
	} else if (path.startsWith(QLatin1String(":/"))) {
		return true;
	}
	if (Inside(path, gWorkingDir)
		|| Inside(path, LabelFolder())
		|| Inside(path, DownloadFolder())) {
		return true;
	}
	const auto canonical = Canonical(path);
	if (Chosen().contains(canonical)) {
		return true;
	}
	for (const auto &recent : RecentPaths()) {
		if (!recent.isEmpty() && Canonical(recent) == canonical) {
			return true;
		}
	}
	return false;
}

namespace {

// The label folder's file of the Base64 picture's content; on any thread.
[[nodiscard]] QString RestoreBase64In(const QString &base64, QString folder) {
	// The decoded size is known from the text before decoding.
	if (std::int64_t(base64.size()) / 4 * 3 > Images::kReadMaxFileSize) {
		return QString();
	}
	// fromBase64 skips characters outside its alphabet instead of failing, so broken text may
	// still give bytes. PictureFits below judges those bytes before anything is written.
	const auto bytes = QByteArray::fromBase64(base64.toLatin1());
	if (bytes.isEmpty()) {
		return QString();
	}
	if (!Images::PictureFits(bytes)) {
		return QString();
	}
	// An empty folder has to stop here, or the slash added below would turn it into the root
	// folder.
	if (folder.isEmpty()) {
		return QString();
	} else if (!folder.endsWith('/')) {
		folder += '/';
	}
	QDir().mkpath(folder);
	// The name comes from the content, so records with the same copy share one file. The suffix is
	// .png whatever format the bytes have.
	const auto path = folder + Hashed(bytes) + ".png";
	auto existing = QFile(path);
	// A file with the right name may still hold other bytes, so the content is compared, the size
	// first as the cheaper test. Leaving an equal file alone also keeps its time of change, and
	// with it the FileKey under which probes and pictures are shared.
	if (existing.size() == bytes.size() && existing.open(QIODevice::ReadOnly)) {
		if (existing.readAll() == bytes) {
			return path;
		}
		existing.close();
	}
	// QSaveFile writes beside the target and renames on commit, so another worker restoring the
	// same picture does not meet a half-written file. A failure on the way gives an empty path.
	auto file = QSaveFile(path);
	if (!file.open(QIODevice::WriteOnly)
		|| file.write(bytes) != bytes.size()
		|| !file.commit()) {
		return QString();
	}
	return path;
}

} // namespace

QString Image::RestoreBase64(const QString &base64) {
	return RestoreBase64In(base64, LabelFolder());
}

QString Image::DownloadPath(const QString &url) {
	// The name depends on the address alone, so a picture fetched once is found again without the
	// network. The suffix is taken without the query: an address ending in photo.JPG?w=2 gives
	// jpg.
	auto suffix = QFileInfo(QUrl(url).fileName()).suffix().toLower();
	const auto plain = std::all_of(suffix.begin(), suffix.end(), [](QChar ch) {
		return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
	});
	// The suffix comes from outside and becomes part of a file name, so one with other characters
	// than a-z and 0-9, or longer than five, is dropped. A kept one still lets IsSvgPath recognize
	// a downloaded SVG.
	if (!plain || suffix.size() > 5) {
		suffix.clear();
	}
	return DownloadFolder()
		+ '/'
		+ Hashed(url.toUtf8())
		+ (suffix.isEmpty() ? QString() : ('.' + suffix));
}

namespace {

// The file a picture element's record reads (the placeholder for none),
// why the file it names is not read, and the address to fetch when the
// picture is still to come.
[[nodiscard]] QString RecordPath(
		const QString &data,
		const nlohmann::json &element,
		Images::PictureRefusal &refusal,
		QString &download) {
	// Three results are possible: a file with no refusal, the placeholder with an address's target
	// in download, or the placeholder with the reason in refusal, if there is one. Both outputs
	// are reset first, so callers need not clear them.
	refusal = Images::PictureRefusal::None;
	download = QString();
	auto path = data;
	if (path.startsWith(QLatin1String("http"))) {
		const auto local = Image::DownloadPath(path);
		if (LoadsAsImage(local)) {
			path = local;
		} else if (path.startsWith(QLatin1String("https://"))) {
			// Shown as the placeholder until the picture is in.
			download = local;
			// Returns before the Base64 copy is looked at: for an https address the fetch is
			// preferred to the copy in the record.
			return QString(Image::kPlaceholder);
		} else {
			// Pictures are fetched over https only.
			path = QString();
		}
	}
	if (IsReadableImagePath(path)) {
		// A file that does not exist leaves refusal at None, so the reason found for the Base64
		// copy below can take its place.
		const auto why = KeptFileProbe(path).refusal;
		if (why == Images::PictureRefusal::None) {
			return path;
		} else if (QFileInfo(path).isFile()) {
			// There, but not read: unless the copy is read, told why.
			refusal = why;
		}
	}
	if (const auto base64 = Json::OptionalString(element, "base64Data");
			base64 && !base64->isEmpty()) {
		// A copy that can be read clears the refusal of the named file. If it cannot, the file's
		// own reason stays and the copy's is used only where there was none.
		const auto restored = Image::RestoreBase64(*base64);
		if (!restored.isEmpty() && LoadsAsImage(restored)) {
			refusal = Images::PictureRefusal::None;
			return restored;
		} else if (refusal == Images::PictureRefusal::None) {
			refusal = Base64Refusal(*base64);
		}
	}
	return QString(Image::kPlaceholder);
}

// Elements of the same picture at the same size share it.
[[nodiscard]] QString SharedKeyOf(const QString &fileKey, QSize box) {
	// The box is part of the key because it decides how many pixels are decoded: one file in boxes
	// of 800x300 and 400x150 makes two pictures.
	return fileKey
		+ '\n' + QString::number(box.width())
		+ 'x' + QString::number(box.height());
}

[[nodiscard]] QString SharedKey(const QString &path, QSize box) {
	return SharedKeyOf(FileKey(path), box);
}

// What a document's record names for a picture, with what only the GUI
// thread tells of it.
struct RecordSource {
	QString data;
	std::string base64;
	// The file it names (its download for an address), and whether it
	// may be read.
	QString local;
	// Found before the record goes to a worker, because IsReadableImagePath looks at the settings,
	// the picked files and the recent list.
	bool readable = false;
	QString labelFolder;
};

// The file a record reads, as RecordPath finds it; on any thread.
struct Resolved {
	QString path;
	Images::PictureRefusal refusal = Images::PictureRefusal::None;
	// Set only together with the placeholder as path: where the picture of an https address is to
	// be saved.
	QString download;
	// The picture's own size from its headers, and its file as read.
	QSize size;
	// Empty when the path is the placeholder, which is not shared through the budget's scope.
	QString fileKey;
};

[[nodiscard]] Resolved Resolve(const RecordSource &source) {
	// Takes the same decisions as RecordPath, in the same order, but asks neither settings nor the
	// budget's scope, so it can run on a worker. A change to one has to be made in the other, or a
	// document would show different pictures depending on how it is opened. The local map keeps a
	// file from being probed twice.
	auto probes = std::map<QString, Probed>();
	const auto probe = [&](const QString &path) {
		const auto i = probes.find(path);
		return (i != probes.end())
			? i->second
			: probes.emplace(path, ProbeFile(path)).first->second;
	};
	auto result = Resolved();
	// Fills in the outer result and returns a copy of it. Clearing the refusal matters when the
	// Base64 copy is read after the named file was refused.
	const auto found = [&](const QString &path) {
		result.path = path;
		result.refusal = Images::PictureRefusal::None;
		result.size = probe(path).size;
		result.fileKey = FileKey(path);
		return result;
	};
	auto path = source.local;
	if (source.data.startsWith(QLatin1String("http"))) {
		// A download that is not there yet probes as Unknown, which counts as not readable and
		// leads to the fetch.
		if (probe(source.local).refusal != Images::PictureRefusal::None) {
			if (source.data.startsWith(QLatin1String("https://"))) {
				result.path = QString(Image::kPlaceholder);
				result.download = source.local;
				return result;
			}
			// An empty path skips the named file, which leaves the Base64 copy or the placeholder.
			path = QString();
		}
	}
	if (!path.isEmpty() && source.readable) {
		const auto why = probe(path).refusal;
		if (why == Images::PictureRefusal::None) {
			return found(path);
		} else if (QFileInfo(path).isFile()) {
			result.refusal = why;
		}
	}
	if (!source.base64.empty()) {
		const auto base64 = QString::fromStdString(source.base64);
		const auto restored = RestoreBase64In(base64, source.labelFolder);
		if (!restored.isEmpty()
			&& probe(restored).refusal == Images::PictureRefusal::None) {
			return found(restored);
		} else if (result.refusal == Images::PictureRefusal::None) {
			result.refusal = Base64Refusal(base64);
		}
	}
	result.path = QString(Image::kPlaceholder);
	return result;
}

// A picture of a document as an element reads it (an SVG drawn at its
// own size); on any thread.
[[nodiscard]] PictureReads::Picture ReadElementPicture(
		const QString &path,
		QSize box) {
	auto image = Data::Image(path);
	image.localImage()->setDecodeBox(box);
	auto result = PictureReads::Picture();
	result.image = image.image(QSize(-1, -1));
	result.refusal = image.refusal();
	return result;
}

} // namespace

void ReadDocumentPictures(const nlohmann::json &records) {
	// Works ahead of the constructors: collects the picture records, probes their files in
	// parallel, predicts what they will take of the budget and starts reading those that fit. A
	// picture left out here is no loss, as its element then reads it itself. Without a budget
	// there is no scope to hand the reads to.
	const auto budget = PictureBudgetScope::Current();
	if (!budget || !records.is_array()) {
		return;
	}
	struct Entry {
		// Points into the caller's records, so it is valid during this call only.
		const nlohmann::json *record = nullptr;
		QString data;
		QSize box;
		QString look;
	};
	// The picture elements as the scene makes them, in order, up to the
	// first whose record it would not read whole.
	auto entries = std::vector<Entry>();
	for (const auto &record : records) {
		if (!record.is_object()) {
			continue;
		}
		const auto type = Json::Find(record, "type");
		if (!type
			|| !type->is_number()
			|| Json::OptionalBool(record, "isMirrorSelected").value_or(false)
			|| Json::RequiredInt(record, "type") != kLocalKind) {
			continue;
		}
		// Stands for the required numbers of the constructor. After the test below the Required
		// reads are made on values known to be there with the right type.
		const auto number = [&](const char *key) {
			const auto value = Json::Find(record, key);
			return value && value->is_number();
		};
		const auto locked = Json::Find(record, "locked");
		const auto data = Json::Find(record, "data");
		if (!number("x") || !number("y") || !number("width") || !number("height")
			|| !number("zIndex") || !number("rotationAngle")
			|| !locked || !locked->is_boolean()
			|| !data || !data->is_string()) {
			break;
		}
		// A missing or zero contrast means the default and a missing filter counts as 1. The
		// record constructor builds its look string in the same way for DocumentPictures.
		const auto contrast = Json::OptionalInt(record, "contrast").value_or(0);
		const auto filter = Json::OptionalInt(record, "filterType").value_or(1);
		entries.push_back({
			.record = &record,
			.data = Json::RequiredString(record, "data"),
			.box = PrintedBox(
				Json::RequiredNumber(record, "width"),
				Json::RequiredNumber(record, "height")),
			.look = QString::number(contrast ? contrast : Image::kDefaultContrast)
				+ '/' + QString::number(filter != 0 ? 1 : 0),
		});
	}
	if (entries.empty()) {
		return;
	}
	// Shared, because the budget's scope keeps the reads after this function returns.
	const auto reads = std::make_shared<PictureReads>(
		Images::Outside::CurrentSettings().processes);

	// The files they name, judged side by side.
	auto files = std::vector<std::pair<QString, QString>>();
	auto named = std::set<QString>();
	for (const auto &entry : entries) {
		const auto path = entry.data.startsWith(QLatin1String("http"))
			? Image::DownloadPath(entry.data)
			: entry.data;
		if (!IsReadableImagePath(path) || !QFileInfo(path).isFile()) {
			continue;
		}
		// One file named by several elements is probed once, and one already judged in this scope
		// is not probed again.
		const auto key = FileKey(path);
		if (!PictureBudgetScope::KeptProbe(key) && named.insert(key).second) {
			files.emplace_back(key, path);
		}
	}
	// Sized before the jobs start, so each job writes to its own slot and the vector does not
	// move. No lock is needed for that.
	auto probed = std::vector<Probed>(files.size());
	for (auto i = std::size_t(); i != files.size(); ++i) {
		reads->add([&probed, i, path = files[i].second] {
			probed[i] = ProbeFile(path);
		});
	}
	// The jobs refer to the local vector, so they have to be over before it is read here or goes
	// out of scope.
	reads->waitAll();
	for (auto i = std::size_t(); i != files.size(); ++i) {
		PictureBudgetScope::KeepProbe(files[i].first, probed[i]);
	}

	// What the elements will hold of the budget, from the pictures'
	// headers, as they take it in turn; those within it are read.
	auto left = budget->left();
	// Pictures already counted by file and box, and below them the converted copies by look. The
	// running total is an estimate; the budget itself is charged when the elements hold their
	// pictures.
	auto pictures = std::set<QString>();
	auto looks = std::set<QString>();
	for (const auto &entry : entries) {
		auto refusal = Images::PictureRefusal::None;
		auto download = QString();
		// The address to fetch is ignored here, as the element starts its own download when it is
		// made.
		const auto path = RecordPath(entry.data, *entry.record, refusal, download);
		if (path == QLatin1String(Image::kPlaceholder)) {
			continue;
		}
		const auto pixels = IsSvgPath(path)
			? 0
			: PredictedPixels(KeptFileProbe(path).size, entry.box);
		// An SVG stops the reading ahead as well. What is left for the elements after it depends
		// on its real cost, so nothing beyond this point can be planned.
		if (pixels <= 0) {
			// Its cost is known once it is read.
			break;
		}
		const auto key = SharedKey(path, entry.box);
		const auto look = key + '\n' + entry.look;
		const auto bytes = PredictedBytes(pixels);
		const auto shared = pictures.contains(key);
		// A new picture needs room for itself and its converted copy. With 12 MB left and 4 MB a
		// picture, the first element takes 8 and leaves 4. A second one with the same picture and
		// look passes the test and takes nothing; one with another contrast takes the last 4 for
		// its own copy.
		if ((shared ? 0 : bytes) + bytes > left) {
			continue;
		}
		if (!shared) {
			pictures.insert(key);
			left -= bytes;
			// Path and box are captured by value, as the job may run after this loop has moved on.
			// The element later asks for the result by the same key.
			reads->addPicture(key, [path, box = entry.box] {
				auto result = PictureReads::Picture();
				result.image = Data::ProccessImage::ReadPicture(
					path,
					box,
					result.refusal);
				return result;
			});
		}
		if (looks.insert(look).second) {
			left -= bytes;
		}
	}
	// From here on a record constructor finds its picture through PictureBudgetScope::Reads().
	PictureBudgetScope::SetReads(reads);
}

namespace {

// A document of this many pictures tells how far their reads are, once
// they take this long, this often.
constexpr auto kProgressPictures = 20;
constexpr auto kProgressAfter = crl::time(2000);
constexpr auto kProgressEvery = 500;
// Longer than the time between two updates, so the count does not vanish while the reads go on.
constexpr auto kProgressShownMs = 1500;

} // namespace

// Brings the pictures of one document into elements that already show the placeholder. Elements
// are added in document order, start() sends the records to workers, plan() shares out the budget
// in that order, and place(), finish() or placeLast() gives each element its final look. The state
// has no lock, so everything but the jobs on the workers belongs to one thread. The object deletes
// itself when the last entry is done.
class DocumentPictures final : public QObject {
public:
	// The owner is the Qt parent: if it goes first, this object goes with it and its reads are
	// cancelled.
	explicit DocumentPictures(QObject *owner);
	~DocumentPictures();

	void add(Image *element, QSize box, QString look);
	void name(Image *element, const QString &name);
	void start();

private:
	// One for each distinct pair of data and Base64 text, however many elements use it. resolved
	// stays empty until the worker's answer is in.
	struct Source {
		RecordSource record;
		std::optional<Resolved> resolved;
	};
	// An entry goes from Waiting to Reading or Last and then to Done, or straight to Done when
	// there is nothing to read for it. Each step to Done raises _done once.
	enum class Stage {
		Waiting,
		Reading,
		Last,
		Done,
	};
	struct Entry {
		// The user may delete the element while its picture is read, so the pointer has to be
		// tested before each use.
		QPointer<Image> element;
		std::size_t source = 0;
		QSize box;
		QString look;
		QString name;
		// The key into _reads, and the one under which the picture is kept for other elements.
		QString shared;
		// Counted in pixels, not bytes; 0 when the cost is not known beforehand.
		std::int64_t predicted = 0;
		Stage stage = Stage::Waiting;
	};
	// One read serves the elements that show the same file in the same box.
	struct Read {
		QString path;
		QSize box;
		std::int64_t predicted = 0;
		// Empty until the read is over; an entry planned after that is placed at once.
		std::optional<PictureReads::Picture> picture;
		std::vector<std::size_t> entries;
		// Set by the first element that takes the picture, which is the one judged by the
		// predicted cost.
		bool placedOne = false;
	};

	void resolved(std::size_t source, Resolved result);
	void plan();
	void readDone(const QString &shared);
	void place(std::size_t index);
	void finish(std::size_t index);
	void placeLast();
	void showProgress();
	void checkDone();

	// Filled by add() alone, so an index into it stays valid for the jobs that start() posts.
	std::vector<Source> _sources;
	std::map<std::pair<QString, std::string>, std::size_t> _sourceIndices;
	std::vector<Entry> _entries;
	std::map<QString, Read> _reads;
	std::set<QString> _looks;
	// Entries before this index have been judged. It moves forward over resolved sources only.
	std::size_t _planned = 0;
	// The predicted rest of the budget, lowered by plan(). The real one in _budget is charged as
	// the elements take their pictures.
	std::int64_t _left = 0;
	// The entries from the first whose cost is known only once it is
	// read: one at a time, in order, after the others.
	std::optional<std::size_t> _lastFrom;
	// The next entry for placeLast(). It moves on after an entry is settled, not when its read
	// starts.
	std::size_t _lastNext = 0;
	bool _lastReading = false;
	std::size_t _done = 0;
	// Kept so that the document's scope can be entered again when reads end, long after the call
	// that opened the document.
	std::shared_ptr<PictureBudgetScope::State> _scope;
	std::shared_ptr<PictureBudget> _budget;
	std::unique_ptr<PictureReads> _workers;
	// Held until the last picture is in place; made only when the application runs.
	std::unique_ptr<Core::DocumentOpening> _opening;
	std::unique_ptr<QTimer> _progress;
	crl::time _started = 0;
	bool _finished = false;

};

// Takes the scope and the budget current at this moment, so it has to be made while the document's
// PictureBudgetScope is in place.
DocumentPictures::DocumentPictures(QObject *owner)
: QObject(owner)
, _scope(PictureBudgetScope::CurrentState())
, _budget(PictureBudgetScope::Current()) {
	if (Core::IsAppLaunched()) {
		_opening = std::make_unique<Core::DocumentOpening>();
	}
}

DocumentPictures::~DocumentPictures() {
	// The posted callbacks refer to this object, so they are cancelled before it goes.
	if (const auto workers = _workers.release()) {
		workers->cancel();
		// The reads under way end on a pool thread, not on this one.
		crl::async([owned = std::shared_ptr<PictureReads>(workers)] {});
	}
}

// The element must have its _coming filled in already. The order of the calls is the order in
// which the elements get their share of the budget.
void DocumentPictures::add(Image *element, QSize box, QString look) {
	const auto &coming = *element->_coming;
	const auto key = std::make_pair(coming.data, coming.base64);
	auto i = _sourceIndices.find(key);
	if (i == _sourceIndices.end()) {
		auto record = RecordSource{
			.data = coming.data,
			.base64 = coming.base64,
		};
		i = _sourceIndices.emplace(key, _sources.size()).first;
		_sources.push_back({ .record = std::move(record) });
	}
	_entries.push_back({
		.element = element,
		.source = i->second,
		.box = box,
		.look = std::move(look),
	});
}

void DocumentPictures::name(Image *element, const QString &name) {
	// Searched from the end, because the element just made is usually the one to be named. An
	// element that was not added, such as a sticker, is passed over.
	for (auto i = _entries.rbegin(); i != _entries.rend(); ++i) {
		if (i->element == element) {
			i->name = name;
			return;
		}
	}
}

void DocumentPictures::start() {
	if (_entries.empty() || !_budget) {
		for (auto i = std::size_t(); i != _entries.size(); ++i) {
			finish(i);
		}
		_finished = true;
		_opening = nullptr;
		// Deleted later rather than now, as the caller is still using the object.
		deleteLater();
		return;
	}
	_left = _budget->left();
	_started = crl::now();
	_workers = std::make_unique<PictureReads>(
		Images::Outside::CurrentSettings().processes);
	// Read once here for the workers, which must not ask the settings.
	const auto labelFolder = LabelFolder();
	for (auto i = std::size_t(); i != _sources.size(); ++i) {
		auto &record = _sources[i].record;
		record.local = record.data.startsWith(QLatin1String("http"))
			? Image::DownloadPath(record.data)
			: record.data;
		record.readable = IsReadableImagePath(record.local);
		record.labelFolder = labelFolder;
		// The job writes the result and the callback takes it after the job, so the two do not
		// touch it at the same time. The record is copied into the job to keep the worker away
		// from _sources.
		const auto result = std::make_shared<Resolved>();
		_workers->post([=, record = record] {
			*result = Resolve(record);
		}, [=, this] {
			resolved(i, std::move(*result));
		});
	}
	if (int(_entries.size()) >= kProgressPictures) {
		_progress = std::make_unique<QTimer>();
		_progress->setInterval(kProgressEvery);
		connect(_progress.get(), &QTimer::timeout, this, [=, this] {
			showProgress();
		});
		_progress->start();
	}
}

void DocumentPictures::resolved(std::size_t source, Resolved result) {
	// Answers come in any order; plan() puts them back into the order of the document.
	_sources[source].resolved = std::move(result);
	plan();
}

// What the elements will hold of the budget, from the pictures' headers,
// as they take it in turn; those within it are read.
void DocumentPictures::plan() {
	// Stops at the first entry without an answer, so the budget does not depend on which worker is
	// faster. If the sources of entries 0 and 2 are known, only entry 0 is planned; when that of
	// entry 1 comes, 1 and 2 follow in one go.
	while (_planned < _entries.size()) {
		const auto index = _planned;
		auto &entry = _entries[index];
		const auto &source = _sources[entry.source];
		if (!source.resolved) {
			break;
		}
		++_planned;
		// After an entry of unknown cost the rest cannot be weighed ahead, so the later entries
		// queue behind it.
		if (_lastFrom) {
			entry.stage = Stage::Last;
			continue;
		}
		const auto &resolved = *source.resolved;
		// Also the way for a picture still to be fetched: finish() passes its download on to the
		// element.
		if (!entry.element
			|| resolved.path == QLatin1String(Image::kPlaceholder)) {
			finish(index);
			continue;
		}
		const auto pixels = IsSvgPath(resolved.path)
			? 0
			: PredictedPixels(resolved.size, entry.box);
		if (pixels <= 0) {
			// Its cost is known once it is read.
			_lastFrom = index;
			_lastNext = index;
			entry.stage = Stage::Last;
			continue;
		}
		const auto shared = SharedKeyOf(resolved.fileKey, entry.box);
		const auto bytes = PredictedBytes(pixels);
		const auto known = _reads.contains(shared);
		// The same test as in ReadDocumentPictures: room for the converted copy, and for the
		// picture itself unless an earlier entry has counted it.
		if ((known ? 0 : bytes) + bytes > _left) {
			finish(index);
			continue;
		}
		entry.shared = shared;
		entry.predicted = pixels;
		entry.stage = Stage::Reading;
		if (!known) {
			_left -= bytes;
			auto &read = _reads[shared];
			read.path = resolved.path;
			read.box = entry.box;
			read.predicted = pixels;
			const auto result = std::make_shared<PictureReads::Picture>();
			_workers->post([=, path = resolved.path, box = entry.box] {
				*result = ReadElementPicture(path, box);
			}, [=, this] {
				_reads[shared].picture = std::move(*result);
				readDone(shared);
			});
		}
		if (_looks.insert(shared + '\n' + entry.look).second) {
			_left -= bytes;
		}
		auto &read = _reads[shared];
		read.entries.push_back(index);
		// The read ended before this entry was planned, so readDone() has run without it and will
		// not come again.
		if (read.picture) {
			place(index);
		}
	}
	checkDone();
}

void DocumentPictures::readDone(const QString &shared) {
	const auto &read = _reads[shared];
	// Walks a copy of the list, so a change to it while elements are updated cannot upset the
	// loop.
	for (const auto index : std::vector<std::size_t>(read.entries)) {
		if (_entries[index].stage == Stage::Reading) {
			place(index);
		}
	}
	checkDone();
}

void DocumentPictures::place(std::size_t index) {
	auto &entry = _entries[index];
	auto &read = _reads[entry.shared];
	const auto element = entry.element.data();
	if (!element || !read.picture) {
		finish(index);
		return;
	}
	// Enters the document's scope again, so that what the element keeps or looks up is shared
	// within this document.
	const auto scope = PictureBudgetScope(_scope);
	const auto budget = PictureBudgetScope::Current();
	// The first of the picture's elements to take it was judged by the
	// size its headers tell; the others share what it holds.
	const auto first = !std::exchange(read.placedOne, true);
	// The plan was an estimate, so the real budget is asked once more before the first element
	// takes the picture, for the picture and its converted copy. Later elements are judged in
	// takeBudget, which charges nothing for a picture already held.
	const auto overBudget = first
		&& budget
		&& !budget->fits(2 * PredictedBytes(entry.predicted));
	element->placeComing({
		.path = read.path,
		.box = read.box,
		.shared = entry.shared,
		.picture = read.picture->image,
		.refusal = read.picture->refusal,
		.predicted = overBudget ? 0 : entry.predicted,
		.read = true,
		.overBudget = overBudget,
	});
	entry.stage = Stage::Done;
	++_done;
}

// Puts the element's final look in place without a picture: a file not
// read, or past the budget.
void DocumentPictures::finish(std::size_t index) {
	auto &entry = _entries[index];
	// Without this an entry settled twice would raise _done twice and end the document too early.
	if (entry.stage == Stage::Done) {
		return;
	}
	entry.stage = Stage::Done;
	++_done;
	const auto element = entry.element.data();
	if (!element) {
		return;
	}
	const auto &source = _sources[entry.source];
	auto placed = Image::Placed{ .path = QString(Image::kPlaceholder) };
	// A path other than the placeholder means the file could be read, so the budget is what kept
	// it out.
	if (source.resolved) {
		placed.refusal = source.resolved->refusal;
		placed.download = source.resolved->download;
		placed.overBudget = (source.resolved->path
			!= QLatin1String(Image::kPlaceholder));
	}
	const auto scope = PictureBudgetScope(_scope);
	element->placeComing(placed);
}

// The pictures whose cost is known once read: one at a time, in order,
// each taking its share of the budget as it is put in place.
void DocumentPictures::placeLast() {
	// One read at a time: the next may start only when the last has taken its real share, since
	// its cost was not known before.
	if (!_lastFrom || _lastReading) {
		return;
	}
	// Entries not planned yet have no resolved source. They are reached by a later checkDone(),
	// once plan() has passed them.
	while (_lastNext < _planned) {
		const auto index = _lastNext;
		auto &entry = _entries[index];
		const auto &resolved = *_sources[entry.source].resolved;
		const auto element = entry.element.data();
		if (!element || resolved.path == QLatin1String(Image::kPlaceholder)) {
			++_lastNext;
			finish(index);
			continue;
		}
		entry.shared = SharedKeyOf(resolved.fileKey, entry.box);
		entry.predicted = IsSvgPath(resolved.path)
			? 0
			: PredictedPixels(resolved.size, entry.box);
		{
			// The scope ends with this block, before the read is posted; the callback enters it
			// anew.
			const auto scope = PictureBudgetScope(_scope);
			const auto budget = PictureBudgetScope::Current();
			const auto kept = PictureBudgetScope::Kept(entry.shared);
			// A picture kept from an earlier element needs no read. Otherwise a predicted cost has
			// to fit first, while a cost of 0, as for an SVG, is read in any case and judged by
			// takeBudget afterwards.
			if (!kept
				&& entry.predicted > 0
				&& budget
				&& !budget->fits(2 * PredictedBytes(entry.predicted))) {
				++_lastNext;
				finish(index);
				continue;
			} else if (kept) {
				++_lastNext;
				element->placeComing({
					.path = resolved.path,
					.box = entry.box,
					.shared = entry.shared,
					.picture = *kept,
					.predicted = entry.predicted,
					.read = true,
				});
				entry.stage = Stage::Done;
				++_done;
				continue;
			}
		}
		_lastReading = true;
		const auto result = std::make_shared<PictureReads::Picture>();
		_workers->post([=, path = resolved.path, box = entry.box] {
			*result = ReadElementPicture(path, box);
		}, [=, this] {
			// Cleared before checkDone(), which calls placeLast() for the next entry; left set, it
			// would stop the queue here.
			_lastReading = false;
			++_lastNext;
			auto &last = _entries[index];
			const auto shown = last.element.data();
			if (shown && last.stage != Stage::Done) {
				const auto scope = PictureBudgetScope(_scope);
				shown->placeComing({
					.path = resolved.path,
					.box = last.box,
					.shared = last.shared,
					.picture = std::move(result->image),
					.refusal = result->refusal,
					.predicted = last.predicted,
					.read = true,
				});
			}
			// The entry counts as done even if its element is gone, or the document would wait for
			// it forever.
			if (last.stage != Stage::Done) {
				last.stage = Stage::Done;
				++_done;
			}
			checkDone();
		});
		return;
	}
}

void DocumentPictures::showProgress() {
	// A document that opens quickly shows no count at all.
	if (crl::now() - _started < kProgressAfter) {
		return;
	}
	ShowToast(
		Lang::details::Current(lng_label_pictures_reading
		).arg(int(_done)
		).arg(int(_entries.size())),
		Ui::Toast::Normal,
		kProgressShownMs);
}

void DocumentPictures::checkDone() {
	if (_finished) {
		return;
	}
	// The entries of unknown cost wait until those before them are done, so that these have taken
	// their share first. An entry not planned yet is still Waiting and holds them back too.
	const auto others = _lastFrom ? *_lastFrom : _entries.size();
	auto waiting = false;
	for (auto i = std::size_t(); i != others; ++i) {
		if (_entries[i].stage != Stage::Done) {
			waiting = true;
			break;
		}
	}
	if (!waiting && _lastFrom) {
		placeLast();
	}
	// Tested after placeLast(), as that may settle entries without a read and so finish the
	// document in this very call.
	if (_done < _entries.size()) {
		return;
	}
	_finished = true;
	_progress = nullptr;
	auto refused = std::vector<RefusedPicture>();
	// The reasons are gathered into one message at the end. Elements deleted meanwhile or left
	// without a name are not listed.
	for (const auto &entry : _entries) {
		if (entry.element
			&& !entry.name.isEmpty()
			&& !entry.element->refusedWhy().isEmpty()) {
			refused.push_back({ entry.name, entry.element->refusedWhy() });
		}
	}
	if (!refused.empty()) {
		ShowToast(RefusedPicturesText(refused), Ui::Toast::Warning, 6000);
	}
	_opening = nullptr;
	deleteLater();
}

namespace {

void DocumentPicturesAdd(
		DocumentPictures *document,
		Image *element,
		QSize box,
		QString look) {
	document->add(element, box, std::move(look));
}

} // namespace

// The document has to exist before it is put into MakingDocument, so _document must be set before
// _previous. Keeping the previous one allows such objects to be nested.
ComingPictures::ComingPictures(QObject *owner)
: _document(new DocumentPictures(owner))
, _previous(std::exchange(MakingDocument, _document)) {
}

ComingPictures::~ComingPictures() {
	// The earlier document is put back before the reads start, so elements made from now on do not
	// join one that is already under way.
	MakingDocument = _previous;
	_document->start();
}

void ComingPictures::name(Image *element, const QString &name) {
	_document->name(element, name);
}

Image::Image(
	const QPointF &position,
	std::shared_ptr<Graphics::Template> header,
	QGraphicsItem *parent)
: Base(parent, false)
, _header(std::move(header)) {
	init();
	const auto &st = st::defaultImageItem;
	const auto side = std::min(InitSide(), st.defaultHeight);
	setRect(QRectF(0., 0., side + Handle(), side + Handle()), false);
	setPos(position);
	// Placed on a document: its pictures are charged to the document's.
	_budget = PictureBudgetScope::Current();
	// Sized by the placeholder, as keepSize is false, and not added to the recent pictures.
	updateImageData(Placeholder(), false, false);
}

Image::Image(
	const nlohmann::json &element,
	std::shared_ptr<Graphics::Template> header,
	float ratio,
	QGraphicsItem *parent,
	bool printRendering)
: Base(parent, false)
, _header(std::move(header))
, _printRendering(printRendering) {
	// Subscribes to rect changes before there is a picture; readAgainIfLarger() returns at once
	// while _imageData is null.
	init();
	setZValue(ReadZIndex(element, ZBand::Image));
	const auto width = Json::RequiredNumber(element, "width");
	const auto height = Json::RequiredNumber(element, "height");
	setRect(
		QRectF(0., 0., width * ratio + Handle(), height * ratio + Handle()),
		false);
	// The rect carries half a handle on each side, so the element starts that much earlier. With a
	// ratio of 2 and a handle of 10, an x of 50 gives 95 and a width of 100 gives 210, which puts
	// the picture itself at 100 with a width of 200.
	const auto half = int(Handle()) / 2;
	const auto x = Json::RequiredNumber(element, "x");
	const auto y = Json::RequiredNumber(element, "y");
	setPos(x * ratio - half, y * ratio - half);

	if (const auto filter = Json::OptionalInt(element, "filterType")) {
		_filterType = *filter;
	}
	if (const auto contrast = Json::OptionalInt(element, "contrast")) {
		// A zero in the record stands for the default contrast.
		_contrast = (*contrast == 0) ? kDefaultContrast : *contrast;
	}
	if (const auto keep = Json::OptionalBool(element, "isAspectRatio")) {
		_isAspectRatio = *keep;
	}
	if (const auto thickness = Json::OptionalInt(element, "thickness")) {
		_thickness = std::clamp(*thickness, kMinThickness, kMaxThickness);
	}
	if (const auto fill = Json::OptionalBool(element, "isFill")) {
		_isFill = *fill;
	}
	const auto type = Json::RequiredInt(element, "type");
	if (type != kLocalKind) {
		const auto typeIds = Json::OptionalString(element, "typeIds").value_or(
			Json::OptionalString(element, "typeId").value_or(QString()));
		// Read again as the sticker record keeps them.
		if (element.contains("isFill")) {
			_isFill = Json::OptionalBool(element, "isFill").value_or(false);
		}
		if (element.contains("isAspectRatio")) {
			_isAspectRatio = Json::OptionalBool(element, "isAspectRatio").value_or(false);
		}
		const auto url = Json::RequiredString(element, "data");
		const auto id = Json::RequiredInt(element, "stickerId");
		auto sticker = std::make_shared<RightBar::Sticker::Sticker>(
			id,
			typeIds,
			QString(),
			url,
			_isAspectRatio,
			_isFill,
			_thickness);
		// The element's flags and thickness have to be read by now, as updateImageData builds the
		// sticker it shows from them.
		updateImageData(std::make_shared<Data::Image>(std::move(sticker)), false, true);
	} else if (const auto document = ComingTo(); document && !_printRendering) {
		// Shown as the placeholder until its picture comes.
		_budget = PictureBudgetScope::Current();
		// Filled in before DocumentPicturesAdd, which reads the record's data and Base64 text from
		// it. An element for print rendering does not come this way, since the placeholder could
		// get printed in place of its picture.
		_coming = std::make_unique<Coming>();
		_coming->data = Json::RequiredString(element, "data");
		if (const auto base64 = element.find("base64Data");
				base64 != element.end() && base64->is_string()) {
			_coming->base64 = base64->get<std::string>();
		}
		// The same object is held as the coming picture and as the one shown. As long as the two
		// are equal, comingShown() knows that the user has not chosen another.
		_coming->image = Placeholder();
		updateImageData(_coming->image, false, true);
		const auto contrast = Json::OptionalInt(element, "contrast").value_or(0);
		const auto filter = Json::OptionalInt(element, "filterType").value_or(1);
		DocumentPicturesAdd(
			document,
			this,
			PrintedBox(width, height),
			QString::number(contrast ? contrast : kDefaultContrast)
				+ '/' + QString::number(filter != 0 ? 1 : 0));
	} else {
		const auto data = Json::RequiredString(element, "data");
		_budget = PictureBudgetScope::Current();
		auto refusal = Images::PictureRefusal::None;
		const auto path = localPathForRecord(data, element, refusal);
		auto image = (path == QLatin1String(kPlaceholder))
			? Placeholder()
			: std::make_shared<Data::Image>(path);
		auto shared = QString();
		auto overBudget = false;
		if (!IsPlaceholder(*image)) {
			const auto box = PrintedBox(width, height);
			// Set before the picture is asked for, so it is decoded for the printed size and not
			// at its full one.
			image->localImage()->setDecodeBox(box);
			shared = SharedKey(path, box);
			// Its cost is known from its headers: a picture past the
			// budget is not read.
			_nextPredicted = IsSvgPath(path)
				? 0
				: PredictedPixels(KeptFileProbe(path).size, box);
			if (const auto kept = PictureBudgetScope::Kept(shared)) {
				image->setCachedImage(*kept);
			} else if (_nextPredicted > 0) {
				const auto reads = PictureBudgetScope::Reads();
				// Asked for twice the picture's bytes, for the picture and its converted copy.
				// When they do not fit, the file is not decoded and the prediction is cleared, as
				// the placeholder costs nothing.
				if (_budget && !_budget->fits(2 * PredictedBytes(_nextPredicted))) {
					overBudget = true;
					_nextPredicted = 0;
					image = Placeholder();
				} else if (auto read = reads ? reads->takePicture(shared) : std::nullopt) {
					// Hands over the picture read ahead, so that it is not read from the file
					// again below.
					image->localImage()->cache()->setRead(
						std::move(read->image),
						read->refusal);
				}
			}
		}
		updateImageData(std::move(image), false, true);
		// takeBudget may have put the placeholder in instead, which must not be kept under the
		// file's key. What is kept is the picture before its conversion.
		if (!shared.isEmpty() && !IsPlaceholder(*_imageData)) {
			PictureBudgetScope::Keep(shared, _blackgroundImage);
		}
		// Set after updateImageData, which clears the reason. One given by takeBudget is left in
		// place.
		if (overBudget) {
			_refusedWhy = PictureOverBudgetText();
		} else if (_refusedWhy.isEmpty()) {
			_refusedWhy = PictureRefusalText(refusal);
		}
	}
	// Comes last because updateImageData does nothing on a locked element: with the lock applied
	// earlier, the picture would not get in.
	ApplyLockRotationAndMirror(*this, element);
}

Image::~Image() {
	// Gives back the element's share, or the document would stay charged for a picture it no
	// longer shows.
	giveBudget();
}

void Image::init() {
	setAcceptHoverEvents(true);
	setAcceptedMouseButtons(Qt::LeftButton);
	rectChanges(
	) | rpl::start_with_next([this](QRectF) {
		readAgainIfLarger();
	}, lifetime());
}

bool Image::readingAgain() const {
	return _readingAgain;
}

bool Image::pictureComing() const {
	return _coming != nullptr;
}

// False as soon as another picture is put in, although the read may still be under way and
// pictureComing() still true.
bool Image::comingShown() const {
	return _coming && (_imageData == _coming->image);
}

void Image::placeComing(const Placed &placed) {
	if (!_coming) {
		return;
	}
	// Moved out before the picture is shown, so that comingShown() is false and the proportions
	// come from the real picture. A second call then returns at once.
	const auto coming = std::move(_coming);
	const auto shown = (_imageData == coming->image);
	if (placed.path == QLatin1String(kPlaceholder) || placed.overBudget) {
		// It stays the placeholder, told why.
		if (shown) {
			if (!placed.download.isEmpty()) {
				// The fetch starts only if the element still shows the placeholder; a picture the
				// user chose meanwhile is left alone.
				startDownload(coming->data, placed.download);
			}
			_refusedWhy = placed.overBudget
				? PictureOverBudgetText()
				: PictureRefusalText(placed.refusal);
		}
		return;
	}
	// The picture comes into the object shown, and into an undo step that
	// holds it since the user put another in its place.
	auto local = Data::LocalImage(placed.path);
	local.setDecodeBox(placed.box);
	coming->image->setData(&local);
	if (placed.read) {
		coming->image->localImage()->cache()->setRead(
			placed.picture,
			placed.refusal);
	}
	if (!shown) {
		return;
	}
	// Taken up by the next showImageData, which resets it to 0.
	_nextPredicted = placed.predicted;
	// updateImageData would return here, as the object is the one already shown and the element
	// may be locked. The size stays, nothing is added to the recent pictures and a mirror partner
	// is not touched.
	showImageData(coming->image, false, true, false);
	if (!placed.shared.isEmpty() && !IsPlaceholder(*_imageData)) {
		PictureBudgetScope::Keep(placed.shared, _blackgroundImage);
	}
	if (_refusedWhy.isEmpty()) {
		_refusedWhy = PictureRefusalText(placed.refusal);
	}
}

void Image::readAgainIfLarger() {
	if (_printRendering
		|| !_imageData
		|| _imageData->isSticker()
		|| IsPlaceholder(*_imageData)
		|| _blackgroundImage.isNull()) {
		return;
	}
	const auto read = _imageData->localImage()->decodeBox();
	if (!read.isValid() || read.isEmpty()) {
		// Read at its own size.
		return;
	}
	const auto bounds = rect();
	// The box grows only: a picture read for 400x300 on an element that now needs 600x200 gets a
	// box of 600x300.
	const auto box = PrintedBox(
		bounds.width() - Handle(),
		bounds.height() - Handle()).expandedTo(read);
	// A picture shrunk to fit its box reaches at least one of the box's sides. If it is smaller on
	// both, the file has no more pixels to give.
	if (box == read
		|| (_blackgroundImage.width() < read.width()
			&& _blackgroundImage.height() < read.height())) {
		// Not larger, or the picture is smaller than its box was.
		return;
	}
	// One read runs at a time. While the user drags a corner the newest box replaces the one
	// waiting.
	if (_readingAgain) {
		_readAgainWanted = box;
		return;
	}
	readAgain(box);
}

void Image::readAgain(QSize box) {
	using Watcher = QFutureWatcher<QImage>;
	_readingAgain = true;
	_readAgainWanted = QSize();
	const auto path = _imageData->localPath();
	// showImageData raises this number, so a result that belongs to a picture replaced meanwhile
	// is dropped.
	const auto generation = _pictureGeneration;
	// A child of the element: it goes with it, so its callback does not reach a deleted element.
	const auto watcher = new Watcher(this);
	connect(watcher, &Watcher::finished, this, [=, this] {
		watcher->deleteLater();
		_readingAgain = false;
		if (generation != _pictureGeneration
			|| !_imageData
			|| _imageData->isSticker()
			|| _imageData->localPath() != path) {
			return;
		}
		const auto future = watcher->future();
		// The future may hold no result, and asking for one would then fail.
		if (future.resultCount() > 0) {
			takeReadAgain(box, future.result());
		}
		// The waiting box just tells that the rect changed again; readAgainIfLarger() works out
		// the box anew and may find that nothing more is needed.
		if (const auto wanted = std::exchange(_readAgainWanted, QSize());
				wanted.isValid()) {
			readAgainIfLarger();
		}
	});
	// Works on copies of the path and the box alone, so the job may outlast the element.
	watcher->setFuture(QtConcurrent::run([=] {
		auto refusal = Images::PictureRefusal::None;
		return Data::ProccessImage::ReadPicture(path, box, refusal);
	}));
}

void Image::takeReadAgain(QSize box, QImage picture) {
	// Only a picture larger on at least one side is worth the change.
	if (picture.isNull()
		|| (picture.width() <= _blackgroundImage.width()
			&& picture.height() <= _blackgroundImage.height())) {
		return;
	}
	if (_budget) {
		// Room for it beside the picture it replaces, or it stays as it
		// is: nothing shown is lost.
		const auto pixels = std::int64_t(picture.width()) * picture.height();
		// Asked while the old picture is still held, so the new picture and its converted copy
		// must fit beside it. For 1000x750 at four bytes a pixel that is 3,000,000 twice.
		if (!_budget->fits(picture.sizeInBytes() + PredictedBytes(pixels))) {
			return;
		}
		_budget->release(std::exchange(_heldPicture, picture));
		_budget->hold(_heldPicture);
		// The real sizes are known now, so the converted copy is no longer charged by the old
		// prediction.
		_predictedPixels = 0;
	}
	// Both objects get the new box, since readAgainIfLarger() compares against it; without this
	// the same picture would be read again at the next change.
	_imageData->localImage()->setDecodeBox(box);
	_srcImageData->localImage()->setDecodeBox(box);
	_blackgroundImage = picture;
	_srcImageData->setCachedImage(picture);
	_printed = QImage();
	contrastConvert();
	update();
}

QString Image::localPathForRecord(
		const QString &data,
		const nlohmann::json &element,
		Images::PictureRefusal &refusal) {
	// Starts the fetch when the record's picture is still to come; the path returned is then the
	// placeholder's.
	auto download = QString();
	const auto result = RecordPath(data, element, refusal, download);
	if (!download.isEmpty()) {
		startDownload(data, download);
	}
	return result;
}

void Image::startDownload(const QString &url, const QString &target) {
	// Marks the request. An answer for an address other than this one is ignored, and
	// serialization writes the address while it waits.
	_pendingUrl = url;
	QDir().mkpath(QFileInfo(target).absolutePath());
	// The answer may come after the element is deleted, so it is reached through a weak pointer.
	const auto weak = QPointer<Image>(this);
	Data::Image().downloadImage([=](bool done, QString path) {
		if (!weak || weak->_pendingUrl != url) {
			return;
		}
		weak->_pendingUrl.clear();
		// A file that failed, is too large or is no readable picture is removed, and the element
		// keeps what it shows.
		if (!done
			|| QFileInfo(path).size() > Images::kReadMaxFileSize
			|| !LoadsAsImage(path)) {
			QFile::remove(path);
			return;
		}
		weak->updateImageData(std::make_shared<Data::Image>(path), false, true);
	}, url, target, false);
}

int Image::ID() const {
	if (!_imageData || !_imageData->hasData()) {
		return kLocalKind;
	}
	return _imageData->match([](const Data::LocalImage &) {
		return kLocalKind;
	}, [](const Data::StickerImage &) {
		return kStickerKind;
	});
}

int Image::part() const {
	return kParts;
}

std::shared_ptr<Data::Image> Image::imageData() const {
	return _imageData;
}

std::shared_ptr<Data::Image> Image::srcImageData() const {
	return _srcImageData;
}

QImage Image::blackgoundImage() {
	if (_blackgroundImage.isNull() && _imageData) {
		_blackgroundImage = _imageData->image(QSize(-1, -1));
	}
	return _blackgroundImage;
}

int Image::filterType() const {
	return _filterType;
}

int Image::contrast() const {
	return _contrast;
}

bool Image::isAspectRatio() const {
	return _isAspectRatio;
}

int Image::thickness() const {
	return _thickness;
}

bool Image::isFillSvg() const {
	return _isFill;
}

QSize Image::naturalSize() const {
	// Pixels of the picture as decoded, which for a large file is its size shrunk to the printed
	// box.
	return QSize(_naturalWidth, _naturalHeight);
}

QString Image::pendingDownload() const {
	return _pendingUrl;
}

ItemTopButton *Image::topButton() const {
	return _topButton.get();
}

QString Image::refusedWhy() const {
	return _refusedWhy;
}

void Image::giveBudget() {
	if (_budget) {
		// The held pictures are swapped for empty ones, so a second call has nothing left to give
		// back.
		_budget->release(std::exchange(_heldPicture, QImage()));
		_budget->release(std::exchange(_heldConverted, QImage()));
	}
}

// Ends in one of three ways: the picture is held, it is shown without being counted because there
// is no budget, or the placeholder takes its place with the reason in _refusedWhy.
void Image::takeBudget() {
	if (_imageData->isSticker() || IsPlaceholder(*_imageData)) {
		return;
	}
	if (_blackgroundImage.isNull()) {
		_refusedWhy = PictureRefusalText(_imageData->refusal());
	} else if (!_budget) {
		return;
	} else {
		// The picture, unless another element holds it, and its copy
		// converted for printing; no less than its headers told.
		const auto pixels = std::max(
			std::int64_t(_blackgroundImage.width()) * _blackgroundImage.height(),
			_predictedPixels);
		const auto picture = std::max(
			std::int64_t(_blackgroundImage.sizeInBytes()),
			PredictedBytes(_predictedPixels));
		// A picture of 1000x750 at four bytes a pixel needs 3,000,000 bytes and as much again for
		// its converted copy. If another element already holds it, only the copy's 3,000,000 are
		// asked for.
		const auto bytes = (_budget->holds(_blackgroundImage)
			? std::int64_t(0)
			: picture) + PredictedBytes(pixels);
		if (_budget->fits(bytes)) {
			// Only the picture is charged here; contrastConvert charges the converted copy once it
			// has made it.
			_budget->hold(_blackgroundImage, picture);
			_heldPicture = _blackgroundImage;
			return;
		}
		_refusedWhy = PictureOverBudgetText();
	}
	// Reached by an unreadable picture and by one past the budget. The prediction is cleared so
	// that the placeholder is not charged for the picture it replaces.
	_predictedPixels = 0;
	_imageData = Placeholder();
	_blackgroundImage = _imageData->image(QSize(-1, -1));
}

double Image::widthDivHeight() const {
	// Zero tells the caller that the proportions are free.
	if (!_isAspectRatio) {
		return 0.;
	} else if (comingShown()) {
		// Until its picture comes it keeps the proportions it was read with.
		const auto bounds = rect();
		const auto width = bounds.width() - Handle();
		const auto height = bounds.height() - Handle();
		return (width > 0. && height > 0.) ? (width / height) : 1.;
	} else if (_naturalWidth > 0 && _naturalHeight > 0) {
		return double(_naturalWidth) / _naturalHeight;
	}
	return 1.;
}

QSizeF Image::minimumSize() const {
	const auto &st = st::defaultImageItem;
	// With kept proportions the least width follows the ratio: a picture twice as wide as high
	// needs twice st.minWidth.
	return QSizeF(
		st.minWidth * (_isAspectRatio ? widthDivHeight() : 1.) + Handle(),
		st.minHeight + Handle());
}

QRectF Image::rectForAspectRatio(const QRectF &rect) const {
	auto ratio = 0.;
	if (comingShown()) {
		// The size read from the record stands until the real proportions are known.
		return rect;
	} else if (_naturalWidth > 0 && _naturalHeight > 0) {
		ratio = double(_naturalWidth) / _naturalHeight;
	} else if (!_blackgroundImage.isNull() && _blackgroundImage.height() > 0) {
		ratio = double(_blackgroundImage.width()) / _blackgroundImage.height();
	}
	if (ratio <= 0.) {
		return rect;
	}
	const auto b = Handle();
	// The width stays and the height follows, with the handle left out of the ratio. A width of
	// 210 with a handle of 10 and a ratio of 2 gives 200 / 2 + 10 = 110.
	return QRectF(
		rect.left(),
		rect.top(),
		rect.width(),
		std::max(0., rect.width() - b) / ratio + b);
}

bool Image::hitMoveAreaTest(QPointF scenePoint) const {
	// A single selected element can be grabbed by its whole bounding rect and its top button.
	// Otherwise only the content counts, so the margin for the handles does not catch clicks meant
	// for a neighbour.
	if (isSelected() && !isLocked() && !isMultiSelection()) {
		auto area = sceneBoundingRect();
		if (const auto button = _topButton.get(); button && button->isVisible()) {
			area = area.united(button->sceneBoundingRect());
		}
		return area.contains(scenePoint);
	}
	return sceneContentRect().contains(scenePoint);
}

void Image::setMultiSelection(bool multiSelection) {
	Base::setMultiSelection(multiSelection);
	if (const auto button = _topButton.get()) {
		button->setShowOrHide();
	}
}

void Image::followSticker() {
	// The old subscription ends first, or the sticker shown before would go on replacing this
	// element's picture.
	_stickerLifetime.destroy();
	if (!_imageData || !_imageData->isSticker()) {
		return;
	}
	const auto sticker = _imageData->stickerImage()->sticker();
	sticker->update(
	) | rpl::start_with_next([this](rpl::empty_value) {
		// The picture came in or its look changed.
		_blackgroundImage = _imageData->image(QSize(-1, -1));
		// Set once, when the sticker's picture first arrives; later changes of look keep the
		// proportions.
		if (_naturalWidth <= 0 || _naturalHeight <= 0) {
			_naturalWidth = _blackgroundImage.width();
			_naturalHeight = _blackgroundImage.height();
		}
		update();
	}, _stickerLifetime);
}

void Image::updateImageData(
		std::shared_ptr<Data::Image> image,
		bool addToRecent,
		bool keepSize) {
	// Nothing changes for a locked element, a null picture or the object already shown.
	if (isLocked() || !image || image == _imageData) {
		return;
	}
	if (image->isSticker()) {
		const auto source = image->stickerImage()->sticker();
		// A copy of the sticker with this element's own settings, so that changing its thickness
		// or fill later does not alter the sticker it was taken from.
		image = std::make_shared<Data::Image>(
			std::make_shared<RightBar::Sticker::Sticker>(
				source->stickerId(),
				source->typeIds(),
				source->stickerName(),
				source->imageUrl(),
				_isAspectRatio,
				_isFill,
				_thickness));
	} else if (addToRecent) {
		// A picture the user chose becomes readable by its path, which lets a record that names it
		// be opened again.
		RememberChosenImage(image->localPath());
	}
	showImageData(std::move(image), addToRecent, keepSize, true);
}

void Image::showImageData(
		std::shared_ptr<Data::Image> image,
		bool addToRecent,
		bool keepSize,
		bool withMirror) {
	// The order matters: the old share is given back first, so the new picture is weighed against
	// a budget that no longer counts the old one.
	giveBudget();
	_refusedWhy.clear();
	_predictedPixels = std::exchange(_nextPredicted, 0);
	// Makes a larger read still under way for the previous picture come to nothing.
	++_pictureGeneration;
	_imageData = image;
	_blackgroundImage = _imageData->image(QSize(-1, -1));
	takeBudget();
	// Taken after takeBudget, which may have replaced the picture by the placeholder.
	_naturalWidth = _blackgroundImage.width();
	_naturalHeight = _blackgroundImage.height();
	// Keeps the picture as it was read. contrastConvert starts from this copy each time, so
	// changing the contrast repeatedly does not add up.
	_srcImageData = std::make_shared<Data::Image>(*_imageData);
	if (!_imageData->isSticker() && !_blackgroundImage.isNull()) {
		// The same picture, not read again.
		_srcImageData->setCachedImage(_blackgroundImage);
	}
	_printed = QImage();
	followSticker();
	if (!_imageData->isSticker()) {
		contrastConvert();
	}
	if (!keepSize) {
		const auto &st = st::defaultImageItem;
		// The new height is the smallest of the picture's own, the scene's starting side and the
		// style's default, raised to the least the element allows. With kept proportions the width
		// follows from it.
		auto height = double(std::min({ _naturalHeight, InitSide(), st.defaultHeight }));
		const auto least = minimumSize().height();
		if (height < least) {
			height = least;
		}
		const auto bounds = boundingRect();
		auto width = bounds.width();
		if (_isAspectRatio) {
			width = widthDivHeight() * height + Handle();
		}
		setRect(QRectF(bounds.left(), bounds.top(), width, height + Handle()), true);
	}
	update();
	if (addToRecent) {
		PushRecent(_imageData);
		notifyChanged();
	}
	if (withMirror && !mirrorId().isEmpty()) {
		if (const auto partner = dynamic_cast<Image*>(mirrorItem())) {
			// The partner gets the picture passed in, not _imageData, which may be the placeholder
			// by now; it weighs the picture itself.
			partner->updateImageData(image, true, false);
		}
	}
}

void Image::contrastConvert() {
	if (!_srcImageData || !_imageData || _imageData->isSticker()) {
		return;
	}
	// The unconverted picture. The result goes into _imageData, which is what gets painted, while
	// _blackgroundImage stays as read.
	const auto source = _srcImageData->image(QSize(-1, -1));
	if (source.isNull() || _imageData->image(QSize(-1, -1)).isNull()) {
		return;
	}
	// Elements sharing a picture have the same cacheKey, so with the same contrast and filter they
	// find one converted copy. A picture read again at a larger size has another key and is
	// converted anew.
	const auto look = QString::number(source.cacheKey())
		+ '/' + QString::number(_contrast)
		+ '/' + QString::number(_filterType != 0 ? 1 : 0);
	const auto kept = PictureBudgetScope::Kept(look);
	const auto result = IsPlaceholder(*_imageData)
		? ConvertedPlaceholder(_contrast, _filterType)
		: kept
		? *kept
		: Converted(source, _contrast, _filterType);
	if (!kept && !IsPlaceholder(*_imageData)) {
		PictureBudgetScope::Keep(look, result);
	}
	if (_budget && !IsPlaceholder(*_imageData)) {
		// The old copy is given back before the new one is charged. There is no test for room
		// here, as takeBudget and takeReadAgain have asked for the copy together with the picture.
		_budget->release(std::exchange(_heldConverted, result));
		_budget->hold(_heldConverted, std::max(
			std::int64_t(_heldConverted.sizeInBytes()),
			PredictedBytes(_predictedPixels)));
	}
	// If the conversion failed, the picture shown before stays.
	if (!result.isNull()) {
		_imageData->setCachedImage(result);
		_printed = QImage();
		update();
	}
}

void Image::setFilterType(int type) {
	if (_filterType != type) {
		_filterType = type;
		contrastConvert();
		notifyChanged();
	}
}

void Image::setContrast(int value, bool force) {
	// A value of 300 is ignored without force. With force the contrast keeps its old value, but
	// the picture is still converted again and the change announced.
	if (value >= 0 && value <= 255) {
		_contrast = value;
	} else if (!force) {
		return;
	}
	contrastConvert();
	notifyChanged();
}

void Image::setAspectRatio(bool keep, bool adjustRect) {
	const auto was = _isAspectRatio;
	_isAspectRatio = keep;
	if (!was && keep && adjustRect) {
		// Changing the rect and the transform origin shifts a rotated element on the scene. The
		// corner's place is noted before and the position corrected by the difference afterwards,
		// so the corner stays where it was.
		const auto corner = mapToScene(boundingRect().topLeft());
		setRect(rectForAspectRatio(rect()), true);
		setTransformOriginPoint(boundingRect().center());
		const auto moved = mapToScene(boundingRect().topLeft());
		if (const auto parent = parentItem()) {
			// The position is in the parent's coordinates, so both scene points are mapped into
			// them before they are subtracted.
			setPos(pos() + parent->mapFromScene(corner) - parent->mapFromScene(moved));
		} else {
			setPos(pos() + corner - moved);
		}
		syncToMirrorObj();
		if (const auto button = _topButton.get()) {
			button->fixPosition();
		}
	}
	if (_imageData && _imageData->isSticker()) {
		// The accessor gives a const sticker. The one changed here was made for this element by
		// updateImageData.
		const_cast<RightBar::Sticker::Sticker*>(
			_imageData->stickerImage()->sticker())->setAspectRatio(keep);
	}
	notifyChanged();
}

void Image::setThickness(int thickness) {
	// Clamped before the comparison, so asking for 15 when the thickness is already 10 changes
	// nothing.
	thickness = std::clamp(thickness, kMinThickness, kMaxThickness);
	if (_thickness == thickness) {
		return;
	}
	_thickness = thickness;
	if (_imageData && _imageData->isSticker()) {
		const_cast<RightBar::Sticker::Sticker*>(
			_imageData->stickerImage()->sticker())->setThickness(thickness);
		_blackgroundImage = _imageData->image(QSize(-1, -1));
	}
	update();
	notifyChanged();
}

void Image::setIsFillSvg(bool fill) {
	// Also ends the exchange between mirror partners: when the partner passes the value back, it
	// is equal and the call returns.
	if (_isFill == fill) {
		return;
	}
	_isFill = fill;
	if (_imageData && _imageData->isSticker()) {
		const_cast<RightBar::Sticker::Sticker*>(
			_imageData->stickerImage()->sticker())->setFill(fill);
	}
	update();
	notifyChanged();
	if (!mirrorId().isEmpty()) {
		if (const auto partner = dynamic_cast<Image*>(mirrorItem())) {
			partner->setIsFillSvg(fill);
		}
	}
}

void Image::showStickerList() {
	if (isLocked()) {
		return;
	}
	// Without an installed hook a double click or the top button does nothing.
	if (const auto &show = InstalledEditorHooks().showStickerList) {
		show(kShowBesideElement, this);
	}
}

void Image::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e) {
	showStickerList();
	e->accept();
}

void Image::addTopButton() {
	if (!_topButton) {
		_topButton.create(this, [this] {
			showStickerList();
		}, ItemTopButtonShape::Circle);
	}
	_topButton.show(scene());
}

QVariant Image::itemChange(GraphicsItemChange change, const QVariant &value) {
	switch (change) {
	case ItemPositionHasChanged:
	case ItemSelectedHasChanged:
	case ItemRotationHasChanged:
	case ItemScaleHasChanged:
	case ItemTransformOriginPointHasChanged:
		if (const auto button = _topButton.get()) {
			button->fixPosition();
			button->setShowOrHide();
		}
		break;
	case ItemSceneHasChanged:
		// The value is the new scene, null when the element is taken out, and the button has to
		// leave with it.
		if (!value.value<QGraphicsScene*>()) {
			_topButton.removeFromScene();
		} else {
			if (const auto scene = graphicsScene(); scene && scene->isPrintRendering()) {
				// Set when a print scene takes the element and not cleared again. From then on
				// paint() scales to device pixels and no larger picture is read.
				_printRendering = true;
			}
			if (!getIsMirrorSelected()) {
				addTopButton();
			}
		}
		break;
	default:
		break;
	}
	return Base::itemChange(change, value);
}

QString Image::base64Data() const {
	const auto path = _imageData ? _imageData->localPath() : QString();
	const auto info = QFileInfo(path);
	const auto stamp = info.lastModified();
	const auto size = info.size();
	// The encoded text is kept with the path, time and size of the file it came from. Saving again
	// encodes the file only if one of them has changed.
	if (_base64Path != path || _base64Stamp != stamp || _base64Size != size) {
		_base64 = Util::ImageUtil::imageToBase64(path);
		if (_base64.isNull()) {
			_base64 = QString("");
		}
		_base64Path = path;
		_base64Stamp = stamp;
		_base64Size = size;
	}
	return _base64;
}

nlohmann::json Image::serialization() const {
	auto result = nlohmann::json::object();
	WriteCommonKeys(result, UsualCommonKeys(*this));
	result["light"] = 0;
	result["isFlip"] = 0;
	// A sticker's record ends here, without a Base64 copy, filter or contrast, and takes its flags
	// from the sticker itself.
	if (_imageData && _imageData->isSticker()) {
		const auto sticker = _imageData->stickerImage()->sticker();
		result["data"] = sticker->imageUrl().toStdString();
		result["stickerId"] = sticker->stickerId();
		result["typeIds"] = sticker->typeIds().toStdString();
		result["internet"] = true;
		result["thickness"] = sticker->thickness();
		result["isFill"] = sticker->isFill();
		result["isAspectRatio"] = sticker->isAspectRatio();
		return result;
	}
	// A picture still coming in is written by its address, one still
	// read as the document named it.
	const auto coming = comingShown();
	const auto path = coming
		? _coming->data
		: !_pendingUrl.isEmpty()
		? _pendingUrl
		: _imageData
		? _imageData->localPath()
		: QString();
	result["data"] = path.toStdString();
	result["internet"] = false;
	// While a download is pending the element may show the placeholder, whose content must not be
	// saved as the picture's copy, so the text is left empty.
	result["base64Data"] = coming
		? _coming->base64
		: _pendingUrl.isEmpty()
		? base64Data().toStdString()
		: std::string();
	result["filterType"] = _filterType;
	result["contrast"] = _contrast;
	result["isAspectRatio"] = _isAspectRatio;
	return result;
}

void Image::paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) {
	const auto &st = st::defaultImageItem;
	const auto bounds = boundingRect();
	const auto half = int(Handle()) / 2;
	// The element's bounds less the padding and half a handle on each side; an element smaller
	// than these margins gets an empty area, not a negative one.
	auto area = QRectF(
		bounds.left() + st.paddingHorizontal + half,
		bounds.top() + st.paddingVertical + half,
		std::max(0., bounds.width() - 2. * st.paddingHorizontal - Handle()),
		std::max(0., bounds.height() - 2. * st.paddingVertical - Handle()));
	area.translate(0.5, 0.5);
	auto painted = false;
	if (_imageData && _imageData->isSticker()) {
		const auto sticker = const_cast<RightBar::Sticker::Sticker*>(
			_imageData->stickerImage()->sticker());
		// A sticker that cannot be drawn as SVG returns false and is painted from its picture
		// below.
		painted = sticker->paintSvg(painter, area);
	}
	if (!painted && _imageData) {
		auto picture = _imageData->image(
			QSize(qRound(area.width()), qRound(area.height())));
		if (!picture.isNull()) {
			painter->save();
			painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
			if (_printRendering) {
				// The world transform tells how many device pixels the area covers: 100x50 at a
				// scale of 2 needs 200x100. Scaling to just that size here leaves the painter no
				// scaling of its own.
				const auto device = painter->worldTransform().mapRect(area);
				const auto size = QSize(
					std::max(qRound(device.width()), 1),
					std::max(qRound(device.height()), 1));
				// Scaled once for a device size; painting again reuses it.
				const auto key = picture.cacheKey();
				// The cacheKey is compared as well as the size, because a change of contrast gives
				// another picture of the same size.
				if (_printed.isNull()
					|| _printed.size() != size
					|| _printedKey != key) {
					_printed = (picture.size() == size)
						? picture
						: picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
					_printed.setDevicePixelRatio(1.);
					_printedKey = key;
				}
				painter->drawImage(area, _printed);
			} else {
				// Screen painting takes the picture as it is and lets the painter fit it into the
				// area.
				picture.setDevicePixelRatio(style::DevicePixelRatio());
				painter->drawImage(area, picture);
			}
			painter->restore();
		}
	}
	// Called after the picture, so what the base class paints lies on top of it.
	Base::paint(painter, option, widget);
}

} // namespace Graphics::Item
