#pragma once

#include "ui/image/image_gate.h"

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <cstdint>
#include <functional>

// The one way from outside bytes to what the program shows: a picture,
// an SVG or a font is handed to the decoder process (korvid-decoder) and
// comes back as a picture shrunk to the size asked, or as a reason. The
// processes are kept running, started again when one ends, and ended
// when the program exits. Safe on any thread; a call is bounded by the
// processor time its process takes (on the GUI thread at most 10 s of
// it), and by the wall clock only while its process makes no progress.
// The GUI thread has a process of its own that the workers never take.
namespace Images::Outside {

enum class Kind {
	Picture,
	Probe,
	Svg,
	Font,
	// An SVG drawn at the box (see the options), or its recoloured text.
	SvgDraw,
};

// How an SVG is drawn (SvgDraw): recoloured black, filled or stroked,
// over the whole box (not fitted in it), or handed back as its
// recoloured text.
namespace SvgOption {
inline constexpr auto kRecolour = std::uint32_t(1);
inline constexpr auto kFill = std::uint32_t(2);
inline constexpr auto kStretch = std::uint32_t(4);
inline constexpr auto kText = std::uint32_t(8);
} // namespace SvgOption

struct Request {
	Kind kind = Kind::Picture;
	QByteArray bytes;
	// The picture is shrunk to fit it (proportions kept); an SVG is drawn
	// at it.
	QSize box;
	// SvgDraw: its SvgOption bits and the strokes' width.
	std::uint32_t options = 0;
	int strokeWidth = 0;
};

struct Answer {
	PictureRefusal refusal = PictureRefusal::Unknown;
	QImage image;
	// The picture's own size (upright), its kind and format.
	QSize original;
	PictureKind kind = PictureKind::None;
	QByteArray format;
	int frames = 0;
	bool animated = false;
	// A font's families.
	QStringList families;
	// An SVG's recoloured text (SvgDraw with kText).
	QByteArray text;

	[[nodiscard]] bool ok() const {
		return refusal == PictureRefusal::None;
	}
};

[[nodiscard]] Answer Ask(Request request);

struct Settings {
	// Empty: korvid-decoder beside the program, else the one of the build.
	QString program;
	std::int64_t memoryBytes = 0;
	// The processor time one request (with its retry) may take, as the
	// program reads it for its process, and at most on the GUI thread: a
	// window is not held for long by one picture.
	std::int64_t cpuSeconds = 0;
	int guiCpuMilliseconds = 0;
	// The processor time a process may take in its life, held by the
	// kernel; a process near it is replaced before a request.
	std::int64_t lifeCpuSeconds = 0;
	// A process whose processor time did not grow by a fiftieth of this
	// within this long has stopped: it is ended, its input refused as
	// taking too long.
	int stallMilliseconds = 0;
	// Processes side by side (the GUI thread's own beside them).
	int processes = 0;
};

[[nodiscard]] Settings DefaultSettings();
[[nodiscard]] Settings CurrentSettings();
// Ends the running processes; the next request starts them with these.
void Configure(const Settings &settings);
// Ends every process (at exit, or to start afresh).
void EndAll();

// One answer to the request of the id read from a decoder's socket,
// checked against its own header and the box asked (a damaged one is
// refused); for the protocol's fuzz target.
[[nodiscard]] Answer ReadAnswer(int fd, Kind kind, std::uint64_t id = 0, QSize box = QSize());

// Starts the GUI thread's process in the background, so that the first
// picture the window shows does not wait for it; called at start.
void StartAhead();

// Forgets the inputs that ended a process and the fonts' verdicts.
void ForgetVerdicts();

// How many processes were started so far, and how many run now.
[[nodiscard]] int StartedCount();
[[nodiscard]] int RunningCount();

// How many requests of the kind were asked so far.
[[nodiscard]] int AskedCount(Kind kind);
// Called on the asking thread as each request is asked, before it goes
// to a process; for tests. Empty to remove.
void SetAskHook(std::function<void(Kind kind)> hook);

} // namespace Images::Outside
