// A language file, read and applied as a custom language.
#include "fuzz_support.h"

#include "lang/lang_instance.h"

#include <QtCore/QTextCodec>

namespace {

void WriteSeeds(const QString &folder) {
	for (const auto name : { "lang.strings", "lang_de.strings", "lang_ja.strings" }) {
		const auto whole = fuzz::ReadFile(QString(KORVID_LANGS_DIR "/") + name);
		// At most the first 40 lines are kept, so a seed stays small. The cut falls on newline
		// bytes, which never occur inside a UTF-8 sequence, so the fromUtf8 below still gets whole
		// characters.
		auto lines = whole.split('\n').mid(0, 40);
		lines.push_back(R"("lng_unknown_key" = "x";)");
		const auto text = lines.join('\n');
		fuzz::Seed(folder, QString(name) + ".utf8", 0, text);
		const auto codec = QTextCodec::codecForName("UTF-16LE");
		fuzz::Seed(folder, QString(name) + ".utf16", 0,
			QByteArray("\xff\xfe", 2) + codec->fromUnicode(QString::fromUtf8(text)));
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, 1);
	// The loader takes a path, not bytes, so the input has to go through a file first.
	const auto path = fuzz::FreshFolder() + "custom.strings";
	fuzz::WriteFile(path, input.data);
	auto instance = Lang::Instance();
	// A value is looked up only after a successful load.
	if (instance.loadFromCustomFile(path)) {
		(void)instance.getValue(0);
	}
	return 0;
}
