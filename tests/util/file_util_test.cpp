/*
 * Runs the file helpers against real files in a temporary directory that lasts for one test.
 * Uploads go to a fake that records what it was given; it is installed through a static setter, so
 * the fixture clears it after each test to keep it from reaching the next one.
 */
#include "util/file_util.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

namespace {

using Util::FileUtil;

// Notes each request and answers at once with the value of succeed. Done and Progress are never
// called, so the results of saveToOss here come from the return value alone.
class FakeUploader final : public Util::ObjectUploader {
public:
	bool uploadFile(
			const std::string &key,
			const std::string &path,
			Done,
			Progress) override {
		calls.push_back({ key, path });
		return succeed;
	}
	QString publicDomain() const override {
		return "https://cdn.example/";
	}

	struct Call {
		std::string key;
		std::string path;
	};
	std::vector<Call> calls;
	bool succeed = true;
};

class FileUtilTest : public ::testing::Test {
protected:
	void TearDown() override {
		FileUtil::SetObjectUploader(nullptr);
	}
	// The local QFile closes as it goes out of scope, so the bytes are on disk before the caller
	// uses the path.
	QString write(const QString &name, const QByteArray &bytes) {
		const auto path = dir.filePath(name);
		auto file = QFile(path);
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(bytes);
		return path;
	}
	// A file that cannot be opened reads the same as an empty one.
	static QByteArray read(const QString &path) {
		auto file = QFile(path);
		return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
	}
	QTemporaryDir dir;
};

TEST_F(FileUtilTest, CopyReplacesOrKeepsTheTarget) {
	const auto source = write("source.kv", "new content");
	const auto target = write("target.kv", "old");
	EXPECT_TRUE(FileUtil::copyFile(source, target));
	EXPECT_EQ(read(target), "new content");

	EXPECT_FALSE(FileUtil::copyFile(source, dir.filePath("missing/target.kv")));
	// A missing source leaves the old target as it was.
	EXPECT_FALSE(FileUtil::copyFile(dir.filePath("none.kv"), target));
	EXPECT_EQ(read(target), "new content");
	// Still just source.kv and target.kv: the failed copies left no partial file behind.
	EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(FileUtilTest, SaveToOss) {
	const auto uploader = std::make_shared<FakeUploader>();
	FileUtil::SetObjectUploader(uploader);
	const auto image = write("a b.png", "png");
	const auto day = QDate::currentDate().toString("yyyyMMdd");

	const auto address = FileUtil::saveToOss(image);
	ASSERT_EQ(uploader->calls.size(), 1u);
	// The key keeps the blank of the file name, while the address below carries it as %20.
	EXPECT_EQ(uploader->calls[0].key, ("business/app/template/" + day + "/a b.png").toStdString());
	EXPECT_EQ(uploader->calls[0].path, image.toStdString());
	EXPECT_EQ(address, "https://cdn.example/business/app/template/" + day + "/a%20b.png");

	uploader->succeed = false;
	const auto failed = FileUtil::saveToOss(image);
	// Failure is an empty string that is not null, and callers can tell the two apart.
	EXPECT_TRUE(failed.isEmpty());
	EXPECT_FALSE(failed.isNull());

	EXPECT_TRUE(FileUtil::saveToOss("").isEmpty());
	EXPECT_TRUE(FileUtil::saveToOss(dir.filePath("missing.png")).isEmpty());
	// An empty path and a missing file stop before the uploader; the two calls are those made
	// above.
	EXPECT_EQ(uploader->calls.size(), 2u);
}

TEST_F(FileUtilTest, RemoveFiles) {
	EXPECT_EQ(FileUtil::removeFiles(dir.filePath("missing"), "*.data"), -1);
	write("one.data", "1");
	write("two.data", "2");
	write("keep.txt", "3");
	// A directory whose name fits the mask is neither removed nor counted.
	ASSERT_TRUE(QDir(dir.path()).mkdir("folder.data"));
	EXPECT_EQ(FileUtil::removeFiles(dir.path(), "*.data"), 2);
	EXPECT_EQ(FileUtil::removeFiles(dir.path(), "*.data"), 0);
	EXPECT_EQ(
		QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
		QStringList({ "folder.data", "keep.txt" }));
}

TEST_F(FileUtilTest, ClipboardUrls) {
	// Out of alphabetical order, so a sorted list would fail the comparison.
	FileUtil::copyFilesToClipboard({ "/tmp/b.kv", "/tmp/a.kv" });
	const auto data = QGuiApplication::clipboard()->mimeData();
	ASSERT_NE(data, nullptr);
	EXPECT_EQ(data->urls(), (QList<QUrl>{
		QUrl::fromLocalFile("/tmp/b.kv"),
		QUrl::fromLocalFile("/tmp/a.kv") }));
	// An empty list still replaces the clipboard, so the two addresses above are gone.
	FileUtil::copyFilesToClipboard({});
	ASSERT_NE(QGuiApplication::clipboard()->mimeData(), nullptr);
	EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->urls().isEmpty());
}

} // namespace
