#pragma once

#include <QtCore/QObject>

#include <vector>

namespace Ui {

class AbstractButton;

// Buttons of the toolkit under integer ids. In exclusive mode at most one
// of them is checked and a click always checks the clicked one; otherwise
// a click toggles it. The buttons are not owned.
class ButtonGroup : public QObject {
	Q_OBJECT
	Q_PROPERTY(bool exclusive READ exclusive WRITE setExclusive)

public:
	explicit ButtonGroup(QObject *parent = nullptr);
	~ButtonGroup();

	void setExclusive(bool exclusive);
	[[nodiscard]] bool exclusive() const {
		return _exclusive;
	}

	// A negative id means the button's position in the group.
	void addButton(AbstractButton *button, int id = -1);
	void removeButton(AbstractButton *button);
	// Only to an unused id of 0 or more.
	void setId(AbstractButton *button, int id);

	[[nodiscard]] std::vector<AbstractButton*> buttons() const;
	// -1 for a button outside the group.
	[[nodiscard]] int id(AbstractButton *button) const;
	[[nodiscard]] AbstractButton *button(int id) const;
	[[nodiscard]] AbstractButton *checkedButton() const;
	[[nodiscard]] int checkedId() const;
	// Checks the button of the id without any signal of the group or of
	// the button.
	void setCheckedButton(int id);

	void refreshButtonGroupCheckState(AbstractButton *button, bool checked);

Q_SIGNALS:
	void buttonClicked(Ui::AbstractButton *button);
	void buttonToggled(Ui::AbstractButton *button, bool checked);
	void idClicked(int id);
	void idToggled(int id, bool checked);

private:
	struct Entry {
		AbstractButton *button = nullptr;
		QObject *object = nullptr;
		int id = 0;
	};

	[[nodiscard]] int indexOf(const AbstractButton *button) const;
	void handleClick(AbstractButton *button);
	void forget(QObject *object);

	std::vector<Entry> _entries;
	bool _exclusive = false;

};

} // namespace Ui
