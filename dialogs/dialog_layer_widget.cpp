/*
 * Lays out one dialog on its card: the title on top, the body below it and a bottom strip shared
 * by the buttons and the check box. The body drives the layout through the Delegate calls it makes
 * from prepare(). Placement is computed afresh from the parts that exist at that moment, so it
 * runs again after a resize, a new title or new margins. Subscriptions to the size of the buttons
 * and the check box keep the strip in order when one of them grows.
 */
#include "dialogs/dialog_layer_widget.h"

#include "dialogs/dialog_title.h"
#include "styles/style_Dialog.h"
#include "styles/style_widgets.h"
#include "ui/painter.h"
#include "ui/style/style_core.h"
#include "ui/widgets/abstract_button.h"
#include "ui/widgets/checkbox.h"
#include "widgets_extra/progress_widget.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace Dialog {

DialogLayerWidget::DialogLayerWidget(
	gsl::not_null<LayerStackWidget*> stack,
	object_ptr<Content> content)
: LayerWidget(stack)
, _stack(stack)
, _content(std::move(content))
, _buttonMargins(st::defaultDialogButtonMargins)
, _checkBoxLeftMargin(st::defaultDialogButtonMargins.left())
, _checkBoxBottomMargin(st::defaultDialogButtonMargins.bottom()) {
	Expects(_content != nullptr);

	_content->setParent(this);
	_content->show();
	// Comes last because it runs prepare(), which calls back into setTitle(), addButton() and the
	// rest: by now the members are built and the body is a child of this widget.
	_content->setDelegate(this);
}

DialogLayerWidget::~DialogLayerWidget() {
	// The buttons and the check box may paint from styles the body holds:
	// they go first, then the body, while its host is still whole.
	_checkBox.destroy();
	for (auto &button : _buttons) {
		button.destroy();
	}
	_content.destroy();
	if (const auto progress = base::take(_progress)) {
		delete progress;
	}
	_title.destroy();
}

void DialogLayerWidget::setTitle(object_ptr<Title> title) {
	// The subscription ends before the title it listens to is destroyed.
	_titleLifetime.destroy();
	_title.destroy();
	_title = std::move(title);
	if (!_title) {
		return;
	}
	_title->setParent(this);
	_title->show();
	_title->notifyClose(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		closeDialog();
	}, _titleLifetime);
	placeContent();
}

void DialogLayerWidget::setSize(QSize size) {
	// A body of 300 by 200 under a title 40 high makes a layer of 300 by 240. A title set after
	// the size would instead take its 40 out of the body and leave it 160.
	resize(size.width(), size.height() + contentTop());
}

void DialogLayerWidget::updateTitle(const QString &text) {
	if (_title) {
		_title->setTitle(text);
	}
}

void DialogLayerWidget::closeDialog() {
	closeLayer();
}

void DialogLayerWidget::addButton(object_ptr<Ui::AbstractButton> button) {
	if (!button) {
		return;
	}
	const auto raw = button.data();
	_buttons.push_back(std::move(button));
	raw->setParent(this);
	raw->show();
	// Tied to the button's own lifetime, so it ends with the button. A width change moves the
	// whole row, since each button is placed after the ones before it.
	raw->widthValue(
	) | rpl::start_with_next([=, this](int) {
		updateButtonsPositions();
	}, raw->lifetime());
}

void DialogLayerWidget::showButtonByIndex(int index, bool visible) {
	if (index < 0 || index >= int(_buttons.size())) {
		return;
	}
	// A hidden button keeps its place in the row: the placement skips null entries, not hidden
	// ones.
	if (const auto button = _buttons[index].data()) {
		button->setVisible(visible);
	}
}

void DialogLayerWidget::showCloseButton(bool show) {
	if (const auto title = dynamic_cast<DefaultTitle*>(_title.data())) {
		title->showClose(show);
	}
}

void DialogLayerWidget::updateButtonsPositions() {
	const auto top = buttonsTop();
	// The offset counts from the right edge, or from the left edge in right-to-left layouts. With
	// a layer 400 wide, margins of 20 right and 10 left, and buttons 80 and 60 wide without
	// margins of their own, the first lands at 400 - 20 - 80 = 300. The offset grows to 110 and
	// the second lands at 230, so the left margin serves as the gap between buttons.
	auto offset = _buttonMargins.right();
	for (const auto &button : _buttons) {
		if (!button) {
			continue;
		}
		const auto margins = button->getMargins();
		const auto width = button->width();
		const auto x = style::RightToLeft()
			? (offset - margins.right())
			: (this->width() - (offset - margins.right()) - width);
		button->move(x, top - margins.top());
		offset += width + _buttonMargins.left();
	}
}

void DialogLayerWidget::setButtonMargins(QMargins margins) {
	_buttonMargins = margins;
	placeContent();
}

void DialogLayerWidget::addCheckBox(object_ptr<Ui::CheckBox> box) {
	_checkBoxLifetime.destroy();
	_checkBox.destroy();
	_checkBox = std::move(box);
	if (!_checkBox) {
		return;
	}
	_checkBox->setParent(this);
	_checkBox->show();
	_checkBox->sizeValue(
	) | rpl::start_with_next([=, this](QSize) {
		updateCheckBoxPositions();
	}, _checkBoxLifetime);
}

void DialogLayerWidget::updateCheckBoxPositions() {
	if (!_checkBox) {
		return;
	}
	// The check box's height and margins decide how much of the strip is taken, so the body is
	// resized here as well.
	if (_content && width() > 0 && height() > 0) {
		_content->setGeometry(0, contentTop(), width(), contentHeight());
	}
	const auto margins = _checkBox->getMargins();
	auto x = _checkBoxLeftMargin - margins.left();
	if (style::RightToLeft()) {
		x = width() - x - _checkBox->width();
	}
	_checkBox->move(x, checkBoxTop() - margins.top());
}

void DialogLayerWidget::setCheckBoxLeftMargin(int margin) {
	_checkBoxLeftMargin = margin;
	updateCheckBoxPositions();
}

void DialogLayerWidget::setCheckBoxBottomMargin(int margin) {
	_checkBoxBottomMargin = margin;
	updateCheckBoxPositions();
}

void DialogLayerWidget::setCheckBoxButtonCenterOffsetY(int offset) {
	_checkBoxButtonCenterOffsetY = offset;
	updateCheckBoxPositions();
}

void DialogLayerWidget::setProgressWidgetEnabled(bool enabled) {
	if (enabled) {
		if (_progress) {
			return;
		}
		_progress = new Ui::ProgressWidget(this, st::defaultProgressBar);
		_progress->initProgress(
			0,
			Ui::ProgressStyle::Ring,
			false,
			false,
			false,
			true);
		_progress->setMaskLayer(st::boxRadius);
		_progress->setInputBlocking(true);
		_progress->setGeometry(rect());
		// Stays hidden until a caller reaches it through progressWidget() and shows it.
		_progress->hide();
	} else if (const auto progress = base::take(_progress)) {
		progress->stopProgress();
		// Deferred, so the overlay can finish an event it is still handling.
		progress->deleteLater();
	}
}

QWidget *DialogLayerWidget::progressWidget() const {
	return _progress;
}

bool DialogLayerWidget::hasBottom() const {
	return !_buttons.empty();
}

bool DialogLayerWidget::hasTitle() const {
	// An EmptyTitle still takes up its height in contentTop() but does not count as a title here.
	return _title && !dynamic_cast<EmptyTitle*>(_title.data());
}

void DialogLayerWidget::parentResized() {
	// The body goes first: if it changes the dialog's size in this call, the centring below uses
	// the new size.
	if (_content) {
		_content->parentResized();
	}
	const auto stackWidth = _stack->width();
	const auto stackHeight = _stack->height();
	move((stackWidth - width()) / 2, (stackHeight - height()) / 2);
	update();
}

Content *DialogLayerWidget::content() const {
	return _content.data();
}

Title *DialogLayerWidget::title() const {
	return _title.data();
}

Ui::AbstractButton *DialogLayerWidget::button(int index) const {
	return (index >= 0 && index < int(_buttons.size()))
		? _buttons[index].data()
		: nullptr;
}

Ui::CheckBox *DialogLayerWidget::checkBox() const {
	return _checkBox.data();
}

void DialogLayerWidget::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);

	// Round on all four corners: the title and the body round their own
	// corners on top of it and square them where they join.
	auto p = QPainter(this);
	auto hq = PainterHighQualityEnabler(p);
	const auto radius = st::boxRadius;
	auto path = QPainterPath();
	path.addRoundedRect(QRectF(rect()), radius, radius);
	p.fillPath(path, st::windowBg->b);
}

void DialogLayerWidget::resizeEvent(QResizeEvent *e) {
	LayerWidget::resizeEvent(e);
	placeContent();
}

int DialogLayerWidget::contentTop() const {
	return _title ? _title->height() : 0;
}

int DialogLayerWidget::buttonsHeight() const {
	return _buttons.empty()
		? 0
		: (_buttonMargins.bottom() + _buttons.front()->height());
}

// The first button stands for the height of the row. In a layer 300 high, a bottom margin of 20
// and a button of 32 give a top of 248.
int DialogLayerWidget::buttonsTop() const {
	return _buttons.empty()
		? 0
		: (height() - _buttonMargins.bottom() - _buttons.front()->height());
}

int DialogLayerWidget::checkBoxTop() const {
	if (!_checkBox) {
		return 0;
	} else if (!_buttons.empty()) {
		// Centred on the button row: with the row at 248, a button of 32, a box of 16 and no
		// offset, the top is 248 + 16 - 8 = 256.
		return buttonsTop()
			+ _buttons.front()->height() / 2
			+ _checkBoxButtonCenterOffsetY
			- _checkBox->height() / 2;
	}
	return height() - _checkBoxBottomMargin - _checkBox->height();
}

int DialogLayerWidget::checkBoxHeight() const {
	return _checkBox ? (height() - checkBoxTop()) : 0;
}

int DialogLayerWidget::contentHeight() const {
	// The buttons and the check box share one strip, so the taller claim counts, not the sum. With
	// 300 in height, a title of 40, a check box claim of 44 and a button claim of 52, the body
	// gets 208.
	return height()
		- contentTop()
		- std::max(checkBoxHeight(), buttonsHeight());
}

void DialogLayerWidget::placeContent() {
	if (width() < 1 || height() < 1) {
		return;
	}
	if (_title) {
		_title->setGeometry(0, 0, width(), _title->height());
	}
	if (_content) {
		_content->setGeometry(0, contentTop(), width(), contentHeight());
	}
	updateButtonsPositions();
	updateCheckBoxPositions();
	if (_progress) {
		_progress->setGeometry(rect());
	}
}

} // namespace Dialog
