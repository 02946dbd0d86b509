#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <vector>

namespace Ui {

class AbstractButton;

// Buttons whose checked flags may exclude each other.
class ButtonGroup : public QObject {
	Q_OBJECT

public:
	explicit ButtonGroup(QObject *parent = nullptr);

	void setExclusive(bool exclusive);
	[[nodiscard]] bool exclusive() const {
		return _exclusive;
	}

	// A negative id means the button's position in the group.
	void addButton(AbstractButton *button, int id = -1);
	[[nodiscard]] std::vector<AbstractButton*> buttons() const;
	// -1 for a button outside the group.
	[[nodiscard]] int id(AbstractButton *button) const;

	void refreshButtonGroupCheckState(AbstractButton *button, bool checked);

Q_SIGNALS:
	void buttonClicked(Ui::AbstractButton *button);

private:
	struct Entry {
		QPointer<AbstractButton> button;
		int id = 0;
	};

	std::vector<Entry> _entries;
	bool _exclusive = true;

};

} // namespace Ui
