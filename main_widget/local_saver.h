#pragma once

#include "Graphics/widgets/view_services.h"

#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

namespace Graphics {
class Template;
class View;
} // namespace Graphics

namespace Main {

// Asks for the name of a document saved for the first time; `done` gets
// the name, or nothing when the user cancelled.
using NameAsker = std::function<void(
	Graphics::View *view,
	const QString &proposed,
	std::function<void(std::optional<QString> name)> done)>;

// The preview picture of a document: the label at 8 dots per millimetre
// on white (or on the label stock's picture), sides swapped for a turned
// page.
[[nodiscard]] QImage PreviewImage(Graphics::View *view);

// Writes the picture as PNG the way label files are written: a temporary
// file beside it, synced and renamed over it. A failed write keeps the old
// picture.
bool WritePreviewPicture(const QImage &image, const QString &path);

// "%1*%2mm" with both sides as printf's "%g".
[[nodiscard]] QString LabelSizeText(double width, double height);

// Writes a document as a local template: the label file and its preview
// picture named after a fresh stem in the user folder, its templateRecord
// and recentlyUsed rows. With `saveAs` a new record is always made and the
// header is left alone; without it a first save binds the header to the
// new record and file. Returns whether the rows were written.
bool SaveTemplateToLocal(
	Graphics::View *view,
	const QString &templateName,
	const std::shared_ptr<Graphics::Template> &header,
	bool saveAs);

// What the save dialog chose: the name and where the document goes.
struct SaveChoice {
	QString name;
	bool cloud = false;
	// The dialog that the cloud save's waiting layer replaces.
	QWidget *replacing = nullptr;
	// For a cloud save that went ahead: runs once on the GUI thread, true
	// once its request is made, false when it stopped before (its message
	// is shown; the dialog may answer again).
	std::function<void(bool went)> settled;
};

// Hands the dialog's choice to the saver, which saves; nothing is a
// cancel. Returns false when the save stopped before it really began (a
// cloud upload failed): the dialog stays open and may answer again.
using SaveChooser = std::function<bool(std::optional<SaveChoice> choice)>;

// The save dialog of a document saved for the first time: it answers
// through `choose` exactly once with a choice that went ahead or with a
// cancel (also when it is closed otherwise).
using SaveDialog = std::function<void(
	Graphics::View *view,
	Graphics::SaveRequest request,
	SaveChooser choose)>;

// The cloud save of a document under a name: false when it stopped at
// once (nothing changed then, `done` and `settled` never run). Else it is
// under way: `settled` runs once, false when it stopped before its request
// (nothing changed, `done` never runs), true once the request is made,
// after which `done` runs once with whether the back end stored it.
// `replacing`, when given, is the dialog the waiting layer replaces.
using CloudSave = std::function<bool(
	Graphics::View *view,
	const QString &name,
	Graphics::SaveRequest request,
	QWidget *replacing,
	std::function<void(bool saved)> done,
	std::function<void(bool went)> settled)>;

// The saver of the document tabs. The save dialog and the cloud save are
// hooks of the dialog layer; without the dialog the name asker asks for a
// name of a local template.
class LocalTemplateSaver final : public Graphics::TemplateSaver {
public:
	static void SetSaveDialog(SaveDialog dialog);
	static void SetCloudSave(CloudSave cloud);

	void save(
		Graphics::View *view,
		Graphics::SaveWay way,
		Graphics::SaveRequest request,
		Done done) override;

	void setNameAsker(NameAsker asker);
	// Asks for a name through the installed asker (nothing without one).
	void askName(
		Graphics::View *view,
		const QString &proposed,
		std::function<void(std::optional<QString> name)> done);
	// Every save's end, with whether the document was saved.
	void setFinished(std::function<void(Graphics::View*, bool)> finished);

	// The user folder the files go to.
	static void SetFolderOverride(QString folder);
	[[nodiscard]] static QString Folder();

	// The local template whose label file is at path: its record id and
	// name, so that opening the file and saving it again keeps one record.
	struct LocalTemplate {
		int id = 0;
		QString name;
	};
	[[nodiscard]] static std::optional<LocalTemplate> FindByFile(
		const QString &path);

private:
	void finish(Graphics::View *view, bool saved, const Done &done);
	void showDialog(
		Graphics::View *view,
		Graphics::SaveRequest request,
		Done done);

	NameAsker _askName;
	std::function<void(Graphics::View*, bool)> _finished;
	// Answers that come after the saver is gone only end their save.
	std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

};

} // namespace Main
