/*
 * Puts a text label into a menu as the default widget of a QWidgetAction; the constructors differ
 * only in where the label style comes from.
 */
#include "Graphics/widgets/label_action.h"

#include "styles/style_Graphics.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/label.h"

#include <QtGui/QFontMetrics>

namespace Graphics {

LabelAction::LabelAction(const QString &text, QWidget *parent)
: LabelAction(text, parent, st::newLabelMenuTitle) {
}

LabelAction::LabelAction(
	const QString &text,
	QWidget *parent,
	const style::Label &st)
: QWidgetAction(parent)
, _label(new Ui::Label(parent, text, st)) {
	// One line of text plus 20 scaled pixels of air.
	_label->setFixedHeight(QFontMetrics(st.font).height()
		+ style::ConvertScale(20));
	setDefaultWidget(_label);
}

void LabelAction::setTitle(const QString &text) {
	_label->setText(text);
}

Ui::Label *LabelAction::label() const {
	return _label;
}

} // namespace Graphics
