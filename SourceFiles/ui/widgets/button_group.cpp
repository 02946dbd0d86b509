#include "ui/widgets/button_group.h"

#include "ui/widgets/abstract_button.h"

#include <QtCore/QSignalBlocker>

#include <algorithm>

namespace Ui {

ButtonGroup::ButtonGroup(QObject *parent) : QObject(parent) {
}

void ButtonGroup::setExclusive(bool exclusive) {
	_exclusive = exclusive;
}

void ButtonGroup::addButton(AbstractButton *button, int id) {
	const auto i = std::find_if(_entries.begin(), _entries.end(), [&](
			const Entry &entry) {
		return entry.button == button;
	});
	if (i != _entries.end()) {
		return;
	}
	button->_group = this;
	_entries.push_back({
		button,
		(id < 0) ? int(_entries.size()) : id,
	});
	connect(
		button,
		&AbstractButton::buttonClicked,
		this,
		&ButtonGroup::buttonClicked);
}

std::vector<AbstractButton*> ButtonGroup::buttons() const {
	auto result = std::vector<AbstractButton*>();
	for (const auto &entry : _entries) {
		if (entry.button) {
			result.push_back(entry.button);
		}
	}
	return result;
}

int ButtonGroup::id(AbstractButton *button) const {
	for (const auto &entry : _entries) {
		if (entry.button == button) {
			return entry.id;
		}
	}
	return -1;
}

void ButtonGroup::refreshButtonGroupCheckState(
		AbstractButton *button,
		bool checked) {
	if (!_exclusive || !checked) {
		return;
	}
	for (const auto &other : buttons()) {
		if (other != button) {
			const auto blocker = QSignalBlocker(other);
			other->setChecked(false);
		}
	}
}

} // namespace Ui
