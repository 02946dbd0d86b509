#pragma once

#include "lang_auto.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace Lang {

// A tag is stored inside a value as four units: 0x10, 0x20, 0x20 + tag, 0x10.
inline constexpr auto kTagMarkerLength = 4;

// The stored text of a value read from a language file: every tag in braces
// is checked against the key and replaced by its marker. On a bad tag the
// error is logged and nothing is returned.
[[nodiscard]] std::optional<QString> ConvertValue(
	QLatin1String key,
	ushort keyIndex,
	const QByteArray &value);

// The position of the tag's marker in a stored value, or -1.
[[nodiscard]] int FindTagReplacementPosition(
	const QString &original,
	ushort tag);

template <typename ResultString>
struct ReplaceTag;

template <>
struct ReplaceTag<QString> {
	// The value with the tag's marker replaced; unchanged without a marker.
	[[nodiscard]] static QString Call(
		QString &&original,
		ushort tag,
		const QString &replacement);

	[[nodiscard]] static QString Replace(
		QString &&original,
		const QString &replacement,
		int position);
};

namespace details {

// Fills the tags in the given order, one replacement each.
template <ushort ...Tags>
struct ReplaceUnwrap {
	template <typename ...Replacements>
	[[nodiscard]] static QString Call(
			QString &&original,
			const Replacements &...replacements) {
		static_assert(sizeof...(Tags) == sizeof...(Replacements));
		auto result = std::move(original);
		((result = ReplaceTag<QString>::Call(
			std::move(result),
			Tags,
			replacements)), ...);
		return result;
	}
};

} // namespace details
} // namespace Lang
