#include "Data/data_file_name.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRegularExpression>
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

QString PlainSuffix(const QString &name) {
	static const auto plain = QRegularExpression("^[A-Za-z0-9]{1,10}$");
	const auto dot = name.lastIndexOf('.');
	if (dot < 0) {
		return QString();
	}
	const auto suffix = name.mid(dot + 1);
	return plain.match(suffix).hasMatch() ? ('.' + suffix) : QString();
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
		const auto code = ch.unicode();
		if (code < 0x20 || code == 0x7F || ch == '/' || ch == '\\') {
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

} // namespace Data
