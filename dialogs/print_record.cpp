#include "dialogs/print_record.h"

#include "base/logs.h"
#include "dialogs/print_rules.h"

#include <QtCore/QUuid>

#include <mutex>

namespace Dialog {
namespace {

class DroppingTask final : public LabelListTask {
public:
	void saveToUserPrintRecord(PrintRecordConect record) override {
		(void)record;
		LOG(("Print Info: no catalogue worker, the print record is dropped."));
	}
};

std::mutex TaskMutex;
std::shared_ptr<LabelListTask> InstalledTask;

} // namespace

std::shared_ptr<LabelListTask> LabelListTask::getInstance() {
	const auto lock = std::lock_guard(TaskMutex);
	if (!InstalledTask) {
		InstalledTask = std::make_shared<DroppingTask>();
	}
	return InstalledTask;
}

void SetLabelListTask(std::shared_ptr<LabelListTask> task) {
	const auto lock = std::lock_guard(TaskMutex);
	InstalledTask = std::move(task);
}

void FillRecordStock(PrintRecordConect &record, const RecordStock &stock) {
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
