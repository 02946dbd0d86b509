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

// What a cloud save that failed in the store tells the user: the store's
// refusal, a certificate that did not verify, a time-out, no connection.
[[nodiscard]] QString CloudSaveFailureText(const Net::ObjectStoreOutcome &outcome);

// Saves the view's document as a cloud template under the name: the
// preview, the document's local images and a bound spreadsheet (which is
// registered) go to the cloud store, then the template to the back end.
// The transfers run off the GUI thread; the call returns at once. False
// when it stopped at once (nothing changed; done and settled never run);
// else settled, when given, runs once on the GUI thread: false when the
// save stopped before its request (nothing changed, its message shown,
// done never runs), true once the request is made, after which done runs
// once with whether the back end stored it. Name, kind and id of the
// header change only then; `saveAs` always adds a template and leaves the
// header alone. `parent`: the dialog the waiting layer replaces. A
// document's second save while one is before its request stops at once.
bool SaveTemplateToCloud(
	Graphics::View *view,
	const QString &name,
	bool saveAs,
	bool sync,
	QWidget *parent,
	std::function<void(bool saved)> done,
	std::function<void(bool went)> settled = nullptr);

// Whether the document's cloud save is before its request.
[[nodiscard]] bool CloudSaveRunning(const Graphics::View *view);

} // namespace Dialog
