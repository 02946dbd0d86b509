#include "base/parse_helper.h"
#include "lang/lang_file_parser.h"
#include "lang_test_utils.h"

#include <gtest/gtest.h>

#include <QtCore/QTextCodec>

namespace {

using test::Pairs;
using test::Parse;

struct ParseCase {
	const char *name;
	QByteArray content;
	Pairs pairs;
	QString errors;

	friend void PrintTo(const ParseCase &value, std::ostream *os) {
		*os << value.name;
	}
};

class ParseTable : public testing::TestWithParam<ParseCase> {
};

TEST_P(ParseTable, DeliversPairsAndStopsAtTheFirstError) {
	const auto &param = GetParam();
	const auto parsed = Parse(param.content);
	EXPECT_EQ(parsed.pairs, param.pairs);
	EXPECT_EQ(parsed.errors, param.errors);
}

const auto kFirst = std::make_pair(QByteArray("a"), QByteArray("1"));

INSTANTIATE_TEST_SUITE_P(Syntax, ParseTable, testing::Values(
	ParseCase{ "Pairs",
		" \"a\" = \"1\" ;\r\n\t\"b\"=\"2\";",
		{ kFirst, { "b", "2" } },
		{} },
	ParseCase{ "Escapes",
		R"("k" = "q\" b\\ n\n t\t";)",
		{ { "k", "q\" b\\ n\n t\\t" } },
		{} },
	ParseCase{ "CarriageReturnStays",
		"\"k\" = \"a\rb\";",
		{ { "k", "a\rb" } },
		{} },
	ParseCase{ "CommentsOutsideStringsOnly",
		"// head\r\n\"k\" /* c */ = \"a // b /* c */\"; // tail",
		{ { "k", "a // b /* c */" } },
		{} },
	ParseCase{ "EmptyKey",
		"\"\" = \"x\";",
		{ { "", "x" } },
		{} },
	ParseCase{ "KeyWithHyphen",
		"\"a\" = \"1\"; \"lng-x\" = \"2\";",
		{ kFirst },
		"Expected quote after key name 'lng'!" },
	ParseCase{ "TextAfterLastPair",
		"\"a\" = \"1\"; x",
		{ kFirst },
		"Expected quote before key name!" },
	ParseCase{ "KeyRunsToEnd",
		"\"a\" = \"1\"; \"abc",
		{ kFirst },
		"Expected quote after key name 'abc'!" },
	ParseCase{ "NoEquals",
		"\"a\" = \"1\"; \"b\" : \"2\";",
		{ kFirst },
		"'=' expected in key 'b'!" },
	ParseCase{ "EndAfterKey",
		"\"a\" = \"1\"; \"b\"  ",
		{ kFirst },
		"Unexpected end of file in key 'b'!" },
	ParseCase{ "NoValueString",
		"\"a\" = \"1\"; \"b\" = 2;",
		{ kFirst },
		"Expected string after '=' in key 'b'!" },
	ParseCase{ "ValueRunsToLineEnd",
		"\"a\" = \"1\"; \"b\" = \"2\n\"; \"c\" = \"3\";",
		{ kFirst },
		"Unexpected end of string in key 'b'!" },
	ParseCase{ "ValueRunsToEnd",
		"\"a\" = \"1\"; \"b\" = \"2",
		{ kFirst },
		"Unexpected end of file in key 'b'!" },
	ParseCase{ "BackslashLast",
		"\"a\" = \"1\"; \"b\" = \"2\\",
		{ kFirst },
		"Unexpected end of file in key 'b'!" },
	ParseCase{ "LastPairWithoutSemicolon",
		"\"a\" = \"1\"; \"b\" = \"2\"",
		{ kFirst },
		"Unexpected end of file in key 'b'!" },
	ParseCase{ "NoSemicolon",
		"\"a\" = \"1\"; \"b\" = \"2\" \"c\" = \"3\";",
		{ kFirst },
		"';' expected after \"value\" in key 'b'!" },
	ParseCase{ "EmptyContent",
		"",
		{},
		"Got empty lang file content" }
), [](const auto &info) { return std::string(info.param.name); });

TEST(StripComments, KeepsLinesAndStrings) {
	const auto StripComments = [](const QByteArray &text) {
		return base::parse::stripComments(text);
	};
	EXPECT_EQ(StripComments("a // c\nb"), QByteArray("a  \nb"));
	EXPECT_EQ(StripComments("a // c\r\nb"), QByteArray("a  \r\nb"));
	EXPECT_EQ(StripComments("a/* x\r\n y\n z */b"), QByteArray("a \r\n \n b"));
	EXPECT_EQ(StripComments("/* open"), QByteArray());
	EXPECT_EQ(StripComments("a \"//\" b"), QByteArray("a \"//\" b"));
	// A quote behind one backslash stays inside the string, behind two it
	// closes it.
	EXPECT_EQ(
		StripComments(R"("a\"//" b)"),
		QByteArray(R"("a\"//" b)"));
	EXPECT_EQ(StripComments("\"a\\\\\"//x\n"), QByteArray("\"a\\\\\" \n"));
	EXPECT_EQ(StripComments("a // open"), QByteArray("a "));

	const auto plain = QByteArray("\"k\" = \"v\";");
	EXPECT_EQ(StripComments(plain).constData(), plain.constData());
}

class ReadFileTest : public testing::Test {
protected:
	[[nodiscard]] QByteArray read(const QByteArray &data) {
		const auto path = _fixture.writeFile("file.strings", data);
		EXPECT_FALSE(path.isEmpty());
		return Lang::FileParser::ReadFile(path, path);
	}
	[[nodiscard]] QStringList lines() {
		return _fixture.log().mainLines();
	}

	test::LangFixture _fixture;

};

TEST_F(ReadFileTest, DecodesEveryEncodingToTheSameUtf8) {
	const auto text = QString::fromUtf8(
		"\"lng_a\" = \"Gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD \xF0\x9F\x98\x80\";\r\n");
	const auto utf8 = text.toUtf8();
	const auto encode = [&](const char *codec) {
		auto state = QTextCodec::ConverterState(QTextCodec::IgnoreHeader);
		return QTextCodec::codecForName(codec)->fromUnicode(
			text.constData(),
			text.size(),
			&state);
	};
	const auto le = encode("UTF-16LE");
	const auto be = encode("UTF-16BE");
	const struct {
		const char *name;
		QByteArray bytes;
	} cases[] = {
		{ "UTF-8", utf8 },
		{ "UTF-8 with mark", "\xEF\xBB\xBF" + utf8 },
		{ "UTF-16LE", le },
		{ "UTF-16LE with mark", "\xFF\xFE" + le },
		{ "UTF-16BE", be },
		{ "UTF-16BE with mark", "\xFE\xFF" + be },
	};
	for (const auto &[name, bytes] : cases) {
		SCOPED_TRACE(name);
		EXPECT_EQ(read(bytes), utf8);
	}
	EXPECT_TRUE(lines().isEmpty());
}

TEST_F(ReadFileTest, KeepsTheSizeBounds) {
	const auto filled = [](qint64 size) {
		auto result = QByteArray(int(size), ' ');
		result.replace(0, 10, "\"a\" = \"b\";");
		return result;
	};
	EXPECT_EQ(read(filled(Lang::kLangFileLimit)).size(), Lang::kLangFileLimit);
	EXPECT_TRUE(lines().isEmpty());

	EXPECT_TRUE(read(filled(Lang::kLangFileLimit + 1)).isEmpty());
	EXPECT_EQ(lines(), QStringList("Lang Error: File is too big: 1048577"));
}

TEST_F(ReadFileTest, RefusesBadFilesWithTheirMessage) {
	const struct {
		const char *name;
		QByteArray bytes;
		const char *message;
	} cases[] = {
		{ "two bytes", "ab", "Found bad file at" },
		{ "only the mark", "\xEF\xBB\xBF", "Empty UTF-8 content in" },
		{ "broken UTF-8", "\"a\" = \"\xC3\x28\";", "Could not read UTF-8 data from" },
		{ "UTF-16 mark and one byte", QByteArray("\xFF\xFE\0", 3), "Could not read UTF-16 data from" },
		{ "odd UTF-16", QByteArray("\"\0a\0b", 5), "Could not read UTF-16 data from" },
		{ "lone surrogate", QByteArray("\"\0\x00\xD8\"\0", 6), "Could not read UTF-16 data from" },
	};
	for (const auto &[name, bytes, message] : cases) {
		SCOPED_TRACE(name);
		_fixture.log().clear();
		EXPECT_TRUE(read(bytes).isEmpty());
		const auto logged = lines();
		ASSERT_EQ(logged.size(), 1);
		EXPECT_TRUE(logged[0].startsWith(QString("Lang Error: ") + message))
			<< logged[0].toStdString();
		EXPECT_TRUE(logged[0].endsWith("file.strings')"));
	}
}

TEST_F(ReadFileTest, MissingFileNamesBothPaths) {
	EXPECT_TRUE(Lang::FileParser::ReadFile("/nonexistent/abs.strings", "rel.strings").isEmpty());
	EXPECT_EQ(lines(), QStringList(
		"Lang Error: Could not open file at 'rel.strings' ('/nonexistent/abs.strings')"));
}

} // namespace
