#include "Data/data_file_name.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QUrl>

namespace Data {
namespace {

constexpr auto kMaxNameBytes = 255;
constexpr auto kHashLength = 32;

// The last segment of the path as written, before any decoding, so that
// an encoded separator stays inside the segment.
QString LastSegment(const QString &url) {
	const auto path = QUrl(url, QUrl::TolerantMode).path(QUrl::FullyEncoded);
	const auto segment = path.mid(path.lastIndexOf('/') + 1);
	return QUrl::fromPercentEncoding(segment.toUtf8());
}

// Up to ten ASCII letters and digits after the last dot.
QString PlainSuffix(const QString &name) {
	constexpr auto kMaxSuffix = 10;
	const auto dot = name.lastIndexOf('.');
	if (dot < 0) {
		return QString();
	}
	const auto suffix = name.mid(dot + 1);
	if (suffix.isEmpty() || suffix.size() > kMaxSuffix) {
		return QString();
	}
	for (const auto ch : suffix) {
		const auto code = ch.unicode();
		const auto plain = (code >= '0' && code <= '9')
			|| (code >= 'A' && code <= 'Z')
			|| (code >= 'a' && code <= 'z');
		if (!plain) {
			return QString();
		}
	}
	return '.' + suffix;
}

} // namespace

bool IsSafeFileName(const QString &name) {
	if (name.isEmpty()
		|| name == "."
		|| name == ".."
		|| name.toUtf8().size() > kMaxNameBytes) {
		return false;
	}
	for (const auto ch : name) {
		if (ch.category() == QChar::Other_Control
			|| ch == '/'
			|| ch == '\\') {
			return false;
		}
	}
	return true;
}

QString SafeFileName(const QString &url) {
	if (url.isEmpty()) {
		return QString();
	}
	const auto name = LastSegment(url);
	if (IsSafeFileName(name)) {
		return name;
	}
	const auto hash = QCryptographicHash::hash(
		url.toUtf8(),
		QCryptographicHash::Sha256).toHex().left(kHashLength);
	return QString::fromLatin1(hash) + PlainSuffix(name);
}

QString PreviewFileName(const QString &url) {
	const auto name = SafeFileName(url);
	if (name.isEmpty()) {
		return QString();
	}
	const auto prefix = QStringLiteral("preview-");
	const auto result = prefix + name;
	if (IsSafeFileName(result)) {
		return result;
	}
	// Too long with the prefix: the hashed form, which always fits.
	const auto hash = QCryptographicHash::hash(
		url.toUtf8(),
		QCryptographicHash::Sha256).toHex().left(kHashLength);
	return prefix + QString::fromLatin1(hash) + PlainSuffix(name);
}

} // namespace Data
