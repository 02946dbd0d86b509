/*
 * Swaps tags in braces for four-unit markers when a text is loaded, and swaps markers for real
 * values when it is filled in. ConvertValue does the first and rejects the whole value on a bad
 * tag; FindTagReplacementPosition and ReplaceTag do the second. Both sides share the marker
 * layout, so AppendMarker and the search must change together.
 */
#include "lang/lang_tag.h"

#include "base/logs.h"

namespace Lang {
namespace {

constexpr auto kMarkerEdge = ushort(0x10);
constexpr auto kMarkerTagBase = ushort(0x20);

// The second range runs past Z to 0x60 and so takes in the underscore, 0x5F.
[[nodiscard]] bool IsTagNameByte(char ch) {
	const auto code = uchar(ch);
	return (code >= 0x30 && code <= 0x39)
		|| (code >= 0x41 && code <= 0x60)
		|| (code >= 0x61 && code <= 0x7A);
}

// Tag 3 becomes 0x10, 0x20, 0x23, 0x10.
void AppendMarker(QString &result, ushort tag) {
	result.append(QChar(kMarkerEdge));
	result.append(QChar(kMarkerTagBase));
	result.append(QChar(ushort(kMarkerTagBase + tag)));
	result.append(QChar(kMarkerEdge));
}

} // namespace

std::optional<QString> ConvertValue(
		QLatin1String key,
		ushort keyIndex,
		const QByteArray &value) {
	auto result = QString();
	result.reserve(value.size());
	// One bit per tag index, so indices must stay below 32.
	auto tagsMet = 0u;
	const auto data = value.constData();
	const auto size = value.size();
	auto segmentStart = 0;
	const auto fail = [&](const char *text, QLatin1String tag) {
		// A null tag means there is no name to show.
		const auto shown = tag.data()
			? (QString(key) + ':' + tag)
			: QString(key);
		LOG(("Lang Error: %1 (key '%2')").arg(QLatin1String(text), shown));
		return std::nullopt;
	};
	for (auto i = 0; i != size; ++i) {
		if (data[i] != '{') {
			continue;
		}
		result.append(QString::fromUtf8(data + segmentStart, i - segmentStart));
		const auto nameStart = i + 1;
		auto nameEnd = nameStart;
		while (nameEnd != size && IsTagNameByte(data[nameEnd])) {
			++nameEnd;
		}
		if (nameEnd == nameStart) {
			return fail("Expected tag name", QLatin1String());
		}
		const auto name = QLatin1String(data + nameStart, nameEnd - nameStart);
		if (nameEnd == size || data[nameEnd] != '}') {
			return fail("Expected '}' after tag name", name);
		}
		const auto tag = GetTagIndex(name);
		if (tag == kTagsCount) {
			return fail("Unknown tag", name);
		} else if (!IsTagReplaced(keyIndex, tag)) {
			return fail("Unexpected tag", name);
		} else if (tagsMet & (1u << tag)) {
			return fail("Repeated tag", name);
		}
		tagsMet |= (1u << tag);
		AppendMarker(result, tag);
		// For a{year}b the brace is at 1 and nameEnd at 6: the loop goes on at 7, where the next
		// plain run starts.
		i = nameEnd;
		segmentStart = nameEnd + 1;
	}
	result.append(QString::fromUtf8(data + segmentStart, size - segmentStart));
	return result;
}

int FindTagReplacementPosition(const QString &original, ushort tag) {
	const auto data = original.constData();
	const auto size = original.size();
	for (auto i = 0; i + kTagMarkerLength <= size;) {
		if (data[i].unicode() == kMarkerEdge
			&& data[i + 1].unicode() == kMarkerTagBase
			&& data[i + 3].unicode() == kMarkerEdge) {
			if (data[i + 2].unicode() == kMarkerTagBase + tag) {
				return i;
			}
			// Another tag's marker is stepped over whole, so its closing edge is not tried as an
			// opening one.
			i += kTagMarkerLength;
		} else {
			++i;
		}
	}
	return -1;
}

QString ReplaceTag<QString>::Call(
		QString &&original,
		ushort tag,
		const QString &replacement) {
	const auto position = FindTagReplacementPosition(original, tag);
	return (position < 0)
		? std::move(original)
		: Replace(std::move(original), replacement, position);
}

QString ReplaceTag<QString>::Replace(
		QString &&original,
		const QString &replacement,
		int position) {
	auto result = QString();
	// With 10 units, of which 4 are the marker, and a 4-unit year, the length stays 10.
	result.reserve(original.size() - kTagMarkerLength + replacement.size());
	result.append(original.constData(), position);
	result.append(replacement);
	const auto after = position + kTagMarkerLength;
	result.append(original.constData() + after, original.size() - after);
	return result;
}

} // namespace Lang
