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

// The saver of the document tabs for local templates; the save dialog
// asks for a name. Cloud templates wait for the cloud-data layer.
class LocalTemplateSaver final : public Graphics::TemplateSaver {
public:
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

	NameAsker _askName;
	std::function<void(Graphics::View*, bool)> _finished;

};

} // namespace Main
