#pragma once

#include "core/label.h"

#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

class QWidget;

namespace Graphics {
class View;
} // namespace Graphics

namespace Net {
struct ObjectStoreOutcome;
} // namespace Net

namespace Dialog {

// What goes into the body of a cloud save besides the label.
struct CloudBodyParts {
	QString templateName;
	QString keys;
	QString imageUrl;
	// The label document (its JSON text).
	QByteArray json;
	bool excel = false;
	int excelFileId = -1;
	// Only on an update.
	std::optional<int> templateId;
};

// The body of "/savedTemplate/add" and "/savedTemplate/update".
[[nodiscard]] nlohmann::json CloudSaveBody(
	const Core::Label &label,
	const CloudBodyParts &parts);

// The registration body of an uploaded spreadsheet.
[[nodiscard]] nlohmann::json ExcelRegistrationBody(
	const QString &originalName,
	const QString &fileUrl);

// Makes sure the view's bound spreadsheet is in the cloud store and
// registered; fills its address and file id. False when that fails, with
// the store's outcome when its upload failed.
bool UploadExcel(
	Graphics::View *view,
	const QString &stem,
	QString &excelUrl,
	int &excelFileId,
	Net::ObjectStoreOutcome *failure = nullptr);

// What a cloud save that failed in the store tells the user: the store's
// refusal, a certificate that did not verify, a time-out, no connection.
[[nodiscard]] QString CloudSaveFailureText(const Net::ObjectStoreOutcome &outcome);

// Saves the view's document as a cloud template under the name: the
// preview (and a bound spreadsheet) go to the cloud store, then the
// template to the back end. Returns false when it stopped before the
// request (nothing changed, `done` never runs); else `done` runs once
// with whether the back end stored it. Name, kind and id of the header
// change only then; `saveAs` always adds a template and leaves the header
// alone. `parent`: the dialog the waiting layer replaces.
bool SaveTemplateToCloud(
	Graphics::View *view,
	const QString &name,
	bool saveAs,
	bool sync,
	QWidget *parent,
	std::function<void(bool saved)> done);

} // namespace Dialog
