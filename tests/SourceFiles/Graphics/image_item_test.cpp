#include "graphics_fixture.h"
#include "support/crafted_pictures.h"

#include "Data/DataImage/data_image.h"
#include "Data/DataImage/sticker.h"
#include "Data/data_document.h"
#include "Data/data_web_fetcher.h"
#include "Graphics/Item/item_image.h"
#include "Graphics/Item/item_json.h"
#include "util/image_util.h"

#include "gsl/gsl"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdio>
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
