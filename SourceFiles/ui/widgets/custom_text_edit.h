#pragma once

#include "styles/style_Graphics.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"
#include "ui/widgets/plain_label.h"

#include <QtWidgets/QTextEdit>


namespace Ui {

// A fixed-size plain-text field that keeps at most a number of UTF-16
// code units, with a "used/allowed" counter at its bottom right. Longer
// text is cut after each change, never inside a surrogate pair.
class CustomTextEdit : public RpWidgetBase<QTextEdit, RpWidgetDefaultTraits> {
public:
	CustomTextEdit(
		const style::CustomTextEdit &st,
		QWidget *parent,
		int totalChars);
	~CustomTextEdit();

	void setTotalChars(int total);
	[[nodiscard]] int totalChars() const {
		return _limit;
	}
	[[nodiscard]] Ui::PlainLabel *counter() const {
		return _counter.data();
	}
	[[nodiscard]] const QString &filledSheet() const {
		return _filledSheet;
	}
	[[nodiscard]] const QString &emptySheet() const {
		return _emptySheet;
	}

	// The first limit code units of the text, one fewer when the last of
	// them would be the first half of a pair.
	[[nodiscard]] static QString Cut(const QString &text, int limit);

protected:
	bool canInsertFromMimeData(const QMimeData *source) const override;
	void insertFromMimeData(const QMimeData *source) override;

private:
	void prepare();
	void changed();
	void updateCounter();

	object_ptr<Ui::PlainLabel> _counter;
	const style::CustomTextEdit _st;
	int _limit = 0;
	QString _filledSheet;
	QString _emptySheet;

};

} // namespace Ui
