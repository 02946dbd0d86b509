#pragma once

#include "dialogs/dialog_content.h"
#include "rpl/lifetime.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QString>


namespace Ui {
class IconButton;
class PushButton;
class SearchLineEdit;
} // namespace Ui

namespace Dialog {

// The box that gives a label a new name: the document of the editor
// (kind -1) or a template of the home page (its record kind, id and card
// position), which gets the name through the general notifications.
class RenameLabel final : public Content {
public:
	RenameLabel(
		int kind,
		int id,
		int position,
		QString name,
		QWidget *parent);
	~RenameLabel();

	static constexpr auto kMaxLength = 30;

	// The looks of the name field, empty and filled.
	[[nodiscard]] static QString EmptyStyleSheet();
	[[nodiscard]] static QString FilledStyleSheet();

	[[nodiscard]] Ui::SearchLineEdit *nameField() const {
		return _field;
	}
	[[nodiscard]] Ui::PushButton *okButton() const {
		return _ok;
	}
	[[nodiscard]] Ui::PushButton *cancelButton() const {
		return _cancel;
	}

protected:
	void prepare() override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void confirm();
	void textChanged(const QString &text);

	const int _kind = -1;
	const int _id = -1;
	const int _position = -1;
	Ui::PlainLabel *_title = nullptr;
	QString _name;
	Ui::SearchLineEdit *_field = nullptr;
	Ui::PushButton *_cancel = nullptr;
	Ui::PushButton *_ok = nullptr;
	Ui::IconButton *_close = nullptr;
	rpl::lifetime _lifetime;

};

// Opens the box over the dialog window, stacked over the dialogs shown.
void ShowRenameLabel(int kind, int id, int position, const QString &name);

} // namespace Dialog
