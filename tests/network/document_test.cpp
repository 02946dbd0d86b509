#include "Data/data_document.h"
#include "Data/data_file_name.h"
#include "network_test_support.h"
#include "support/loopback_http.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using test::HttpRequest;
using test::HttpResponse;

const auto Svg = QByteArray(
	"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" "
	"viewBox=\"0 0 20 20\"><rect width=\"20\" height=\"20\" fill=\"red\"/></svg>");

void Write(const QString &path, const QByteArray &bytes) {
	QDir().mkpath(QFileInfo(path).absolutePath());
	auto file = QFile(path);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write(bytes);
}

struct NameCase {
	const char *name;
	QString url;
	// Empty: a hashed name is expected, ending with the suffix below.
	QString expected;
	QString suffix;
};

class SafeNameTest : public ::testing::TestWithParam<NameCase> {
};

TEST_P(SafeNameTest, KeepsTheNameOnlyWhenItIsSafe) {
	const auto &param = GetParam();
	const auto name = Data::SafeFileName(param.url);
	if (!param.expected.isEmpty() || param.url.isEmpty()) {
		EXPECT_EQ(name, param.expected);
		return;
	}
	EXPECT_TRUE(Data::IsSafeFileName(name)) << name.toStdString();
	EXPECT_EQ(name.size(), 32 + param.suffix.size()) << name.toStdString();
	EXPECT_TRUE(name.endsWith(param.suffix)) << name.toStdString();
	EXPECT_NE(name, Data::SafeFileName(param.url + "#other"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SafeNameTest, ::testing::Values(
	NameCase{ "Decoded", "https://h.example/s/a%20b.png", "a b.png", "" },
	NameCase{ "PlainWithQuery", "https://h.example/s/star.svg?v=2", "star.svg", "" },
	NameCase{ "Unicode", "https://h.example/%E6%96%87.png", QString::fromUtf8("\xe6\x96\x87.png"), "" },
	NameCase{ "EncodedSeparator", "https://h.example/s/..%2Fx.png", "", ".png" },
	NameCase{ "EncodedBackslash", "https://h.example/s/a%5Cb.svg", "", ".svg" },
	NameCase{ "DotDot", "https://h.example/s/%2E%2E", "", "" },
	NameCase{ "NoName", "https://h.example/s/", "", "" },
	NameCase{ "ControlCharacter", "https://h.example/a%0Ab.png", "", ".png" },
	NameCase{ "FinalNewline", "https://h.example/a.png%0A", "", "" },
	NameCase{ "C1Control", "https://h.example/a%C2%85b.png", "", ".png" },
	NameCase{ "NewlineInSuffix", "https://h.example/a.p%0Ang", "", "" },
	NameCase{ "TooLong", "https://h.example/" + QString(300, 'n') + ".png", "", ".png" },
	NameCase{ "EmptyUrl", "", "", "" }
), [](const auto &info) { return std::string(info.param.name); });

class DocumentTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(_folder.isValid());
		_server.route("/img/star.svg", [](const HttpRequest &) {
			auto result = HttpResponse();
			result.body = "  \n" + Svg;
			return result;
		});
		_server.route("/img/broken.png", [](const HttpRequest &) {
			auto result = HttpResponse();
			result.body = "not a picture";
			return result;
		});
		_server.route("/img/gone.png", [](const HttpRequest &) {
			return HttpResponse::Status(404);
		});
	}

	[[nodiscard]] QString folder() const {
		return _folder.path() + "/pictures";
	}

	QTemporaryDir _folder;
	test::LoopbackHttpServer _server;
};

TEST_F(DocumentTest, LocalPathIsTheDecodedNameInTheFolder) {
	const auto document = Data::Document("https://h.example/s/a%20b.png", "x", false);
	EXPECT_EQ(document.localPath(), "x/a b.png");
	const auto unsafe = Data::Document("https://h.example/s/..%2Fx.png", "x", false);
	EXPECT_TRUE(unsafe.localPath().startsWith("x/"));
	EXPECT_EQ(unsafe.localPath().count('/'), 1);
}

TEST_F(DocumentTest, EmptyUrlNeverDownloads) {
	auto document = Data::Document(QString(), folder(), false);
	EXPECT_TRUE(document.localPath().isEmpty());
	EXPECT_TRUE(document.image(QSize(10, 10), true, 1, false).isNull());
	EXPECT_FALSE(document.loading());

	// Asked to save, it ends at once without a picture.
	auto fired = 0;
	auto lifetime = rpl::lifetime();
	document.loaded() | rpl::start_with_next([&](rpl::empty_value) {
		++fired;
	}, lifetime);
	document.save(QString(), folder(), LoadFromCloudOrLocal, true);
	EXPECT_EQ(fired, 1);
	EXPECT_FALSE(document.loading());
}

TEST_F(DocumentTest, ExistingFileIsUsedWithoutTheNetwork) {
	const auto url = _server.url("/img/star.svg");
	Write(folder() + "/star.svg", Svg);
	auto fired = 0;
	auto lifetime = rpl::lifetime();
	auto document = std::make_unique<Data::Document>(url, folder(), false);
	document->loaded() | rpl::start_with_next([&](rpl::empty_value) {
		++fired;
	}, lifetime);
	document->save(url, folder(), LoadFromCloudOrLocal, true);
	EXPECT_EQ(fired, 1);
	EXPECT_FALSE(document->loading());
	EXPECT_FALSE(document->image(QSize(-1, -1), true, 1, false).isNull());
	EXPECT_EQ(_server.requests().size(), 0u);

	// Outline drawing follows each new size; filled drawing keeps the
	// bigger picture.
	EXPECT_EQ(document->image(QSize(100, 100), false, 1, false).size(), QSize(100, 100));
	EXPECT_EQ(document->image(QSize(50, 50), false, 1, false).size(), QSize(50, 50));
	EXPECT_EQ(document->image(QSize(100, 100), true, 1, false).size(), QSize(100, 100));
	EXPECT_EQ(document->image(QSize(50, 50), true, 1, false).size(), QSize(100, 100));
}

TEST_F(DocumentTest, DownloadedSvgIsDrawnAtTheLastSize) {
	auto document = Data::Document(_server.url("/img/star.svg"), folder(), false);
	auto fired = 0;
	auto lifetime = rpl::lifetime();
	document.loaded() | rpl::start_with_next([&](rpl::empty_value) {
		++fired;
	}, lifetime);
	EXPECT_TRUE(document.image(QSize(40, 40), false, 1, false).isNull());
	EXPECT_TRUE(document.loading());
	ASSERT_TRUE(test::WaitUntil([&] { return fired > 0; }));
	EXPECT_EQ(fired, 1);
	EXPECT_FALSE(document.loading());
	EXPECT_EQ(document.image(QSize(40, 40), false, 1, false).size(), QSize(40, 40));
	auto file = QFile(document.localPath());
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	EXPECT_EQ(file.readAll(), "  \n" + Svg);
}

TEST_F(DocumentTest, DownloadErrorFiresOnceAndIsNotRetried) {
	auto document = Data::Document(_server.url("/img/gone.png"), folder(), false);
	auto fired = 0;
	auto lifetime = rpl::lifetime();
	document.loaded() | rpl::start_with_next([&](rpl::empty_value) {
		++fired;
	}, lifetime);
	EXPECT_TRUE(document.image(QSize(10, 10), true, 1, false).isNull());
	ASSERT_TRUE(test::WaitUntil([&] { return fired > 0; }));
	EXPECT_FALSE(document.loading());
	EXPECT_TRUE(document.image(QSize(10, 10), true, 1, false).isNull());
	test::RunEventsFor(100);
	EXPECT_EQ(fired, 1);
	EXPECT_EQ(_server.requests().size(), 1u);
}

TEST_F(DocumentTest, UndecodableDownloadKeepsLoading) {
	auto document = Data::Document(_server.url("/img/broken.png"), folder(), true);
	auto fired = 0;
	auto lifetime = rpl::lifetime();
	document.loaded() | rpl::start_with_next([&](rpl::empty_value) {
		++fired;
	}, lifetime);
	ASSERT_TRUE(_server.waitForRequests(1));
	test::RunEventsFor(200);
	EXPECT_EQ(fired, 0);
	EXPECT_TRUE(document.loading());
	document.destroyLoader();
	EXPECT_FALSE(document.loading());
}

TEST_F(DocumentTest, ReleasedLoaderLeavesNoFile) {
	_server.route("/img/slow.png", [](const HttpRequest &) {
		auto result = HttpResponse();
		result.delay = 300;
		result.body = "late";
		return result;
	});
	auto fired = 0;
	auto lifetime = rpl::lifetime();
	auto document = Data::Document(_server.url("/img/slow.png"), folder(), true);
	document.loaded() | rpl::start_with_next([&](rpl::empty_value) {
		++fired;
	}, lifetime);
	ASSERT_TRUE(_server.waitForRequests(1));
	document.finishLoad();
	test::RunEventsFor(400);
	EXPECT_EQ(fired, 0);
	EXPECT_FALSE(QFile::exists(document.localPath()));
}

} // namespace
