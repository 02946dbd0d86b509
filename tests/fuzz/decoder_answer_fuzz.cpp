// The decoder process's answers as the program reads them: a process that
// broke may send anything, and the program takes only what holds together.
#include "fuzz_support.h"

#include "ui/image/decoder/decoder_protocol.h"
#include "ui/image/image_process.h"

#include <QtGui/QImage>

#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace P = Images::Protocol;
using Images::Outside::Kind;

// Plays the decoder process over a socket pair: a thread writes the input into one end while
// ReadAnswer reads the other. Writing from a second thread matters because an input larger than
// the socket's buffer would block a single thread before it began to read. The mode, cast to a
// Kind, says which sort of answer the reader expects, and the seeds are an Answer header followed
// by the bytes its length announces.
constexpr auto kModes = 4;

// Copies the struct as it lies in memory, so seeds follow its layout in this build.
[[nodiscard]] QByteArray Header(P::Answer answer) {
	return QByteArray(reinterpret_cast<const char*>(&answer), int(sizeof(answer)));
}

[[nodiscard]] QByteArray PictureAnswer(const QImage &image) {
	auto answer = P::Answer();
	// Claims an original four times larger per side, as for a picture sent scaled down: the 5 by 3
	// seed claims 20 by 12.
	answer.originalWidth = image.width() * 4;
	answer.originalHeight = image.height() * 4;
	std::memcpy(answer.format, "png", 3);
	answer.imageFormat = int(image.format());
	answer.width = image.width();
	answer.height = image.height();
	answer.bytesPerLine = int(image.bytesPerLine());
	const auto table = image.colorTable();
	answer.colours = int(table.size());
	const auto pixels = QByteArray(
		reinterpret_cast<const char*>(image.constBits()),
		int(image.sizeInBytes()));
	const auto colours = QByteArray(
		reinterpret_cast<const char*>(table.constData()),
		int(table.size() * sizeof(QRgb)));
	// Pixels come first, then colours. In the 9 by 2 mono seed a row is padded to 4 bytes, so 8
	// bytes of pixels and 2 colours of 4 bytes make a length of 16.
	answer.length = std::uint64_t(pixels.size() + colours.size());
	return Header(answer) + pixels + colours;
}

void WriteSeeds(const QString &folder) {
	auto colour = QImage(5, 3, QImage::Format_ARGB32_Premultiplied);
	colour.fill(QColor(200, 20, 20, 128));
	fuzz::Seed(folder, "picture", int(Kind::Picture), PictureAnswer(colour));
	auto mono = QImage(9, 2, QImage::Format_Mono);
	mono.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
	mono.fill(1);
	fuzz::Seed(folder, "mono", int(Kind::Picture), PictureAnswer(mono));
	auto refused = P::Answer();
	refused.refusal = 4;
	fuzz::Seed(folder, "refused", int(Kind::Picture), Header(refused));
	auto probe = P::Answer();
	probe.originalWidth = 640;
	probe.originalHeight = 480;
	probe.pictureKind = 1;
	probe.frames = 1;
	fuzz::Seed(folder, "probe", int(Kind::Probe), Header(probe));
	const auto families = QByteArray("DejaVu Sans\nDejaVu Sans Mono");
	auto font = P::Answer();
	font.frames = 2;
	// Counts the newline between the names: 11 + 1 + 16 gives 28.
	font.length = std::uint64_t(families.size());
	fuzz::Seed(folder, "font", int(Kind::Font), Header(font) + families);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, kModes);
	int pair[2] = { -1, -1 };
	if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
		return 0;
	}
	auto writer = std::thread([&] {
		(void)P::WriteAll(pair[1], input.data.constData(), size_t(input.data.size()));
		::shutdown(pair[1], SHUT_WR);
	});
	// The thread shuts down its side after writing, so an answer cut short meets an end of file
	// here.
	const auto answer = Images::Outside::ReadAnswer(pair[0], Kind(input.mode));
	// What came back holds together: its pixels are all there.
	if (!answer.image.isNull()) {
		(void)answer.image.pixel(answer.image.width() - 1, answer.image.height() - 1);
	}
	::close(pair[0]);
	// The reading end is closed before this join, which releases a writer still blocked when
	// ReadAnswer stopped early. The writing end stays open until the thread using it has finished.
	writer.join();
	::close(pair[1]);
	return 0;
}
