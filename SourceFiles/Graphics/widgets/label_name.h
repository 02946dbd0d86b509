#pragma once

#include "ui/object_ptr.h"
#include "ui/rp_widget.h"
#include "ui/widgets/plain_label.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>

#include <functional>


namespace Ui {
class Label;
class PushButton;
} // namespace Ui

namespace Graphics {

// A frameless dialog that renames a label: at most 30 characters, none of
// those a file name may not hold, with a live counter.
class LabelName : public Ui::RpWidgetBase<QDialog> {
public:
	static constexpr auto kMaxLength = 30;

	// The line edit with its counter.
	class LineEdit : public Ui::RpWidgetBase<QLineEdit> {
	public:
		explicit LineEdit(QWidget *parent);

		[[nodiscard]] QString counterText() const;

	private:
		void prepare();

		object_ptr<Ui::PlainLabel> _counter;

	};

	LabelName(const QString &name, QWidget *parent);
	~LabelName();

	void show(
		std::function<void(const QString &)> onSave,
		std::function<void()> onCancel);

	[[nodiscard]] LineEdit *edit() const;
	[[nodiscard]] Ui::PushButton *okButton() const;
	[[nodiscard]] Ui::PushButton *cancelButton() const;

	void confirm();
	void cancel();

protected:
	void showEvent(QShowEvent *e) override;
	void closeEvent(QCloseEvent *e) override;
	bool eventFilter(QObject *object, QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;

private:
	object_ptr<Ui::Label> _title;
	object_ptr<LineEdit> _edit;
	object_ptr<Ui::PushButton> _ok;
	object_ptr<Ui::PushButton> _cancel;
	std::function<void(const QString &)> _onSave;
	std::function<void()> _onCancel;

};

} // namespace Graphics
