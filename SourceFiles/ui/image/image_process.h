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
// when the program exits. Safe on any thread; a call waits for its answer
// at most the wall-clock bound (on the GUI thread at most 10 s).
namespace Images::Outside {

enum class Kind {
	Picture,
	Probe,
	Svg,
	Font,
};

struct Request {
	Kind kind = Kind::Picture;
	QByteArray bytes;
	// The picture is shrunk to fit it (proportions kept); an SVG is drawn
	// at it.
	QSize box;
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

	[[nodiscard]] bool ok() const {
		return refusal == PictureRefusal::None;
	}
};

[[nodiscard]] Answer Ask(Request request);

struct Settings {
	// Empty: korvid-decoder beside the program, else the one of the build.
	QString program;
	std::int64_t memoryBytes = 0;
	std::int64_t cpuSeconds = 0;
	// What the program waits for one answer, and at most on the GUI
	// thread: a window is not held for long by one picture.
	int wallMilliseconds = 0;
	int guiWallMilliseconds = 0;
	// Processes side by side.
	int processes = 0;
};

[[nodiscard]] Settings DefaultSettings();
[[nodiscard]] Settings CurrentSettings();
// Ends the running processes; the next request starts them with these.
void Configure(const Settings &settings);
// Ends every process (at exit, or to start afresh).
void EndAll();

// One answer read from a decoder's socket, checked against its own
// header (a damaged one is refused); for the protocol's fuzz target.
[[nodiscard]] Answer ReadAnswer(int fd, Kind kind);

// How many processes were started so far, and how many run now.
[[nodiscard]] int StartedCount();
[[nodiscard]] int RunningCount();

// How many requests of the kind were asked so far.
[[nodiscard]] int AskedCount(Kind kind);
// Called on the asking thread as each request is asked, before it goes
// to a process; for tests. Empty to remove.
void SetAskHook(std::function<void(Kind kind)> hook);

} // namespace Images::Outside
