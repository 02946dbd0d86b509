#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace Dialog {

// The largest firmware image taken from the back end.
inline constexpr qint64 kMaxFirmwareBytes = 10 * 1024 * 1024;

// What a firmware download brought back.
struct FirmwareReply {
	// The address of the last request, after redirects.
	QUrl url;
	// The transfer failed: a network error, a refused redirect or more
	// than the redirects allowed.
	bool failed = false;
	int status = 0;
	QString contentType;
	// As the reply announced it.
	std::optional<qint64> contentLength;
	QByteArray body;
	// The body passed the limit; the transfer stopped there.
	bool tooLarge = false;
};

// A running download; destroying it cancels the transfer.
class FirmwareDownload {
public:
	virtual ~FirmwareDownload() = default;
};

// Downloads firmware images for the firmware update dialog; installed by
// the back-end client.
class FirmwareDownloader {
public:
	virtual ~FirmwareDownloader() = default;

	// Starts on the GUI thread. Redirects are followed only to https
	// addresses. done runs once on the GUI thread, never before start
	// returns and never after the download was destroyed. Null when
	// nothing could start.
	[[nodiscard]] virtual std::unique_ptr<FirmwareDownload> start(
		const QUrl &url,
		qint64 maxBytes,
		std::function<void(FirmwareReply reply)> done) = 0;
};

void SetFirmwareDownloader(std::shared_ptr<FirmwareDownloader> downloader);
[[nodiscard]] std::shared_ptr<FirmwareDownloader> CurrentFirmwareDownloader();

// An https address with a host.
[[nodiscard]] bool IsFirmwareAddress(const QUrl &url);

// Why a reply is no firmware image to send to the printer.
enum class FirmwareImageError {
	None,
	Address,
	Transfer,
	Status,
	Size,
	Incomplete,
	Text,
};

// An image comes over https with status 200, whole (as long as its
// Content-Length when one was sent), from 1 byte to kMaxFirmwareBytes,
// and is neither text, HTML nor JSON.
[[nodiscard]] FirmwareImageError CheckFirmwareImage(const FirmwareReply &reply);

// What a checked image must read back as from its file.
struct FirmwareFileCheck {
	qint64 size = 0;
	// SHA-256 of the image.
	QByteArray digest;
};

// Puts the image under the path whole: written to a temporary file beside
// it, synced and renamed over it, the folder synced. A failure leaves no
// file of this write behind; the check is empty then.
[[nodiscard]] std::optional<FirmwareFileCheck> WriteFirmwareFile(
	const QString &path,
	const QByteArray &image);
// The file holds exactly the image the check was made from.
[[nodiscard]] bool FirmwareFileMatches(
	const QString &path,
	const FirmwareFileCheck &check);

} // namespace Dialog
