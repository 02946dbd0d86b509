#pragma once

#include <QtCore/QByteArray>

#include <cstdint>

namespace Ui::Platform {

inline constexpr int kFirmwareChunkBytes = 8192;

// The firmware file read by readFile, with a 0 byte after its data.
extern QByteArray fnBuff;

bool readFile(const char *path, uint32_t *length);

// 8-bit two's complement of the byte sum.
[[nodiscard]] uint8_t getCheckNum(const uchar *bytes, int length);

} // namespace Ui::Platform
