#include "graphics_fixture.h"
#include "support/crafted_pictures.h"

#include "Data/DataImage/data_image.h"
#include "Data/DataImage/sticker.h"
#include "Data/data_document.h"
#include "Data/data_web_fetcher.h"
#include "Graphics/Item/item_image.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_picture_refusal.h"
#include "Graphics/widgets/graphics_scene.h"
#include "lang/lang_instance.h"
#include "ui/image/image_process.h"
#include "ui/widgets/toast.h"
#include "util/image_util.h"

#include "gsl/gsl"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;

// A web fetcher whose answers the test gives.
class FakeFetcher final : public Data::WebFetcher {
public:
	struct Request {
		QString url;
		std::function<void(QByteArray)> onData;
		std::function<void(int)> onError;
	};

	bool get(
			const QString &url,
			bool sync,
			std::function<void(QByteArray body)> onData,
			std::function<void(int error)> onError) override {
		EXPECT_FALSE(sync);
		requests.push_back({ url, std::move(onData), std::move(onError) });
		return true;
	}

	std::vector<Request> requests;
};

// The folders of the program and the recent images of a test.
class ImageFolders final {
public:
	ImageFolders() {
		auto services = ImageServices();
		services.labelFolder = [this] { return _labels.path() + '/'; };
		services.downloadFolder = [this] { return _downloads.path(); };
		services.recentPaths = [this] { return recent; };
		services.pushRecent = [this](std::shared_ptr<Data::Image> image) {
			pushed.push_back(image->localPath());
		};
		SetImageServices(std::move(services));
	}
	~ImageFolders() {
		SetImageServices({});
	}

	[[nodiscard]] QString picture(const QString &name, QSize size, QColor color = Qt::black) const {
		auto image = QImage(size, QImage::Format_ARGB32);
		image.fill(color);
		const auto path = _private.filePath(name);
		image.save(path, "PNG");
		return path;
	}
	[[nodiscard]] QStringList labelFiles() const {
		return QDir(_labels.path()).entryList(QDir::Files);
	}
	[[nodiscard]] QString downloads() const {
		return _downloads.path();
	}

	QStringList recent;
	mutable QStringList pushed;

private:
	QTemporaryDir _private;
	QTemporaryDir _labels;
	QTemporaryDir _downloads;

};

QString Base64Of(const QString &path) {
	return Util::ImageUtil::imageToBase64(path);
}

nlohmann::json LocalRecord(const QString &data) {
	return nlohmann::json{
		{ "type", 0 },
		{ "x", 20. },
		{ "y", 30. },
		{ "width", 100. },
		{ "height", 60. },
		{ "rotationAngle", 0 },
		{ "locked", false },
		{ "zIndex", 5 },
		{ "data", data.toStdString() },
	};
}

std::unique_ptr<Image> Read(const nlohmann::json &record) {
	return std::make_unique<Image>(record, MakeHeader(), 1.f, nullptr);
}

// A picture file the user chose, as a label document names it.
QString Chosen(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes) {
	const auto path = folder.filePath(name);
	auto file = QFile(path);
	EXPECT_TRUE(file.open(QIODevice::WriteOnly));
	file.write(bytes);
	file.close();
	RememberChosenImage(path);
	return path;
}

nlohmann::json SizedRecord(const QString &data, double width, double height) {
	auto result = LocalRecord(data);
	result["width"] = width;
	result["height"] = height;
	return result;
}

// The texts of the toasts shown over the window (one closed for the next
// may not be deleted yet).
QStringList Toasts(QWidget *window) {
	auto result = QStringList();
	for (const auto toast : window->findChildren<Ui::Toast*>()) {
		if (!toast->isHidden()) {
			result.push_back(toast->text());
		}
	}
	return result;
}

TEST(ImageItem, SizeRules) {
	const auto folders = ImageFolders();
	auto image = Image(QPointF(3., 4.), MakeHeader(), nullptr);
	EXPECT_EQ(image.rect().size(), QSizeF(88., 88.));
	EXPECT_EQ(image.naturalSize(), QSize(432, 432));
	EXPECT_EQ(image.imageData()->localPath(), Image::kPlaceholder);
	EXPECT_EQ(image.ID(), 0);

	// A picture 30 high: the picture area is the minimum, 48 high.
	const auto path = folders.picture("wide.png", QSize(90, 30));
	image.updateImageData(std::make_shared<Data::Image>(path), false, false);
	EXPECT_EQ(image.rect().height(), 56.);
	EXPECT_DOUBLE_EQ(image.rect().width(), 48. * 3. + 8.);
	EXPECT_EQ(image.minimumSize(), QSizeF(40. * 3. + 8., 48.));
	image.setAspectRatio(false, false);
	EXPECT_EQ(image.minimumSize(), QSizeF(48., 48.));

	// On a label 50 dots high.
	auto scene = Graphics::Scene(MakeHeader(80., 50.2 * 25.4 / 203.));
	auto hooks = Graphics::EditorHooks();
	hooks.currentScene = [&] { return &scene; };
	const auto guard = HooksGuard(hooks);
	const auto small = Image(QPointF(), MakeHeader(), nullptr);
	EXPECT_EQ(small.rect().size(), QSizeF(58., 58.));
}

TEST(ImageItem, RecordKeys) {
	const auto folders = ImageFolders();
	auto record = LocalRecord(Image::kPlaceholder);
	record["contrast"] = 0;
	record["thickness"] = 0;
	const auto local = Read(record);
	EXPECT_EQ(local->zValue(), 1006.);
	EXPECT_EQ(local->contrast(), 150);
	EXPECT_EQ(local->filterType(), 1);
	EXPECT_EQ(local->thickness(), 1);
	EXPECT_TRUE(local->isAspectRatio());
	// The file's rectangle stays.
	EXPECT_EQ(local->rect().size(), QSizeF(108., 68.));
	auto written = local->serialization();
	EXPECT_EQ(written["internet"], false);
	EXPECT_EQ(written["light"], 0);
	EXPECT_EQ(written["isFlip"], 0);
	EXPECT_EQ(written["contrast"], 150);
	EXPECT_EQ(written["x"], 20.);
	EXPECT_EQ(written["width"], 100.);
	EXPECT_FALSE(written["base64Data"].get<std::string>().empty());
	for (const auto key : { "stickerId", "typeIds", "thickness", "isFill" }) {
		EXPECT_FALSE(written.contains(key)) << key;
	}
	record["zIndex"] = 1500;
	record["thickness"] = 25;
	EXPECT_EQ(Read(record)->zValue(), 1500.);
	EXPECT_EQ(Read(record)->thickness(), 10);

	// The sticker's picture is already in its folder (under the current
	// folder), so nothing is downloaded.
	auto stickers = QTemporaryDir();
	const auto previous = QDir::currentPath();
	QDir::setCurrent(stickers.path());
	const auto guard = gsl::finally([&] { QDir::setCurrent(previous); });
	const auto url = QString("https://stickers.example/star.svg");
	const auto file = Data::Document::LocalPath(RightBar::Sticker::Sticker::Folder(), url);
	QDir().mkpath(QFileInfo(file).absolutePath());
	{
		auto svg = QFile(file);
		ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
		svg.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><rect width="20" height="10"/></svg>)");
	}
	auto sticker = LocalRecord(url);
	sticker["type"] = 2;
	sticker["stickerId"] = 42;
	sticker["typeId"] = "7";
	sticker["isFill"] = false;
	sticker["thickness"] = 4;
	const auto read = Read(sticker);
	EXPECT_EQ(read->ID(), 2);
	EXPECT_FALSE(read->isFillSvg());
	written = read->serialization();
	EXPECT_EQ(written["internet"], true);
	EXPECT_EQ(written["stickerId"], 42);
	EXPECT_EQ(written["typeIds"], "7");
	EXPECT_EQ(written["thickness"], 4);
	EXPECT_EQ(written["isFill"], false);
	EXPECT_EQ(written["data"], "https://stickers.example/star.svg");
	for (const auto key : { "filterType", "contrast", "base64Data" }) {
		EXPECT_FALSE(written.contains(key)) << key;
	}
	sticker.erase("stickerId");
	EXPECT_THROW(Read(sticker), RecordError);
}

TEST(ImageItem, ContrastAndThreshold) {
	auto folders = ImageFolders();
	// Four pixels: black, dark grey, light grey, transparent.
	auto fixture = QImage(4, 1, QImage::Format_ARGB32);
	fixture.setPixelColor(0, 0, QColor(0, 0, 0));
	fixture.setPixelColor(1, 0, QColor(100, 100, 100));
	fixture.setPixelColor(2, 0, QColor(170, 170, 170));
	fixture.setPixelColor(3, 0, QColor(0, 0, 0, 0));
	auto folder = QTemporaryDir();
	const auto path = folder.filePath("four.png");
	ASSERT_TRUE(fixture.save(path));
	folders.recent.push_back(path);

	auto image = Image(QPointF(), MakeHeader(), nullptr);
	image.updateImageData(std::make_shared<Data::Image>(path), false, true);
	const auto shown = [&] {
		const auto picture = image.imageData()->image(QSize(-1, -1));
		auto result = std::vector<int>();
		for (auto x = 0; x != 4; ++x) {
			result.push_back(qGray(picture.pixel(x, 0)));
		}
		return result;
	};
	// Black and white by default: grey above 127 is white.
	EXPECT_EQ(shown(), (std::vector<int>{ 0, 0, 255, 255 }));
	image.setFilterType(0);
	const auto grey = shown();
	EXPECT_EQ(grey[0], 0);
	EXPECT_GT(grey[1], 0);
	EXPECT_LT(grey[1], grey[2]);
	EXPECT_EQ(grey[3], 255);
	// The conversion starts from the file's pixels every time.
	image.setContrast(255, false);
	image.setFilterType(1);
	image.setContrast(150, false);
	EXPECT_EQ(shown(), (std::vector<int>{ 0, 0, 255, 255 }));

	auto changes = 0;
	auto lifetime = rpl::lifetime();
	image.changes() | rpl::start_with_next([&](rpl::empty_value) { ++changes; }, lifetime);
	image.setContrast(300, false);
	EXPECT_EQ(changes, 0);
	EXPECT_EQ(image.contrast(), 150);
	image.setContrast(300, true);
	EXPECT_EQ(changes, 1);
	EXPECT_EQ(image.contrast(), 150);
}

TEST(ImageItem, AspectRatioKeepsTheCornerOnTheCanvas) {
	auto folders = ImageFolders();
	const auto path = folders.picture("tall.png", QSize(100, 200));
	folders.recent.push_back(path);
	auto image = Image(QPointF(50., 60.), MakeHeader(), nullptr);
	image.updateImageData(std::make_shared<Data::Image>(path), false, false);
	image.setAspectRatio(false, false);
	image.setRect(QRectF(0., 0., 108., 108.), true);
	const auto corner = image.mapToScene(image.rect().topLeft());
	auto changes = 0;
	auto lifetime = rpl::lifetime();
	image.changes() | rpl::start_with_next([&](rpl::empty_value) { ++changes; }, lifetime);
	image.setAspectRatio(true, true);
	EXPECT_EQ(image.rect().width(), 108.);
	EXPECT_EQ(image.rect().height(), 100. * 2. + 8.);
	EXPECT_EQ(image.mapToScene(image.rect().topLeft()), corner);
	EXPECT_GE(changes, 1);
	// Already kept: the rectangle stays and the change is still announced.
	changes = 0;
	const auto rect = image.rect();
	image.setAspectRatio(true, true);
	EXPECT_EQ(image.rect(), rect);
	EXPECT_EQ(changes, 1);
}

TEST(ImageItem, LocalPathsTheUserDidNotChooseAreNotRead) {
	auto folders = ImageFolders();
	const auto secret = folders.picture("secret.png", QSize(20, 10), Qt::red);
	// Outside the program's folders and never chosen: the reader goes on to
	// the Base64 copy.
	auto record = LocalRecord(secret);
	const auto placeholder = Read(record);
	EXPECT_EQ(placeholder->imageData()->localPath(), Image::kPlaceholder);
	EXPECT_EQ(placeholder->rect().size(), QSizeF(108., 68.));

	const auto other = folders.picture("other.png", QSize(30, 10), Qt::blue);
	record["base64Data"] = Base64Of(other).toStdString();
	const auto restored = Read(record);
	const auto path = restored->imageData()->localPath();
	ASSERT_EQ(folders.labelFiles().size(), 1);
	EXPECT_TRUE(path.endsWith(folders.labelFiles().front()));
	EXPECT_EQ(restored->naturalSize(), QSize(30, 10));
	EXPECT_EQ(QString::fromStdString(restored->serialization()["data"]), path);
	// Opened again: the same file, no new copy.
	EXPECT_EQ(Read(record)->imageData()->localPath(), path);
	EXPECT_EQ(folders.labelFiles().size(), 1);
	// What the label folder holds reads directly.
	EXPECT_EQ(Read(LocalRecord(path))->imageData()->localPath(), path);

	// Chosen in this run, or among the recent images: read.
	auto image = Image(QPointF(), MakeHeader(), nullptr);
	image.updateImageData(std::make_shared<Data::Image>(secret), true, false);
	EXPECT_EQ(folders.pushed, QStringList{ secret });
	EXPECT_EQ(Read(LocalRecord(secret))->imageData()->localPath(), secret);
	const auto recent = folders.picture("recent.png", QSize(10, 10));
	EXPECT_FALSE(IsReadableImagePath(recent));
	folders.recent.push_back(recent);
	EXPECT_TRUE(IsReadableImagePath(recent));

	// Base64 that is no picture gives the placeholder.
	record["data"] = "/nowhere.png";
	record["base64Data"] = QByteArray("not a picture").toBase64().toStdString();
	EXPECT_EQ(Read(record)->imageData()->localPath(), Image::kPlaceholder);
	record["base64Data"] = "";
	EXPECT_EQ(Read(record)->imageData()->localPath(), Image::kPlaceholder);
}

TEST(ImageItem, PicturesDownloadInTheBackgroundOverHttpsOnly) {
	const auto folders = ImageFolders();
	const auto fetcher = std::make_shared<FakeFetcher>();
	Data::SetWebFetcher(fetcher);
	const auto url = QString("https://cdn.example/pictures/a.png");
	const auto image = Read(LocalRecord(url));
	// Shown as the placeholder meanwhile, written with its address.
	EXPECT_EQ(image->imageData()->localPath(), Image::kPlaceholder);
	EXPECT_EQ(image->pendingDownload(), url);
	EXPECT_EQ(QString::fromStdString(image->serialization()["data"]), url);
	ASSERT_EQ(fetcher->requests.size(), 1u);
	EXPECT_EQ(fetcher->requests[0].url, url);

	// Another address of the same file name gets its own copy.
	const auto local = Image::DownloadPath(url);
	EXPECT_NE(local, Image::DownloadPath("https://other.example/a.png"));
	EXPECT_TRUE(local.endsWith(".png"));
	EXPECT_TRUE(local.startsWith(folders.downloads()));

	auto bytes = QByteArray();
	{
		auto buffer = QBuffer(&bytes);
		buffer.open(QIODevice::WriteOnly);
		auto picture = QImage(40, 20, QImage::Format_ARGB32);
		picture.fill(Qt::black);
		picture.save(&buffer, "PNG");
	}
	fetcher->requests[0].onData(bytes);
	EXPECT_TRUE(image->pendingDownload().isEmpty());
	EXPECT_EQ(image->imageData()->localPath(), local);
	EXPECT_EQ(image->naturalSize(), QSize(40, 20));
	// The copy serves the next opening at once.
	EXPECT_EQ(Read(LocalRecord(url))->imageData()->localPath(), local);
	EXPECT_EQ(fetcher->requests.size(), 1u);

	// Plain http is not fetched.
	const auto plain = Read(LocalRecord("http://cdn.example/b.png"));
	EXPECT_EQ(plain->imageData()->localPath(), Image::kPlaceholder);
	EXPECT_EQ(fetcher->requests.size(), 1u);
	// A failed download leaves the placeholder.
	const auto failing = Read(LocalRecord("https://cdn.example/c.png"));
	ASSERT_EQ(fetcher->requests.size(), 2u);
	fetcher->requests[1].onError(404);
	EXPECT_EQ(failing->imageData()->localPath(), Image::kPlaceholder);
	EXPECT_TRUE(failing->pendingDownload().isEmpty());
	Data::SetWebFetcher(nullptr);
}

TEST(ImageItem, LockedElementKeepsItsPicture) {
	const auto folders = ImageFolders();
	auto canvas = Canvas(QSizeF(500., 400.));
	auto opened = 0;
	auto hooks = Graphics::InstalledEditorHooks();
	hooks.showStickerList = [&](int type, Image *image) {
		EXPECT_EQ(type, 2);
		EXPECT_NE(image, nullptr);
		++opened;
	};
	const auto guard = HooksGuard(hooks);
	const auto image = canvas.add(
		std::make_unique<Image>(QPointF(), MakeHeader(), nullptr),
		QRectF(100., 100., 80., 80.));
	canvas.click(image->sceneContentRect().center());
	ASSERT_TRUE(image->isSelected());
	const auto button = image->topButton();
	ASSERT_NE(button, nullptr);
	ASSERT_TRUE(button->isVisible());
	canvas.click(button->sceneBoundingRect().center());
	EXPECT_EQ(opened, 1);
	// A double click: the first press goes to the element itself.
	const auto centre = image->sceneContentRect().center();
	canvas.click(centre);
	QTest::mouseDClick(canvas.view()->viewport(), Qt::LeftButton, {}, canvas.at(centre));
	EXPECT_EQ(opened, 2);

	image->setLocked(true);
	canvas.click(centre);
	QTest::mouseDClick(canvas.view()->viewport(), Qt::LeftButton, {}, canvas.at(image->sceneContentRect().center()));
	EXPECT_EQ(opened, 2);
	const auto before = image->imageData();
	image->updateImageData(std::make_shared<Data::Image>(QString(Image::kPlaceholder)), true, false);
	EXPECT_EQ(image->imageData(), before);
}

} // namespace

// Downloaded label pictures, those kept from an earlier download and the
// Base64 copies in labels are judged by what they hold, not by what their
// headers claim.
TEST(ImageItem, PicturesThatClaimLittleAreRefused) {
	const auto folders = ImageFolders();
	const auto fetcher = std::make_shared<FakeFetcher>();
	Data::SetWebFetcher(fetcher);
	const struct {
		const char *name;
		const char *url;
		QByteArray bytes;
	} cases[] = {
		{ "bitmap from the top down", "https://cdn.example/down.bmp",
			test::TopDownBmp(16000, 16000) },
		{ "icon named .png", "https://cdn.example/icon.png",
			test::IconAround(test::LargePng(16000, 16000)) },
		{ "GIF of a screen larger than a picture may be", "https://cdn.example/screen.gif",
			test::ScreenGif(12000, 10000) },
	};
	for (const auto &entry : cases) {
		const auto name = std::string(entry.name);
		SCOPED_TRACE(name);
		const auto url = QString::fromLatin1(entry.url);
		auto image = std::unique_ptr<Image>();
		test::ExpectBounded(test::Measure([&] {
			image = Read(LocalRecord(url));
			ASSERT_FALSE(fetcher->requests.empty());
			fetcher->requests.back().onData(entry.bytes);
			(void)image->naturalSize();
		}), name + ", downloaded");
		EXPECT_EQ(image->imageData()->localPath(), Image::kPlaceholder);
		EXPECT_FALSE(QFileInfo::exists(Image::DownloadPath(url)));

		// Kept on disk from before, or as the label's Base64 copy.
		auto file = QFile(Image::DownloadPath(url));
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(entry.bytes);
		file.close();
		auto record = LocalRecord(url);
		record["base64Data"] = entry.bytes.toBase64().toStdString();
		const auto requests = fetcher->requests.size();
		test::ExpectBounded(test::Measure([&] {
			image = Read(record);
			(void)image->naturalSize();
		}), name + ", kept");
		EXPECT_EQ(image->imageData()->localPath(), Image::kPlaceholder);
		EXPECT_TRUE(folders.labelFiles().isEmpty());
		// Fetched again, as any copy that does not read.
		EXPECT_EQ(fetcher->requests.size(), requests + 1);
		QFile::remove(Image::DownloadPath(url));
	}
	Data::SetWebFetcher(nullptr);
}

// A document's picture is read no larger than it prints on the label
// printer, whatever its own size.
TEST(ImageItem, DocumentPicturesAreReadAtTheirPrintedSize) {
	const auto folder = QTemporaryDir();
	const auto path = Chosen(folder, "screen.gif", test::ScreenGif(4096, 3072));
	const struct {
		int dpi;
		QSize box;
	} cases[] = {
		{ 203, QSize(100, 60) },
		{ 300, QSize(148, 89) },
		{ 600, QSize(296, 178) },
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.dpi);
		auto hooks = Graphics::InstalledEditorHooks();
		hooks.labelPrinterDpi = [dpi = entry.dpi] { return dpi; };
		const auto guard = HooksGuard(std::move(hooks), Graphics::InstalledEditorHooks());
		auto image = std::unique_ptr<Image>();
		test::ExpectBounded(test::Measure([&] {
			image = Read(LocalRecord(path));
		}), "a 4096 x 3072 GIF at " + std::to_string(entry.dpi) + " dpi");
		const auto picture = image->blackgoundImage();
		EXPECT_EQ(image->imageData()->localPath(), path);
		EXPECT_EQ(picture.size(), QSize(4096, 3072).scaled(entry.box, Qt::KeepAspectRatio));
		EXPECT_TRUE(image->refusedWhy().isEmpty());
		// Its proportions stay those of the picture.
		EXPECT_NEAR(image->widthDivHeight(), 4096. / 3072., 0.02);
	}
}

// The pictures of a document together hold at most its budget; those past
// it show the placeholder, and the user is told which and why.
TEST(ImageItem, DocumentPicturesShareOneBudget) {
	const auto folder = QTemporaryDir();
	const auto other = Chosen(folder, "small.gif", test::ScreenGif(64, 48));
	auto layers = nlohmann::json::array();
	constexpr auto kLarge = 16;
	for (auto i = 0; i != kLarge; ++i) {
		// 2000 x 1500 dots each: 22.9 MiB with its printed copy.
		const auto path = Chosen(
			folder,
			QString("screen-%1.gif").arg(i),
			test::ScreenGif(4096, 3072 - i));
		layers.push_back(SizedRecord(path, 2000., 1500.));
	}
	layers.push_back(SizedRecord(other, 64., 48.));
	const auto document = nlohmann::json{ { "layers", layers } };
	auto canvas = std::unique_ptr<Canvas>();
	const auto cost = test::Measure([&] {
		canvas = std::make_unique<Canvas>(QSizeF(400., 240.), document);
	});
	std::printf(
		"[ cost     ] 16 GIFs of 4096 x 3072 screens in one document: %.3f s, %lld KiB peak\n",
		cost.seconds,
		static_cast<long long>(cost.peak / 1024));
	if (test::PeakMemoryShowsBounds()) {
		// The budget, and what the canvas holds beside it.
		EXPECT_LT(cost.peak, Graphics::kDocumentPictureBytes + test::kCostBound);
	}
	auto read = 0;
	auto refused = QStringList();
	auto held = std::int64_t(0);
	for (const auto item : canvas->scene()->items()) {
		const auto image = dynamic_cast<Image*>(item);
		if (!image) {
			continue;
		}
		if (image->imageData()->localPath() == Image::kPlaceholder) {
			refused.push_back(image->refusedWhy());
		} else {
			++read;
			held += image->blackgoundImage().sizeInBytes()
				+ image->imageData()->image(QSize(-1, -1)).sizeInBytes();
		}
	}
	EXPECT_LE(held, Graphics::kDocumentPictureBytes);
	EXPECT_GT(read, 1);
	ASSERT_FALSE(refused.isEmpty());
	EXPECT_EQ(read + refused.size(), kLarge + 1);
	const auto why = Graphics::PictureOverBudgetText();
	EXPECT_FALSE(why.isEmpty());
	for (const auto &text : refused) {
		EXPECT_EQ(text, why);
	}
	// One message names them; the small picture after them is read.
	const auto toasts = Toasts(canvas->mainWidget());
	ASSERT_EQ(toasts.size(), 1);
	EXPECT_TRUE(toasts.front().contains(QRegularExpression(
		"\nscreen-\\d+\\.gif: " + QRegularExpression::escape(why))))
		<< toasts.front().toStdString();
	EXPECT_FALSE(toasts.front().contains("small.gif"));
	EXPECT_TRUE(toasts.front().contains(Lang::details::Current(lng_label_pictures_refused_more
		).arg(int(refused.size()) - 5)));
}

// A picture of a document that is not read is named on opening, with the
// reason; one that reads from its Base64 copy is not.
TEST(ImageItem, RefusedDocumentPicturesAreNamedOnOpening) {
	const auto folders = ImageFolders();
	const auto folder = QTemporaryDir();
	const auto good = folders.picture("good.png", QSize(40, 30));
	RememberChosenImage(good);
	const auto damaged = Chosen(folder, "damaged.png", QByteArray("\x89PNG\r\n\x1a\n broken", 16));
	const auto large = Chosen(folder, "large.gif", test::ScreenGif(12000, 10000));
	const auto gone = folder.filePath("gone.png");
	auto copied = LocalRecord(folder.filePath("moved.png"));
	copied["base64Data"] = Base64Of(good).toStdString();
	auto badCopy = LocalRecord(gone);
	badCopy["base64Data"] = test::ScreenGif(12000, 10000).toBase64().toStdString();
	const auto document = nlohmann::json{ { "layers", {
		LocalRecord(good),
		LocalRecord(damaged),
		LocalRecord(large),
		copied,
		badCopy,
	} } };
	const auto canvas = Canvas(QSizeF(400., 240.), document);
	const auto toasts = Toasts(canvas.mainWidget());
	ASSERT_EQ(toasts.size(), 1);
	const auto &text = toasts.front();
	using Images::PictureRefusal;
	const auto lines = text.split('\n');
	EXPECT_EQ(lines, (QStringList{
		Lang::details::Current(lng_label_pictures_refused),
		"damaged.png: " + Graphics::PictureRefusalText(PictureRefusal::Damaged),
		"large.gif: " + Graphics::PictureRefusalText(PictureRefusal::TooLarge),
		"gone.png: " + Graphics::PictureRefusalText(PictureRefusal::TooLarge),
	}));
}

// Elements showing the placeholder share its picture: a document of many
// pictures not read costs little.
TEST(ImageItem, PlaceholdersShareOnePicture) {
	const auto folder = QTemporaryDir();
	auto layers = nlohmann::json::array();
	for (auto i = 0; i != 500; ++i) {
		layers.push_back(LocalRecord(folder.filePath(QString("gone-%1.png").arg(i))));
	}
	const auto document = nlohmann::json{ { "layers", layers } };
	auto canvas = std::unique_ptr<Canvas>();
	test::ExpectBounded(test::Measure([&] {
		canvas = std::make_unique<Canvas>(QSizeF(400., 240.), document);
	}), "500 elements showing the placeholder");
	auto shown = 0;
	for (const auto item : canvas->scene()->items()) {
		if (const auto image = dynamic_cast<Image*>(item)) {
			EXPECT_EQ(image->imageData()->localPath(), Image::kPlaceholder);
			EXPECT_FALSE(image->imageData()->image(QSize(-1, -1)).isNull());
			++shown;
		}
	}
	EXPECT_EQ(shown, 500);
}

// Elements of one picture at one size share what was read: twice as many
// as the document's budget holds unread copies of are all read, within
// the budget.
TEST(ImageItem, ElementsOfOnePictureShareIt) {
	const auto folder = QTemporaryDir();
	const auto path = Chosen(
		folder,
		"large.jpg",
		test::ClaimingJpeg(QSize(10000, 10000), false));
	auto layers = nlohmann::json::array();
	// 300 x 300 dots of the picture: 0.7 MiB with its printed copy.
	constexpr auto kElementBytes = std::int64_t(2) * 300 * 300 * 4;
	constexpr auto kCount = int(2 * Graphics::kDocumentPictureBytes / kElementBytes);
	for (auto i = 0; i != kCount; ++i) {
		layers.push_back(SizedRecord(path, 400., 300.));
	}
	const auto document = nlohmann::json{ { "layers", layers } };
	auto canvas = std::unique_ptr<Canvas>();
	const auto cost = test::Measure([&] {
		canvas = std::make_unique<Canvas>(QSizeF(400., 240.), document);
	});
	std::printf(
		"[ cost     ] %d elements of a 10,000 x 10,000 JPEG: %.3f s, %lld KiB peak\n",
		kCount,
		cost.seconds,
		static_cast<long long>(cost.peak / 1024));
	if (test::PeakMemoryShowsBounds()) {
		// Each element takes some 30 KiB of its own beside its picture.
		EXPECT_LT(cost.peak, 2 * test::kCostBound);
	}
	auto read = 0;
	for (const auto item : canvas->scene()->items()) {
		if (const auto image = dynamic_cast<Image*>(item)) {
			EXPECT_EQ(image->blackgoundImage().size(), QSize(300, 300));
			read += (image->imageData()->localPath() == path) ? 1 : 0;
		}
	}
	EXPECT_EQ(read, kCount);
	// Nothing is refused; the reading's progress may still show on a
	// slow run.
	const auto progress = Lang::details::Current(lng_label_pictures_reading
		).section(QStringLiteral("%1"), 0, 0);
	for (const auto &toast : Toasts(canvas->mainWidget())) {
		EXPECT_TRUE(toast.startsWith(progress)) << toast.toStdString();
	}
}

namespace {

// The document of the budget's test: 16 large pictures, of which the
// budget holds some, then a small one.
nlohmann::json PastTheBudget(const QTemporaryDir &folder) {
	auto layers = nlohmann::json::array();
	for (auto i = 0; i != 16; ++i) {
		const auto path = Chosen(
			folder,
			QString("past-%1.gif").arg(i),
			test::ScreenGif(4096, 3072 - i));
		layers.push_back(SizedRecord(path, 2000., 1500.));
	}
	layers.push_back(SizedRecord(Chosen(folder, "last.gif", test::ScreenGif(64, 48)), 64., 48.));
	return nlohmann::json{ { "layers", layers } };
}

// The pictures a canvas shows read and refused.
struct Shown {
	int read = 0;
	int refused = 0;
};
Shown ShownPictures(const Canvas &canvas) {
	auto result = Shown();
	for (const auto item : canvas.scene()->items()) {
		if (const auto image = dynamic_cast<Image*>(item)) {
			if (image->imageData()->localPath() == Image::kPlaceholder) {
				++result.refused;
			} else {
				++result.read;
			}
		}
	}
	return result;
}

} // namespace

// A picture past the document's budget is refused by the size its headers
// tell: it is never decoded.
TEST(ImageItem, PicturesPastTheBudgetAreNotDecoded) {
	using Images::Outside::AskedCount;
	using Images::Outside::Kind;
	const auto folder = QTemporaryDir();
	// The placeholder's own picture is read once, before.
	{
		const auto warm = Canvas(QSizeF(400., 240.), nlohmann::json{ { "layers", {
			LocalRecord(folder.filePath("gone.png")),
		} } });
	}
	const auto document = PastTheBudget(folder);
	const auto before = AskedCount(Kind::Picture);
	const auto canvas = Canvas(QSizeF(400., 240.), document);
	const auto decoded = AskedCount(Kind::Picture) - before;
	const auto shown = ShownPictures(canvas);
	EXPECT_GT(shown.refused, 0);
	EXPECT_GT(shown.read, 1);
	EXPECT_EQ(shown.read + shown.refused, 17);
	EXPECT_EQ(decoded, shown.read);
}

// A document's pictures are read side by side: a read waits until another
// has started, which never happens when they are read one by one on the
// GUI thread. What is read, and what is refused, stays the same.
TEST(ImageItem, DocumentPicturesAreReadSideBySide) {
	using Images::Outside::Kind;
	const auto folder = QTemporaryDir();
	const auto document = PastTheBudget(folder);
	auto sequential = Shown();
	auto message = QStringList();
	{
		// One by one, as the elements are made outside a document.
		auto layers = document["layers"];
		const auto canvas = Canvas(QSizeF(400., 240.), nlohmann::json{ { "layers", {} } });
		const auto budget = Graphics::PictureBudgetScope(
			std::make_shared<Graphics::PictureBudget>());
		auto refused = std::vector<Graphics::RefusedPicture>();
		auto made = std::vector<std::unique_ptr<Image>>();
		for (const auto &record : layers) {
			const auto image = made.emplace_back(Read(record)).get();
			if (image->imageData()->localPath() == Image::kPlaceholder) {
				++sequential.refused;
				refused.push_back({
					QFileInfo(QString::fromStdString(record["data"].get<std::string>())).fileName(),
					image->refusedWhy(),
				});
			} else {
				++sequential.read;
			}
		}
		message.push_back(Graphics::RefusedPicturesText(refused));
	}
	auto mutex = std::mutex();
	auto changed = std::condition_variable();
	auto waiting = 0;
	auto together = false;
	Images::Outside::SetAskHook([&](Kind kind) {
		if (kind != Kind::Picture) {
			return;
		}
		auto lock = std::unique_lock(mutex);
		if (together || waiting > 0) {
			together = true;
			changed.notify_all();
			return;
		} else if (QThread::currentThread() == qApp->thread()) {
			return;
		}
		++waiting;
		changed.wait(lock, [&] { return together; });
		--waiting;
	});
	const auto guard = gsl::finally([] {
		Images::Outside::SetAskHook(nullptr);
	});
	const auto canvas = Canvas(QSizeF(400., 240.), document);
	EXPECT_TRUE(together);
	const auto shown = ShownPictures(canvas);
	EXPECT_EQ(shown.read, sequential.read);
	EXPECT_EQ(shown.refused, sequential.refused);
	EXPECT_EQ(Toasts(canvas.mainWidget()), message);
}

// A document's picture read to fit its element is read again when the
// element is made larger: it shows the detail of its new size, and the
// element stays as it was made.
TEST(ImageItem, EnlargedPicturesAreReadAgainAtTheirNewSize) {
	const auto folder = QTemporaryDir();
	const auto path = Chosen(folder, "screen.gif", test::ScreenGif(4096, 3072));
	const auto canvas = Canvas(QSizeF(400., 240.), nlohmann::json{ { "layers", {
		SizedRecord(path, 100., 75.),
	} } });
	auto image = static_cast<Image*>(nullptr);
	for (const auto item : canvas.scene()->items()) {
		if (const auto found = dynamic_cast<Image*>(item)) {
			image = found;
		}
	}
	ASSERT_NE(image, nullptr);
	ASSERT_EQ(image->blackgoundImage().size(), QSize(100, 75));
	const auto handle = Base::stretchSize().width();
	const auto corner = image->rect().topLeft();
	const auto wait = [&] {
		while (image->readingAgain()) {
			QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
		}
	};
	// Smaller first: nothing is read.
	image->setRect(QRectF(corner, QSizeF(80. + handle, 60. + handle)), true);
	EXPECT_FALSE(image->readingAgain());
	image->setRect(QRectF(corner, QSizeF(400. + handle, 300. + handle)), true);
	const auto written = image->serialization();
	wait();
	EXPECT_EQ(image->blackgoundImage().size(), QSize(400, 300));
	EXPECT_EQ(image->imageData()->image(QSize(-1, -1)).size(), QSize(400, 300));
	EXPECT_EQ(image->imageData()->localPath(), path);
	EXPECT_EQ(image->serialization(), written);
	EXPECT_EQ(image->rect(), QRectF(corner, QSizeF(400. + handle, 300. + handle)));
	// Back to a size it was read for: it keeps what it has.
	image->setRect(QRectF(corner, QSizeF(100. + handle, 75. + handle)), true);
	EXPECT_FALSE(image->readingAgain());
	EXPECT_EQ(image->blackgoundImage().size(), QSize(400, 300));
}

// While a document's pictures are read the GUI thread goes on with its
// events: a read on a worker waits for one posted to the GUI thread.
TEST(ImageItem, TheGuiThreadGoesOnWhileADocumentsPicturesAreRead) {
	using Images::Outside::Kind;
	const auto folder = QTemporaryDir();
	const auto document = PastTheBudget(folder);
	auto mutex = std::mutex();
	auto changed = std::condition_variable();
	auto posted = false;
	auto served = false;
	Images::Outside::SetAskHook([&](Kind kind) {
		if (kind != Kind::Picture || QThread::currentThread() == qApp->thread()) {
			return;
		}
		auto lock = std::unique_lock(mutex);
		if (!std::exchange(posted, true)) {
			QMetaObject::invokeMethod(qApp, [&] {
				const auto lock = std::lock_guard(mutex);
				served = true;
				changed.notify_all();
			}, Qt::QueuedConnection);
		}
		changed.wait(lock, [&] { return served; });
	});
	const auto guard = gsl::finally([] {
		Images::Outside::SetAskHook(nullptr);
	});
	const auto canvas = Canvas(QSizeF(400., 240.), document);
	EXPECT_TRUE(posted);
	EXPECT_TRUE(served);
	const auto shown = ShownPictures(canvas);
	EXPECT_GT(shown.read, 1);
	EXPECT_EQ(shown.read + shown.refused, 17);
}
