#pragma once

#include "styles/style_widgets.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QMovie;

namespace Ui {

class ProgressGifLabel;

enum class ProgressStyle {
	Bar = 0,
	Ring = 1,
};

// The busy and progress indicator laid over a page, a list or a dialog:
// an endless waiting animation, or a ring (or bar) filling with the share
// of work done, with an optional percentage, caption and count. It may
// cover its parent with a mask and swallow input while it shows.
class ProgressWidget : public QWidget {
	Q_OBJECT

public:
	ProgressWidget(QWidget *parent, const style::ProgressBar &st);
	~ProgressWidget();

	// A total of 0 or less shows the waiting animation.
	void initProgress(
		int total,
		ProgressStyle style = ProgressStyle::Ring,
		bool showCaption = true,
		bool showPercentage = true,
		bool showCount = true,
		bool coverParent = true);
	void setProgress(int current);
	void startProgress();
	void stopProgress();
	void setMaskLayer(int radius);
	void setMaskColor(const QColor &color);
	void setInputBlocking(bool blocking);
	void setLoadingVisible(bool visible);
	void setCaption(const QString &text);

	[[nodiscard]] bool indeterminate() const {
		return _indeterminate;
	}
	[[nodiscard]] Ui::PlainLabel *captionLabel() const;
	[[nodiscard]] Ui::PlainLabel *countLabel() const;
	[[nodiscard]] Ui::PlainLabel *percentageLabel() const;
	[[nodiscard]] ProgressGifLabel *waitingLabel() const;
	[[nodiscard]] QMovie *movie() const;

	// The percentage shown for a count, rounded.
	[[nodiscard]] static int Percentage(int current, int total);
	// The arc's span in sixteenths of a degree, negative: clockwise.
	[[nodiscard]] static int ArcSpan(int current, int total);

protected:
	bool event(QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void showEvent(QShowEvent *e) override;

private:
	void refreshTexts();
	void refreshLabels();
	void resizeToTarget();

	// First: child events reach event() while the children are made.
	bool _inputBlocking = false;
	int _total = 1;
	int _current = 0;
	bool _showCount = true;
	bool _showPercentage = true;
	bool _showCaption = true;
	bool _coverParent = true;
	ProgressStyle _style = ProgressStyle::Ring;
	const style::ProgressBar &_st;
	QPointer<Ui::PlainLabel> _caption;
	QPointer<Ui::PlainLabel> _count;
	QPointer<Ui::PlainLabel> _percentage;
	QPointer<ProgressGifLabel> _waiting;
	QPointer<QMovie> _movie;
	bool _indeterminate = false;
	int _maskRadius = 0;
	QColor _maskColor = QColor(0, 0, 0, 128);

};

} // namespace Ui
