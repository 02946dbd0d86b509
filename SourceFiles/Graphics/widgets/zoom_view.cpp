/*
 * Draws a white plate with a percentage list between two step buttons and a reset button, and
 * turns their use into a stream of integer values. setValue is where the paths meet: it stores the
 * value and selects the matching entry, and a changed entry comes back through currentTextChanged
 * as setValue(true, ...), which fires. A step button relies on the list in this way to report its
 * change. The list is filled, then connected, then given its first value, and that order matters.
 */
#include "Graphics/widgets/zoom_view.h"

#include "styles/style_Graphics.h"
#include "ui/plain_text.h"
#include "ui/widgets/icon_button.h"

#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListView>

#include <algorithm>

namespace Graphics {
namespace {

[[nodiscard]] int Scaled(int value) {
	return style::ConvertScale(value);
}

[[nodiscard]] QString EntryText(int value) {
	return QString("%1%").arg(value);
}

// The number of a "%1%" text; 0 when it is not one.
[[nodiscard]] int EntryValue(const QString &text) {
	return text.left(text.size() - 1).toInt();
}

} // namespace

ZoomView::ZoomView(QWidget *parent)
: RpWidget(parent)
, _zoomOut(new Ui::IconButton(this, st::zoomView.zoomOutButton))
, _list(new QComboBox(this))
, _zoomIn(new Ui::IconButton(this, st::zoomView.zoomInButton))
, _reset(new Ui::IconButton(this, st::zoomView.resetButton)) {
	auto font = _list->font();
	font.setPixelSize(Scaled(14));
	_list->setFont(font);
	_list->setFixedSize(Scaled(40), Scaled(16));
	_list->setView(new QListView(_list.data()));
	Ui::SetStyleSheet(_list, QString(
		"QComboBox{text-align: center!important; width: %1px; "
		"border: none!important; padding-left: 0px!important; "
		"padding-right: 0px; background-color: #ffffff; color: #53565A; "
		"font: %2px}"
		"                                "
		"QComboBox::down-arrow{width: 0px!important; height: 0px!important; "
		"border: none; right: 0px!important}"
		"                                "
		"QComboBox::drop-down {width: 0px; border: none;}"
	).arg(Scaled(40)).arg(Scaled(14)));
	Ui::SetStyleSheet(_list->view(), QString(
		"QAbstractItemView {    background-color: #F0F0F0;    "
		"selection-background-color: #C0C0C0;    color: #000000;    "
		"min-width: %1px;}"
		"QAbstractItemView::item {    height: 24px; padding-left: 2px; "
		"text-align: center;}"
		"QScrollBar:vertical {    width: 8px;    background: #E0E0E0;}"
		"QScrollBar::handle:vertical {    background: #A0A0A0;    "
		"min-height: 8px;}"
		"QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical {    "
		"background: none;}"
	).arg(Scaled(50)));
	// Entries run from "10%" to "500%", 50 in all. Filling comes before the connection below
	// because a QComboBox selects the first item added to it, which would otherwise report 10.
	for (auto value = kMinimum; value <= kMaximum; value += kStep) {
		_list->addItem(EntryText(value));
	}
	connect(_list.data(), &QComboBox::currentTextChanged, this, [=, this](
			const QString &text) {
		setValue(true, EntryValue(text));
	});
	setValue(false, 100);
	show();

	_zoomOut->assignClickCallback([=, this] { zoom(true, kStep); });
	_zoomIn->assignClickCallback([=, this] { zoom(false, kStep); });
	_reset->assignClickCallback([=, this] { setValue(true, 100); });

	setFixedSize(Scaled(145), Scaled(32));
}

ZoomView::~ZoomView() = default;

// _value is stored before the entry changes, so the nested call made by currentTextChanged works
// on the same number; it finds the entry already current and the recursion ends there. A value
// between entries, such as 105, finds none: _value becomes 105 while the list keeps showing the
// former entry.
void ZoomView::setValue(bool fire, int value) {
	_value = value;
	const auto index = _list->findText(EntryText(value));
	if (index >= 0) {
		_list->setCurrentIndex(index);
	}
	if (fire) {
		_values.fire_copy(value);
	}
}

void ZoomView::zoom(bool out, int step) {
	const auto shown = EntryValue(_list->currentText());
	const auto value = std::clamp(
		out ? (shown - step) : (shown + step),
		kMinimum,
		kMaximum);
	// Passes false because a new entry fires by itself. At a limit nothing fires: 500 plus 10 is
	// clamped back to 500 and the entry stays.
	setValue(false, value);
}

int ZoomView::getValue() const {
	return _value;
}

QString ZoomView::shownText() const {
	return _list->currentText();
}

rpl::producer<int> ZoomView::valueChanges() const {
	return _values.events();
}

Ui::IconButton *ZoomView::zoomOutButton() const {
	return _zoomOut.data();
}

Ui::IconButton *ZoomView::zoomInButton() const {
	return _zoomIn.data();
}

Ui::IconButton *ZoomView::resetButton() const {
	return _reset.data();
}

QComboBox *ZoomView::list() const {
	return _list.data();
}

void ZoomView::paintEvent(QPaintEvent*) {
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setPen(Qt::NoPen);
	p.setBrush(Qt::white);
	p.drawRoundedRect(rect(), 2, 2);
	// Off again so that the thin separator between zoom in and reset stays sharp.
	p.setRenderHint(QPainter::Antialiasing, false);
	p.setPen(QPen(QColor(0xE6, 0xEB, 0xE9), 1));
	p.drawLine(Scaled(110), Scaled(8), Scaled(110), Scaled(24));
}

void ZoomView::resizeEvent(QResizeEvent *e) {
	RpWidget::resizeEvent(e);
	_zoomOut->move(Scaled(13), Scaled(8));
	_list->move(Scaled(38), Scaled(8));
	_zoomIn->move(Scaled(84), Scaled(8));
	_reset->move(Scaled(122), Scaled(8));
	_list->raise();
}

} // namespace Graphics
