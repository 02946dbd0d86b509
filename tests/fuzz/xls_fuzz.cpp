// .xls books as a user opens them. The seed is the book of the reading
// tests, written by its fixture script.
#include "fuzz_support.h"
#include "workbook_support.h"

#include <QtCore/QProcess>

#include <cstdio>
#include <cstdlib>

namespace {

void WriteSeeds(const QString &folder) {
	const auto path = fuzz::FreshFolder() + "book.xls";
	const auto result = QProcess::execute(
		QStringLiteral(KORVID_FUZZ_PYTHON),
		{ QStringLiteral(KORVID_FUZZ_XLS_SCRIPT), path });
	const auto book = fuzz::ReadFile(path);
	if (result != 0 || book.isEmpty()) {
		std::fprintf(stderr, "fuzz: cannot write the .xls seed\n");
		std::exit(1);
	}
	fuzz::WriteFile(folder + "/book", book);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto path = fuzz::FreshFolder() + "input.xls";
	fuzz::WriteFile(path, QByteArray(reinterpret_cast<const char*>(data), int(size)));
	fuzz::ReadBook(path);
	return 0;
}
