#pragma once

#include "ui/widgets/plain_label.h"

#include <QtWidgets/QLabel>

// A label whose plain text reads from bottom to top.
class RotatedLabel : public Ui::PlainLabel {
	Q_OBJECT

public:
	explicit RotatedLabel(QWidget *parent = nullptr);

protected:
	void paintEvent(QPaintEvent *e) override;

};

namespace Ui {

// A label that announces each show and hide, before handling it.
class ProgressGifLabel : public Ui::PlainLabel {
	Q_OBJECT

public:
	explicit ProgressGifLabel(QWidget *parent = nullptr);

Q_SIGNALS:
	void shownEvent();
	void hiddenEvent();

protected:
	void showEvent(QShowEvent *e) override;
	void hideEvent(QHideEvent *e) override;

};

} // namespace Ui
