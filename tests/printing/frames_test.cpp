#include "printing/pdp_printer.h"
#include "printing/printer_base_info.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <QtCore/QRandomGenerator>

#include <vector>

namespace Ui::Platform {
namespace {

QByteArray Bytes(const uchar *data, int length) {
	return QByteArray(reinterpret_cast<const char*>(data), length);
}

QByteArray Hex(const char *text) {
	return QByteArray::fromHex(text);
}

_dvPrinterData Header(const std::vector<uchar> &image, int width, int height) {
	auto result = _dvPrinterData();
	result.width = width;
	result.height = height;
	result.copies = 1;
	result.sourceBytesPerLine = height ? int(image.size()) / height : 0;
	result.bits = image.data();
	return result;
}

QByteArray Decompress(const uchar *data, int length, int expected) {
	auto result = QByteArray(expected + 64, '\0');
	auto size = lzo_uint(result.size());
	const auto rc = lzo1x_decompress_safe(
		data,
		lzo_uint(length),
		reinterpret_cast<uchar*>(result.data()),
		&size,
		nullptr);
	EXPECT_EQ(rc, LZO_E_OK);
	result.resize(int(size));
	return result;
}

TEST(PrinterModels, LookupsTakeFirstRowAndSkipEmpty) {
	struct Case {
		int vendor;
		int product;
		int type;
		const char *name;
	};
	const Case cases[] = {
		{ 0x0525, 0xA4AC, 2, "K57" },
		{ 0x0525, 0xA4B6, 1, "V24" },
		{ 0x0525, 0xA4C3, 9, "HRK37" },
		{ 0x0525, 0xA4A9, 6, "K34" },
		{ 0x0525, 0, 24, "N7" },
	};
	for (const auto &c : cases) {
		const auto row = FindModelByIds(c.vendor, c.product);
		ASSERT_NE(row, nullptr) << c.name;
		EXPECT_EQ(row->type, c.type);
		EXPECT_STREQ(row->modelName, c.name);
	}
	EXPECT_EQ(FindModelByIds(0, 0), nullptr);
	EXPECT_EQ(FindModelByIds(0x1234, 0xA4AC), nullptr);

	EXPECT_EQ(FindModelByName("k59-1234")->type, 20);
	EXPECT_EQ(FindModelByName("K574 printer")->type, 2);
	EXPECT_EQ(FindModelByName("K28abc")->type, 1);
	EXPECT_EQ(FindModelByName("K37x")->type, 9);
	EXPECT_EQ(FindModelByName(""), nullptr);
	EXPECT_EQ(FindModelByName("ZZ"), nullptr);
}

TEST(PrinterRecord, TextsAreCutToFit) {
	auto info = PrinterBaseInfo();
	EXPECT_EQ(info.deviceName[0], '\0');
	EXPECT_FALSE(info.closedByUser);
	CopyText(info.deviceName, QByteArray(30, 'A'));
	EXPECT_EQ(QByteArray(info.deviceName), QByteArray(23, 'A'));
	CopyText(info.serialNumber, "SN1");
	EXPECT_STREQ(info.serialNumber, "SN1");
}

TEST(PrinterFrames, FixedFramesGolden) {
	struct Case {
		const char *what;
		QByteArray frame;
		QByteArray expected;
	};
	const Case cases[] = {
		{ "status", Frames::Status(), Hex("660600100084") },
		{ "pause", Frames::Status(1), Hex("660600100183") },
		{ "cancel", Frames::Status(3), Hex("660600100381") },
		{ "version", Frames::VersionQuery(), Hex("6605005045") },
		{ "special query", Frames::SpecialParamsQuery(), Hex("66060015ff80") },
		{ "special write", Frames::SpecialParamWrite(0x14, 2, 20), Hex("66080014020114") + char(uchar(0 - (0x66 + 8 + 0x14 + 2 + 1 + 20)) & 0xFF) },
		{ "k34 status", Frames::K34Status(), Hex("060066a1060000f3") },
		{ "k34 version", Frames::K34VersionQuery(), Hex("0600664f06000045") },
		{ "ble query", Frames::BleQuery(), Hex("6604aee8") },
		{ "ble heartbeat", Frames::BleHeartbeat(), Hex("6605a000f5") },
		{ "ble darkness", Frames::BleDarkness(8), Hex("6605a508e8") },
		{ "ble end", Frames::BleEnd(), Hex("6609ad0100010001e1") },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.frame.toHex(), c.expected.toHex()) << c.what;
	}
}

TEST(PrinterHead, ParametersByTypeAndVariant) {
	struct Case {
		int type;
		int head;
		int width;
		int lines;
		int mould;
	};
	const Case cases[] = {
		{ 1, 0, 576, 24, 1 },
		{ 20, 0, 288, 56, 0 },
		{ 3, 0, 384, 1364, 1 },
		{ 6, 2, 1280, 400, 1 },
		{ 6, 0, 864, 600, 1 },
		{ 11, 5, 640, 817, 1 },
		{ 11, 0, 448, 1168, 1 },
		{ 14, 0, 1248, 52, 2 },
		{ 16, 1, 960, 540, 1 },
		{ 17, 2, 640, 800, 1 },
		{ 25, 1, 384, 100, 0 },
		{ 25, 0, 576, 100, 0 },
	};
	auto printer = PDP_Printer();
	for (const auto &c : cases) {
		EXPECT_TRUE(printer.set_device_parm(c.type, uint8_t(c.head)));
		EXPECT_EQ(printer.getPrintHeaderWidth(), c.width) << c.type;
		EXPECT_EQ(printer.getBytesPerLine(), c.width / 8) << c.type;
		EXPECT_EQ(printer.getLinesPerBlock(), c.lines) << c.type;
		EXPECT_EQ(printer.getMouldType(), c.mould) << c.type;
		EXPECT_EQ(printer.getPrintHeadType(), c.head);
		EXPECT_LE(c.lines * c.width / 8, kMaxBlockBytes);
	}
	// A model without head parameters never keeps the previous geometry.
	for (const auto type : { 19, 21, 23, 24, 26 }) {
		printer.set_device_parm(9, 0);
		EXPECT_FALSE(printer.set_device_parm(type, 3));
		EXPECT_EQ(printer.getPrintHeaderWidth(), 0);
		EXPECT_EQ(printer.getPrintHeadType(), 3);
		auto image = std::vector<uchar>(156 * 4, 0xFF);
		EXPECT_EQ(printer.set_print_data(Header(image, 1248, 4), true), 9);
		auto length = -1;
		EXPECT_EQ(printer.get_data(0, &length), nullptr);
		EXPECT_EQ(length, 0);
	}
}

TEST(PrinterPacking, ColumnOffsetsAndCuts) {
	struct Case {
		const char *what;
		int type;
		int sourceBytes;
		int width;
		int expectedOffset;
		int copied;
	};
	const Case cases[] = {
		{ "wider page cut", 3, 72, 576, 0, 48 },
		{ "narrow centred", 3, 28, 200, 12, 25 },
		{ "narrow left", 2, 28, 200, 0, 25 },
		{ "narrow right", 13, 28, 200, 156 - 28, 25 },
		{ "same width", 9, 156, 1248, 0, 156 },
		{ "centred almost full", 3, 48 - 1, 383, 1, 47 },
	};
	for (const auto &c : cases) {
		auto printer = PDP_Printer();
		printer.set_device_parm(c.type, 0);
		const auto H = printer.getBytesPerLine();
		const auto lines = 3;
		auto image = std::vector<uchar>(size_t(c.sourceBytes) * lines);
		for (auto i = size_t(0); i != image.size(); ++i) {
			image[i] = uchar(1 + (i % 251));
		}
		ASSERT_EQ(printer.set_print_data(Header(image, c.width, lines), false), 0);
		const auto &raster = printer.raster();
		ASSERT_EQ(raster.size(), size_t(H) * lines) << c.what;
		for (auto line = 0; line != lines; ++line) {
			for (auto x = 0; x != H; ++x) {
				const auto inside = x >= c.expectedOffset
					&& x < c.expectedOffset + c.copied;
				const auto expected = inside
					? image[size_t(line) * c.sourceBytes + (x - c.expectedOffset)]
					: uchar(0);
				ASSERT_EQ(raster[size_t(line) * H + x], expected)
					<< c.what << " line " << line << " column " << x;
			}
		}
	}
}

TEST(PrinterPacking, ExchangeSwapsWordsAndKeepsOddByte) {
	auto printer = PDP_Printer();
	printer.set_device_parm(5, 0); // 16 bytes per line
	auto image = std::vector<uchar>(16);
	for (auto i = 0; i != 16; ++i) {
		image[i] = uchar(i);
	}
	ASSERT_EQ(printer.set_print_data(Header(image, 128, 1), true), 0);
	EXPECT_EQ(printer.raster()[0], 1);
	EXPECT_EQ(printer.raster()[1], 0);
	EXPECT_EQ(printer.raster()[15], 14);
}

TEST(PrinterFrames, RasterBlockFrame) {
	auto printer = PDP_Printer();
	printer.set_device_parm(3, 0);
	// 1365 lines on a 1364-line block: the second block has one line.
	auto image = std::vector<uchar>(size_t(48) * 1365);
	for (auto i = size_t(0); i != image.size(); ++i) {
		image[i] = uchar((i * 7) >> 3);
	}
	auto header = Header(image, 384, 1365);
	header.darkness = 0x2A; // only the low 5 bits go out
	header.labelType = 2;
	header.cutOption = 0xFF; // -1 of the print preview
	header.printTotal = 0x0102;
	header.printNumber = 0x0201;
	ASSERT_EQ(printer.set_print_data(header, false), 0);
	ASSERT_EQ(printer.getBlockCount(), 2);

	auto length = 0;
	const auto first = printer.get_data(0, &length);
	ASSERT_NE(first, nullptr);
	const auto frame = Bytes(first, length);
	EXPECT_EQ(frame.left(17).toHex(),
		Hex("66").toHex()
		+ QByteArray::number(length & 0xFF, 16).rightJustified(2, '0')
		+ QByteArray::number(length >> 8, 16).rightJustified(2, '0')
		+ "1b" + "4a07" + "0201" + "0102" + "01" + "5505" + "5405" + "01" + "00");
	EXPECT_EQ(GetCheckSum(first, length), 0);
	EXPECT_EQ(Decompress(first + 17, length - 18, 48 * 1364),
		Bytes(image.data(), 48 * 1364));

	const auto second = printer.get_data(1, &length);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(second[13], 1);
	EXPECT_EQ(second[14], 0);
	EXPECT_EQ(second[15], 0);
	EXPECT_EQ(Decompress(second + 17, length - 18, 48),
		Bytes(image.data() + 48 * 1364, 48));

	EXPECT_EQ(printer.get_data(2, &length), nullptr);
	printer.print_over();
	EXPECT_EQ(printer.get_data(0, &length), nullptr);
	EXPECT_EQ(length, 0);
	EXPECT_EQ(printer.print_over(), 0);
}

TEST(PrinterFrames, RemainingBlocksByteSaturates) {
	auto printer = PDP_Printer();
	printer.set_device_parm(1, 0); // 24 lines per block
	auto image = std::vector<uchar>(size_t(72) * 24 * 300);
	ASSERT_EQ(printer.set_print_data(Header(image, 576, 24 * 300), true), 0);
	ASSERT_EQ(printer.getBlockCount(), 300);
	auto length = 0;
	for (auto index : { 0, 44 }) {
		EXPECT_EQ(printer.get_data(index, &length)[15], 255) << index;
	}
	EXPECT_EQ(printer.get_data(45, &length)[15], 254);
	EXPECT_EQ(printer.get_data(299, &length)[15], 0);
}

TEST(PrinterFrames, WorstCaseBlockStaysInBuffer) {
	// Noise grows under LZO; the frame must neither overflow nor lie.
	auto printer = PDP_Printer();
	printer.set_device_parm(3, 0);
	auto image = std::vector<uchar>(size_t(48) * 1364);
	auto random = QRandomGenerator(42);
	for (auto &byte : image) {
		byte = uchar(random.generate());
	}
	ASSERT_EQ(printer.set_print_data(Header(image, 384, 1364), false), 0);
	auto length = -1;
	const auto frame = printer.get_data(0, &length);
	if (frame) {
		ASSERT_LE(length, 0xFFFF);
		EXPECT_EQ(Decompress(frame + 17, length - 18, int(image.size())),
			Bytes(image.data(), int(image.size())));
	} else {
		EXPECT_EQ(length, 0);
	}
	// A block that does fit round-trips although it grew.
	auto small = std::vector<uchar>(size_t(48) * 1000);
	for (auto &byte : small) {
		byte = uchar(random.generate());
	}
	ASSERT_EQ(printer.set_print_data(Header(small, 384, 1000), false), 0);
	const auto grown = printer.get_data(0, &length);
	ASSERT_NE(grown, nullptr);
	EXPECT_GT(length - 18, int(small.size()));
	EXPECT_EQ(Decompress(grown + 17, length - 18, int(small.size())),
		Bytes(small.data(), int(small.size())));
	EXPECT_EQ(GetCheckSum(grown, length), 0);
}

TEST(PrinterFrames, RfidFrames) {
	auto printer = PDP_Printer();
	printer.set_device_parm(6, 0);
	auto image = std::vector<uchar>(108 * 2, 0x0F);
	auto header = Header(image, 864, 2);
	auto length = -1;

	// No RFID block: no 0x1A frame.
	ASSERT_EQ(printer.set_print_data(header, false), 0);
	EXPECT_EQ(printer.get_rfid_data(&length), nullptr);
	EXPECT_EQ(length, 0);

	header.rfidLength = 4;
	std::memcpy(header.rfidBlock, "\x01\x02\xAB\xC0", 4);
	ASSERT_EQ(printer.set_print_data(header, false), 0);
	const auto rfid = printer.get_rfid_data(&length);
	EXPECT_EQ(Bytes(rfid, length).toHex(), "6609001a0102abc009");

	// A full 128-byte block is sent: the length is unsigned.
	header.rfidLength = 128;
	std::memset(header.rfidBlock, 0x11, 128);
	ASSERT_EQ(printer.set_print_data(header, false), 0);
	const auto full = printer.get_rfid_data(&length);
	ASSERT_NE(full, nullptr);
	EXPECT_EQ(length, 133);
	EXPECT_EQ(full[1], 133);
	EXPECT_EQ(GetCheckSum(full, length), 0);
	const auto k34 = printer.get_data_k34_ad(&length, 0);
	EXPECT_EQ(length, 128 + 28);
	EXPECT_EQ(k34[2 + 24], 128);
}

TEST(PrinterFrames, K34HeaderAndBlock) {
	auto printer = PDP_Printer();
	printer.set_device_parm(6, 0);
	auto image = std::vector<uchar>(size_t(108) * 601, 0xA5);
	auto header = Header(image, 864, 601);
	header.copies = 2;
	header.darkness = 9;
	header.options[0] = 1;
	header.printTotal = 3;
	header.printNumber = 3;
	header.rfidLength = 2;
	header.rfidBlock[0] = 0x03;
	header.rfidBlock[1] = 0x00;
	ASSERT_EQ(printer.set_print_data(header, true), 0);

	struct Case {
		int cut;
		int mode;
		int total;
		int expected;
	};
	const Case cuts[] = {
		{ 2, 0, 3, 0 }, { 2, 1, 3, 2 }, { 3, 1, 3, 3 }, { 3, 1, 4, 0 }, { 1, 1, 3, 0 },
	};
	for (const auto &c : cuts) {
		header.cutOption = uint8_t(c.cut);
		header.printTotal = uint16_t(c.total);
		ASSERT_EQ(printer.set_print_data(header, true), 0);
		auto length = 0;
		const auto frame = printer.get_data_k34_ad(&length, c.mode);
		EXPECT_EQ(frame[2 + 16], c.expected) << c.cut << " " << c.mode;
	}
	header.cutOption = 0;
	header.printTotal = 3;
	ASSERT_EQ(printer.set_print_data(header, true), 0);
	auto length = 0;
	const auto ad = printer.get_data_k34_ad(&length, 0);
	EXPECT_EQ(Bytes(ad, length).toHex(),
		"1c00" "66ad1c00" "0901" "1000" "5902" "0200" "0300" "0300" "00"
		"00000000000000" "02" "0300" "4f");

	const auto block = printer.get_data_k34(1, 0x100 + 7, &length);
	ASSERT_NE(block, nullptr);
	EXPECT_EQ(block[0] | (block[1] << 8), length - 2);
	EXPECT_EQ(block[2], 0x66);
	EXPECT_EQ(block[3], 0xAB);
	EXPECT_EQ(block[4] | (block[5] << 8), length - 2);
	EXPECT_EQ(block[6], 7);
	EXPECT_EQ(GetCheckSum(block + 2, length - 2), 0);
	EXPECT_EQ(Decompress(block + 7, length - 8, 108), QByteArray(108, char(0xA5)));
}

TEST(PrinterFrames, BleBlockFrames) {
	auto printer = PDP_Printer();
	printer.set_device_parm(22, 0); // 36 bytes, 100 lines per block
	auto image = std::vector<uchar>(size_t(36) * 150);
	for (auto i = size_t(0); i != image.size(); ++i) {
		image[i] = uchar(i);
	}
	ASSERT_EQ(printer.set_print_data(Header(image, 288, 150), false), 0);
	ASSERT_EQ(printer.getBlockCount(), 2);
	auto length = 0;
	const auto header = printer.get_header_k54(1, &length);
	EXPECT_EQ(Bytes(header, length).toHex(), "660aaa00" "6400" "24" "3200" "2c");
	const auto data = printer.get_data_k54(1, 12345, &length);
	EXPECT_EQ(length, 36 * 50 + 4);
	EXPECT_EQ(Bytes(data, 4).toHex(), Hex("66ab0c07").toHex());
	EXPECT_EQ(Bytes(data + 4, 36 * 50), Bytes(image.data() + 3600, 1800));
}

TEST(PrinterStatus, ProtocolStateOrder) {
	struct Case {
		uchar byte4;
		uchar byte35;
		int expected;
	};
	const Case cases[] = {
		{ 0x00, 0x00, 0 },
		{ 0x00, 0x60, 1 },
		{ 0x85, 0x60, 1 },
		{ 0xC3, 0x20, 7 },
		{ 0xC0, 0x20, 3 },
		{ 0x40, 0x20, 4 },
		{ 0x00, 0x20, 2 },
		{ 0x00, 0x40, 0 },
	};
	for (const auto &c : cases) {
		uchar reply[kReplyCapacity] = { 0x66 };
		reply[4] = c.byte4;
		reply[35] = c.byte35;
		EXPECT_EQ(ProtocolState(reply), c.expected) << int(c.byte4) << " " << int(c.byte35);
	}
}

TEST(PrinterStatus, LabelNameWithSuffix) {
	struct Case {
		const char *name;
		int major;
		int minor;
		const char *expected;
	};
	const Case cases[] = {
		{ "ABCDEFGHIJKLMN", 1, 70, "ABCDEFGHIJKLMNsuffix" },
		{ "ABCDEFGHIJKLM", 1, 70, "ABCDEFGHIJKLM" },
		{ "ABCDEFGHIJKLMN", 1, 69, "ABCDEFGHIJKLMN" },
		{ "ABCDEFGHIJKLMNOPQ", 2, 0, "ABCDEFGHIJKLMNsuffix" },
		{ "", 2, 0, "" },
	};
	for (const auto &c : cases) {
		uchar reply[kReplyCapacity] = { 0x66 };
		std::memcpy(reply + 20, c.name, std::min<size_t>(strlen(c.name), 15));
		reply[36] = uchar(c.major);
		reply[37] = uchar(c.minor);
		std::memcpy(reply + 45, "suffix", 6);
		EXPECT_EQ(GetLabelType(DeviceInfo::FromReply(reply)), QString::fromUtf8(c.expected));
	}
	// A name without its NUL stops at the buffer's end.
	uchar reply[kReplyCapacity];
	std::memset(reply, 'x', sizeof(reply));
	reply[36] = 0;
	EXPECT_EQ(GetLabelType(DeviceInfo::FromReply(reply)), QString(14, 'x'));
}

} // namespace
} // namespace Ui::Platform
