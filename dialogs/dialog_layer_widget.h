#pragma once

#include "dialogs/dialog_content.h"
#include "dialogs/layer_widget.h"

#include <QtCore/QMargins>

#include <vector>

namespace Ui {
class ProgressWidget;
} // namespace Ui

namespace Dialog {

// The layer that hosts a dialog body: the title bar on top, the body, the
// bottom buttons (the first at the right edge), the check box and the
// progress overlay, on a card with round corners.
class DialogLayerWidget final : public LayerWidget, public Delegate {
public:
	DialogLayerWidget(
		gsl::not_null<LayerStackWidget*> stack,
		object_ptr<Content> content);
	~DialogLayerWidget();

	void setTitle(object_ptr<Title> title) override;
	void setSize(QSize size) override;
	void updateTitle(const QString &text) override;
	void closeDialog() override;
	void addButton(object_ptr<Ui::AbstractButton> button) override;
	void showButtonByIndex(int index, bool visible) override;
	void showCloseButton(bool show) override;
	void updateButtonsPositions() override;
	void setButtonMargins(QMargins margins) override;
	void addCheckBox(object_ptr<Ui::CheckBox> box) override;
	void updateCheckBoxPositions() override;
	void setCheckBoxLeftMargin(int margin) override;
	void setCheckBoxBottomMargin(int margin) override;
	void setCheckBoxButtonCenterOffsetY(int offset) override;
	void setProgressWidgetEnabled(bool enabled) override;
	[[nodiscard]] QWidget *progressWidget() const override;
	[[nodiscard]] bool hasBottom() const override;
	[[nodiscard]] bool hasTitle() const override;

	void parentResized() override;

	[[nodiscard]] Content *content() const;
	[[nodiscard]] Title *title() const;
	// The bottom button at the index in the order added, or null.
	[[nodiscard]] Ui::AbstractButton *button(int index) const;
	[[nodiscard]] Ui::CheckBox *checkBox() const;
	[[nodiscard]] gsl::not_null<LayerStackWidget*> stack() const {
		return _stack;
	}

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	[[nodiscard]] int contentTop() const;
	[[nodiscard]] int buttonsHeight() const;
	[[nodiscard]] int buttonsTop() const;
	[[nodiscard]] int checkBoxTop() const;
	[[nodiscard]] int checkBoxHeight() const;
	[[nodiscard]] int contentHeight() const;
	void placeContent();

	const gsl::not_null<LayerStackWidget*> _stack;
	object_ptr<Content> _content;
	object_ptr<Title> _title = { nullptr };
	rpl::lifetime _titleLifetime;
	std::vector<object_ptr<Ui::AbstractButton>> _buttons;
	QMargins _buttonMargins;
	object_ptr<Ui::CheckBox> _checkBox = { nullptr };
	rpl::lifetime _checkBoxLifetime;
	int _checkBoxLeftMargin = 0;
	int _checkBoxBottomMargin = 0;
	int _checkBoxButtonCenterOffsetY = 0;
	Ui::ProgressWidget *_progress = nullptr;

};

} // namespace Dialog
