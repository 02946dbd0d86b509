/*
 * Puts questions about pictures, SVG and fonts to Outside::Ask and turns each answer into the
 * caller's type, with a refusal where there is one. The file readers beside it return bytes within
 * a size limit, or nothing. Only SvgAllowed keeps state between calls: a map of earlier verdicts
 * behind a mutex.
 */
#include "ui/image/image_gate.h"

#include "ui/image/image_process.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtGui/QFontDatabase>

#include <map>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Images {
namespace {

[[nodiscard]] bool Boxed(QSize box) {
	return box.isValid() && !box.isEmpty();
}

} // namespace

PictureProbe ProbePicture(const QByteArray &bytes) {
	const auto answer = Outside::Ask({ .kind = Outside::Kind::Probe, .bytes = bytes });
	auto result = PictureProbe();
	result.kind = answer.kind;
	result.format = answer.format;
	result.size = answer.original;
	result.frames = answer.frames;
	result.refusal = answer.refusal;
	result.scalable = (answer.kind == PictureKind::Jpeg || answer.kind == PictureKind::Svg);
	// An answer that names neither a kind nor a reason becomes a refusal, so PictureRefused cannot
	// report None for bytes nobody recognised.
	if (result.kind == PictureKind::None && result.refusal == PictureRefusal::None) {
		result.refusal = PictureRefusal::Unknown;
	}
	return result;
}

bool PictureFits(const PictureProbe &probe) {
	return probe.kind != PictureKind::None && probe.refusal == PictureRefusal::None;
}

bool PictureFits(const QByteArray &bytes) {
	return PictureFits(ProbePicture(bytes));
}

PictureRefusal PictureRefused(const QByteArray &bytes) {
	if (bytes.isEmpty()) {
		return PictureRefusal::Unknown;
	}
	return ProbePicture(bytes).refusal;
}

// A box with an empty side is passed on as an invalid size, meaning none was asked for.
GatedPicture DecodePicture(const QByteArray &bytes, QSize box) {
	auto answer = Outside::Ask({
		.kind = Outside::Kind::Picture,
		.bytes = bytes,
		.box = Boxed(box) ? box : QSize(),
	});
	if (!answer.ok()) {
		return { .refusal = answer.refusal };
	}
	return {
		.image = std::move(answer.image),
		.original = answer.original,
		.format = answer.format,
		.animated = answer.animated,
	};
}

QByteArray ReadPictureFile(const QString &path, std::int64_t limit) {
	if (path.isEmpty()) {
		return {};
	} else if (path.startsWith(QLatin1String(":/"))) {
		// The program's own resources.
		auto file = QFile(path);
		if (file.size() > limit || !file.open(QIODevice::ReadOnly)) {
			return {};
		}
		return file.read(limit);
	}
	const auto name = QFile::encodeName(path);
	// Without O_NONBLOCK, opening a named pipe would wait for a writer; O_NOCTTY keeps a terminal
	// from becoming the controlling one.
	const auto fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	if (fd < 0) {
		return {};
	}
	auto result = QByteArray();
	// The open descriptor is examined, not the path, so the file checked is the file read even if
	// the path is replaced meanwhile. Pipes, devices and directories give an empty result.
	struct stat info = {};
	if (::fstat(fd, &info) == 0
		&& S_ISREG(info.st_mode)
		&& info.st_size > 0
		&& info.st_size <= limit) {
		result.resize(qsizetype(info.st_size));
		auto done = qsizetype(0);
		while (done < result.size()) {
			// A read may return less than asked, so the loop goes on from where it stopped. The
			// buffer keeps the size seen by fstat: a file that grows meanwhile is not read past
			// it.
			const auto read = ::read(fd, result.data() + done, result.size() - done);
			if (read < 0 && errno == EINTR) {
				continue;
			} else if (read <= 0) {
				break;
			}
			done += read;
		}
		// A file cut while it was read is taken as far as it went.
		result.resize(done);
	}
	::close(fd);
	return result;
}

// False also covers a path that is missing or not a regular file, so it does not mean the file can
// be read.
bool PictureFileTooLarge(const QString &path, std::int64_t limit) {
	if (path.isEmpty()) {
		return false;
	} else if (path.startsWith(QLatin1String(":/"))) {
		return QFile(path).size() > limit;
	}
	struct stat info = {};
	return ::stat(QFile::encodeName(path).constData(), &info) == 0
		&& S_ISREG(info.st_mode)
		&& info.st_size > limit;
}

bool SvgAllowed(const QByteArray &svg, QSize drawn) {
	if (svg.isEmpty()) {
		return false;
	}
	// The same text drawn at the same size passes the same way: icons and
	// stickers drawn again are not sent again.
	static auto mutex = QMutex();
	static auto passed = std::map<std::pair<QByteArray, std::pair<int, int>>, bool>();
	const auto box = Boxed(drawn) ? drawn : QSize();
	// The digest stands in for the text, so the map holds 32 bytes an entry instead of whole
	// files. All empty sizes share one key.
	const auto key = std::make_pair(
		QCryptographicHash::hash(svg, QCryptographicHash::Sha256),
		std::make_pair(box.width(), box.height()));
	{
		// Held for the lookup only, so other threads do not wait while the decoder answers. Two
		// may then ask about the same text; emplace keeps the first verdict.
		auto lock = QMutexLocker(&mutex);
		if (const auto i = passed.find(key); i != passed.end()) {
			return i->second;
		}
	}
	const auto result = Outside::Ask({
		.kind = Outside::Kind::Svg,
		.bytes = svg,
		.box = box,
	});
	// A decoder that could not start or answer says nothing of the text.
	const auto known = result.ok() || result.refusal == PictureRefusal::Damaged;
	auto lock = QMutexLocker(&mutex);
	if (known) {
		// The map is emptied whole at 512 entries, which bounds it without tracking age; a dropped
		// verdict is simply asked for again.
		if (passed.size() >= 512) {
			passed.clear();
		}
		passed.emplace(key, result.ok());
	}
	return result.ok();
}

CheckedFont CheckFont(const QByteArray &bytes) {
	// Checked here first, so an oversized font is never sent.
	if (bytes.size() > kFontMaxFileBytes) {
		return { .refusal = PictureRefusal::TooLarge };
	}
	auto answer = Outside::Ask({ .kind = Outside::Kind::Font, .bytes = bytes });
	return { .refusal = answer.refusal, .families = std::move(answer.families) };
}

QByteArray ReadFontFile(const QString &path) {
	auto result = ReadPictureFile(path, kFontMaxFileBytes);
	return (!result.isEmpty() && CheckFont(result).refusal == PictureRefusal::None)
		? result
		: QByteArray();
}

// The result is -1 for refused bytes and also when Qt cannot load the font, so callers have one
// failure value to test.
int AddCheckedFont(const QByteArray &bytes) {
	if (bytes.isEmpty() || CheckFont(bytes).refusal != PictureRefusal::None) {
		return -1;
	}
	return QFontDatabase::addApplicationFontFromData(bytes);
}

} // namespace Images
