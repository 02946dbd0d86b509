#include "dialogs/identify/decoder_thread.h"

#include "base/logs.h"
#include "ui/image/image_prepare.h"
#include "util/text_util.h"

#include <algorithm>
#include <exception>

namespace Dialog {
namespace {

constexpr auto kStretchBelow = 50;
constexpr auto kStretchMargin = 20;

[[nodiscard]] QImage ScaledToFit(const QImage &image) {
	if (image.width() > DecoderThread::kMaxSide
		|| image.height() > DecoderThread::kMaxSide) {
		return image.scaled(
			DecoderThread::kMaxSide,
			DecoderThread::kMaxSide,
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation);
	}
	return image;
}

[[nodiscard]] QImage AsRgb32(QImage image) {
	const auto format = image.format();
	if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32) {
		image = image.convertToFormat(QImage::Format_RGB32);
	}
	return image;
}

// The grey values of the pixels, one byte each, rows without padding.
[[nodiscard]] std::vector<uchar> GreyValues(const QImage &rgb) {
	const auto w = rgb.width();
	const auto h = rgb.height();
	auto result = std::vector<uchar>(std::size_t(w) * std::size_t(h));
	for (auto y = 0; y != h; ++y) {
		const auto line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
		auto out = result.data() + std::size_t(y) * std::size_t(w);
		for (auto x = 0; x != w; ++x) {
			out[x] = uchar(qGray(line[x]));
		}
	}
	return result;
}

// Stretches grey values in place when their range is below 50; returns
// whether it did.
bool StretchGrey(std::vector<uchar> &grey) {
	auto min = 255;
	auto max = 0;
	for (const auto value : grey) {
		min = std::min(min, int(value));
		max = std::max(max, int(value));
		if (max - min >= kStretchBelow) {
			return false;
		}
	}
	const auto low = std::max(min - kStretchMargin, 0);
	const auto high = std::min(max + kStretchMargin, 255);
	const auto range = high - low;
	if (range <= 0) {
		return false;
	}
	for (auto &value : grey) {
		value = uchar(std::clamp((int(value) - low) * 255 / range, 0, 255));
	}
	return true;
}

[[nodiscard]] std::vector<BarcodeReader::Entry> ReadAllPasses(
		const QImage &grey) {
	static constexpr Binarizer kPasses[] = {
		Binarizer::LocalAverage,
		Binarizer::GlobalHistogram,
		Binarizer::FixedThreshold,
	};
	auto inverted = QImage();
	for (const auto binarizer : kPasses) {
		auto entries = BarcodeReader::read(grey, binarizer);
		if (!entries.empty()) {
			return entries;
		}
		if (inverted.isNull()) {
			inverted = grey;
			inverted.invertPixels();
		}
		entries = BarcodeReader::read(inverted, binarizer);
		if (!entries.empty()) {
			return entries;
		}
	}
	return {};
}

// GBK bytes that arrived as Latin-1 are read again. A text holding any
// character beyond Latin-1 cannot be such bytes and is kept whole (taking
// it as bytes would turn those characters into question marks).
[[nodiscard]] QString RepairedText(const QByteArray &utf8) {
	const auto text = QString::fromUtf8(utf8);
	const auto beyondLatin1 = std::any_of(text.begin(), text.end(), [](
			QChar ch) {
		return ch.unicode() > 0xFF;
	});
	if (beyondLatin1) {
		return text;
	}
	try {
		return Util::TextUtil::decodeChineseContent(text);
	} catch (const std::exception &e) {
		LOG(("Error decoding text: %1").arg(QString::fromUtf8(e.what())));
		return text;
	}
}

} // namespace

void RegisterBarcodeResultTypes() {
	qRegisterMetaType<Dialog::BarcodeResult>("BarcodeResult");
	qRegisterMetaType<std::vector<Dialog::BarcodeResult>>(
		"std::vector<BarcodeResult>");
	qRegisterMetaType<std::vector<Dialog::BarcodeResult>>(
		"std::vector<Dialog::BarcodeResult>");
}

DecoderThread::DecoderThread(QObject *parent) {
	Q_UNUSED(parent);
	setObjectName(QStringLiteral("DecoderThread"));
	RegisterBarcodeResultTypes();
}

void DecoderThread::setImages(QMap<QString, DecoderSource> images) {
	_images = std::move(images);
}

void DecoderThread::setImages(const QMap<QString, QImage> &images) {
	auto sources = QMap<QString, DecoderSource>();
	for (auto i = images.begin(); i != images.end(); ++i) {
		sources.insert(i.key(), DecoderSource{ QString(), i.value() });
	}
	setImages(std::move(sources));
}

void DecoderThread::stop() {
	requestInterruption();
	wait();
	Q_EMIT decodeCancel();
}

void DecoderThread::run() {
	if (isInterruptionRequested()) {
		return;
	}
	auto results = std::vector<BarcodeResult>();
	auto counter = 1;
	auto empty = std::size_t(0);
	const auto total = int(_images.size());
	for (auto i = _images.cbegin(); i != _images.cend(); ++i) {
		if (isInterruptionRequested()) {
			return;
		}
		Q_EMIT decodeProgress(counter, total);
		const auto &source = i.value();
		auto entries = std::vector<BarcodeResult>();
		if (!source.bytes.isEmpty() || !source.path.isEmpty()) {
			// Outside bytes: read in the decoder, shrunk there.
			auto read = Images::Read({
				.path = source.bytes.isEmpty() ? source.path : QString(),
				.content = source.bytes,
				.maxSize = QSize(kMaxSide, kMaxSide),
			});
			entries = decodeMultipleCodes(i.key(), read.image);
		} else {
			entries = decodeMultipleCodes(i.key(), source.image);
		}
		if (entries.empty()) {
			entries.push_back({ i.key(), QString(), 0 });
			++empty;
		}
		results.insert(results.end(), entries.begin(), entries.end());
		++counter;
	}
	if (empty >= results.size()) {
		results.clear();
	}
	Q_EMIT decodeFinished(results);
}

std::vector<BarcodeResult> DecoderThread::decodeMultipleCodes(
		const QString &fileName,
		const QImage &image) {
	if (image.isNull()) {
		return {};
	}
	auto result = std::vector<BarcodeResult>();
	try {
		const auto grey = prepareGrey(image);
		for (const auto &entry : ReadAllPasses(grey)) {
			if (entry.valid) {
				result.push_back({
					fileName,
					RepairedText(entry.utf8),
					entry.format,
				});
			} else {
				result.push_back({ fileName, QString(), 0 });
			}
		}
	} catch (const std::exception &e) {
		LOG(("ZXing decoding error for file \"%1\": %2"
			).arg(fileName
			).arg(QString::fromUtf8(e.what())));
	}
	return result;
}

QImage DecoderThread::preprocessImage(const QImage &image) {
	if (image.isNull()) {
		return image;
	}
	const auto prepared = AsRgb32(ScaledToFit(image));
	return applyGaussianBlur(enhanceContrast(prepared), 0.5);
}

QImage DecoderThread::enhanceContrast(const QImage &image) {
	if (image.isNull()) {
		return image;
	}
	const auto rgb = AsRgb32(image);
	auto grey = GreyValues(rgb);
	if (!StretchGrey(grey)) {
		return image.copy();
	}
	auto result = QImage(rgb.size(), rgb.format());
	const auto w = rgb.width();
	for (auto y = 0; y != rgb.height(); ++y) {
		auto line = reinterpret_cast<QRgb*>(result.scanLine(y));
		const auto in = grey.data() + std::size_t(y) * std::size_t(w);
		for (auto x = 0; x != w; ++x) {
			line[x] = qRgb(in[x], in[x], in[x]);
		}
	}
	return result;
}

QImage DecoderThread::applyGaussianBlur(const QImage &image, double sigma) {
	if (sigma <= 0. || image.isNull()) {
		return image.copy();
	}
	const auto rgb = AsRgb32(image);
	auto result = rgb.copy();
	const auto w = rgb.width();
	const auto h = rgb.height();
	if (w < 3 || h < 3) {
		return result;
	}
	const auto grey = GreyValues(rgb);
	for (auto y = 1; y != h - 1; ++y) {
		auto line = reinterpret_cast<QRgb*>(result.scanLine(y));
		const auto above = grey.data() + std::size_t(y - 1) * std::size_t(w);
		const auto here = above + w;
		const auto below = here + w;
		for (auto x = 1; x != w - 1; ++x) {
			const auto sum = above[x - 1] + above[x] + above[x + 1]
				+ here[x - 1] + here[x] + here[x + 1]
				+ below[x - 1] + below[x] + below[x + 1];
			const auto value = sum / 9;
			line[x] = qRgb(value, value, value);
		}
	}
	return result;
}

QImage DecoderThread::prepareGrey(const QImage &image) {
	if (image.isNull()) {
		return image;
	}
	const auto rgb = AsRgb32(ScaledToFit(image));
	const auto w = rgb.width();
	const auto h = rgb.height();
	auto grey = GreyValues(rgb);
	StretchGrey(grey);
	auto result = QImage(w, h, QImage::Format_Grayscale8);
	for (auto y = 0; y != h; ++y) {
		auto line = result.scanLine(y);
		const auto here = grey.data() + std::size_t(y) * std::size_t(w);
		if (y == 0 || y == h - 1 || w < 3) {
			std::copy(here, here + w, line);
			continue;
		}
		const auto above = here - w;
		const auto below = here + w;
		line[0] = here[0];
		line[w - 1] = here[w - 1];
		for (auto x = 1; x != w - 1; ++x) {
			const auto sum = above[x - 1] + above[x] + above[x + 1]
				+ here[x - 1] + here[x] + here[x + 1]
				+ below[x - 1] + below[x] + below[x + 1];
			line[x] = uchar(sum / 9);
		}
	}
	return result;
}

} // namespace Dialog
