// The files of the application's storage besides the settings: label and
// JSON files in their three forms, the sticker catalogue and the list of
// recent images.
#include "fuzz_support.h"
#include "storage_support.h"

#include "Storage/recent_image.h"
#include "core/settings_globals.h"

#include <QtCore/QDataStream>

namespace {

enum Mode {
	kTemplate,
	kStickers,
	kContainerText,
	kRecent,
	kModes,
};

// A recent image as the list file holds it: the tests' own kind, whose
// bytes are a path.
class PathImage final : public Storage::RecentImage {
public:
	explicit PathImage(QString path) : _path(std::move(path)) {
	}
	// The reader set in LLVMFuzzerInitialize is the inverse of this: it takes the bytes as a UTF-8
	// path. The two must change together.
	QByteArray serialize() const override {
		return _path.toUtf8();
	}
	bool isSticker() const override {
		return false;
	}
	QString localPath() const override {
		return _path;
	}
	// No two images count as the same sticker, in keeping with isSticker(), and for the same
	// reason there is no sticker copy to give.
	bool sameSticker(const RecentImage &) const override {
		return false;
	}
	std::shared_ptr<RecentImage> stickerCopy() const override {
		return nullptr;
	}

private:
	QString _path;

};

// Built from gWorkingDir at each call, so it is right only after FreshWorkingFolder(), which also
// creates the folder the file lies in.
QString RecentPath() {
	return gWorkingDir + "Korvid/File/Stickers/recent";
}

void WriteSeeds(const QString &folder) {
	const auto working = fuzz::FreshWorkingFolder();
	auto settings = Core::Settings();
	auto storage = fuzz::MakeStorage(settings);
	// The escape in the name stays six plain characters, as the literal is raw. The zero character
	// is joined in separately and puts a NUL in the middle of the text, between x and y.
	const auto label = QString::fromUtf8(
		R"({"name":"caf\u00e9","elements":[{"type":1,"text":"x)") + QChar(0) + R"(y"}]})";
	const auto path = working + "label.korvid";
	// One path serves all the label and sticker seeds, so each file is read back before the next
	// write replaces it.
	storage->writeTemplate(path, label);
	fuzz::Seed(folder, "template_base64", kTemplate, fuzz::ReadFile(path));
	fuzz::Seed(folder, "template_plain", kTemplate, label.toUtf8());
	storage->writeStickers(path, R"([{"id":1,"name":"star"}])");
	fuzz::Seed(folder, "stickers", kStickers, fuzz::ReadFile(path));
	// The same catalogue without its container, for the mode that wraps the input again before
	// reading.
	fuzz::Seed(folder, "stickers_text", kContainerText, fuzz::ReadContainer(path));
	// An empty catalogue once read back as its container's bytes.
	storage->writeStickers(path, QString());
	fuzz::Seed(folder, "stickers_empty", kStickers, fuzz::ReadFile(path));

	for (const auto name : { "a.png", "b.png" }) {
		fuzz::WriteFile(working + name, "png");
		auto image = std::shared_ptr<Storage::RecentImage>(
			std::make_shared<PathImage>(working + name));
		storage->pushRecentImage(image);
	}
	fuzz::Seed(folder, "recent", kRecent, fuzz::ReadFile(RecentPath()));
	// The storage goes first, while the working folder is still set; left to the end of the
	// function, it would be destroyed with an empty one.
	storage = nullptr;
	gWorkingDir = QString();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	// Set before the seeds are written, because making a storage already reads the recent list.
	// Empty bytes give no image.
	Storage::SetRecentImageReader([](const QByteArray &bytes) {
		return bytes.isEmpty()
			? nullptr
			: std::make_shared<PathImage>(QString::fromUtf8(bytes));
	});
	fuzz::Initialize(WriteSeeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, kModes);
	const auto working = fuzz::FreshWorkingFolder();
	const auto path = working + "input.korvid";
	// The file must be written before the storage is made below, or the recent list would be read
	// without it.
	switch (input.mode) {
	case kTemplate:
	case kStickers:
		fuzz::WriteFile(path, input.data);
		break;
	case kContainerText:
		fuzz::WriteContainer(path, input.data);
		break;
	case kRecent:
		fuzz::WriteFile(RecentPath(), input.data);
		break;
	}
	auto settings = Core::Settings();
	auto storage = fuzz::MakeStorage(settings);
	// The other three modes run both readers on the same file, so a label is also read as a
	// catalogue and the other way round.
	if (input.mode == kRecent) {
		(void)storage->getRecentImages();
	} else {
		(void)storage->readTemplate(path);
		(void)storage->readStickers(path);
	}
	storage = nullptr;
	gWorkingDir = QString();
	return 0;
}
