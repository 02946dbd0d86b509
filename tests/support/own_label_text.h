#pragma once

// The text reader of the fit walk for the labels of our own toolkit, which
// paint their text themselves. Header only: the support library sits
// below the toolkit.
#include "support/text_fit.h"
#include "ui/widgets/label.h"
#include "ui/widgets/push_button.h"

#include <QtGui/QFontMetricsF>

#include <cmath>

namespace test {

// Our own labels paint their text themselves, in the lines they break it
// into.
[[nodiscard]] inline std::optional<ShownText> ReadOwnLabel(QWidget *widget) {
	const auto label = dynamic_cast<Ui::Label*>(widget);
	if (!label || (label->text() + label->appendText()).isEmpty()) {
		return std::nullopt;
	}
	// As the label paints: more than one line when the text is wider than
	// the label and a second line starts inside it.
	const auto text = label->text() + label->appendText();
	const auto metrics = QFontMetricsF(label->font());
	const auto wrapped = (metrics.horizontalAdvance(text) > label->width())
		&& (std::ceil(label->height() / metrics.height()) > 1);
	return ShownText{
		.full = text,
		.shown = text,
		.font = label->font(),
		.width = label->width(),
		.height = wrapped ? label->height() : 0,
		.wrapped = wrapped,
		.anywhere = (label->textWrapMode() != Qt::TextWordWrap),
		.lines = wrapped ? label->brokenLines() : QStringList(),
		.align = label->alignment() & Qt::AlignHorizontal_Mask,
	};
}

// Our own labels and text buttons: a button sizes itself to its text and
// paints it in a font of its style.
[[nodiscard]] inline std::optional<ShownText> ReadOwnTexts(QWidget *widget) {
	if (auto label = ReadOwnLabel(widget)) {
		return label;
	}
	const auto button = dynamic_cast<Ui::PushButton*>(widget);
	if (!button || button->text().isEmpty()) {
		return std::nullopt;
	}
	return ShownText{
		.full = button->text(),
		.shown = button->text(),
		.font = button->shownFont(),
		.width = button->width(),
	};
}

} // namespace test
