/*
 * Keeps a list of buttons under integer ids and turns their clicks into signals of the group.
 * addButton links both sides: the group stores an entry and the button gets its _group pointer. A
 * click then runs through handleClick, which sets the checked state, unchecks the others in
 * exclusive mode and emits the button signals before the id ones. Lookups are linear scans of
 * _entries, so the order of adding decides which entry is found first.
 */
#include "ui/widgets/button_group.h"

#include "ui/widgets/abstract_button.h"

#include <QtCore/QSignalBlocker>

#include <algorithm>

namespace Ui {

ButtonGroup::ButtonGroup(QObject *parent) : QObject(parent) {
}

// The buttons hold the group through guarded pointers, which clear
// themselves as the group goes.
ButtonGroup::~ButtonGroup() = default;

void ButtonGroup::setExclusive(bool exclusive) {
	_exclusive = exclusive;
}

int ButtonGroup::indexOf(const AbstractButton *button) const {
	const auto i = std::find_if(_entries.begin(), _entries.end(), [&](
			const Entry &entry) {
		return entry.button == button;
	});
	// Entries leave as their buttons are destroyed, so the pointers held
	// here are alive.
	return (i == _entries.end()) ? -1 : int(i - _entries.begin());
}

void ButtonGroup::addButton(AbstractButton *button, int id) {
	// Adding a button twice would connect its click twice and double the group's signals, so a
	// repeated add is ignored, id included.
	if (!button || indexOf(button) >= 0) {
		return;
	}
	button->_group = this;
	_entries.push_back({
		.button = button,
		.object = button,
		.id = (id < 0) ? int(_entries.size()) : id,
	});
	connect(button, &AbstractButton::buttonClicked, this, [this, button] {
		handleClick(button);
	});
	// A destroyed button leaves the group at once, so indices and ids
	// never point at a gap.
	connect(button, &QObject::destroyed, this, [this](QObject *object) {
		forget(object);
	});
}

void ButtonGroup::removeButton(AbstractButton *button) {
	const auto index = indexOf(button);
	if (index < 0) {
		return;
	}
	_entries.erase(_entries.begin() + index);
	// Drops both connections made in addButton, the click and the destroyed one.
	disconnect(button, nullptr, this, nullptr);
	if (button->_group == this) {
		button->_group = nullptr;
	}
}

void ButtonGroup::forget(QObject *object) {
	// The button is half destroyed: compare addresses only.
	_entries.erase(std::remove_if(_entries.begin(), _entries.end(), [&](
			const Entry &entry) {
		return entry.object == object;
	}), _entries.end());
}

void ButtonGroup::setId(AbstractButton *button, int id) {
	const auto index = indexOf(button);
	// An id already in use is refused, even when this same button holds it. The parameter hides
	// the method of the same name, hence the explicit this.
	if (id < 0 || index < 0 || this->button(id)) {
		return;
	}
	_entries[index].id = id;
}

std::vector<AbstractButton*> ButtonGroup::buttons() const {
	auto result = std::vector<AbstractButton*>();
	result.reserve(_entries.size());
	for (const auto &entry : _entries) {
		result.push_back(entry.button);
	}
	return result;
}

int ButtonGroup::id(AbstractButton *button) const {
	const auto index = indexOf(button);
	return (index < 0) ? -1 : _entries[index].id;
}

AbstractButton *ButtonGroup::button(int id) const {
	for (const auto &entry : _entries) {
		if (entry.id == id) {
			return entry.button;
		}
	}
	return nullptr;
}

AbstractButton *ButtonGroup::checkedButton() const {
	for (const auto &entry : _entries) {
		if (entry.button->isChecked()) {
			return entry.button;
		}
	}
	return nullptr;
}

int ButtonGroup::checkedId() const {
	const auto checked = checkedButton();
	return checked ? id(checked) : -1;
}

void ButtonGroup::setCheckedButton(int id) {
	if (const auto found = button(id)) {
		const auto blocker = QSignalBlocker(found);
		found->setChecked(true);
	}
}

void ButtonGroup::handleClick(AbstractButton *button) {
	// Handlers run inside setChecked and the emissions below may destroy the button or the group,
	// so both are checked before members are touched again.
	const auto weak = QPointer<AbstractButton>(button);
	const auto guard = QPointer<ButtonGroup>(this);
	button->setChecked(_exclusive ? true : !button->isChecked());
	if (!weak || !guard) {
		return;
	}
	refreshButtonGroupCheckState(button, button->isChecked());
	if (signalsBlocked()) {
		return;
	}
	Q_EMIT buttonClicked(button);
	if (!weak || !guard) {
		return;
	}
	Q_EMIT buttonToggled(button, button->isChecked());
	if (!weak || !guard) {
		return;
	}
	// Looked up again because a handler may have removed the button or given it another id since
	// the click.
	const auto index = indexOf(button);
	if (index >= 0 && _entries[index].id >= 0) {
		const auto id = _entries[index].id;
		Q_EMIT idClicked(id);
		if (!weak || !guard) {
			return;
		}
		Q_EMIT idToggled(id, button->isChecked());
	}
}

void ButtonGroup::refreshButtonGroupCheckState(
		AbstractButton *button,
		bool checked) {
	if (!_exclusive || !checked) {
		return;
	}
	// buttons() returns a copy, so the loop does not depend on _entries staying unchanged while
	// setChecked runs.
	for (const auto &other : buttons()) {
		if (other != button) {
			const auto blocker = QSignalBlocker(other);
			other->setChecked(false);
		}
	}
}

} // namespace Ui
