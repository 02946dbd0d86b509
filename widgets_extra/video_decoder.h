#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <memory>

namespace Ui {

// Decodes the first video stream of a clip held in memory, one frame at a
// time, into 32-bit images. Only the mov/mp4 family of containers is read,
// through an in-memory I/O context; no protocol is ever opened.
class VideoDecoder {
public:
	VideoDecoder();
	~VideoDecoder();

	// Logs the failure's text for the path and returns false; a failure
	// leaves the decoder closed.
	bool open(QByteArray bytes, const QString &path);
	void close();
	[[nodiscard]] bool isOpen() const;

	[[nodiscard]] int width() const;
	[[nodiscard]] int height() const;
	// Frames per second; 25 when the stream gives none.
	[[nodiscard]] double frameRate() const;

	enum class Result {
		Frame,
		End,
	};
	// Decodes the next frame into image(). At the end of the clip the
	// decoder is drained, so that its last frames come out too, and End
	// follows them.
	Result next();
	// Back to the first frame.
	void rewind();

	// Shares the converted frame's buffer: valid until the next frame.
	[[nodiscard]] QImage image() const;

private:
	struct Private;
	std::unique_ptr<Private> _d;

};

} // namespace Ui
