// The encrypted file of the local storage: its header, key check and data
// blocks, read as a whole and in pieces.
#include "fuzz_support.h"

#include "storage/storage_encrypted_file.h"

#include <vector>

namespace {

// Writes the input to disk and opens it with the fixed key built here, then reads 16 plain bytes
// and a padded part. Seeds are written with the same key, so they start as files that open.
[[nodiscard]] Storage::EncryptionKey Key() {
	auto bytes = std::vector<bytes::type>(Storage::EncryptionKey::kSize);
	for (auto i = 0; i != int(bytes.size()); ++i) {
		bytes[i] = bytes::type(i * 7 + 3);
	}
	return Storage::EncryptionKey(std::move(bytes));
}

void WriteSeeds(const QString &folder) {
	const auto path = fuzz::FreshFolder() + "file";
	auto index = 0;
	for (const auto &content : {
			QByteArray(),
			QByteArray("sixteen bytes!!!"),
			QByteArray(1000, 'k'),
	}) {
		{
			// The enclosing block closes the file before ReadFile takes its bytes for the seed.
			auto file = Storage::File();
			if (file.open(path, Storage::File::Mode::Write, Key())
				!= Storage::File::Result::Success) {
				continue;
			}
			// The span needs writable bytes, and the list's elements are const.
			auto copy = content;
			(void)file.writeWithPadding(bytes::make_detached_span(copy));
		}
		fuzz::Seed(folder, QString("file_%1").arg(index++), 0, fuzz::ReadFile(path));
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, 2);
	const auto path = fuzz::FreshFolder() + "file";
	fuzz::WriteFile(path, input.data);
	static const auto key = Key();
	auto file = Storage::File();
	const auto mode = input.mode
		? Storage::File::Mode::ReadAppend
		: Storage::File::Mode::Read;
	if (file.open(path, mode, key) != Storage::File::Result::Success) {
		return 0;
	}
	// The cap of 1 MiB keeps a large file from forcing a large buffer, and the extra 16 bytes keep
	// the first read's span valid when the size is zero.
	auto buffer = QByteArray(std::min<std::int64_t>(file.size(), 1 << 20) + 16, char(0));
	(void)file.read(bytes::make_detached_span(buffer).subspan(0, 16));
	(void)file.readWithPadding(bytes::make_detached_span(buffer));
	// The seek runs in both modes, but only ReadAppend goes on to cut the file.
	if (file.seek(file.size() / 2) && input.mode) {
		(void)file.truncateHere();
	}
	return 0;
}
