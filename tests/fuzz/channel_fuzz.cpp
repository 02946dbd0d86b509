// The single-instance channel as the running instance reads it: the split
// of a client's bytes into messages and the unescaping of their payloads.
#include "fuzz_support.h"

#include "core/sandbox.h"

#include <QtCore/QStringList>

namespace {

void WriteSeeds(const QString &folder) {
	// What a second start writes (see the sandbox's messages).
	const auto path = QString::fromUtf8("/home/k/caf\xc3\xa9 100%;x.korvid");
	fuzz::Seed(folder, "send", 0, ("SEND:" + Core::EscapeCommandText(path)
		+ ";XDG_ACTIVATION_TOKEN:" + Core::EscapeCommandText("token-1")
		+ ";CMD:show;").toLatin1());
	fuzz::Seed(folder, "quit", 0, "CMD:quit;");
	fuzz::Seed(folder, "open", 0, ("OPEN:" + Core::EscapeCommandText("korvid://open?a=b") + ";").toLatin1());
	// A zero byte once made the server drop every later message.
	fuzz::Seed(folder, "zero", 0, QByteArray("SEND:a\0b;CMD:show;", 19));
	fuzz::Seed(folder, "unended", 0, "SEND:" + QByteArray(40'000, 'x'));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	auto buffer = fuzz::Split(data, size, 1).data;
	// Read in two pieces, as a message may arrive.
	auto rest = buffer.mid(buffer.size() / 2);
	buffer.truncate(buffer.size() / 2);
	for (auto round = 0; round != 2; ++round) {
		const auto taken = Core::TakeChannelMessages(buffer);
		for (const auto &message : taken.messages) {
			const auto colon = message.indexOf(':');
			(void)Core::UnescapeCommandText(message.mid(colon + 1));
		}
		buffer += rest;
		rest = QByteArray();
	}
	return 0;
}
