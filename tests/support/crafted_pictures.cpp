/*
 * Builds picture files byte by byte, so that a test can choose what a header claims apart from
 * what the data holds. The PNG parts go from header fields through checksummed chunks to a whole
 * file, with the picture data packed by a zlib stream that is fed piece by piece and then finished
 * once. The icon, bitmap and GIF are written field by field with the lowest byte first, while the
 * JPEG is really encoded by Qt and then has its size overwritten.
 */
#include "support/crafted_pictures.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>

#include <zlib.h>

#include <vector>

namespace test {
namespace {

// Writes the lowest byte first and drops whatever lies above the given count: 118 in 4 bytes
// becomes 76 00 00 00 in hex.
void Little(QByteArray &to, quint32 value, int bytes) {
	for (auto i = 0; i != bytes; ++i) {
		to.push_back(char((value >> (8 * i)) & 0xFF));
	}
}

} // namespace

void Big32(QByteArray &to, quint32 value) {
	for (auto shift = 24; shift >= 0; shift -= 8) {
		to.push_back(char((value >> shift) & 0xFF));
	}
}

void PngChunk(QByteArray &to, const char *type, const QByteArray &data) {
	Big32(to, quint32(data.size()));
	// The check sum covers the type and the data but not the length, so these two are joined
	// before it is taken.
	const auto body = QByteArray(type, 4) + data;
	to += body;
	Big32(to, quint32(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

QByteArray PngHeader(
		int width,
		int height,
		int depth,
		int colourType,
		bool interlaced) {
	auto result = QByteArray();
	Big32(result, quint32(width));
	Big32(result, quint32(height));
	result += char(depth);
	result += char(colourType);
	result += QByteArray(2, char(0));
	result += char(interlaced ? 1 : 0);
	return result;
}

QByteArray PngOf(
		const QByteArray &header,
		const QByteArray &packed,
		const QByteArray &before) {
	auto result = QByteArray("\x89PNG\r\n\x1a\n", 8);
	PngChunk(result, "IHDR", header);
	// These bytes go in as they are, so they must already be whole chunks, as PngChunk writes
	// them.
	result += before;
	PngChunk(result, "IDAT", packed);
	PngChunk(result, "IEND", QByteArray());
	return result;
}

std::vector<QSize> InterlacedPasses(int width, int height) {
	constexpr int passes[7][4] = {
		{ 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 },
		{ 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 },
	};
	auto result = std::vector<QSize>();
	for (const auto &pass : passes) {
		// Rounds up the count of columns a pass takes from its first one on. For the second pass,
		// a width of 5 gives (5 - 4 + 7) / 8 = 1 and a width of 4 gives 0, which leaves the pass
		// out.
		const auto w = (width - pass[0] + pass[2] - 1) / pass[2];
		const auto h = (height - pass[1] + pass[3] - 1) / pass[3];
		if (w > 0 && h > 0) {
			result.emplace_back(w, h);
		}
	}
	return result;
}

struct Deflater::State {
	z_stream stream = z_stream();
	std::vector<Bytef> out = std::vector<Bytef>(1 << 16);
	QByteArray packed;
};

Deflater::Deflater() : _state(std::make_unique<State>()) {
	deflateInit(&_state->stream, Z_BEST_SPEED);
}

Deflater::~Deflater() {
	deflateEnd(&_state->stream);
}

void Deflater::drain(int flush) {
	auto &stream = _state->stream;
	auto &out = _state->out;
	// A completely filled buffer may mean that more output is waiting, so deflate runs again until
	// it leaves room. By then it has also taken all the input, so add() keeps no pointer in use
	// after it returns.
	do {
		stream.next_out = out.data();
		stream.avail_out = uInt(out.size());
		deflate(&stream, flush);
		_state->packed.append(
			reinterpret_cast<const char*>(out.data()),
			int(out.size() - stream.avail_out));
	} while (stream.avail_out == 0);
}

void Deflater::add(const std::vector<unsigned char> &data) {
	_state->stream.next_in = const_cast<Bytef*>(data.data());
	_state->stream.avail_in = uInt(data.size());
	drain(Z_NO_FLUSH);
}

// Call it once, after the last add(): Z_FINISH ends the stream, which then takes no more data.
QByteArray Deflater::finish() {
	_state->stream.avail_in = 0;
	drain(Z_FINISH);
	return _state->packed;
}

QByteArray LargePng(int width, int height) {
	const auto header = PngHeader(width, height, 8, 0, false);
	auto deflater = Deflater();
	// One byte per gray pixel, after the filter byte that starts each PNG row; zero there means no
	// filter.
	const auto row = std::vector<Bytef>(size_t(width) + 1, 0);
	for (auto y = 0; y != height; ++y) {
		deflater.add(row);
	}
	return PngOf(header, deflater.finish());
}

QByteArray IconAround(const QByteArray &picture) {
	auto result = QByteArray();
	Little(result, 0, 2);
	Little(result, 1, 2);
	Little(result, 1, 2);
	Little(result, 16, 1);
	Little(result, 16, 1);
	Little(result, 0, 2);
	Little(result, 1, 2);
	Little(result, 32, 2);
	Little(result, quint32(picture.size()), 4);
	// The picture starts after the 6-byte directory header and its one 16-byte entry.
	Little(result, 22, 4);
	return result + picture;
}

QByteArray TopDownBmp(int width, int height) {
	auto result = QByteArray("BM", 2);
	// 14 bytes of file header, 40 of picture header and 16 colours of 4 bytes make 118, which is
	// both the file size and the offset of the pixels.
	Little(result, 118, 4);
	Little(result, 0, 4);
	Little(result, 118, 4);
	Little(result, 40, 4);
	Little(result, quint32(width), 4);
	Little(result, quint32(-height), 4);
	Little(result, 1, 2);
	Little(result, 24, 2);
	Little(result, 0, 4);
	Little(result, 0, 4);
	Little(result, 2835, 4);
	Little(result, 2835, 4);
	Little(result, 16, 4);
	Little(result, 0, 4);
	for (auto i = 0; i != 16; ++i) {
		Little(result, quint32(i * 0x111111), 4);
	}
	return result;
}

QByteArray ScreenGif(int width, int height) {
	auto result = QByteArray("GIF89a", 6);
	Little(result, quint32(width), 2);
	Little(result, quint32(height), 2);
	result += QByteArray("\x80\0\0", 3);
	result += QByteArray("\0\0\0\xff\xff\xff", 6);
	result += QByteArray(",\0\0\0\0\1\0\1\0\0", 10);
	result += QByteArray("\2\2D\1\0;", 6);
	return result;
}

QByteArray ClaimingJpeg(QSize size, bool progressive) {
	auto picture = QImage(64, 64, QImage::Format_RGB32);
	for (auto y = 0; y != 64; ++y) {
		for (auto x = 0; x != 64; ++x) {
			picture.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) * 4));
		}
	}
	auto result = QByteArray();
	{
		auto buffer = QBuffer(&result);
		buffer.open(QIODevice::WriteOnly);
		auto writer = QImageWriter(&buffer, "jpeg");
		writer.setProgressiveScanWrite(progressive);
		writer.write(picture);
	}
	// The start-of-frame marker differs between baseline and progressive pictures.
	const auto marker = progressive ? "\xFF\xC2" : "\xFF\xC0";
	const auto at = result.indexOf(QByteArray(marker, 2));
	if (at >= 0) {
		// After the marker come two bytes of length and one of precision, so the height is at 5
		// and the width at 7, high byte first: 30000 is written as 75 30 in hex.
		result[at + 5] = char((size.height() >> 8) & 0xFF);
		result[at + 6] = char(size.height() & 0xFF);
		result[at + 7] = char((size.width() >> 8) & 0xFF);
		result[at + 8] = char(size.width() & 0xFF);
	}
	return result;
}

} // namespace test
