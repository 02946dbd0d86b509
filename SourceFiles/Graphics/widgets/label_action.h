#pragma once

#include <QtWidgets/QWidgetAction>

namespace Ui {
class Label;
} // namespace Ui

namespace Graphics {

// The title line of a menu: a text in the menu title style.
class LabelAction final : public QWidgetAction {
public:
	LabelAction(const QString &text, QWidget *parent);

	void setTitle(const QString &text);
	[[nodiscard]] Ui::Label *label() const;

private:
	Ui::Label *_label = nullptr;

};

} // namespace Graphics
