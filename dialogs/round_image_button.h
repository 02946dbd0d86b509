#pragma once

#include "rpl/event_stream.h"
#include "rpl/producer.h"

#include <QtGui/QImage>
#include <QtWidgets/QPushButton>

// A button that paints a picture clipped to a circle, covering the whole
// button; the user's avatar.
class RoundImageButton : public QPushButton {
public:
	RoundImageButton(const QString &path, QSize size, QWidget *parent);

	// A picture that does not load falls back to the default avatar, then
	// to a grey disc.
	void setImage(const QString &path);

	[[nodiscard]] const QImage &image() const {
		return _image;
	}
	// True when the pointer enters, false when it leaves.
	[[nodiscard]] rpl::producer<bool> hoverChanges() const {
		return _hoverChanges.events();
	}

protected:
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;

private:
	QImage _image;
	rpl::event_stream<bool> _hoverChanges;

};
