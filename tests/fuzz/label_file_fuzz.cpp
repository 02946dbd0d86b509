// Label documents as a user opens them: the whole document, or one element
// record inside the header of a valid one, read into an editor view and a
// print scene and written back.
#include "fuzz_support.h"
#include "label_support.h"

#include "util/json_util.h"

namespace {

enum Mode {
	kDocument,
	kRecord,
	kModes,
};

QByteArray &SampleSize() {
	static auto result = QByteArray();
	return result;
}

void WriteSeeds(const QString &folder) {
	const auto document = fuzz::SampleDocument();
	fuzz::Seed(folder, "document", kDocument, document);
	auto index = 0;
	for (const auto &record : fuzz::SampleRecords()) {
		fuzz::Seed(folder, QString("record_%1").arg(++index), kRecord, record);
	}
	fuzz::Seed(folder, "empty_layers", kDocument, R"({"size":{"width":40,"height":30},"layers":[]})");
}

void Prepare() {
	fuzz::PrepareEditor();
	const auto document = Util::JsonUtil::readJson(fuzz::SampleDocument());
	if (document && document->contains("size")) {
		SampleSize() = QByteArray::fromStdString((*document)["size"].dump());
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds, Prepare);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, kModes);
	const auto text = (input.mode == kDocument)
		? input.data
		: (R"({"size":)" + SampleSize() + R"(,"layers":[)" + input.data + "]}");
	(void)fuzz::OpenDocument("fuzz", QString::fromUtf8(text));
	return 0;
}
