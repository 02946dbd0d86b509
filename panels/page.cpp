#include "panels/page.h"

#include "styles/style_RightBar.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace RightBar {

Page::Page(QWidget *parent)
: RpWidget(parent) {
}

void Page::bind(QList<QGraphicsItem*>) {
}

void Page::onSelectChanged(bool) {
}

void Page::onUndoCommand(int, Graphics::Item::Command::Action) {
}

void Page::setExcelParent(Excel*) {
}

void Page::setSerialNumberParent(SerialNumber*) {
}

int Page::resizeHeight() {
	return 0;
}

void Page::checkEditText(const QString&) {
}

void Page::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.fillRect(rect(), st::pageBg->c);
}

Page *FindPage(const QWidget *widget) {
	for (auto parent = widget ? widget->parentWidget() : nullptr;
		parent;
		parent = parent->parentWidget()) {
		if (const auto page = dynamic_cast<Page*>(parent)) {
			return page;
		}
	}
	return nullptr;
}

QPixmap ScaledImage(const style::internal::Image &image, QSize size) {
	const auto source = image.ensureImage();
	if (source.isNull() || size.isEmpty()) {
		return QPixmap();
	}
	return QPixmap::fromImage(source.scaled(
		size,
		Qt::IgnoreAspectRatio,
		Qt::SmoothTransformation));
}

ShapeButtonGroup::ShapeButtonGroup(int value)
: _value(value)
, _hasValue(true) {
}

void ShapeButtonGroup::setValue(int value) {
	if (_hasValue && _value == value) {
		return;
	}
	_value = value;
	_hasValue = true;
	// A button may leave the group while we walk it.
	const auto buttons = _buttons;
	for (const auto button : buttons) {
		if (std::find(_buttons.begin(), _buttons.end(), button)
			!= _buttons.end()) {
			button->handleNewGroupValue(value);
		}
	}
	if (_changed) {
		_changed(value);
	}
}

void ShapeButtonGroup::registerButton(ShapeButton *button) {
	if (std::find(_buttons.begin(), _buttons.end(), button)
		== _buttons.end()) {
		_buttons.push_back(button);
	}
}

void ShapeButtonGroup::unregisterButton(ShapeButton *button) {
	_buttons.erase(
		std::remove(_buttons.begin(), _buttons.end(), button),
		_buttons.end());
}

ShapeButton::ShapeButton(
	QWidget *parent,
	const std::shared_ptr<ShapeButtonGroup> &group,
	int value,
	const style::ShapeButton &st)
: AbstractButton(parent)
, _group(group)
, _value(value)
, _checked(group->hasValue() && group->value() == value)
, _st(st) {
	resize(_st.size);
	_group->registerButton(this);
	_checkedChanges.events(
	) | rpl::filter([](bool checked) {
		return checked;
	}) | rpl::start_with_next([=, this](bool) {
		_group->setValue(_value);
	}, lifetime());
}

ShapeButton::~ShapeButton() {
	_group->unregisterButton(this);
}

void ShapeButton::setChecked(bool checked) {
	if (_checked == checked) {
		return;
	}
	_checked = checked;
	_checkedChanges.fire_copy(checked);
	update();
}

void ShapeButton::handleNewGroupValue(int groupValue) {
	setChecked(groupValue == _value);
}

void ShapeButton::onStateChanged(State was, StateChangeSource source) {
	Q_UNUSED(source);
	const auto now = state();
	const auto released = (now == State(StateFlag::Over))
		&& (was & StateFlag::Over)
		&& (was & StateFlag::Down);
	if (released && !_checked) {
		setChecked(true);
	}
}

void ShapeButton::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	const auto &image = (isDisabled() || !isEnabled())
		? _st.imageDisabled
		: _checked
		? _st.imageChecked
		: _st.image;
	const auto picture = image.ensureImage();
	if (!picture.isNull()) {
		p.setRenderHint(QPainter::SmoothPixmapTransform);
		p.drawImage(rect(), picture);
	}
}

} // namespace RightBar
