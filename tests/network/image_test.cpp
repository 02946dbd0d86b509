#include "Data/DataImage/data_image.h"
#include "Data/DataImage/sticker.h"
#include "core/settings_globals.h"
#include "network/data_manager.h"
#include "network_test_support.h"
#include "support/loopback_http.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <optional>

namespace {

using RightBar::Sticker::Sticker;
using test::HttpRequest;
using test::HttpResponse;

QString WritePicture(const QTemporaryDir &folder, const QString &name, QSize size) {
	auto image = QImage(size, QImage::Format_ARGB32);
	image.fill(Qt::blue);
	const auto path = folder.filePath(name);
	image.save(path, "PNG");
	return path;
}

// The recent-images record of a local image, written field by field.
QByteArray LocalRecord(const QString &path) {
	auto result = QByteArray();
	auto stream = QDataStream(&result, QIODevice::WriteOnly);
	stream.setVersion(14);
	stream << qint32(1) << path;
	return result;
}

TEST(Image, LocalImageRecordRoundTrip) {
	const auto image = Data::Image(QString("/pictures/a.png"));
	const auto bytes = image.serialize();
	// Type 1, then the path as a big-endian UTF-16 string with its length.
	EXPECT_EQ(bytes.left(8).toHex(), "000000010000001e");
	EXPECT_EQ(bytes, LocalRecord("/pictures/a.png"));
	const auto back = Data::Image::Deserialize(bytes);
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(back->type(), Data::Image::kLocalType);
	EXPECT_EQ(back->localPath(), "/pictures/a.png");
}

TEST(Image, StickerRecordRoundTrip) {
	const auto sticker = std::make_shared<Sticker>(
		42, QString(), QString(), "https://h.example/s/star.svg", false, false, 5);
	const auto image = Data::Image(sticker);
	const auto back = Data::Image::Deserialize(image.serialize());
	ASSERT_NE(back, nullptr);
	ASSERT_TRUE(back->isSticker());
	const auto read = back->stickerImage()->sticker();
	EXPECT_EQ(read->stickerId(), 42);
	EXPECT_EQ(read->typeIds(), "TypeId");
	EXPECT_EQ(read->stickerName(), "Name");
	EXPECT_EQ(read->imageUrl(), "https://h.example/s/star.svg");
	EXPECT_TRUE(read->isAspectRatio());
	EXPECT_TRUE(read->isFill());
	EXPECT_EQ(read->thickness(), 1);
	EXPECT_TRUE(back->sameSticker(image));
	EXPECT_FALSE(back->sameSticker(Data::Image(QString("/a.png"))));
}

TEST(Image, OtherRecordsGiveNothing) {
	auto other = QByteArray();
	auto stream = QDataStream(&other, QIODevice::WriteOnly);
	stream.setVersion(14);
	stream << qint32(3) << QString("x");
	EXPECT_EQ(Data::Image::Deserialize(other), nullptr);
	EXPECT_EQ(Data::Image::Deserialize(QByteArray()), nullptr);
	EXPECT_EQ(Data::Image::Deserialize(LocalRecord("x").left(6)), nullptr);
}

TEST(Image, SvgByTheEndOfThePath) {
	EXPECT_TRUE(Data::Image(QString("/p/STAR.SVG")).isSvg());
	EXPECT_TRUE(Data::Image(QString("/p/starxsvg")).isSvg());
	EXPECT_FALSE(Data::Image(QString("/p/star.png")).isSvg());
}

TEST(Image, LocalPictureIsDecodedOnce) {
	auto folder = QTemporaryDir();
	const auto path = WritePicture(folder, "p.png", QSize(30, 20));
	auto image = Data::Image(path);
	EXPECT_EQ(image.image(QSize(10, 10)).size(), QSize(30, 20));
	QFile::remove(path);
	EXPECT_EQ(image.image(QSize(60, 60)).size(), QSize(30, 20));
	// A copy starts with a cache of its own.
	const auto copy = Data::Image(image);
	EXPECT_TRUE(copy.image(QSize(10, 10)).isNull());
	auto replaced = QImage(5, 5, QImage::Format_ARGB32);
	image.setCachedImage(replaced);
	EXPECT_EQ(image.image(QSize()).size(), QSize(5, 5));
}

TEST(Image, ListThumbnailKeepsTheProportions) {
	auto folder = QTemporaryDir();
	auto wide = Data::Image(WritePicture(folder, "w.png", QSize(300, 150)));
	wide.setListShowPixmap(QSize(100, 100));
	EXPECT_EQ(wide.listShowPixmap().size(), QSize(84, 42));
	auto tall = Data::Image(WritePicture(folder, "t.png", QSize(150, 300)));
	tall.setListShowPixmap(QSize(100, 100));
	EXPECT_EQ(tall.listShowPixmap().size(), QSize(42, 84));
	auto exact = Data::Image(WritePicture(folder, "e.png", QSize(100, 100)));
	exact.setListShowPixmap(QSize(100, 100));
	EXPECT_EQ(exact.listShowPixmap().size(), QSize(100, 100));
	auto missing = Data::Image(folder.filePath("none.png"));
	missing.setListShowPixmap(QPixmap(3, 3));
	missing.setListShowPixmap(QSize(100, 100));
	EXPECT_EQ(missing.listShowPixmap().size(), QSize(3, 3));
}

TEST(Image, DownloadWritesTheFile) {
	auto server = test::LoopbackHttpServer();
	server.route("/pic.png", [](const HttpRequest &) {
		auto result = HttpResponse();
		result.body = "bytes";
		return result;
	});
	auto folder = QTemporaryDir();
	const auto &helper = Data::Manager::instance()->image();
	EXPECT_EQ(helper.stickersSavePath(), gWorkingDir + "Korvid/File/Stickers");

	auto result = std::optional<std::pair<bool, QString>>();
	const auto keep = [&](bool ok, QString path) { result.emplace(ok, path); };
	EXPECT_TRUE(helper.downloadImage(keep, server.url("/pic.png"), folder.filePath("pic.png"), true));
	ASSERT_TRUE(result.has_value());
	EXPECT_EQ(*result, std::make_pair(true, folder.filePath("pic.png")));
	auto file = QFile(folder.filePath("pic.png"));
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	EXPECT_EQ(file.readAll(), "bytes");

	result = std::nullopt;
	helper.downloadImage(keep, server.url("/pic.png"), folder.filePath("no/such/pic.png"), true);
	EXPECT_EQ(result, std::make_pair(false, QString()));
	result = std::nullopt;
	helper.downloadImage(keep, server.url("/missing.png"), folder.filePath("m.png"), false);
	ASSERT_TRUE(test::WaitUntil([&] { return result.has_value(); }));
	EXPECT_EQ(result, std::make_pair(false, QString()));
}

TEST(Sticker, LookAndRecordRules) {
	EXPECT_EQ(Sticker(1, "t", "n", "u", true, true, 0).thickness(), 1);
	EXPECT_EQ(Sticker(1, "t", "n", "u", true, true, 15).thickness(), 10);
	auto sticker = Sticker(1, "", "", "https://h.example/s/a%20b.png", true, true, 3);
	auto changes = 0;
	auto lifetime = rpl::lifetime();
	sticker.update() | rpl::start_with_next([&](rpl::empty_value) {
		++changes;
	}, lifetime);
	sticker.setThickness(-3);
	EXPECT_EQ(sticker.thickness(), 1);
	sticker.setFill(true);
	sticker.setFill(false);
	EXPECT_EQ(changes, 2);
	EXPECT_EQ(sticker.typeIds(), "TypeId");
	EXPECT_EQ(sticker.loaclPath(), "Korvid/File/Stickers/a b.png");

	auto picture = QImage(10, 10, QImage::Format_ARGB32);
	auto painter = QPainter(&picture);
	EXPECT_FALSE(sticker.paintSvg(&painter, QRectF(0, 0, 5, 5)));
	const auto copy = sticker.sourceCopy();
	EXPECT_EQ(copy->imageUrl(), sticker.imageUrl());
	EXPECT_FALSE(copy->isFill());
}

TEST(Sticker, ImageStickerCopyIsANewStickerRecord) {
	const auto sticker = std::make_shared<Sticker>(7, "1,2", "Star", "https://h.example/s/star.svg", true, true, 1);
	const auto image = Data::Image(sticker.get());
	const auto copy = image.stickerCopy();
	ASSERT_NE(copy, nullptr);
	const auto copied = std::dynamic_pointer_cast<Data::Image>(copy);
	ASSERT_NE(copied, nullptr);
	EXPECT_NE(copied->stickerImage()->sticker(), sticker.get());
	EXPECT_TRUE(copied->sameSticker(image));
	EXPECT_EQ(Data::Image(QString("/a.png")).stickerCopy(), nullptr);
}

} // namespace
