/*
 * Declares an animated on/off switch and a row of exclusive text segments, both painted from a
 * style object held by reference. The switch reports changes through an rpl stream, the segments
 * through a Qt signal. Both stay silent while signals are blocked, yet still update their state.
 * The style must outlive the widget in either case.
 */
#pragma once

#include "styles/style_widgets.h"
#include "ui/widgets/abstract_button.h"

#include <QtCore/QList>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

class QButtonGroup;
class QPainter;
class QPushButton;
class QTimer;

namespace Ui {

// An on/off capsule with a sliding knob. Keeps its own state apart from
// the checked flag of the base and toggles it on every mouse release.
class SwitchButton : public AbstractButton {
	Q_OBJECT

public:
	SwitchButton(QWidget *parent, const style::SwitchButton &st);

	[[nodiscard]] bool checked() const {
		return _on;
	}
	void setChecked(bool on) override;

	// Fires for changes made by setChecked() as well as by a release, but not when setChecked()
	// repeats the present state.
	[[nodiscard]] rpl::producer<bool> statusChanged() const {
		return _status.events();
	}

	[[nodiscard]] double knobPosition() const {
		return _knobPosition;
	}
	[[nodiscard]] double knobTarget() const {
		return _knobTarget;
	}
	[[nodiscard]] double knobStep() const {
		return _knobStep;
	}
	[[nodiscard]] double penWidth() const {
		return _penWidth;
	}

public Q_SLOTS:
	// One tick of the knob animation, connected by name to the timer, so it has to remain a slot.
	void updateValue();

protected:
	void paintEvent(QPaintEvent *e) override;
	void mouseReleaseEvent(QMouseEvent *e) override;

private:
	[[nodiscard]] double knobEnd() const;
	void setupPen(QPainter &p) const;
	void drawBackground(QPainter &p);
	void drawSlider(QPainter &p);
	[[nodiscard]] QRectF trackRect(const QPainter &p) const;

	bool _on = false;
	double _knobPosition = 0.;
	double _knobTarget = 0.;
	// Pixels per tick; stays 0 until the first release sets it from the width.
	double _knobStep = 0.;
	QTimer *_timer = nullptr;
	const style::SwitchButton &_st;
	rpl::event_stream<bool> _status;
	double _penWidth = 1.;

};

// A segmented control: a row of exclusive checkable segments.
class SwitchTextButton : public QWidget {
	Q_OBJECT

public:
	SwitchTextButton(QWidget *parent, const style::SwitchTextButton &st);

	void addButtons(QList<QPushButton*> buttons);
	void setCheckedButtonIndex(int index);
	void setCheckButtonText(int index, const QString &text);
	void removeButton(int index);

Q_SIGNALS:
	void checkedButtonChanged(int index);

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	void initButtons();
	void onToggled(int id, bool checked);

	// Declared before _font, which is initialised from it; members are built in declaration order.
	const style::SwitchTextButton &_st;
	QButtonGroup *_group = nullptr;
	QList<QPushButton*> _buttons;
	// Id of the last selection reported or silently taken; a toggle to the same id is dropped.
	int _currentIndex = 0;
	QFont _font;

};

} // namespace Ui
