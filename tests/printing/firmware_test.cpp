#include "printing/do_printing.h"
#include "printing/firmware_update.h"
#include "support/printer_simulator.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

namespace Ui::Platform {
namespace {

using Testing::PrinterSimulator;
using Progress = std::tuple<int, int, int>;

class FastClock final : public PrinterClock {
public:
	void sleep(int ms) override {
		std::this_thread::sleep_for(std::chrono::microseconds(ms * 5));
	}
	std::chrono::milliseconds waitDuration(int) override {
		return std::chrono::milliseconds(2);
	}
};

// Connects the printer again whenever it dropped the connection.
class Reconnector {
public:
	Reconnector(doPrinting &connection, PrinterBaseInfo record)
	: _thread([this, record, &connection] {
		auto printer = record;
		while (!_done) {
			if (!connection.isConnected()) {
				connection.start(&printer);
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	}) {
	}
	~Reconnector() {
		_done = true;
		_thread.join();
	}

private:
	std::atomic<bool> _done = false;
	std::thread _thread;

};

struct Outcome {
	bool result = false;
	std::vector<Progress> progress;
	PrinterSimulator::Firmware firmware;
};

Outcome Update(
		PrinterSimulator::Family family,
		int type,
		const QByteArray &content,
		std::function<void(PrinterSimulator&)> script = nullptr) {
	auto dir = QTemporaryDir();
	const auto path = dir.filePath("firmware.bin");
	auto file = QFile(path);
	file.open(QIODevice::WriteOnly);
	file.write(content);
	file.close();

	auto clock = FastClock();
	auto simulator = std::make_shared<PrinterSimulator>(family);
	if (script) {
		script(*simulator);
	}
	auto connection = doPrinting(simulator, nullptr, clock);
	auto outcome = Outcome();
	auto mutex = std::mutex();
	auto lifetime = rpl::lifetime();
	connection.firmwareProgressEvent.events() | rpl::start_with_next([&](const Progress &value) {
		const auto lock = std::lock_guard(mutex);
		outcome.progress.push_back(value);
	}, lifetime);
	auto record = PrinterBaseInfo();
	record.type = type;
	CopyText(record.deviceName, "FW-1");
	EXPECT_EQ(connection.start(&record), 0);
	// As the update dialog does: no print thread runs during the update.
	doPrinting::isRunUpdateTask = true;
	while (doPrinting::isRunPrintTask) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	{
		const auto reconnect = Reconnector(connection, record);
		outcome.result = connection.updateFireware(path.toUtf8().constData());
	}
	connection.stop(0);
	EXPECT_FALSE(doPrinting::isRunUpdateTask);
	outcome.firmware = simulator->firmware();
	return outcome;
}

QByteArray Content(int size) {
	auto result = QByteArray(size, '\0');
	for (auto i = 0; i != size; ++i) {
		result[i] = char((i * 31) ^ (i >> 8));
	}
	return result;
}

TEST(Firmware, ChunksAndChecksums) {
	struct Case {
		PrinterSimulator::Family family;
		int type;
		int size;
		std::vector<int> frameLengths;
	};
	const Case cases[] = {
		{ PrinterSimulator::Family::Main, 3, 8192, { 8199 } },
		{ PrinterSimulator::Family::Main, 3, 8193, { 8199, 8 } },
		{ PrinterSimulator::Family::K34, 6, 8193, { 8199, 8 } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.size);
		const auto content = Content(c.size);
		const auto outcome = Update(c.family, c.type, content);
		EXPECT_TRUE(outcome.result);
		EXPECT_EQ(outcome.firmware.data, content);
		EXPECT_EQ(outcome.firmware.headerLength, uint32_t(c.size));
		EXPECT_EQ(outcome.firmware.headerChecksum,
			getCheckNum(reinterpret_cast<const uchar*>(content.constData()), c.size));
		EXPECT_EQ(outcome.firmware.frameLengths, c.frameLengths);
		EXPECT_TRUE(outcome.firmware.ended);
		EXPECT_TRUE(outcome.firmware.finished);
		auto expected = std::vector<Progress>{ { -1, -1, 0 } };
		for (auto i = 0; i != int(c.frameLengths.size()); ++i) {
			expected.push_back({ -1, int(c.frameLengths.size()), i });
		}
		expected.push_back({ -1, 999999, 0 });
		EXPECT_EQ(outcome.progress, expected);
	}
}

TEST(Firmware, FailuresAreReported) {
	struct Case {
		const char *what;
		PrinterSimulator::Family family;
		int type;
		int size;
		std::function<void(PrinterSimulator&)> script;
		bool finished;
	};
	const Case cases[] = {
		{ "empty file", PrinterSimulator::Family::Main, 3, 0, nullptr, false },
		{ "rejected chunk", PrinterSimulator::Family::Main, 3, 20000,
			[](PrinterSimulator &s) { s.setFirmwareRejectedChunk(1); }, false },
		{ "type-6 end refused", PrinterSimulator::Family::K34, 6, 100,
			[](PrinterSimulator &s) { s.setFirmwareEndStatus(1); }, true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const auto outcome = Update(c.family, c.type, Content(c.size), c.script);
		EXPECT_FALSE(outcome.result);
		ASSERT_FALSE(outcome.progress.empty());
		EXPECT_EQ(outcome.progress.back(), (Progress{ -1, 100000, 0 }));
		EXPECT_EQ(outcome.firmware.finished, c.finished);
	}
	const auto empty = Update(PrinterSimulator::Family::Main, 3, QByteArray());
	EXPECT_TRUE(empty.firmware.chunkIndices.empty());
	EXPECT_EQ(empty.progress.front(), (Progress{ -1, -1, 0 }));
}

TEST(Firmware, UnreadableFileFails) {
	auto length = uint32_t(7);
	EXPECT_FALSE(readFile("/nonexistent-korvid/firmware.bin", &length));
	EXPECT_EQ(length, 7u);
	const uchar bytes[] = { 0x66, 0x06, 0x00, 0x51, 0x00 };
	EXPECT_EQ(getCheckNum(bytes, 5), 0x43);
}

} // namespace
} // namespace Ui::Platform
