#pragma once

#include "styles/style_Dialog.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"
#include "ui/widgets/plain_label.h"

#include <QtWidgets/QLineEdit>


namespace Ui {

// A one-line name field with a grey "typed/limit" counter inside its
// right end and a hard limit of characters (30 unless changed).
class CustomLineEdit final
	: public RpWidgetBase<QLineEdit, RpWidgetDefaultTraits> {
public:
	CustomLineEdit(const style::CustomLineEdit &st, QWidget *parent);
	~CustomLineEdit();

	void setTotalChars(int count);
	[[nodiscard]] int totalChars() const {
		return _limit;
	}
	[[nodiscard]] QString counterText() const;

	// The style sheet of the field for a style and a scale.
	[[nodiscard]] static QString StyleSheet(const style::CustomLineEdit &st);

private:
	void prepare();
	void updateCounter();

	object_ptr<Ui::PlainLabel> _counter;
	const style::CustomLineEdit _st;
	int _limit = 30;

};

} // namespace Ui
