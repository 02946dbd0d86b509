#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <unistd.h>

// What the program and its decoder process say to each other over one
// stream socket: a request (its header, then its bytes), then one answer
// (its header, then its pixels and colour table, or the families of a
// font). Both sides are built from this one tree: the layout is plain and
// of this machine's byte order.
//
// Each process gets a memory file from the program when it starts (its
// descriptor kSharedFile), sealed at its size, which it maps before it
// locks itself down: the rows of a large answer are written at its start
// in place of being sent, and the program reads them from the file; the
// bytes of a large request are written by the program at
// kSharedRequestAt.
namespace Images::Protocol {

inline constexpr auto kMagic = std::uint32_t(0x4B564431); // "KVD1"

enum class Kind : std::uint32_t {
	// Decode a picture, shrunk to the box (when one is given).
	Picture = 1,
	// Its kind and size from its headers only.
	Probe = 2,
	// Whether an SVG is read and drawn at the size in the box.
	Svg = 3,
	// Whether a font is added and each of its families drawn.
	Font = 4,
	// An SVG drawn at the size in the box, by the options (or its
	// recoloured text).
	SvgDraw = 5,
};

// What the request's bytes may hold: the largest file of a picture.
inline constexpr auto kMaxRequestBytes = std::uint64_t(64) * 1024 * 1024;
// What an answer may hold: a one-bit picture of the largest source, or a
// picture of the largest held size in 64 bits a pixel.
inline constexpr auto kMaxAnswerBytes = std::uint64_t(256) * 1024 * 1024;
// The memory file: its descriptor in a new process, where a request's
// bytes start in it, and its size (the largest answer, then the largest
// request and the zero after it).
inline constexpr auto kSharedFile = 3;
inline constexpr auto kSharedRequestAt = kMaxAnswerBytes;
inline constexpr auto kSharedBytes = kMaxAnswerBytes + kMaxRequestBytes + 4096;
// Rows and requests from this size go through the memory file.
inline constexpr auto kSharedFromBytes = std::uint64_t(64) * 1024;

// Each request carries an id the program chose, and its answer the same:
// an answer to another request ends the process.
struct Request {
	std::uint32_t magic = kMagic;
	Kind kind = Kind::Picture;
	std::uint64_t id = 0;
	std::int32_t boxWidth = 0;
	std::int32_t boxHeight = 0;
	// How an SVG is drawn, and its strokes' width.
	std::uint32_t options = 0;
	std::int32_t strokeWidth = 0;
	// Set when the bytes are in the memory file (with a zero after them),
	// not on the socket.
	std::uint32_t shared = 0;
	// Written as zero: no byte sent is left unset.
	std::uint32_t unused = 0;
	std::uint64_t length = 0;
};
static_assert(std::has_unique_object_representations_v<Request>);

struct Answer {
	std::uint32_t magic = kMagic;
	std::uint32_t unused0 = 0;
	std::uint64_t id = 0;
	// An Images::PictureRefusal.
	std::uint32_t refusal = 0;
	// The picture's own size (upright) and its kind.
	std::int32_t originalWidth = 0;
	std::int32_t originalHeight = 0;
	std::uint32_t pictureKind = 0;
	std::int32_t frames = 0;
	std::uint32_t animated = 0;
	char format[12] = {};
	// The pixels: a QImage::Format, its size and rows; then its colour
	// table of `colours` entries.
	std::int32_t imageFormat = 0;
	std::int32_t width = 0;
	std::int32_t height = 0;
	std::int32_t bytesPerLine = 0;
	std::int32_t colours = 0;
	// Set when a reader ran out of memory on this input: the process ends
	// after this answer.
	std::int32_t outOfMemory = 0;
	std::int32_t unused1 = 0;
	// The rows' bytes written at the start of the memory file (0: the
	// rows follow on the socket).
	std::uint64_t shared = 0;
	// The bytes that follow: rows (unless shared) and colour table, or
	// the families.
	std::uint64_t length = 0;
};
static_assert(std::has_unique_object_representations_v<Answer>);

// Every byte written or read (EINTR is taken up again); false when the
// peer went away.
[[nodiscard]] inline bool WriteAll(int fd, const void *data, std::size_t size) {
	auto from = static_cast<const char*>(data);
	while (size) {
		const auto written = ::write(fd, from, size);
		if (written < 0 && errno == EINTR) {
			continue;
		} else if (written <= 0) {
			return false;
		}
		from += written;
		size -= std::size_t(written);
	}
	return true;
}

[[nodiscard]] inline bool ReadAll(int fd, void *data, std::size_t size) {
	auto to = static_cast<char*>(data);
	while (size) {
		const auto read = ::read(fd, to, size);
		if (read < 0 && errno == EINTR) {
			continue;
		} else if (read <= 0) {
			return false;
		}
		to += read;
		size -= std::size_t(read);
	}
	return true;
}

// The decoder's exit codes, read by the program.
inline constexpr auto kExitDone = 0;
inline constexpr auto kExitBadRequest = 3;
inline constexpr auto kExitOutOfMemory = 4;
inline constexpr auto kExitStart = 5;

} // namespace Images::Protocol
