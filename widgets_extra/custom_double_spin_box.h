#pragma once

#include <QtWidgets/QDoubleSpinBox>

class QLineEdit;
class QTimer;

namespace Ui {

// A double spin box with its own rounded frame and arrow buttons at the
// right edge, stepping with press-and-hold repeats (500 ms, then every
// 150 ms), that keeps the caret and mouse selections out of the prefix
// and the suffix. Styled by st::defaultSpinBoxStyle.
class CustomDoubleSpinBox : public QDoubleSpinBox {
	Q_OBJECT

public:
	explicit CustomDoubleSpinBox(QWidget *parent = nullptr);
	~CustomDoubleSpinBox();

	void setFont(const QFont &font);
	void setDecimals(int decimals);

	[[nodiscard]] int editableStart() const;
	[[nodiscard]] int editableEnd() const;
	[[nodiscard]] int clampEditableCursorPos(int position) const;

	void setUpButtonPos(const QPoint &position);
	void setDownButtonPos(const QPoint &position);
	[[nodiscard]] QRect upButtonRect() const {
		return _upRect;
	}
	[[nodiscard]] QRect downButtonRect() const {
		return _downRect;
	}
	// Null before the first press of an arrow.
	[[nodiscard]] QTimer *repeatTimer() const {
		return _timer;
	}
	[[nodiscard]] QLineEdit *edit() const {
		return _edit;
	}

protected:
	bool event(QEvent *e) override;
	bool eventFilter(QObject *watched, QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void showEvent(QShowEvent *e) override;

private:
	void initUi();
	void initConnect();
	void updateButtonRects();
	void startStepCount();
	void stopStepCount();
	void stepOnce();
	void drawCustomButton(QPainter *p, const QRect &rect, bool up);
	void updateSelectionFromMouse(const QPoint &point);
	void updateHover(const QPoint &point);

	QRect _upRect;
	QRect _downRect;
	QLineEdit *_edit = nullptr;
	bool _hovered = false;
	bool _upPressed = false;
	bool _downPressed = false;
	bool _upHovered = false;
	bool _downHovered = false;
	QTimer *_timer = nullptr;
	bool _integerMode = false;
	bool _selecting = false;
	int _anchor = 0;

};

} // namespace Ui
