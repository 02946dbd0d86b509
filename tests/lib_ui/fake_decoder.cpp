// A decoder taken over by a hostile file, as the program sees it: it
// speaks the protocol, and breaks it the way KORVID_FAKE_DECODER says.
//   twice   answers each request, then sends another answer behind it
//           (its id guessed as the next one)
//   shut    reads a request, closes its socket and lives on, idle
//   large   answers every request with a 2048 x 2048 picture
//   spin    on a request of bytes starting "spin" takes 900 ms of
//           processor time, then ends as out of memory; answers others
//   loaded  answers after 800 ms of processor time, taken a third of the
//           time as on a loaded machine
//   slow    on a request of bytes starting "slow" answers after 600 ms
//           of processor time; answers others at once
//   abort   on a request of bytes starting "end" ends at once (SIGABRT);
//           answers others
//   starved on each request moves to the processor KORVID_FAKE_DECODER_CPU
//           names, at the idle class (there a busy thread of the test
//           keeps it waiting), and answers after 5 ms of processor time
#include "ui/image/decoder/decoder_protocol.h"

#include <QtGui/QImage>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace {

namespace P = Images::Protocol;

[[nodiscard]] std::vector<char> PictureAnswer(std::uint64_t id, int side, QRgb colour) {
	auto image = QImage(side, side, QImage::Format_RGB32);
	image.fill(colour);
	auto header = P::Answer();
	header.id = id;
	header.originalWidth = side;
	header.originalHeight = side;
	std::memcpy(header.format, "png", 3);
	header.imageFormat = int(image.format());
	header.width = side;
	header.height = side;
	header.bytesPerLine = int(image.bytesPerLine());
	header.length = std::uint64_t(image.sizeInBytes());
	auto result = std::vector<char>(sizeof(header) + size_t(image.sizeInBytes()));
	std::memcpy(result.data(), &header, sizeof(header));
	std::memcpy(result.data() + sizeof(header), image.constBits(), size_t(image.sizeInBytes()));
	return result;
}

[[nodiscard]] double ProcessorSeconds() {
	auto now = timespec();
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
	return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

int main() {
	const auto mode = std::string(std::getenv("KORVID_FAKE_DECODER")
		? std::getenv("KORVID_FAKE_DECODER")
		: "");
	auto request = P::Request();
	while (P::ReadAll(0, &request, sizeof(request))) {
		auto bytes = std::vector<char>(size_t(request.length));
		if (!P::ReadAll(0, bytes.data(), bytes.size())) {
			return P::kExitBadRequest;
		}
		auto answer = std::vector<char>();
		if (mode == "twice") {
			answer = PictureAnswer(request.id, 1, qRgb(255, 0, 0));
			const auto behind = PictureAnswer(request.id + 1, 1, qRgb(0, 0, 255));
			answer.insert(answer.end(), behind.begin(), behind.end());
		} else if (mode == "shut") {
			::close(0);
			::close(1);
			// Long past any bound, then gone.
			for (auto i = 0; i != 600; ++i) {
				::usleep(100'000);
			}
			return 0;
		} else if (mode == "large") {
			answer = PictureAnswer(request.id, 2048, qRgb(0, 255, 0));
		} else if (mode == "spin" && bytes.size() >= 4 && !std::memcmp(bytes.data(), "spin", 4)) {
			const auto from = ProcessorSeconds();
			while (ProcessorSeconds() - from < 0.9) {
			}
			return P::kExitOutOfMemory;
		} else if (mode == "slow" && bytes.size() >= 4 && !std::memcmp(bytes.data(), "slow", 4)) {
			const auto from = ProcessorSeconds();
			while (ProcessorSeconds() - from < 0.6) {
			}
			answer = PictureAnswer(request.id, 1, qRgb(255, 0, 0));
		} else if (mode == "abort" && bytes.size() >= 3 && !std::memcmp(bytes.data(), "end", 3)) {
			std::abort();
		} else if (mode == "starved") {
			const auto cpu = std::getenv("KORVID_FAKE_DECODER_CPU");
			auto set = cpu_set_t();
			CPU_ZERO(&set);
			CPU_SET(cpu ? std::atoi(cpu) : 0, &set);
			auto idle = sched_param();
			idle.sched_priority = 0;
			if (::sched_setaffinity(0, sizeof(set), &set) != 0
				|| ::sched_setscheduler(0, SCHED_IDLE, &idle) != 0) {
				return P::kExitBadRequest;
			}
			const auto from = ProcessorSeconds();
			while (ProcessorSeconds() - from < 0.005) {
			}
			answer = PictureAnswer(request.id, 1, qRgb(255, 0, 0));
		} else {
			if (mode == "loaded") {
				const auto from = ProcessorSeconds();
				while (ProcessorSeconds() - from < 0.8) {
					const auto burst = ProcessorSeconds();
					while (ProcessorSeconds() - burst < 0.02) {
					}
					::usleep(40'000);
				}
			}
			answer = PictureAnswer(request.id, 1, qRgb(255, 0, 0));
		}
		if (!P::WriteAll(1, answer.data(), answer.size())) {
			return 0;
		}
	}
	return 0;
}
