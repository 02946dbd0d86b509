#pragma once

#include "Graphics/Item/Command/command_base.h"
#include "panels/line_property.h"
#include "panels/page_items.h"
#include "panels/property_change.h"

#include <QtCore/QString>

namespace RightBar {

// The outline edits the line and shape pages share: an element class with
// a dash pattern and a width.

// Shows the element's dash pattern and width in the block.
template <typename Element>
void ShowOutline(LineProperty *property, Element *element) {
	property->typeBox()->setCurrentIndex(element->linePattern());
	property->widthBox()->setCurrentText(
		QString("%1").arg(element->lineWidth(), 0, 'g', -1));
}

// After an undo or redo of a dash pattern or width command, shows the
// element's value; whether the command was one of the two.
template <typename Element>
bool RefreshOutline(LineProperty *property, int id, Element *element) {
	namespace Id = Graphics::Item::Command::Id;
	if (id == Id::LineStyle) {
		property->typeBox()->setCurrentIndex(element->linePattern());
		return true;
	} else if (id == Id::LineWidth) {
		property->widthBox()->setCurrentIndex(int(element->lineWidth() - 1));
		return true;
	}
	return false;
}

template <typename Element>
void PushLinePattern(
		PropertyChange *converter,
		const QList<Element*> &elements,
		int pattern) {
	converter->onLineStyleChanged(
		ToItems(elements),
		ValuesOf<int>(elements, [](Element *e) { return e->linePattern(); }),
		pattern);
}

// The width is the width box's text.
template <typename Element>
void PushLineWidth(
		PropertyChange *converter,
		const QList<Element*> &elements,
		LineProperty *property) {
	converter->onLineWidthChanged(
		ToItems(elements),
		ValuesOf<double>(elements, [](Element *e) { return e->lineWidth(); }),
		property->widthBox()->currentText().toDouble());
}

} // namespace RightBar
