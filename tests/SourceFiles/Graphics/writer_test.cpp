/*
 * Checks how a label is turned into its written form: the text of numbers, the numbers of bar code
 * names, keywords cut to a fixed buffer, pictures sent away and replaced by addresses, and
 * finished documents. Several tests are tables of cases run through one function. The upload tests
 * save real image files in a temporary folder and hand them to a fake uploader, which records the
 * calls instead of sending. The last test drives a canvas and looks at the document its view
 * returns.
 */
#include "Graphics/Item/item_json.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/label_writer.h"
#include "graphics_fixture.h"
#include "util/file_util.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <vector>

namespace {

namespace Writer = Graphics::LabelWriter;
using nlohmann::json;

// The text is trimmed, so a line break at the end of the stored file does not count. A file that
// cannot be opened fails the test with its name.
[[nodiscard]] std::string ReadGolden(const char *name) {
	auto file = QFile(QString(KORVID_GRAPHICS_GOLDEN) + '/' + name);
	EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
	return file.readAll().trimmed().toStdString();
}

TEST(LabelWriterTest, NumbersOfTheSharedDump) {
	// The name is copied at once, because the next setlocale call may overwrite the string the
	// pointer refers to.
	auto locale = std::string(std::setlocale(LC_NUMERIC, nullptr));
	// German writes a decimal comma, so a dump that followed the C locale would give 29,7 here.
	std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
	// The keys come back sorted and the numbers have six significant digits: the float 29.7
	// widened to double is about 29.7000008 and becomes 29.7, while 1234567 becomes 1.23457e+06.
	// NaN, which JSON cannot hold, is written as 0.
	const auto value = json{
		{ "b", double(29.7f) },
		{ "a", 50 },
		{ "c", 50. },
		{ "d", 1. / 3. },
		{ "e", std::nan("") },
		{ "f", 1234567.0 },
		{ "g", "t\"x" },
		{ "h", json::array({ true, nullptr, -2.5 }) },
	};
	EXPECT_EQ(
		Graphics::Item::Json::Dump(value),
		"{\"a\":50,\"b\":29.7,\"c\":50,\"d\":0.333333,\"e\":0,"
		"\"f\":1.23457e+06,\"g\":\"t\\\"x\",\"h\":[true,null,-2.5]}");
	std::setlocale(LC_NUMERIC, locale.c_str());
}

// What is left of a place turned and back at the label's edge is written
// as 0, as the next reading gives 0; a small place of its own is kept.
TEST(LabelWriterTest, RoundingNoiseIsWrittenAsZero) {
	struct Case {
		double value;
		const char *written;
	};
	const Case cases[] = {
		{ -1.42109e-14, "0" },
		{ 2.84217e-14, "0" },
		{ 1.08337e-06, "1.08337e-06" },
		{ -0.000448624, "-0.000448624" },
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.value);
		EXPECT_EQ(Graphics::Item::Json::Dump(json(entry.value)), entry.written);
		// Dumping what AsWritten returns must give the same text, so rounding a value beforehand
		// does not change the document.
		EXPECT_EQ(
			Graphics::Item::Json::Dump(json(Graphics::Item::Json::AsWritten(entry.value))),
			entry.written);
	}
}

TEST(LabelWriterTest, BarCodeNumbers) {
	struct Case {
		// Held as json and not as a string, so that a number and a null can be passed too.
		json codes;
		int number;
	};
	// An unknown name, an empty one, a number and a null give 0, which is also the number of
	// code128.
	const auto cases = std::vector<Case>{
		{ "code128", 0 }, { "code39", 1 }, { "code93", 2 }, { "ean8", 3 },
		{ "ean13", 4 }, { "code128a", 5 }, { "code128b", 6 },
		{ "code128c", 7 }, { "upca", 8 }, { "upce", 9 }, { "gs1128", 10 },
		{ "codabar", 11 }, { "itf14", 12 }, { "itf25", 13 },
		{ "qr", 0 }, { "", 0 }, { 7, 0 }, { nullptr, 0 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Writer::BarCodeFileNumber(c.codes), c.number) << c.codes.dump();
	}
}

TEST(LabelWriterTest, KeywordsAreCutOnWholeCharacters) {
	// The second argument comes first in the text, and a whole number is written without decimals.
	EXPECT_EQ(Writer::KeywordSize(50., 20.), "20mm*50mm");
	EXPECT_EQ(Writer::KeywordSize(20.5, 10.), "10mm*20.5mm");

	// 4094 ASCII bytes and a two-byte character: the character is left out.
	auto buffer = std::vector<char>(Writer::kKeywordBufferSize, 0);
	Writer::CopyKeywords(QString(4094, 'a') + QString::fromUtf8("é"), buffer.data());
	// The text needs 4096 bytes and 4095 fit, so there would be room for only half of the last
	// character.
	EXPECT_EQ(std::strlen(buffer.data()), 4094u);

	std::fill(buffer.begin(), buffer.end(), 0);
	Writer::CopyKeywords(QString(5000, 'b'), buffer.data());
	EXPECT_EQ(std::strlen(buffer.data()), 4095u);
	EXPECT_EQ(buffer.back(), 0);

	std::fill(buffer.begin(), buffer.end(), 0);
	// This character takes three bytes in UTF-8, so 2000 of them need 6000. As 4095 is divisible
	// by 3, the buffer is filled exactly, with 1365 characters.
	Writer::CopyKeywords(QString(2000, QChar(0x4E2D)), buffer.data());
	EXPECT_EQ(std::strlen(buffer.data()), 4095u - (4095u % 3));
}

TEST(LabelWriterTest, LocalImageRecords) {
	struct Case {
		json record;
		bool local;
	};
	// Both fields matter: without a type, without data, or with type 2 a record is not local.
	const auto cases = std::vector<Case>{
		{ { { "type", 0 }, { "data", "/tmp/a.png" } }, true },
		{ { { "type", 0 }, { "data", "HTTP://x/a.png" } }, true },
		{ { { "type", 0 }, { "data", "https://x/a.png" } }, false },
		{ { { "type", 2 }, { "data", "/tmp/a.png" } }, false },
		{ { { "data", "/tmp/a.png" } }, false },
		{ { { "type", 0 } }, false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Writer::IsLocalImageRecord(c.record), c.local) << c.record.dump();
	}
	// The date becomes a folder, the time is written down to milliseconds, 42 is padded to 0042,
	// and only the suffix after the last dot is kept.
	const auto key = Writer::ImageObjectKey(
		QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)),
		-1,
		42,
		"/home/u/pic.final.png");
	EXPECT_EQ(key, "image/20260304/-1_050607089_0042.png");
}

// Records the uploads; fails those it is told to.
class FakeUploader final : public Util::ObjectUploader {
public:
	// The callbacks are not called, so the return value alone tells the outcome. A failing call is
	// recorded too.
	bool uploadFile(
			const std::string &key,
			const std::string &path,
			Done,
			Progress) override {
		uploads.emplace_back(key, path);
		return !fail;
	}
	// The address ends with a slash, so an object key can be appended as it is.
	[[nodiscard]] QString publicDomain() const override {
		return "https://objects.example/";
	}

	// The object key comes first, the local path second.
	std::vector<std::pair<std::string, std::string>> uploads;
	bool fail = false;

};

TEST(LabelWriterTest, UploadsOnlyPictures) {
	auto folder = QTemporaryDir();
	const auto picture = folder.filePath("picture.png");
	auto image = QImage(4, 4, QImage::Format_ARGB32);
	image.fill(Qt::red);
	ASSERT_TRUE(image.save(picture));
	const auto secret = folder.filePath("secret.png");
	{
		// The inner scope closes the file, so its bytes are on disk before the upload reads it.
		// The name ends in .png, so only the content can give it away.
		auto file = QFile(secret);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("not a picture");
	}
	const auto now = QDateTime::currentDateTime();

	auto uploader = FakeUploader();
	const auto url = Writer::UploadImage(uploader, picture, now, 7, 1);
	ASSERT_TRUE(url.has_value());
	EXPECT_TRUE(url->startsWith("https://objects.example/image/"));
	EXPECT_FALSE(Writer::UploadImage(uploader, secret, now, 7, 1));
	EXPECT_FALSE(Writer::UploadImage(uploader, folder.filePath("none.png"), now, 7, 1));
	// Still one: the two refused files never reached the uploader.
	EXPECT_EQ(uploader.uploads.size(), 1u);

	uploader.fail = true;
	EXPECT_FALSE(Writer::UploadImage(uploader, picture, now, 7, 1));
}

// A document's local pictures become addresses; what cannot be sent keeps
// its path and is told, what is no local picture is left alone.
TEST(LabelWriterTest, UploadsTheDocumentsLocalImages) {
	auto folder = QTemporaryDir();
	const auto picture = folder.filePath("picture.png").toStdString();
	auto image = QImage(4, 4, QImage::Format_RGB32);
	image.fill(Qt::blue);
	ASSERT_TRUE(image.save(QString::fromStdString(picture)));
	const auto missing = folder.filePath("none.png").toStdString();
	// Builds a fresh document at each call, as the upload changes the one it is given in place.
	const auto layers = [&](bool withMissing) {
		auto result = json::array({
			json{ { "type", 0 }, { "data", picture } },
			json{ { "type", 0 }, { "data", "https://x/a.png" } },
			json{ { "type", 4 }, { "data", picture } },
		});
		if (withMissing) {
			result.push_back(json{ { "type", 0 }, { "data", missing } });
		}
		return json{ { "layers", result } };
	};

	auto uploader = FakeUploader();
	auto document = layers(false);
	EXPECT_TRUE(Writer::UploadLocalImages(&uploader, document, 7));
	ASSERT_EQ(uploader.uploads.size(), 1u);
	EXPECT_EQ(uploader.uploads[0].second, picture);
	EXPECT_EQ(
		document["layers"][0]["data"],
		"https://objects.example/" + uploader.uploads[0].first);
	EXPECT_EQ(document["layers"][1]["data"], "https://x/a.png");
	EXPECT_EQ(document["layers"][2]["data"], picture);

	// The missing picture makes the result false but does not stop the rest: layer 0 still gets
	// its address.
	document = layers(true);
	EXPECT_FALSE(Writer::UploadLocalImages(&uploader, document, 7));
	EXPECT_EQ(document["layers"][3]["data"], missing);
	EXPECT_TRUE(document["layers"][0]["data"].get<std::string>().starts_with("https://"));

	// The first round has an uploader that refuses, the second has none at all; both must leave
	// the document as it was.
	for (const auto failing : { true, false }) {
		uploader.fail = failing;
		document = layers(false);
		EXPECT_FALSE(Writer::UploadLocalImages(failing ? &uploader : nullptr, document, 7));
		EXPECT_EQ(document, layers(false));
	}
	// A document that is no object with layers has nothing to send, which counts as success.
	auto odd = json::array({ 1, 2 });
	EXPECT_TRUE(Writer::UploadLocalImages(&uploader, odd, 7));
}

TEST(LabelWriterTest, GoldenDocuments) {
	test::graphics::RegisterTestKind();
	auto canvas = test::graphics::Canvas();
	const auto view = canvas.view();
	auto keywords = std::vector<char>(Writer::kKeywordBufferSize, 0);

	// An empty label.
	auto document = view->contentsJson(keywords.data(), QString(), false, 0);
	EXPECT_EQ(Graphics::Item::Json::Dump(document), ReadGolden("empty.json"));
	EXPECT_STREQ(keywords.data(), "Test,Test,30mm*50mm,");

	// A custom stock on a cloud save writes the id "0", a continuous stock
	// with a locked length "isLockLabel" 1.
	auto label = view->Template()->label();
	label.isCustom = true;
	label.labelId = "77";
	label.labelType = 1;
	// The label above is a copy, so the changes take effect only once it is bound again.
	view->Template()->bindLabel(label);
	canvas.scene()->setNeededAdaptiveContinousLabel(false);
	document = view->contentsJson(nullptr, QString(), true, 0);
	EXPECT_EQ(document["size"]["labelId"], "0");
	EXPECT_EQ(document["isLockLabel"], 1);
	// The same stock keeps its own id when the third argument is false, so the "0" was put into
	// the document and not into the label.
	document = view->contentsJson(nullptr, QString(), false, 0);
	EXPECT_EQ(document["size"]["labelId"], "77");
	canvas.scene()->setNeededAdaptiveContinousLabel(true);
	document = view->contentsJson(nullptr, QString(), false, 0);
	EXPECT_EQ(document["isLockLabel"], 0);
}

} // namespace
