/*
 * Keeps the one process-wide destination for print records behind a mutex and prepares values that
 * go into a record. getInstance hands out a shared pointer and releases the lock on return, so a
 * sink replaced meanwhile stays alive until its last holder lets go.
 */
#include "dialogs/print_record.h"

#include "base/logs.h"
#include "dialogs/print_rules.h"

#include <QtCore/QUuid>

#include <mutex>

namespace Dialog {
namespace {

class DroppingSink final : public PrintRecordSink {
public:
	void saveToUserPrintRecord(PrintRecordConect record) override {
		(void)record;
		LOG(("Print Info: no print record sink, the print record is dropped."));
	}
};

std::mutex SinkMutex;
std::shared_ptr<PrintRecordSink> InstalledSink;

} // namespace

std::shared_ptr<PrintRecordSink> PrintRecordSink::getInstance() {
	const auto lock = std::lock_guard(SinkMutex);
	// Filled on demand, so a null left by SetPrintRecordSink becomes a new dropping sink at the
	// next call.
	if (!InstalledSink) {
		InstalledSink = std::make_shared<DroppingSink>();
	}
	return InstalledSink;
}

void SetPrintRecordSink(std::shared_ptr<PrintRecordSink> sink) {
	const auto lock = std::lock_guard(SinkMutex);
	InstalledSink = std::move(sink);
}

void FillRecordStock(PrintRecordConect &record, const RecordStock &stock) {
	// Custom stock is recorded as type 0 whatever its labelType says.
	record.labelType = stock.custom ? 0 : stock.labelType;
	record.labelSize = RecordLabelSize(stock.width, stock.height);
	record.labelName = stock.name;
	record.labelWidth = int(stock.width);
}

QString EncodeRecordJson(const QString &json) {
	return QString::fromLatin1(json.toUtf8().toBase64());
}

QString NewPreviewPicturePath(const QString &userFolder) {
	const auto id = QUuid::createUuid().toRfc4122().toHex();
	return userFolder + QString::fromLatin1(id) + ".png";
}

} // namespace Dialog
