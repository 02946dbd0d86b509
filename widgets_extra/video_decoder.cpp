/*
 * Decodes a video held in memory into 32-bit images with the FFmpeg libraries. open() builds the
 * chain: a Cursor over the bytes, an I/O context that reads it, the demuxer, the decoder, and a
 * scaler that writes into one BGRA buffer. next() feeds packets to the decoder until a frame comes
 * out, and image() returns the latest one. This state lives in Private, whose close() also takes
 * down a half-built chain, so open() can give up at any step.
 */
#include "widgets_extra/video_decoder.h"

#include <QtCore/QDebug>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
} // extern "C"

#include <algorithm>
#include <cstring>

namespace Ui {
namespace {

constexpr auto kBufferSize = 4096;
// Used when the stream gives no positive average rate.
constexpr auto kDefaultFrameRate = 25.;

// The demuxers of the mov / mp4 family, the only containers read.
constexpr auto kFormats = "mov,mp4,m4a,3gp,3g2,mj2";

// FFmpeg holds its address as the callbacks' opaque pointer, so it lives on the heap and must
// outlive the I/O context.
struct Cursor {
	QByteArray bytes;
	int64_t position = 0;
};

int Read(void *opaque, uint8_t *buffer, int size) {
	const auto cursor = static_cast<Cursor*>(opaque);
	const auto remaining = int64_t(cursor->bytes.size()) - cursor->position;
	if (remaining <= 0) {
		// FFmpeg expects this code at the end of the data, not a count of 0.
		return AVERROR_EOF;
	}
	// The last read may be short: 10000 bytes read in blocks of 4096 come as 4096, 4096 and 1808.
	const auto count = int(std::min(int64_t(size), remaining));
	std::memcpy(buffer, cursor->bytes.constData() + cursor->position, count);
	cursor->position += count;
	return count;
}

int64_t Seek(void *opaque, int64_t offset, int whence) {
	const auto cursor = static_cast<Cursor*>(opaque);
	const auto size = int64_t(cursor->bytes.size());
	auto position = int64_t();
	// AVSEEK_FORCE is a flag that may be added to whence, so it is masked off. AVSEEK_SIZE asks
	// for the total length and leaves the position alone.
	switch (whence & ~AVSEEK_FORCE) {
	case AVSEEK_SIZE: return size;
	case SEEK_SET: position = offset; break;
	case SEEK_CUR: position = cursor->position + offset; break;
	case SEEK_END: position = size + offset; break;
	default: return -1;
	}
	// The position just after the last byte is valid, and Read() then reports the end. A refused
	// seek changes nothing.
	if (position < 0 || position > size) {
		return -1;
	}
	cursor->position = position;
	return position;
}

QString ErrorText(int code) {
	char buffer[64] = { 0 };
	av_strerror(code, buffer, sizeof(buffer));
	return QString::fromUtf8(buffer);
}

} // namespace

struct VideoDecoder::Private {
	~Private() {
		close();
	}
	void close();
	bool receive();

	std::unique_ptr<Cursor> cursor;
	AVIOContext *io = nullptr;
	AVFormatContext *format = nullptr;
	AVCodecContext *codec = nullptr;
	int stream = -1;
	AVFrame *decoded = nullptr;
	AVFrame *converted = nullptr;
	uint8_t *buffer = nullptr;
	SwsContext *scaler = nullptr;
	AVPacket *packet = nullptr;
	double frameRate = kDefaultFrameRate;
	bool draining = false;
	QImage image;
};

void VideoDecoder::Private::close() {
	// The image points into buffer, so it is dropped before the buffer is freed. The FFmpeg frees
	// below accept null and reset their pointers, which lets close() run twice or on a half-built
	// chain.
	image = QImage();
	if (scaler) {
		sws_freeContext(scaler);
		scaler = nullptr;
	}
	av_freep(&buffer);
	av_frame_free(&converted);
	av_frame_free(&decoded);
	av_packet_free(&packet);
	avcodec_free_context(&codec);
	// The demuxer goes before the I/O context it reads through; with custom I/O,
	// avformat_close_input() leaves that context to its owner.
	if (format) {
		avformat_close_input(&format);
	}
	if (io) {
		// FFmpeg may have replaced the buffer given at creation, so the current one is freed, and
		// separately, as avio_context_free() does not free it.
		av_freep(&io->buffer);
		avio_context_free(&io);
	}
	cursor = nullptr;
	stream = -1;
	draining = false;
	frameRate = kDefaultFrameRate;
}

bool VideoDecoder::Private::receive() {
	// A negative code may mean that more packets are needed or that no frames are left; next()
	// tells these apart by draining.
	if (avcodec_receive_frame(codec, decoded) < 0) {
		return false;
	}
	sws_scale(
		scaler,
		decoded->data,
		decoded->linesize,
		0,
		codec->height,
		converted->data,
		converted->linesize);
	// The image wraps the converted pixels without copying them, so the next frame overwrites what
	// it shows. On little-endian machines Format_RGB32 has the byte order of BGRA.
	image = QImage(
		converted->data[0],
		codec->width,
		codec->height,
		converted->linesize[0],
		QImage::Format_RGB32);
	return true;
}

VideoDecoder::VideoDecoder() : _d(std::make_unique<Private>()) {
}

VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::open(QByteArray bytes, const QString &path) {
	close();
	auto &d = *_d;
	const auto fail = [&](const QString &text) {
		qDebug().noquote() << text;
		close();
		return false;
	};
	d.cursor = std::make_unique<Cursor>(Cursor{ std::move(bytes) });
	const auto buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
	d.io = buffer
		? avio_alloc_context(
			buffer,
			kBufferSize,
			0,
			d.cursor.get(),
			Read,
			nullptr,
			Seek)
		: nullptr;
	if (!d.io) {
		// The buffer passes to the I/O context only when that was created; av_free() accepts null.
		av_free(buffer);
		return fail(QString::fromUtf8("创建AVIOContext失败"));
	}
	d.format = avformat_alloc_context();
	if (!d.format) {
		return fail(QString::fromUtf8("创建AVFormatContext失败"));
	}
	d.format->pb = d.io;
	d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
	// Allocated with av_strdup() because FFmpeg frees the string along with the context.
	d.format->format_whitelist = av_strdup(kFormats);
	// Nothing is read but the bytes in memory.
	d.format->protocol_whitelist = av_strdup("");
	if (const auto code = avformat_open_input(
			&d.format,
			nullptr,
			nullptr,
			nullptr); code < 0) {
		// A failed open frees the context.
		d.format = nullptr;
		return fail(QString::fromUtf8("无法打开视频文件:“%1”，错误码：“%2”")
			.arg(path, ErrorText(code)));
	}
	if (avformat_find_stream_info(d.format, nullptr) < 0) {
		return fail(QString::fromUtf8("无法获取流信息"));
	}
	for (auto i = 0; i != int(d.format->nb_streams); ++i) {
		if (d.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
			d.stream = i;
			break;
		}
	}
	if (d.stream < 0) {
		return fail(QString::fromUtf8("未找到视频流"));
	}
	const auto stream = d.format->streams[d.stream];
	const auto decoder = avcodec_find_decoder(stream->codecpar->codec_id);
	if (!decoder) {
		return fail(QString::fromUtf8("未找到对应的解码器"));
	}
	d.codec = avcodec_alloc_context3(decoder);
	if (!d.codec) {
		return fail(QString::fromUtf8("无法分配编解码器上下文"));
	} else if (avcodec_parameters_to_context(d.codec, stream->codecpar) < 0) {
		return fail(QString::fromUtf8("无法复制编解码器参数"));
	} else if (avcodec_open2(d.codec, decoder, nullptr) < 0) {
		return fail(QString::fromUtf8("无法打开编解码器"));
	}
	const auto rate = stream->avg_frame_rate;
	// A zero denominator means the rate is unknown; 30000 / 1001 gives about 29.97.
	const auto fps = (rate.den != 0) ? (double(rate.num) / rate.den) : 0.;
	d.frameRate = (fps > 0.) ? fps : kDefaultFrameRate;

	d.decoded = av_frame_alloc();
	d.converted = av_frame_alloc();
	d.packet = av_packet_alloc();
	if (!d.decoded || !d.converted || !d.packet) {
		return fail(QString::fromUtf8("无法分配帧"));
	}
	// Source and target sizes are equal, so only the pixel format changes.
	d.scaler = sws_getContext(
		d.codec->width,
		d.codec->height,
		d.codec->pix_fmt,
		d.codec->width,
		d.codec->height,
		AV_PIX_FMT_BGRA,
		SWS_BILINEAR,
		nullptr,
		nullptr,
		nullptr);
	if (!d.scaler) {
		return fail(QString::fromUtf8("无法初始化图像转换上下文"));
	}
	const auto size = av_image_get_buffer_size(
		AV_PIX_FMT_BGRA,
		d.codec->width,
		d.codec->height,
		1);
	// Alignment 1 packs the rows: 640 x 480 takes 640 * 4 * 480 = 1228800 bytes. A negative size
	// is an error code.
	d.buffer = (size > 0) ? static_cast<uint8_t*>(av_malloc(size)) : nullptr;
	if (!d.buffer) {
		return fail(QString::fromUtf8("无法分配帧"));
	}
	av_image_fill_arrays(
		d.converted->data,
		d.converted->linesize,
		d.buffer,
		AV_PIX_FMT_BGRA,
		d.codec->width,
		d.codec->height,
		1);
	return true;
}

void VideoDecoder::close() {
	_d->close();
}

bool VideoDecoder::isOpen() const {
	// The index is set midway through open(), but a later failure resets it to -1 through close().
	return _d->stream >= 0;
}

int VideoDecoder::width() const {
	return _d->codec ? _d->codec->width : 0;
}

int VideoDecoder::height() const {
	return _d->codec ? _d->codec->height : 0;
}

double VideoDecoder::frameRate() const {
	return _d->frameRate;
}

VideoDecoder::Result VideoDecoder::next() {
	auto &d = *_d;
	if (!isOpen()) {
		return Result::End;
	}
	// A frame still inside the decoder comes first.
	if (d.receive()) {
		return Result::Frame;
	} else if (d.draining) {
		return Result::End;
	}
	while (true) {
		if (av_read_frame(d.format, d.packet) < 0) {
			// The end of the clip, or a read error that ends it: the
			// frames the decoder still holds come out one by one.
			d.draining = true;
			// A null packet tells the decoder that no more input follows, so it releases the
			// frames it has held back.
			avcodec_send_packet(d.codec, nullptr);
			return d.receive() ? Result::Frame : Result::End;
		}
		const auto ours = (d.packet->stream_index == d.stream);
		const auto sent = ours && (avcodec_send_packet(d.codec, d.packet) >= 0);
		av_packet_unref(d.packet);
		// Packets of other streams and refused ones are skipped. An accepted packet may give no
		// frame yet, so the loop reads on.
		if (sent && d.receive()) {
			return Result::Frame;
		}
	}
}

void VideoDecoder::rewind() {
	auto &d = *_d;
	if (!isOpen()) {
		return;
	}
	av_seek_frame(d.format, -1, 0, AVSEEK_FLAG_BACKWARD);
	// Flushing drops frames from the old position and lets a drained decoder take packets again;
	// draining must be reset with it, or next() would report the end too early.
	avcodec_flush_buffers(d.codec);
	d.draining = false;
}

QImage VideoDecoder::image() const {
	return _d->image;
}

} // namespace Ui
