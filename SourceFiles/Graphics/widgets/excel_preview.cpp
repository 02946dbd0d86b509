/*
 * Pages through spreadsheet rows with two arrow buttons beside a painted "index/count" text. The
 * index counts from zero and the text adds one. Both arrows end in showExcelPreviewByIndex, which
 * stores the index, refreshes the arrows and fires indexChanges, while initExcelPreview sets the
 * state without firing.
 */
#include "Graphics/widgets/excel_preview.h"

#include "styles/style_Graphics.h"
#include "ui/widgets/icon_button.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>

namespace Graphics {

ExcelPreview::ExcelPreview(QWidget *parent, const style::ExcelPreview &st)
: RpWidget(parent)
, _st(st)
, _previous(new Ui::IconButtonOld(this, st.previousButton))
, _next(new Ui::IconButtonOld(this, st.nextButton)) {
	setFixedSize(_st.width, _st.height);
	_previous->assignClickCallback([=, this] { previous(); });
	_next->assignClickCallback([=, this] { next(); });
	for (const auto button : { _previous.data(), _next.data() }) {
		// Installed before updateArrows runs, which fades an arrow through this effect and skips
		// the fade when there is none. The button owns the effect.
		button->setGraphicsEffect(new QGraphicsOpacityEffect(button));
	}
	updateArrows();
}

void ExcelPreview::updateArrows() {
	// An arrow that leads nowhere rests and is drawn faded.
	const auto set = [](Ui::IconButtonOld *button, bool enabled) {
		button->setEnabled(enabled);
		if (const auto effect = static_cast<QGraphicsOpacityEffect*>(
				button->graphicsEffect())) {
			effect->setOpacity(enabled ? 1. : 0.25);
		}
	};
	set(_previous.data(), _index > 0);
	set(_next.data(), _index + 1 < _count);
}

ExcelPreview::~ExcelPreview() = default;

void ExcelPreview::initExcelPreview(int index, int count) {
	_index = index;
	_count = count;
	updateArrows();
	update();
}

void ExcelPreview::showExcelPreview(bool show) {
	setVisible(show);
}

// The index is taken as given; previous and next check the range before they call.
void ExcelPreview::showExcelPreviewByIndex(int index) {
	_index = index;
	updateArrows();
	update();
	_indexChanges.fire_copy(index);
}

int ExcelPreview::index() const {
	return _index;
}

int ExcelPreview::count() const {
	return _count;
}

QString ExcelPreview::text() const {
	// Index 0 of 5 rows gives "1/5".
	return QString("%1/%2").arg(_index + 1).arg(_count);
}

rpl::producer<int> ExcelPreview::indexChanges() const {
	return _indexChanges.events();
}

QWidget *ExcelPreview::previousButton() const {
	return _previous.data();
}

QWidget *ExcelPreview::nextButton() const {
	return _next.data();
}

void ExcelPreview::previous() {
	if (_index - 1 >= 0) {
		showExcelPreviewByIndex(_index - 1);
	}
}

void ExcelPreview::next() {
	if (_index + 1 < _count) {
		showExcelPreviewByIndex(_index + 1);
	}
}

void ExcelPreview::paintEvent(QPaintEvent*) {
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setPen(Qt::NoPen);
	p.setBrush(_st.bg->b);
	p.drawRoundedRect(rect(), 2, 2);

	const auto shown = text();
	p.setFont(_st.font);
	p.setPen(_st.textFg->p);
	// Measured with the font set above, so the font must come first. A text 40 wide on a plate 200
	// wide gets a box of 52 at x 74.
	const auto measured = p.boundingRect(
		rect(),
		Qt::AlignLeft | Qt::AlignVCenter,
		shown);
	const auto boxWidth = measured.width() + 12;
	const auto box = QRect((width() - boxWidth) / 2, 0, boxWidth, height());
	p.drawText(box, Qt::AlignCenter, shown);
}

void ExcelPreview::resizeEvent(QResizeEvent *e) {
	RpWidget::resizeEvent(e);
	const auto skip = style::ConvertScale(16);
	auto left = QPoint(skip, (height() - _previous->height()) / 2);
	auto right = QPoint(
		width() - skip - _next->width(),
		(height() - _next->height()) / 2);
	// Only the x values change places, so each button keeps its own vertical centring.
	if (layoutDirection() == Qt::RightToLeft) {
		std::swap(left.rx(), right.rx());
	}
	_previous->move(left);
	_next->move(right);
}

} // namespace Graphics
