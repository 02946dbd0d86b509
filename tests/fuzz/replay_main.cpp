// The driver of a fuzz target where libFuzzer is missing: runs every file
// named on the command line, or found in a folder named there, once.
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

int main(int argc, char **argv) {
	LLVMFuzzerInitialize(&argc, &argv);
	auto files = QStringList();
	for (auto i = 1; i < argc; ++i) {
		const auto path = QString::fromLocal8Bit(argv[i]);
		if (QFileInfo(path).isDir()) {
			auto found = QStringList();
			auto entries = QDirIterator(path, QDir::Files, QDirIterator::Subdirectories);
			while (entries.hasNext()) {
				found.push_back(entries.next());
			}
			found.sort();
			files += found;
		} else {
			files.push_back(path);
		}
	}
	for (const auto &path : files) {
		auto file = QFile(path);
		if (!file.open(QIODevice::ReadOnly)) {
			std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(path));
			return 1;
		}
		const auto bytes = file.readAll();
		LLVMFuzzerTestOneInput(
			reinterpret_cast<const std::uint8_t*>(bytes.constData()),
			std::size_t(bytes.size()));
	}
	std::printf("replayed %d inputs\n", int(files.size()));
	return files.isEmpty() ? 1 : 0;
}
