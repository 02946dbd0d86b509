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
// and through the memory file for answers' rows (a 512 x 512 picture):
//   past    says its rows (of a picture past the largest answer) are in
//           the file
//   more    says more bytes are in the file than its rows take
//   shrink  shrinks (then grows) the file under the program; its rows are
//           red when both fail, blue when either went through
//   rewrite writes its rows red, answers, then writes them blue
//   unmap   enters the decoder's sandbox, unmaps the file and maps as much
//           memory again of its own, then answers
#include "ui/image/decoder/decoder_protocol.h"
#include "ui/image/decoder/decoder_sandbox.h"

#include <QtGui/QImage>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <sched.h>
#include <fcntl.h>
#include <sys/mman.h>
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

// The program's memory file, mapped as the decoder maps it.
[[nodiscard]] uchar *MapShared() {
	if (::lseek(P::kSharedFile, 0, SEEK_END) < off_t(P::kSharedBytes)) {
		return nullptr;
	}
	return static_cast<uchar*>(Images::Sandbox::MapPinned(P::kSharedFile, P::kSharedBytes));
}

void Fill(uchar *shared, std::size_t size, QRgb colour) {
	const auto pixels = reinterpret_cast<QRgb*>(shared);
	for (auto i = std::size_t(0); i != size / sizeof(QRgb); ++i) {
		pixels[i] = colour;
	}
}

// An answer whose rows are said to be in the memory file.
[[nodiscard]] std::vector<char> SharedAnswer(std::uint64_t id, int width, int height, std::uint64_t extra) {
	auto header = P::Answer();
	header.id = id;
	header.originalWidth = width;
	header.originalHeight = height;
	std::memcpy(header.format, "png", 3);
	header.imageFormat = int(QImage::Format_RGB32);
	header.width = width;
	header.height = height;
	header.bytesPerLine = width * 4;
	header.shared = std::uint64_t(width) * 4 * std::uint64_t(height) + extra;
	auto result = std::vector<char>(sizeof(header));
	std::memcpy(result.data(), &header, sizeof(header));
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
	const auto shared = MapShared();
	constexpr auto kSide = 512;
	constexpr auto kRows = std::size_t(kSide) * kSide * 4;
	auto request = P::Request();
	while (P::ReadAll(0, &request, sizeof(request))) {
		auto bytes = std::vector<char>(size_t(request.length));
		if (request.shared && shared) {
			std::memcpy(bytes.data(), shared + P::kSharedRequestAt, bytes.size());
		} else if (!P::ReadAll(0, bytes.data(), bytes.size())) {
			return P::kExitBadRequest;
		}
		auto answer = std::vector<char>();
		if (!shared && (mode == "past" || mode == "more" || mode == "shrink" || mode == "rewrite"
				|| mode == "unmap")) {
			return P::kExitStart;
		} else if (mode == "unmap") {
			if (!Images::Sandbox::Enter(std::int64_t(256) * 1024 * 1024, 30)) {
				return P::kExitStart;
			}
			::munmap(shared, P::kSharedBytes);
			const auto own = ::mmap(nullptr, P::kSharedBytes, PROT_READ | PROT_WRITE,
				MAP_SHARED | MAP_ANONYMOUS, -1, 0);
			if (own == MAP_FAILED) {
				return P::kExitOutOfMemory;
			}
			static_cast<uchar*>(own)[P::kSharedBytes - 1] = 1;
			answer = PictureAnswer(request.id, 1, qRgb(255, 0, 0));
		} else if (mode == "past") {
			answer = SharedAnswer(request.id, 8192, 8200, 0);
		} else if (mode == "more") {
			Fill(shared, kRows, qRgb(255, 0, 0));
			answer = SharedAnswer(request.id, kSide, kSide, 4096);
		} else if (mode == "shrink") {
			const auto shrunk = (::ftruncate(P::kSharedFile, 4096) == 0)
				|| (::fallocate(P::kSharedFile, 0, 0, off_t(P::kSharedBytes) * 2) == 0)
				|| (::ftruncate(P::kSharedFile, off_t(P::kSharedBytes) * 2) == 0);
			Fill(shared, kRows, shrunk ? qRgb(0, 0, 255) : qRgb(255, 0, 0));
			answer = SharedAnswer(request.id, kSide, kSide, 0);
		} else if (mode == "rewrite") {
			Fill(shared, kRows, qRgb(255, 0, 0));
			answer = SharedAnswer(request.id, kSide, kSide, 0);
			if (!P::WriteAll(1, answer.data(), answer.size())) {
				return 0;
			}
			Fill(shared, kRows, qRgb(0, 0, 255));
			continue;
		} else if (mode == "twice") {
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
