#pragma once

#include "rpl/event_stream.h"
#include "rpl/producer.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"

#include <QtWidgets/QLineEdit>

class QHBoxLayout;
class QTimer;

namespace Ui {
class IconButton;
} // namespace Ui

namespace Graphics {

// The millimetre entry of the width panel: "%1mm" while unfocused, the
// bare number while focused, always within 10 to 1000.
class LabelWidthEdit : public Ui::RpWidgetBase<QLineEdit> {
public:
	static constexpr auto kMinimum = 10;
	static constexpr auto kMaximum = 1000;

	explicit LabelWidthEdit(QWidget *parent);

	// The text up to its first "mm" as a number, 0 when it is none.
	[[nodiscard]] int value() const;
	// Clamps, shows and, when forced or changed, stores and fires.
	void setValue(int mm, bool force);
	[[nodiscard]] rpl::producer<int> valueChanged() const;

protected:
	void focusInEvent(QFocusEvent *e) override;
	void focusOutEvent(QFocusEvent *e) override;

private:
	int _value = 0;
	rpl::event_stream<int> _changes;

};

// A bubble over a button with a downward arrow.
class ToolTip : public Ui::RpWidget {
public:
	ToolTip();

	void setToolTip(const QString &text);
	[[nodiscard]] QString text() const;

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	QString _text;

};

// The width of a continuous label: adaptive, or fixed from 10 to 1000 mm
// in steps of 5; it reports on its streams and changes no document.
class LabelAdjust : public Ui::RpWidget {
public:
	explicit LabelAdjust(QWidget *parent);
	~LabelAdjust();

	[[nodiscard]] bool labelWidthAdaptive() const;
	void setLabelWidthAdaptive(bool adaptive);
	void setLabelWidth(int mm, bool force);

	[[nodiscard]] rpl::producer<int> labelWidthChanged() const;
	[[nodiscard]] rpl::producer<bool> labelWidthAdaptiveChanged() const;

	[[nodiscard]] Ui::IconButton *adaptiveButton() const;
	[[nodiscard]] Ui::IconButton *fixedButton() const;
	[[nodiscard]] Ui::IconButton *minusButton() const;
	[[nodiscard]] Ui::IconButton *plusButton() const;
	[[nodiscard]] LabelWidthEdit *edit() const;
	[[nodiscard]] ToolTip *bubble() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void showEvent(QShowEvent *e) override;
	void hideEvent(QHideEvent *e) override;
	bool eventFilter(QObject *object, QEvent *e) override;

private:
	void prepare();
	void applyFixedLimits();
	void startGuide();

	object_ptr<QHBoxLayout> _layout;
	object_ptr<Ui::IconButton> _adaptive;
	object_ptr<Ui::IconButton> _fixed;
	object_ptr<Ui::IconButton> _minus;
	object_ptr<Ui::IconButton> _plus;
	object_ptr<LabelWidthEdit> _edit;
	bool _adaptiveFlag = true;
	bool _bubbleShown = false;
	std::unique_ptr<ToolTip> _bubble;
	rpl::event_stream<int> _widths;
	rpl::event_stream<bool> _modes;
	QTimer *_guideTimer = nullptr;

};

} // namespace Graphics
