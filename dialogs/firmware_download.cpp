#include "dialogs/firmware_download.h"

#include "base/platform/base_platform_file_utilities.h"
#include "util/json_util.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QSaveFile>
#include <QtCore/QTextCodec>

#include <mutex>

namespace Dialog {
namespace {

struct State {
	std::mutex mutex;
	std::shared_ptr<FirmwareDownloader> downloader;
};

State &Current() {
	static auto result = State();
	return result;
}

bool TextContentType(const QString &contentType) {
	const auto type = contentType.section(';', 0, 0).trimmed().toLower();
	return type.startsWith(QLatin1String("text/"))
		|| type.contains(QLatin1String("html"))
		|| type.contains(QLatin1String("json"));
}

// Whole-text bodies: HTML, JSON or plain text. A firmware image holds
// bytes that no text has.
bool TextBody(const QByteArray &body) {
	const auto start = body.left(512).trimmed().toLower();
	if (start.startsWith('<')
		&& (start.contains("html") || start.startsWith("<?xml"))) {
		return true;
	}
	auto error = QJsonParseError();
	(void)Util::JsonUtil::readDocument(body, &error);
	if (error.error == QJsonParseError::NoError) {
		return true;
	}
	for (const auto byte : body) {
		const auto code = uchar(byte);
		if (code < 0x20 && code != '\t' && code != '\n' && code != '\r' && code != '\f') {
			return false;
		} else if (code == 0x7F) {
			return false;
		}
	}
	auto state = QTextCodec::ConverterState();
	QTextCodec::codecForName("UTF-8")->toUnicode(
		body.constData(),
		int(body.size()),
		&state);
	return state.invalidChars == 0;
}

} // namespace

void SetFirmwareDownloader(std::shared_ptr<FirmwareDownloader> downloader) {
	auto &state = Current();
	const auto lock = std::lock_guard(state.mutex);
	state.downloader = std::move(downloader);
}

std::shared_ptr<FirmwareDownloader> CurrentFirmwareDownloader() {
	auto &state = Current();
	const auto lock = std::lock_guard(state.mutex);
	return state.downloader;
}

bool IsFirmwareAddress(const QUrl &url) {
	return url.isValid()
		&& url.scheme() == QLatin1String("https")
		&& !url.host().isEmpty();
}

FirmwareImageError CheckFirmwareImage(const FirmwareReply &reply) {
	using Error = FirmwareImageError;
	if (!IsFirmwareAddress(reply.url)) {
		return Error::Address;
	} else if (reply.failed) {
		return Error::Transfer;
	} else if (reply.status != 200) {
		return Error::Status;
	} else if (reply.tooLarge
		|| reply.body.isEmpty()
		|| reply.body.size() > kMaxFirmwareBytes) {
		return Error::Size;
	} else if (reply.contentLength
		&& *reply.contentLength != reply.body.size()) {
		return Error::Incomplete;
	} else if (TextContentType(reply.contentType) || TextBody(reply.body)) {
		return Error::Text;
	}
	return Error::None;
}

std::optional<FirmwareFileCheck> WriteFirmwareFile(
		const QString &path,
		const QByteArray &image) {
	auto file = QSaveFile(path);
	if (!file.open(QIODevice::WriteOnly)
		|| file.write(image) != image.size()
		|| !file.commit()) {
		return std::nullopt;
	}
	base::Platform::SyncParentDirectory(path);
	base::Platform::RemoveStaleSaveFiles(path);
	return FirmwareFileCheck{
		.size = image.size(),
		.digest = QCryptographicHash::hash(image, QCryptographicHash::Sha256),
	};
}

bool FirmwareFileMatches(const QString &path, const FirmwareFileCheck &check) {
	auto file = QFile(path);
	if (!file.open(QIODevice::ReadOnly) || file.size() != check.size) {
		return false;
	}
	auto hash = QCryptographicHash(QCryptographicHash::Sha256);
	return hash.addData(&file)
		&& file.atEnd()
		&& (hash.result() == check.digest);
}

} // namespace Dialog
