#pragma once

#include "dialogs/identify/barcode_reader.h"

#include <QtCore/QMap>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <QtGui/QImage>

#include <vector>

namespace Dialog {

// One recognised code, or one image without a code (empty text, 0).
struct BarcodeResult {
	QString fileName;
	QString text;
	int format = 0;
};

// One image of a batch: a file read on the worker thread, a picture's
// bytes that arrived as data (dropped or pasted, read there too), or a
// picture the program made (then the path and the bytes are empty).
struct DecoderSource {
	QString path;
	QImage image;
	QByteArray bytes;
};

// Registers the result types for queued signals.
void RegisterBarcodeResultTypes();

// Turns a batch of images into a flat list of codes on its own thread.
// Files are read there one at a time, at most 2000 x 2000 pixels, so a
// large batch never sits in memory.
class DecoderThread final : public QThread {
	Q_OBJECT

public:
	// The parent is not passed on: the owner deletes the thread.
	explicit DecoderThread(QObject *parent = nullptr);

	// Replaces the batch; only while the thread is not running.
	void setImages(QMap<QString, DecoderSource> images);
	// Convenience for pictures already in memory.
	void setImages(const QMap<QString, QImage> &images);

	// Requests interruption, waits for the image being decoded, emits
	// decodeCancel().
	void stop();

	[[nodiscard]] static std::vector<BarcodeResult> decodeMultipleCodes(
		const QString &fileName,
		const QImage &image);
	[[nodiscard]] static QImage preprocessImage(const QImage &image);
	[[nodiscard]] static QImage enhanceContrast(const QImage &image);
	[[nodiscard]] static QImage applyGaussianBlur(
		const QImage &image,
		double sigma);
	// The prepared image as 8-bit grey, made in one go: the same pixels as
	// preprocessImage() converted to grey.
	[[nodiscard]] static QImage prepareGrey(const QImage &image);

	static constexpr auto kMaxSide = 2000;

Q_SIGNALS:
	void decodeProgress(int current, int total);
	void decodeFinished(std::vector<Dialog::BarcodeResult> results);
	void decodeCancel();

protected:
	void run() override;

private:
	QMap<QString, DecoderSource> _images;

};

} // namespace Dialog

Q_DECLARE_METATYPE(Dialog::BarcodeResult)
Q_DECLARE_METATYPE(std::vector<Dialog::BarcodeResult>)
