#pragma once

#include "dialogs/dialog_content.h"
#include "rpl/lifetime.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QString>
#include <QtGui/QPixmap>

class QHBoxLayout;
class QVBoxLayout;

namespace Ui {
class IconButton;
class IconButtonOld;
} // namespace Ui

namespace Dialog {

// "Send File": shows the name of a label file put in the share folder and
// offers to copy it to the clipboard or to open its folder.
class ShareDia final : public Content {
public:
	ShareDia(QString name, QString path, QWidget *parent);
	~ShareDia();

	// The logo for a device pixel ratio: 26 x 26 times its factor.
	[[nodiscard]] static QPixmap LogoPicture(double devicePixelRatio);

	[[nodiscard]] Ui::IconButton *copyButton() const {
		return _copy;
	}
	[[nodiscard]] Ui::IconButton *openButton() const {
		return _open;
	}
	[[nodiscard]] Ui::IconButtonOld *closeButton() const {
		return _close;
	}
	[[nodiscard]] Ui::PlainLabel *fileNameLabel() const {
		return _fileName;
	}
	[[nodiscard]] QString fileNameText() const {
		return _fileNameText;
	}

protected:
	void prepare() override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void copyFile();
	void openLocation();
	void updateFileName();

	Ui::PlainLabel *_logo = nullptr;
	QString _path;
	QWidget *_fileBox = nullptr;
	Ui::PlainLabel *_title = nullptr;
	Ui::PlainLabel *_fileName = nullptr;
	QString _fileNameText;
	Ui::IconButtonOld *_close = nullptr;
	Ui::IconButton *_copy = nullptr;
	Ui::IconButton *_open = nullptr;
	rpl::lifetime _lifetime;

};

// Opens the box over the dialog window, replacing the dialogs shown.
void ShowShareDia(const QString &name, const QString &path);

} // namespace Dialog
