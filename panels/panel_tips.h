#pragma once

#include "ui/object_ptr.h"
#include "ui/rp_widget.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QPointer>

class QTimer;

namespace Ui {
class Label;
} // namespace Ui

namespace RightBar {

// The hint of the invert-colours switch: a title, a before-and-after
// picture with captions and a two-colour warning.
class TextHighlightTips : public Ui::RpWidget {
public:
	explicit TextHighlightTips(QWidget *parent);
	~TextHighlightTips();

	[[nodiscard]] QString warningText() const;

private:
	void initUI();

	object_ptr<Ui::Label> _title;
	object_ptr<QWidget> _pictureBox;
	object_ptr<Ui::PlainLabel> _picture;
	object_ptr<Ui::Label> _before;
	object_ptr<Ui::Label> _after;
	object_ptr<Ui::PlainLabel> _warning;

};

// The hint of the current-time switch: a title, an explanation and a clock
// that ticks while real time is on and the hint is shown.
class TimeRealTimeTips : public Ui::RpWidget {
public:
	explicit TimeRealTimeTips(QWidget *parent);
	~TimeRealTimeTips();

	void setRealTimeEnabled(bool on);
	[[nodiscard]] bool isRealTimeEnabled() const {
		return _realTime;
	}
	void updateRealTime();
	void syncTimer();

	[[nodiscard]] QString clockText() const;
	[[nodiscard]] bool isTicking() const;

protected:
	void showEvent(QShowEvent *e) override;
	void hideEvent(QHideEvent *e) override;

private:
	void initUI();

	object_ptr<Ui::Label> _title;
	object_ptr<Ui::Label> _text;
	object_ptr<Ui::Label> _clock;
	QPointer<QTimer> _timer;
	bool _realTime = false;

};

} // namespace RightBar
