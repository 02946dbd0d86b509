// The QR-code login stream: bytes as the network hands them over, split
// into reads as the input says, and the event data read as the login reads
// it.
#include "fuzz_support.h"

#include "network/event_stream_parser.h"
#include "util/json_util.h"

namespace {

enum Mode {
	// The whole stream in one read.
	kWhole,
	// A first byte gives the read size (1 to 256), the rest is the stream.
	kSplit,
	// Every byte its own read.
	kBytes,
	kModes,
};

void WriteSeeds(const QString &folder) {
	const auto event = [](const char *status) {
		return QByteArray::fromStdString(nlohmann::json{
			{ "status", status },
			{ "info", "" },
		}.dump());
	};
	const auto stream = "\xEF\xBB\xBF" "event: status\r\ndata: " + event("SCAN") + "\r\n\r\n"
		": keep-alive\n"
		"data: " + event("COMPLETE") + "\n\n"
		"id: 7\rdata: " + event("CANCEL") + "\r\r";
	fuzz::Seed(folder, "whole", kWhole, stream);
	fuzz::Seed(folder, "split", kSplit, char(6) + stream);
	fuzz::Seed(folder, "bytes", kBytes, stream);
}

void Read(const std::vector<Net::ServerEvent> &events) {
	for (const auto &event : events) {
		const auto object = Util::JsonUtil::readJson(event.data);
		if (object && object->is_object()) {
			(void)object->dump();
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	auto input = fuzz::Split(data, size, kModes);
	auto parser = Net::EventStreamParser();
	auto step = 0;
	switch (input.mode) {
	case kWhole: step = input.data.size(); break;
	case kSplit:
		step = input.data.isEmpty() ? 1 : (int(uchar(input.data[0])) + 1);
		input.data.remove(0, 1);
		break;
	case kBytes: step = 1; break;
	}
	for (auto i = 0; i < input.data.size(); i += std::max(step, 1)) {
		Read(parser.feed(input.data.mid(i, step)));
	}
	Read(parser.feed("\n\n"));
	return 0;
}
