#pragma once

#include <QtWidgets/QWidget>

class QLabel;
class QMovie;

namespace style {
struct ProgressBar;
} // namespace style

namespace Dialog {

// The busy overlay of a dialog: a translucent mask over its whole parent
// with the waiting animation in the middle; it takes the focus and swallows
// input while shown. Starts hidden; the body starts and stops it.
class ProgressOverlay final : public QWidget {
public:
	ProgressOverlay(QWidget *parent, const style::ProgressBar &st);

	void setMaskLayer(int radius);
	void setInputBlocking(bool blocking);
	void startProgress();
	void stopProgress();

protected:
	bool event(QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void coverParent();

	const style::ProgressBar &_st;
	int _radius = 0;
	bool _inputBlocking = false;
	QLabel *_waiting = nullptr;
	QMovie *_movie = nullptr;

};

} // namespace Dialog
