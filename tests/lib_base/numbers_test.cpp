/*
 * Checks small base helpers: rounding, taking a value, checksums, comment stripping, detached byte
 * spans, random numbers and text cleanup. Tables of input and expected output drive the rounding
 * and stripping tests, and the checksum is compared with zlib as an independent reference. The
 * death tests run the failing call in a child process, which has to end by SIGSEGV and print the
 * assertion text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/algorithm.h"
#include "base/bytes.h"
#include "base/crc32.h"
#include "base/parse_helper.h"
#include "base/qt_string.h"
#include "base/random.h"
#include "support/test_integration.h"

#include <zlib.h>

#include <cmath>
#include <csignal>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using ::testing::KilledBySignal;

TEST(SafeRound, HalvesGoUp) {
	struct Case {
		double value;
		double expected;
	};
	// Halves go towards positive infinity: -2.5 gives -2, where std::round would give -3. Huge and
	// infinite values have to come back unchanged.
	const Case cases[] = {
		{ 2.5, 3. },
		{ -2.5, -2. },
		{ -0.5, 0. },
		{ 0.49, 0. },
		{ 1.5, 2. },
		{ -1.5, -1. },
		{ -1.51, -2. },
		{ 1e300, 1e300 },
		{ -1e300, -1e300 },
		{ std::numeric_limits<double>::infinity(),
			std::numeric_limits<double>::infinity() },
	};
	for (const auto &[value, expected] : cases) {
		EXPECT_EQ(base::SafeRound(value), expected) << value;
	}
}

TEST(SafeRoundDeathTest, NanFails) {
	// EXPECT_EXIT matches its pattern against the stderr of the child, so the message has to be
	// echoed there.
	test::InstallIntegration().setEchoToStderr(true);
	EXPECT_EXIT(
		(void)base::SafeRound(std::nan("")),
		KilledBySignal(SIGSEGV),
		"^Assertion Failed! \"!std::isnan\\(value\\)\" safe_round:[0-9]+\n$");
}

TEST(Take, LeavesDefaultBehind) {
	auto text = std::string("value");
	EXPECT_EQ(base::take(text), "value");
	EXPECT_TRUE(text.empty());
}

TEST(Crc32, MatchesZlib) {
	// This is the standard CRC-32 check value for these nine digits. Its top bit is set, hence the
	// unsigned comparison.
	EXPECT_EQ(std::uint32_t(base::crc32("123456789", 9)), 0xCBF43926U);
	EXPECT_EQ(base::crc32("", 0), 0);

	auto data = std::vector<unsigned char>(4099);
	for (auto i = 0; i != int(data.size()); ++i) {
		// The low byte of the product alone repeats every 256 values of i; mixing in i >> 3 breaks
		// that period.
		data[i] = static_cast<unsigned char>((i * 7919) ^ (i >> 3));
	}
	for (const auto size : { 1, 3, 255, 256, 4099 }) {
		EXPECT_EQ(
			std::uint32_t(base::crc32(data.data(), size)),
			std::uint32_t(::crc32(0, data.data(), size))) << size;
	}
}

TEST(StripComments, Table) {
	struct Case {
		QByteArray input;
		QByteArray expected;
	};
	// A comment leaves one blank for each commented stretch before a line break or its closing
	// mark, and the breaks stay. At the end of the text no blank is added.
	const Case cases[] = {
		{ "a // c\nb", "a  \nb" },
		{ "a // c\r\nb", "a  \r\nb" },
		{ "x /* y */ z", "x   z" },
		{ "x /* 1\n2\r\n3 */ z", "x  \n \r\n  z" },
		// An unterminated comment is dropped from its start on.
		{ "/* open", "" },
		{ "keep // tail", "keep " },
		{ "\"a // b\" // c", "\"a // b\" " },
		{ "\"a /* b */\" c", "\"a /* b */\" c" },
		// An escaped quote does not end the string; one behind two
		// backslashes does.
		{ "\"a\\\" // b\" //c", "\"a\\\" // b\" " },
		{ "\"a\\\\\" // b", "\"a\\\\\" " },
		// A quote right behind a leading backslash is escaped.
		{ "\\\" // b", "\\\" " },
		// Quotes inside comments and single quotes have no effect.
		{ "/* \" */ a // '\nb", "  a  \nb" },
		{ "a '//' b", "a '" },
	};
	for (const auto &[input, expected] : cases) {
		EXPECT_EQ(base::parse::stripComments(input), expected)
			<< input.toStdString();
	}
}

TEST(StripComments, TextWithoutCommentsIsNotCopied) {
	const auto text = QByteArray("no \"// comments\" here\n");
	const auto result = base::parse::stripComments(text);
	EXPECT_EQ(result, text);
	// Equal content would hold for a copy too; equal pointers show that the buffer is shared.
	EXPECT_EQ(result.constData(), text.constData());
}

TEST(Bytes, DetachedSpanOwnsItsBuffer) {
	static const char raw[] = "raw data";
	// fromRawData wraps the array without copying, so the span has to detach before anything is
	// written through it.
	auto wrapped = QByteArray::fromRawData(raw, 8);
	const auto span = bytes::make_detached_span(wrapped);
	ASSERT_EQ(span.size(), 8u);
	EXPECT_NE(static_cast<const void*>(span.data()), raw);
	span[0] = std::byte('R');
	EXPECT_EQ(wrapped, "Raw data");
	EXPECT_STREQ(raw, "raw data");

	const auto original = QByteArray("shared");
	auto copy = original;
	// Both arrays share one buffer until this call, and the write may reach only the copy.
	bytes::make_detached_span(copy)[0] = std::byte('S');
	EXPECT_EQ(original, "shared");
	EXPECT_EQ(copy, "Shared");
}

TEST(Random, FillsAndIndexes) {
	auto buffer = std::vector<std::byte>(64);
	bytes::set_random(buffer);
	EXPECT_NE(std::count(buffer.begin(), buffer.end(), std::byte(0)), 64);
	// An empty span has to be accepted.
	bytes::set_random(bytes::span());

	EXPECT_EQ(base::RandomIndex(1), 0);
	auto seen = std::set<int>();
	// Missing one of three values in 200 fair draws has a chance of about 2 in 10^35, so the size
	// check below does not flicker.
	for (auto i = 0; i != 200; ++i) {
		const auto index = base::RandomIndex(3);
		ASSERT_GE(index, 0);
		ASSERT_LT(index, 3);
		seen.insert(index);
	}
	EXPECT_EQ(seen.size(), 3u);

	// A buffer of two words is refilled on every second draw.
	auto buffered = base::BufferedRandom<std::uint32_t>(2);
	seen.clear();
	for (auto i = 0; i != 200; ++i) {
		const auto index = base::RandomIndex(5, buffered);
		ASSERT_GE(index, 0);
		ASSERT_LT(index, 5);
		seen.insert(index);
	}
	EXPECT_EQ(seen.size(), 5u);
}

TEST(RandomDeathTest, IndexNeedsPositiveCount) {
	test::InstallIntegration().setEchoToStderr(true);
	EXPECT_EXIT(
		(void)base::RandomIndex(0),
		KilledBySignal(SIGSEGV),
		"^Assertion Failed! \"count > 0\" random:[0-9]+\n$");
}

TEST(CleanAndSimplify, ControlCharactersBecomeBlanks) {
	// The literal is split after \x1f because the b would otherwise be read as another hex digit.
	// \x7f is not treated as a blank.
	EXPECT_EQ(
		base::CleanAndSimplify(QString("  a\x01\x1f" "b\tc  \x7f")),
		QString("a b c \x7f"));
}

} // namespace
