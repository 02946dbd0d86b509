#pragma once

#include "styles/style_widgets.h"

#include <QtWidgets/QStyledItemDelegate>

class QListWidget;
class QPushButton;
class QStackedLayout;

namespace Ui {

class DropDownWidget;
class Label;
class PushButton;

// Paints the format rows of the date and time popups, the selected row in
// a medium weight.
class DatePickerListWidgetItemDelegate : public QStyledItemDelegate {
public:
	using QStyledItemDelegate::QStyledItemDelegate;

	void paint(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const override;

};

namespace details {

// The looks the date and time popups share; both style structs have the
// same fields.
struct PickerLook {
	QMargins margins;
	QSize listSize;
	int listFontSize = 0;
	QColor listFg;
	int highlightFontSize = 0;
	QColor selectedFg;
	QColor highlightBg;
	QSize dividerSize;
	QColor dividerFg;
	QColor linkFg;
	QColor linkFgHover;
	const style::PushButton *ok = nullptr;
	const style::Label *format = nullptr;
	const style::Label *realTimeTitle = nullptr;
	const style::Label *realTimeHint = nullptr;
};

template <typename Style>
[[nodiscard]] PickerLook LookOf(const Style &st, const Style &labels) {
	return {
		.margins = st.listMargins,
		.listSize = st.listSize,
		.listFontSize = st.listFont->font.pixelSize(),
		.listFg = st.listFg->c,
		.highlightFontSize = st.listFontSelected->font.pixelSize(),
		.selectedFg = st.listFgSelected->c,
		.highlightBg = st.listBgSelected->c,
		.dividerSize = st.separatorSize,
		.dividerFg = st.separatorFg->c,
		.linkFg = labels.linkButton.textFg->c,
		.linkFgHover = labels.linkButton.textFgHover->c,
		.ok = &labels.okButton,
		.format = &labels.titleLabel,
		.realTimeTitle = &labels.stateLabel,
		.realTimeHint = &labels.tipLabel,
	};
}

// The format list at the left, the switched page (the picker or the real
// time explanation) at the right, the link and OK below it.
struct PickerFrame {
	QListWidget *list = nullptr;
	Label *format = nullptr;
	Label *realTimeTitle = nullptr;
	Label *realTimeHint = nullptr;
	QPushButton *link = nullptr;
	PushButton *ok = nullptr;
	QStackedLayout *pages = nullptr;
};

struct PickerFrameArgs {
	QWidget *picker = nullptr;
	QSize pickerSize;
	int rightColumnLeft = 0;
	int bottomLeft = 0;
	int bottomRight = 0;
	QString linkText;
	QStringList rows;
};

[[nodiscard]] PickerFrame BuildPickerFrame(
	DropDownWidget *popup,
	const PickerLook &look,
	const PickerFrameArgs &args);

// Switches the page and the link for the real time state.
void UpdatePickerFrame(const PickerFrame &frame, bool realTime);

} // namespace details
} // namespace Ui
