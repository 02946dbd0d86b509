#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Run {
	int code = -1;
	QString errors;
};

// Runs the style generator on one module file written into a fresh folder.
[[nodiscard]] Run Generate(const QByteArray &text) {
	// The folder is removed when this object goes out of scope, so whatever has to be checked in
	// it is checked before Generate returns.
	const auto dir = QTemporaryDir();
	auto file = QFile(dir.filePath("Tiny.style"));
	EXPECT_TRUE(file.open(QIODevice::WriteOnly));
	file.write(text);
	// Closing flushes the text to disk; the child process must find the complete file.
	file.close();
	QDir(dir.path()).mkpath("art");
	auto svg = QFile(dir.filePath("art/dot.svg"));
	EXPECT_TRUE(svg.open(QIODevice::WriteOnly));
	svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\"/>");
	svg.close();

	auto process = QProcess();
	// The renderer given is /bin/true, which exits with 0 and draws nothing, so no run here
	// depends on real rendering.
	process.start(KORVID_PYTHON, {
		KORVID_STYLE_GENERATOR,
		"module",
		"--source-dir", dir.path(),
		"--art-dir", dir.filePath("art"),
		"--renderer", "/bin/true",
		"--out", dir.filePath("out"),
		"Tiny",
	});
	// A timeout of -1 waits without limit, so the exit code and stderr are read after the process
	// has ended.
	EXPECT_TRUE(process.waitForFinished(-1));
	auto result = Run{
		process.exitCode(),
		QString::fromUtf8(process.readAllStandardError()),
	};
	if (result.code == 0) {
		EXPECT_TRUE(QFile::exists(dir.filePath("out/styles/style_Tiny.h")));
		EXPECT_TRUE(QFile::exists(dir.filePath("out/styles/style_Tiny.cpp")));
	}
	return result;
}

constexpr auto kHead = "module Tiny\n"
	"struct Box {\n"
	"\twidth px\n"
	"\tfill colour\n"
	"\tpicture image\n"
	"}\n";

// Covers a trailing comment, a negative number and an object that names another one as its base.
TEST(StyleGenerator, AcceptsAWellFormedModule) {
	const auto run = Generate(QByteArray(kHead)
		+ "box Box {\n\twidth 18\n\tfill windowBg # a comment\n}\n"
		+ "other Box : box {\n\twidth -1\n}\n");
	EXPECT_EQ(run.code, 0) << run.errors.toStdString();
}

TEST(StyleGenerator, RejectsMistakesWithTheirLine) {
	struct Case {
		const char *body;
		const char *message;
	};
	const auto cases = {
		Case{ "box Box {\n\theight 4\n}\n", "Tiny.style:8: no field \"height\" in Box" },
		Case{ "box Box {\n\tpicture missing\n}\n", "Tiny.style:8: unknown picture \"missing\"" },
		Case{ "picture dot 4x4 art/none.svg\n", "Tiny.style:7: no art file \"art/none.svg\"" },
		Case{ "size px 3\nbox Box : size\n", "Tiny.style:8: \"size\" is px, not Box" },
		Case{ "font font 12 heavy\n", "Tiny.style:7: unknown font flag \"heavy\"" },
		Case{ "a px 1\na px 2\n", "Tiny.style:8: object a declared twice" },
		Case{ "a size 1\n", "Tiny.style:7: size takes 2 numbers" },
		Case{ "a shade 1\n", "Tiny.style:7: unknown kind \"shade\"" },
		Case{ "box Box {\n\twidth 1\n", "unexpected end of file" },
	};
	for (const auto &entry : cases) {
		const auto run = Generate(QByteArray(kHead) + entry.body);
		EXPECT_EQ(run.code, 1) << entry.body;
		EXPECT_TRUE(run.errors.contains(entry.message))
			<< entry.body << " -> " << run.errors.toStdString();
	}
}

} // namespace
