#pragma once

#include "ui/object_ptr.h"
#include "ui/rp_widget.h"
#include "ui/widgets/plain_label.h"

#include <QtGui/QImage>
#include <QtWidgets/QLabel>

namespace Ui {
class IconButton;
class PushButton;
} // namespace Ui

namespace Graphics {

// The survey banner of a canvas view, hidden until the print preview shows
// it: "Join Now" opens the survey page, the close button dismisses it.
class ResearchView : public Ui::RpWidget {
public:
	explicit ResearchView(QWidget *parent);
	~ResearchView();

	// The survey link as it is opened: https only, cut before its last
	// "?version=" when that is not at its start; empty when refused.
	[[nodiscard]] static QString SurveyLink(const QString &stored);

	void closeBanner();
	void join();

	[[nodiscard]] Ui::IconButton *closeButton() const;
	[[nodiscard]] Ui::PushButton *joinButton() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void markDone();

	Ui::PlainLabel _label;
	object_ptr<Ui::IconButton> _close;
	object_ptr<Ui::PushButton> _join;
	QImage _left;
	QImage _middle;
	QImage _right;
	int _leftWidth = 0;
	QFont _joinFont;

};

} // namespace Graphics
