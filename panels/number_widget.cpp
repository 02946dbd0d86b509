#include "panels/number_widget.h"

#include "base/event_filter.h"
#include "styles/style_RightBar.h"
#include "ui/plain_text.h"
#include "ui/quitting_check.h"
#include "ui/widgets/icon_button.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QIntValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

namespace RightBar {
namespace {

const auto kFieldStyle = QStringLiteral(
	"QLineEdit {\n"
	"                color: %1;\n"
	"                background: #ffffff;\n"
	"                border: none;\n"
	"                padding-left: 0px;\n"
	"                padding-right: 0px;\n"
	"            }\n"
	"            QLineEdit:focus {\n"
	"                border: none;\n"
	"            }\n"
	"            QLineEdit:hover {\n"
	"                border: none;\n"
	"            }");

} // namespace

NumberWidget::NumberWidget(QWidget *parent, const style::NumberWidget &st)
: RpWidget(parent)
, _st(st)
, _minus(new Ui::IconButton(this, _st.minusButton))
, _field(new QLineEdit(this))
, _plus(new Ui::IconButton(this, _st.plusButton)) {
	setAttribute(Qt::WA_MouseTracking);
	setAttribute(Qt::WA_TranslucentBackground);

	_minus->clicks() | rpl::start_with_next([this](Qt::MouseButton) {
		stepDown();
	}, _minus->lifetime());
	_minus->setFixedSize(_st.minusButton.width, _st.minusButton.height);
	_plus->clicks() | rpl::start_with_next([this](Qt::MouseButton) {
		stepUp();
	}, _plus->lifetime());
	_plus->setFixedSize(_st.plusButton.width, _st.plusButton.height);

	connect(_field, &QLineEdit::returnPressed, this, [this] {
		_field->clearFocus();
	});
	connect(_field, &QLineEdit::editingFinished, this, [this] {
		finishEdit();
	});

	resize(_st.size);

	auto font = QFont();
	font.setPixelSize(style::ConvertScale(12));
	font.setWeight(50);
	_field->setFont(font);
	Ui::SetStyleSheet(_field, kFieldStyle.arg(QStringLiteral("#000000")));
	_field->setAlignment(Qt::AlignCenter);
	_field->setValidator(new QIntValidator(_field));
	_field->setContextMenuPolicy(Qt::NoContextMenu);

	_focusFilter = base::install_event_filter(_field.data(), [this](
			gsl::not_null<QEvent*> e) {
		if (e->type() == QEvent::FocusIn) {
			_focused = true;
			update();
		} else if (e->type() == QEvent::FocusOut) {
			_focused = false;
			update();
		}
		return base::EventFilterResult::Continue;
	}).get();

	const auto layout = new QHBoxLayout(this);
	layout->setContentsMargins(2, 0, 2, 0);
	layout->setSpacing(0);
	layout->addWidget(_minus.data(), 0);
	layout->addWidget(_field.data(), 1);
	layout->addWidget(_plus.data(), 0);
}

NumberWidget::~NumberWidget() {
	if (_focusFilter) {
		delete _focusFilter.data();
	}
}

Ui::IconButton *NumberWidget::minusButton() const {
	return _minus.data();
}

Ui::IconButton *NumberWidget::plusButton() const {
	return _plus.data();
}

QLineEdit *NumberWidget::field() const {
	return _field.data();
}

rpl::producer<int> NumberWidget::numChanges() const {
	return _numChanges.events();
}

void NumberWidget::setNumber(int n, bool notify) {
	show(n);
	_plus->setDisabled(n >= _maximum);
	_minus->setDisabled(n <= _minimum);
	if (notify) {
		_numChanges.fire_copy(n);
	}
}

int NumberWidget::typed() const {
	return _field ? _field->text().toInt() : 0;
}

void NumberWidget::show(int n) {
	if (_field) {
		_field->setText(QString::number(n));
	}
}

void NumberWidget::stepDown() {
	const auto a = typed();
	if (a <= _minimum) {
		return;
	}
	const auto n = std::clamp(a - 1, _minimum, _maximum);
	show(n);
	if (n == _minimum) {
		_minus->setDisabled(true);
	}
	if (_plus->isDisabled() && n < _maximum) {
		_plus->setDisabled(false);
	}
	_numChanges.fire_copy(n);
}

void NumberWidget::stepUp() {
	const auto a = typed();
	if (a >= _maximum) {
		return;
	}
	const auto n = std::clamp(a + 1, _minimum, _maximum);
	show(n);
	if (n == _maximum) {
		_plus->setDisabled(true);
	}
	if (_minus->isDisabled() && n > _minimum) {
		_minus->setDisabled(false);
	}
	_numChanges.fire_copy(n);
}

void NumberWidget::finishEdit() {
	// Return ends the edit twice (the focus loss, then the key itself):
	// one value per edit.
	if (Ui::IsQuitting() || !_field || !_field->isModified()) {
		return;
	}
	_field->setModified(false);
	const auto a = typed();
	if (a <= _minimum) {
		show(_minimum);
		_plus->setDisabled(false);
		_minus->setDisabled(true);
		_numChanges.fire_copy(_minimum);
	} else if (a < _maximum) {
		_plus->setDisabled(false);
		_minus->setDisabled(false);
		_numChanges.fire_copy(a);
	} else {
		show(_maximum);
		_plus->setDisabled(true);
		_minus->setDisabled(false);
		_numChanges.fire_copy(_maximum);
	}
}

QColor NumberWidget::borderColor() const {
	return _focused
		? _st.borderFocus->c
		: _hovered
		? _st.borderOver->c
		: _st.border->c;
}

void NumberWidget::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	const auto width = double(_st.borderWidth);
	p.setPen(QPen(borderColor(), width));
	p.setBrush(QColor(255, 255, 255));
	const auto half = width / 2.;
	p.drawRoundedRect(
		QRectF(half, half, this->width() - width, height() - width),
		_st.radius,
		_st.radius);
}

void NumberWidget::updateHovered(QPoint position) {
	_hovered = rect().contains(position);
	update();
}

void NumberWidget::mouseMoveEvent(QMouseEvent *e) {
	RpWidget::mouseMoveEvent(e);
	updateHovered(e->pos());
}

void NumberWidget::enterEventHook(QEnterEvent *e) {
	RpWidget::enterEventHook(e);
	updateHovered(e->pos());
}

void NumberWidget::leaveEventHook(QEvent *e) {
	RpWidget::leaveEventHook(e);
	_hovered = false;
	update();
}

} // namespace RightBar
