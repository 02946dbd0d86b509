#pragma once

#include <QtCore/QString>

#include <memory>

namespace Dialog {

// What one print run leaves in the user's print history.
struct PrintRecordConect {
	int labelType = 0;
	QString labelSize;
	QString labelName;
	QString templateName;
	QString previewImagePath;
	QString labelJson;
	QString excelFilePath;
	QString elementTexts;
	int excelFileFlag = 0;
	int excelFileId = 0;
	int printRangeStart = 0;
	int printRangeEnd = 0;
	int labelWidth = 0;
	int totalJobs = 0;
};

// Where print records go: the catalogue worker of the cloud data layer,
// which installs itself. Without one a record is dropped (logged without
// its content).
class PrintRecordSink {
public:
	virtual ~PrintRecordSink() = default;

	// Takes a copy and returns at once. Called on the GUI thread.
	virtual void saveToUserPrintRecord(PrintRecordConect record) = 0;

	[[nodiscard]] static std::shared_ptr<PrintRecordSink> getInstance();
};

// Null restores the dropping sink.
void SetPrintRecordSink(std::shared_ptr<PrintRecordSink> sink);

// The record's fields that come from the label stock alone.
struct RecordStock {
	bool custom = false;
	int labelType = 0;
	QString name;
	float width = 0.f;
	float height = 0.f;
};
void FillRecordStock(PrintRecordConect &record, const RecordStock &stock);

// The label JSON as the record carries it: Base64 of its UTF-8 text.
[[nodiscard]] QString EncodeRecordJson(const QString &json);

// The file of a new preview picture in the user files folder (ending
// with "/"): 32 lower-case hexadecimal digits of a random UUID, ".png".
[[nodiscard]] QString NewPreviewPicturePath(const QString &userFolder);

} // namespace Dialog
