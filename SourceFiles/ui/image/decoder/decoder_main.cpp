// korvid-decoder: reads pictures, SVG and fonts from outside, one at a
// time, for the program that started it. Its readers run under limits the
// kernel holds (memory, processor time) and a system call filter that
// leaves it its socket and its memory; what passes a limit ends here, not
// in the program.
#include "ui/image/decoder/decoder_protocol.h"
#include "ui/image/decoder/decoder_reader.h"
#include "ui/image/decoder/decoder_sandbox.h"
#include "ui/image/decoder/decoder_svg.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace Images;
namespace P = Images::Protocol;

constexpr auto kIn = 0;
constexpr auto kOut = 1;

// Set when a reader reports memory it could not get (Qt's readers return
// a null picture then, they do not throw).
std::atomic<bool> OutOfMemory = false;
// Set for the answer once a reader ran out of memory.
bool AnsweredOutOfMemory = false;

void Messages(QtMsgType, const QMessageLogContext &, const QString &text) {
	if (text.contains(QLatin1String("memory"), Qt::CaseInsensitive)
		|| text.contains(QLatin1String("allocat"), Qt::CaseInsensitive)) {
		OutOfMemory = true;
	}
}

void NoMemory() {
	_exit(P::kExitOutOfMemory);
}

[[nodiscard]] std::int64_t Pixels(QSize size) {
	return std::int64_t(size.width()) * size.height();
}

// The id of the request being answered.
std::uint64_t RequestId = 0;

// The program's memory file for large answers' rows and requests'
// bytes, mapped for the process's life: its pages, once written, stay
// for the next answer, which is written over them without a fault.
uchar *Shared = nullptr;
std::uint64_t SharedSize = 0;
// What readers were given of the shared memory for this request.
std::uint64_t SharedPlaced = 0;

void MapShared(std::int64_t size) {
	if (size <= 0) {
		return;
	}
	// Its size as the program sealed it.
	const auto end = ::lseek(P::kSharedFile, 0, SEEK_END);
	if (end < size || std::uint64_t(size) < P::kSharedBytes) {
		return;
	}
	// At its pinned place: the filter ends a process that would unmap it.
	const auto mapped = Images::Sandbox::MapPinned(P::kSharedFile, std::uint64_t(size));
	if (mapped) {
		Shared = static_cast<uchar*>(mapped);
		SharedSize = std::uint64_t(size);
	}
}

[[nodiscard]] std::uint64_t RowsBytes(QSize size, QImage::Format format) {
	const auto depth = std::uint64_t(QImage::toPixelFormat(format).bitsPerPixel());
	return ((std::uint64_t(size.width()) * depth + 31) / 32) * 4 * std::uint64_t(size.height());
}

// A reader's result made over the shared memory: the first at its
// start, where the answer then needs no copy of its rows, each next one
// after those before (a picture read larger than the box after the
// box's).
[[nodiscard]] QImage PlaceShared(QSize size, QImage::Format format) {
	if (!Shared || size.isEmpty()) {
		return QImage();
	}
	const auto bytes = RowsBytes(size, format);
	const auto at = (SharedPlaced + 63) / 64 * 64;
	if (bytes < P::kSharedFromBytes || at > P::kSharedRequestAt || bytes > P::kSharedRequestAt - at) {
		return QImage();
	}
	SharedPlaced = at + bytes;
	return QImage(Shared + at, size.width(), size.height(), int(bytes / std::uint64_t(size.height())), format);
}

// The rows in the shared memory (written there now unless a reader
// decoded them there): true when they need not be sent.
[[nodiscard]] bool RowsShared(const QImage &image, P::Answer &answer) {
	const auto pixels = std::uint64_t(image.sizeInBytes());
	if (!Shared || pixels < P::kSharedFromBytes || pixels > P::kSharedRequestAt) {
		return false;
	}
	if (image.constBits() != Shared) {
		std::memmove(Shared, image.constBits(), size_t(pixels));
	}
	answer.shared = pixels;
	return true;
}

void Answer(P::Answer answer, const QImage &image, const QByteArray &tail) {
	answer.id = RequestId;
	auto colours = std::vector<QRgb>();
	if (!image.isNull()) {
		const auto table = image.colorTable();
		colours.assign(table.begin(), table.end());
		answer.imageFormat = int(image.format());
		answer.width = image.width();
		answer.height = image.height();
		answer.bytesPerLine = int(image.bytesPerLine());
		answer.colours = int(colours.size());
	}
	answer.outOfMemory = AnsweredOutOfMemory ? 1 : 0;
	const auto pixels = (image.isNull() || RowsShared(image, answer))
		? std::uint64_t(0)
		: std::uint64_t(image.sizeInBytes());
	answer.length = pixels + colours.size() * sizeof(QRgb) + std::uint64_t(tail.size());
	if (!P::WriteAll(kOut, &answer, sizeof(answer))
		|| (pixels && !P::WriteAll(kOut, image.constBits(), pixels))
		|| (!colours.empty()
			&& !P::WriteAll(kOut, colours.data(), colours.size() * sizeof(QRgb)))
		|| (!tail.isEmpty() && !P::WriteAll(kOut, tail.constData(), size_t(tail.size())))) {
		_exit(P::kExitDone);
	}
}

void Refuse(PictureRefusal refusal) {
	auto answer = P::Answer();
	answer.refusal = std::uint32_t(refusal);
	Answer(answer, QImage(), QByteArray());
}

[[nodiscard]] PictureRefusal Failed(PictureRefusal refusal) {
	if (OutOfMemory.exchange(false)) {
		AnsweredOutOfMemory = true;
		return PictureRefusal::TooCostly;
	}
	return refusal;
}

void SetFormat(P::Answer &answer, const QByteArray &format) {
	const auto length = std::min<std::size_t>(format.size(), sizeof(answer.format) - 1);
	std::memcpy(answer.format, format.constData(), length);
}

void ReadPicture(const QByteArray &bytes, QSize box) {
	auto decoded = Decoding::DecodePicture(bytes, box, PlaceShared);
	if (decoded.image.isNull()) {
		Refuse(Failed(decoded.refusal));
		return;
	}
	// Shrunk here to the size asked: the program gets no more.
	if (box.width() > 0
		&& box.height() > 0
		&& (decoded.image.width() > box.width()
			|| decoded.image.height() > box.height())) {
		decoded.image = decoded.image.scaled(
			box,
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation);
		if (decoded.image.isNull()) {
			Refuse(Failed(PictureRefusal::TooCostly));
			return;
		}
		details::ClearRowEnds(decoded.image);
	}
	auto answer = P::Answer();
	answer.originalWidth = decoded.original.width();
	answer.originalHeight = decoded.original.height();
	answer.animated = decoded.animated ? 1 : 0;
	SetFormat(answer, decoded.format);
	Answer(answer, decoded.image, QByteArray());
}

void Probe(const QByteArray &bytes) {
	const auto probe = Decoding::ProbePicture(bytes);
	auto answer = P::Answer();
	const auto refusal = (probe.kind == PictureKind::None)
		? ((probe.refusal == PictureRefusal::None) ? PictureRefusal::Unknown : probe.refusal)
		: Decoding::PictureRefused(bytes);
	answer.refusal = std::uint32_t(refusal);
	answer.pictureKind = std::uint32_t(probe.kind);
	answer.originalWidth = probe.size.width();
	answer.originalHeight = probe.size.height();
	answer.frames = probe.frames;
	SetFormat(answer, probe.format);
	Answer(answer, QImage(), QByteArray());
}

// Read and drawn at the size asked (its own when none), within the
// largest picture held.
void CheckSvg(const QByteArray &bytes, QSize box) {
	const auto text = Decoding::SvgAsUtf8(bytes);
	if (const auto refusal = Decoding::SvgRefused(text); refusal != PictureRefusal::None) {
		Refuse(refusal);
		return;
	}
	auto renderer = QSvgRenderer(text);
	if (!renderer.isValid()) {
		Refuse(Failed(PictureRefusal::Damaged));
		return;
	}
	const auto own = renderer.defaultSize();
	auto size = (box.width() > 0 && box.height() > 0) ? box : own;
	if (size.width() < 1 || size.height() < 1) {
		size = QSize(64, 64);
	}
	if (Pixels(size) > kPictureMaxPixels) {
		size = size.scaled(QSize(3543, 3543), Qt::KeepAspectRatio).expandedTo({ 1, 1 });
	}
	auto canvas = QImage(size, QImage::Format_ARGB32_Premultiplied);
	if (canvas.isNull()) {
		Refuse(PictureRefusal::TooCostly);
		return;
	}
	canvas.fill(Qt::transparent);
	{
		auto p = QPainter(&canvas);
		renderer.render(&p, QRectF(0, 0, size.width(), size.height()));
	}
	auto answer = P::Answer();
	answer.refusal = std::uint32_t(Failed(PictureRefusal::None));
	answer.originalWidth = own.width();
	answer.originalHeight = own.height();
	answer.pictureKind = std::uint32_t(PictureKind::Svg);
	SetFormat(answer, "svg");
	Answer(answer, QImage(), QByteArray());
}

// Drawn for the program at the size it draws (or recoloured as text).
void DrawSvg(const QByteArray &bytes, QSize box, std::uint32_t options, int strokeWidth) {
	auto drawn = Decoding::DrawSvg(bytes, box, options, strokeWidth);
	if (drawn.image.isNull() && drawn.text.isEmpty()) {
		Refuse(Failed(drawn.refusal == PictureRefusal::None
			? PictureRefusal::Damaged
			: drawn.refusal));
		return;
	}
	auto answer = P::Answer();
	answer.refusal = std::uint32_t(Failed(PictureRefusal::None));
	answer.pictureKind = std::uint32_t(PictureKind::Svg);
	SetFormat(answer, "svg");
	if (answer.refusal != std::uint32_t(PictureRefusal::None)) {
		Answer(answer, QImage(), QByteArray());
		return;
	}
	answer.originalWidth = drawn.image.width();
	answer.originalHeight = drawn.image.height();
	Answer(answer, drawn.image, drawn.text);
}

// Added and each family drawn, then taken out again: the program adds
// the font itself once it passed here.
void AddAndDrawFont(const QByteArray &bytes) {
	const auto faces = Decoding::CheckFontFaces(bytes);
	if (faces.refusal != PictureRefusal::None) {
		Refuse(faces.refusal);
		return;
	} else if (const auto glyphs = Decoding::CheckFontGlyphs(bytes, faces.faces);
			glyphs != PictureRefusal::None) {
		Refuse(Failed(glyphs));
		return;
	}
	const auto id = QFontDatabase::addApplicationFontFromData(bytes);
	if (id < 0) {
		Refuse(Failed(PictureRefusal::Damaged));
		return;
	}
	const auto families = QFontDatabase::applicationFontFamilies(id);
	auto canvas = QImage(QSize(512, 64), QImage::Format_ARGB32_Premultiplied);
	for (const auto &family : families) {
		canvas.fill(Qt::white);
		auto p = QPainter(&canvas);
		auto font = QFont(family);
		font.setPixelSize(40);
		p.setFont(font);
		p.setPen(Qt::black);
		p.drawText(
			canvas.rect(),
			Qt::AlignLeft | Qt::AlignVCenter,
			QStringLiteral("AaBbGgQq 0123 \u00C5\u00DF\u0416\u05D0\u0628\u4E2D\uAC00"));
	}
	QFontDatabase::removeApplicationFont(id);
	if (families.isEmpty()) {
		Refuse(Failed(PictureRefusal::Damaged));
		return;
	}
	auto answer = P::Answer();
	answer.refusal = std::uint32_t(Failed(PictureRefusal::None));
	answer.frames = int(faces.faces);
	Answer(answer, QImage(), families.join(QChar('\n')).toUtf8());
}

// Every reader is loaded, and each has run once, while files may still be
// opened: plugins, codecs, the font database and the scaling threads.
void LoadReaders() {
	(void)QImageReader::supportedImageFormats();
	auto sample = QImage(QSize(64, 48), QImage::Format_ARGB32);
	sample.fill(QColor(20, 120, 220, 200));
	const auto formats = QImageWriter::supportedImageFormats();
	for (const auto &format : formats) {
		auto bytes = QByteArray();
		auto buffer = QBuffer(&bytes);
		buffer.open(QIODevice::WriteOnly);
		if (QImageWriter(&buffer, format).write(sample)) {
			(void)Decoding::DecodePicture(bytes, QSize(16, 16));
		}
	}
	(void)Decoding::DecodePicture(
		QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02L\x01\x00;", 35),
		QSize());
	auto svg = QSvgRenderer(QByteArray(
		"<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
		"<rect width='8' height='8'/><text y='8'>Aa</text></svg>"));
	auto canvas = QImage(QSize(8, 8), QImage::Format_ARGB32_Premultiplied);
	{
		auto p = QPainter(&canvas);
		svg.render(&p);
	}
	(void)QFontDatabase().families();
	{
		auto text = QImage(QSize(256, 32), QImage::Format_ARGB32_Premultiplied);
		auto p = QPainter(&text);
		p.drawText(text.rect(), QStringLiteral("Aa 0123"));
	}
	// Large enough that Qt scales it on its thread pool.
	auto large = QImage(QSize(1600, 1600), QImage::Format_ARGB32_Premultiplied);
	large.fill(Qt::gray);
	(void)large.scaled(QSize(300, 300), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

[[nodiscard]] std::int64_t Argument(int argc, char *argv[], const char *name, std::int64_t fallback) {
	for (auto i = 1; i + 1 < argc; ++i) {
		if (!std::strcmp(argv[i], name)) {
			return std::strtoll(argv[i + 1], nullptr, 10);
		}
	}
	return fallback;
}

} // namespace

int main(int argc, char *argv[]) {
	// The one file kept from the program, mapped before the others close.
	MapShared(Argument(argc, argv, "--shared", 0));
	Images::Sandbox::CloseOtherFiles();
	const auto memory = Argument(argc, argv, "--memory", Images::Sandbox::kDefaultMemoryBytes);
	const auto seconds = Argument(argc, argv, "--cpu", Images::Sandbox::kDefaultLifeCpuSeconds);
	// Never left reading after the program is gone.
	if (!Images::Sandbox::EndWithParent(long(Argument(argc, argv, "--parent", 0)))) {
		return P::kExitStart;
	}
	qputenv("QT_QPA_PLATFORM", "offscreen");
	qunsetenv("QT_QPA_PLATFORMTHEME");
	qInstallMessageHandler(Messages);
	auto qtArgc = 1;
	char *qtArgv[] = { argv[0], nullptr };
	// Large blocks are mapped apart and given back when freed, so that the
	// data limit counts what the readers hold now, not what they held.
	mallopt(M_MMAP_THRESHOLD, 256 * 1024);
	mallopt(M_ARENA_MAX, 2);
	auto application = QGuiApplication(qtArgc, qtArgv);
	LoadReaders();
	OutOfMemory = false;
	std::set_new_handler(NoMemory);
	if (!Images::Sandbox::Enter(memory, seconds)) {
		return P::kExitStart;
	}
	auto request = P::Request();
	while (P::ReadAll(kIn, &request, sizeof(request))) {
		if (request.magic != P::kMagic || request.length > P::kMaxRequestBytes) {
			return P::kExitBadRequest;
		}
		auto bytes = QByteArray();
		if (request.shared) {
			// Read where the program wrote them; a reader that would write
			// there gets its own copy.
			if (!Shared || request.length >= SharedSize - P::kSharedRequestAt) {
				return P::kExitBadRequest;
			}
			bytes = QByteArray::fromRawData(
				reinterpret_cast<const char*>(Shared + P::kSharedRequestAt),
				qsizetype(request.length));
		} else {
			bytes = QByteArray(qsizetype(request.length), Qt::Uninitialized);
			if (!P::ReadAll(kIn, bytes.data(), size_t(bytes.size()))) {
				return P::kExitBadRequest;
			}
		}
		RequestId = request.id;
		OutOfMemory = false;
		SharedPlaced = 0;
		const auto box = QSize(request.boxWidth, request.boxHeight);
		switch (request.kind) {
		case P::Kind::Picture: ReadPicture(bytes, box); break;
		case P::Kind::Probe: Probe(bytes); break;
		case P::Kind::Svg: CheckSvg(bytes, box); break;
		case P::Kind::Font: AddAndDrawFont(bytes); break;
		case P::Kind::SvgDraw: DrawSvg(bytes, box, request.options, request.strokeWidth); break;
		default: return P::kExitBadRequest;
		}
		// What a reader could not get may be held by the heap for good:
		// the next input gets a new process.
		if (AnsweredOutOfMemory) {
			_exit(P::kExitDone);
		}
		malloc_trim(0);
	}
	// The program closed its end: nothing more to read.
	_exit(P::kExitDone);
}
