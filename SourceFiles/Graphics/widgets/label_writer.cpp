/*
 * Prepares the values a label file needs: numbers and size texts, the number of a bar code kind,
 * the keyword buffer, and image layers that point to local files. UploadLocalImages() walks the
 * layers, picks records with the same test that HoldsLocalImage() uses, and sends each picture
 * through UploadImage(), which checks that it decodes before anything is sent. The functions keep
 * no state between calls; the JSON document is changed in place.
 */
#include "Graphics/widgets/label_writer.h"

#include "Graphics/Item/item_json.h"
#include "base/random.h"
#include "ui/image/image_prepare.h"
#include "util/file_util.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImage>

#include <algorithm>
#include <array>
#include <cstring>

namespace Graphics::LabelWriter {
namespace {

struct CodeName {
	const char *name;
	int number;
};

// The kind names in the element's order, with their file numbers.
constexpr auto kCodeNames = std::array<CodeName, 14>{ {
	{ "code128", 0 },
	{ "code39", 1 },
	{ "code93", 2 },
	{ "ean8", 3 },
	{ "ean13", 4 },
	{ "code128a", 5 },
	{ "code128b", 6 },
	{ "code128c", 7 },
	{ "upca", 8 },
	{ "upce", 9 },
	{ "gs1128", 10 },
	{ "codabar", 11 },
	{ "itf14", 12 },
	{ "itf25", 13 },
} };

} // namespace

// Names are compared exactly, so "ean13" gives 4 but "EAN13" gives 0. As 0 is also the number of
// "code128", a caller cannot tell an unknown kind from that one.
int BarCodeFileNumber(const nlohmann::json &codes) {
	if (!codes.is_string()) {
		return 0;
	}
	const auto &name = codes.get_ref<const std::string&>();
	for (const auto &code : kCodeNames) {
		if (name == code.name) {
			return code.number;
		}
	}
	return 0;
}

QString GeneralNumber(double value) {
	return QString::fromStdString(Dump(nlohmann::json(value)));
}

QString KeywordSize(double width, double height) {
	return QString("%1mm*%2mm").arg(GeneralNumber(height), GeneralNumber(width));
}

void CopyKeywords(const QString &text, char *buffer) {
	if (!buffer) {
		return;
	}
	const auto utf8 = text.toUtf8();
	auto length = std::min(int(utf8.size()), kKeywordBufferSize - 1);
	// With 4094 ASCII bytes and one two-byte character, length starts at 4095, on the second byte
	// of that character, and steps back to 4094, leaving it out whole.
	if (length < utf8.size()) {
		// Step back over continuation bytes to the start of the character
		// that does not fit whole.
		while (length > 0 && (uchar(utf8[length]) & 0xC0) == 0x80) {
			--length;
		}
	}
	std::memcpy(buffer, utf8.constData(), size_t(length));
}

bool IsLocalImageRecord(const nlohmann::json &record) {
	if (!record.is_object()) {
		return false;
	}
	const auto type = record.find("type");
	// Comparing as a double accepts 0 and 0.0 alike; a boolean is no number and is refused.
	if (type == record.end() || !type->is_number() || type->get<double>() != 0.) {
		return false;
	}
	const auto data = record.find("data");
	if (data == record.end() || !data->is_string()) {
		return false;
	}
	// Only the start is tested, and case matters. An empty path counts as local too, and then
	// fails in IsLoadableImage().
	return data->get_ref<const std::string&>().rfind("http", 0) != 0;
}

bool HoldsLocalImage(const nlohmann::json &document) {
	const auto layers = document.is_object()
		? document.find("layers")
		: document.end();
	return (layers != document.end())
		&& layers->is_array()
		&& std::any_of(layers->begin(), layers->end(), [](const auto &object) {
			return IsLocalImageRecord(object);
		});
}

bool IsLoadableImage(const QString &path) {
	const auto info = QFileInfo(path);
	if (!info.isFile() || !info.isReadable()) {
		return false;
	}
	return !Images::Read({ .path = path }).image.isNull();
}

QString ImageObjectKey(
		const QDateTime &now,
		int userId,
		int random,
		const QString &path) {
	const auto name = QFileInfo(path).fileName();
	const auto dot = name.lastIndexOf('.');
	const auto suffix = (dot >= 0) ? name.mid(dot + 1) : QString();
	// One call puts in all the arguments, so a "%1" inside the suffix is not replaced. A random of
	// 42 becomes "0042", "a.b.png" gives "png", and a name without a dot leaves the key ending in
	// a dot.
	return QString("image/%1/%2_%3_%4.%5").arg(
		now.toString("yyyyMMdd"),
		QString::number(userId),
		now.toString("HHmmsszzz"),
		QString("%1").arg(random, 4, 10, QChar('0')),
		suffix);
}

std::optional<QString> UploadImage(
		Util::ObjectUploader &uploader,
		const QString &path,
		const QDateTime &now,
		int userId,
		int random) {
	if (!IsLoadableImage(path)) {
		return std::nullopt;
	}
	const auto key = ImageObjectKey(now, userId, random, path);
	if (!uploader.uploadFile(
			key.toStdString(),
			QFile::encodeName(path).toStdString(),
			nullptr,
			nullptr)) {
		return std::nullopt;
	}
	return uploader.publicDomain() + key;
}

bool UploadLocalImages(
		Util::ObjectUploader *uploader,
		nlohmann::json &document,
		int userId) {
	const auto layers = document.is_object()
		? document.find("layers")
		: document.end();
	if (layers == document.end() || !layers->is_array()) {
		return true;
	}
	const auto now = QDateTime::currentDateTime();
	auto complete = true;
	for (auto &object : *layers) {
		if (!IsLocalImageRecord(object)) {
			continue;
		}
		const auto path = QString::fromStdString(
			object["data"].get<std::string>());
		const auto url = uploader
			? UploadImage(*uploader, path, now, userId, base::RandomIndex(10000))
			: std::nullopt;
		if (url) {
			object["data"] = url->toStdString();
		} else {
			// A failure does not stop the loop: the remaining images are still tried, and a later
			// call skips the records whose data already starts with "http".
			complete = false;
		}
	}
	return complete;
}

std::string Dump(const nlohmann::json &value) {
	return Item::Json::Dump(value);
}

} // namespace Graphics::LabelWriter
