// .xlsx books as a user opens them: the whole file, or one XML part of a
// valid book changed (the archive stays valid, so the XML readers are what
// the input reaches).
#include "fuzz_support.h"
#include "workbook_support.h"

#include "Data/excel_book.h"

#include <QtCore/QDir>

namespace {

enum Mode {
	kFile,
	// A first byte picks the part (by its place in the book), the rest
	// replaces it.
	kPart,
	kModes,
};

// The parts of the book the seeds were written from.
std::vector<fuzz::ZipPart> &Template() {
	static auto result = std::vector<fuzz::ZipPart>();
	return result;
}

QString WriteBook(const QString &folder) {
	const auto path = folder + "book.xlsx";
	const auto writer = Data::Excel::CreateWriter(Data::Excel::BookKind::Xlsx, path);
	if (!writer) {
		return QString();
	}
	writer->addSheet("Data");
	writer->writeStr(0, 0, "Name");
	writer->writeStr(0, 1, "Code");
	writer->writeStr(1, 0, "caf\u00e9 & <tea>");
	writer->writeStr(1, 1, "5901234123457");
	writer->writeStr(3, 2, "far cell");
	writer->addSheet("\u6570\u636e");
	writer->writeStr(0, 0, "x");
	writer->addSheet("Empty");
	return writer->save() ? path : QString();
}

void Prepare() {
	const auto path = WriteBook(fuzz::FreshFolder());
	if (!path.isEmpty()) {
		Template() = fuzz::ReadZip(path);
	}
}

void WriteSeeds(const QString &folder) {
	const auto path = WriteBook(fuzz::FreshFolder());
	fuzz::Seed(folder, "book", kFile, fuzz::ReadFile(path));
	const auto &parts = Template();
	for (auto i = 0; i != int(parts.size()); ++i) {
		if (parts[i].name.endsWith(".xml") || parts[i].name.endsWith(".rels")) {
			fuzz::Seed(
				folder,
				"part_" + QString(parts[i].name).replace('/', '_'),
				kPart,
				char(i) + parts[i].data);
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds, Prepare);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, kModes);
	const auto path = fuzz::FreshFolder() + "input.xlsx";
	if (input.mode == kFile) {
		fuzz::WriteFile(path, input.data);
	} else {
		auto parts = Template();
		if (parts.empty() || input.data.isEmpty()) {
			return 0;
		}
		const auto index = std::size_t(uchar(input.data[0])) % parts.size();
		parts[index].data = input.data.mid(1);
		if (!fuzz::WriteZip(path, parts)) {
			return 0;
		}
	}
	fuzz::ReadBook(path);
	return 0;
}
