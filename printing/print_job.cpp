#include "print_job.h"

#include <cstring>

namespace Ui::Platform {
namespace {

QByteArray RfidBytes(QString &text, int type) {
	if (type != 1) {
		return text.toLatin1();
	}
	if (text.size() % 2) {
		text += QChar('0');
	}
	return QByteArray::fromHex(text.toLatin1());
}

} // namespace

int setRfidData(char *block, int capacity, RfidData *data) {
	auto result = QByteArray();
	if (!data->epcData.isEmpty()) {
		const auto bytes = RfidBytes(data->epcData, data->epcDataType);
		const auto even = (bytes.size() + 1) / 2 * 2;
		result += char(0x01);
		result += char(even);
		result += bytes;
		if (even != bytes.size()) {
			result += char(0);
		}
	}
	if (!data->userData.isEmpty()) {
		auto bytes = RfidBytes(data->userData, data->userDataType);
		if (bytes.size() % 2) {
			bytes += char(0);
		}
		result += char(0x03);
		result += char(bytes.size());
		result += bytes;
	}
	if (result.size() > capacity) {
		return 0;
	}
	std::memcpy(block, result.constData(), result.size());
	return int(result.size());
}

} // namespace Ui::Platform
