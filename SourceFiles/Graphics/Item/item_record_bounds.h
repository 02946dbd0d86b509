#pragma once

#include <nlohmann/json.hpp>

#include <optional>

// What an element record may give before its element is built: every
// length held to what an element can show or print, every position and
// size to a range that can be laid out.
namespace Graphics::Item::Bounds {

// Characters of a text, an address block, a code's content, a table cell,
// a serial number's prefix or suffix: far more than any label can show at
// a readable size (a code shows at most 500).
inline constexpr auto kTextLimit = 10'000;
// Stored lines of one text.
inline constexpr auto kLineListLimit = 10'000;
// Characters of RFID data: more than the largest tag memory holds.
inline constexpr auto kRfidTextLimit = 4'096;
// Digits a serial number is padded to (the editor offers 1 to 10).
inline constexpr auto kSerialLengthLimit = 100;
// The line spacing factor of a text (the editor offers 0 to 5).
inline constexpr auto kLineSpacingLimit = 100.;
// Positions, sizes and line widths in scene units, either way: more than
// twelve metres, beyond the largest label (see LabelFile::kLabelSideLimit).
inline constexpr auto kCoordinateLimit = 100'000.;

// The record as its element may read it: nothing when it is fine as it
// is, else a copy with the long texts cut (each cut logged). Throws
// RecordError with the key when a position or size is not finite or out
// of range: such a record gives no element.
[[nodiscard]] std::optional<nlohmann::json> Bounded(
	const nlohmann::json &record,
	int kind);

} // namespace Graphics::Item::Bounds
