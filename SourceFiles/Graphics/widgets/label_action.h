#pragma once

#include <QtWidgets/QWidgetAction>

namespace style {
struct Label;
} // namespace style

namespace Ui {
class Label;
} // namespace Ui

namespace Graphics {

// The title line of a menu: a text in the menu title style.
class LabelAction final : public QWidgetAction {
public:
	LabelAction(const QString &text, QWidget *parent);
	LabelAction(const QString &text, QWidget *parent, const style::Label &st);

	void setTitle(const QString &text);
	[[nodiscard]] Ui::Label *label() const;

private:
	Ui::Label *_label = nullptr;

};

} // namespace Graphics
