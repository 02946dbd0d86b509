#pragma once

#include "core/label.h"
#include "dialogs/dialog_content.h"
#include "network/data_label.h"

#include <QtCore/QByteArray>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QPixmap>

namespace Ui {
class Label;
} // namespace Ui

namespace Dialog {

// One label stock of the catalogue before a new label is made on it: its
// name, size and preview, with Create and Cancel. Create announces the
// stock as the label chosen for a new label. The preview is fetched in
// the background, over https only, and kept in the preview folder.
class NewLabel final : public Content {
public:
	NewLabel(
		const QString &previewAddress,
		const Data::Label::Detail &detail,
		QWidget *parent);
	~NewLabel();

	[[nodiscard]] const Core::Label &label() const {
		return _label;
	}
	[[nodiscard]] QSize wholeSize() const {
		return { _width, _height };
	}
	[[nodiscard]] const QPixmap &preview() const {
		return _preview;
	}
	[[nodiscard]] bool fetching() const {
		return _fetching;
	}
	// "Label: <height>mm*<width>mm".
	[[nodiscard]] QString sizeText() const;
	// Where the preview (or its placeholder) is drawn.
	[[nodiscard]] QRect previewRect() const;
	[[nodiscard]] Ui::Label *nameLabel() const {
		return _name;
	}

	void create();

protected:
	void prepare() override;
	void paintEvent(QPaintEvent *e) override;

private:
	void fetchPreview();
	void previewArrived(const QByteArray &bytes);

	QString _previewAddress;
	Core::Label _label;
	int _width = 0;
	int _height = 0;
	Ui::Label *_name = nullptr;
	QPixmap _preview;
	bool _fetching = false;

};

} // namespace Dialog
