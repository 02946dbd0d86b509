#pragma once

#include <rpl/event_stream.h>
#include <rpl/lifetime.h>
#include <rpl/producer.h>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QHBoxLayout;

namespace Ui {

class IconButton;
class PushButton;

// A split button: a main text button and, after a thin line, an arrow
// that opens a bubble holding one more text button. Either action fires
// once (1 for the main button, 2 for the bubble's), then both buttons stay
// disabled.
class CombinationButton : public QWidget {
public:
	// The bubble of the arrow, with the pointer at its top right.
	class PopupWidget : public QWidget {
	public:
		PopupWidget(QString text, QWidget *parent);

		[[nodiscard]] rpl::producer<bool> btnPressedEvent() const {
			return _pressed.events();
		}
		[[nodiscard]] PushButton *button() const;

	protected:
		void paintEvent(QPaintEvent *e) override;
		void resizeEvent(QResizeEvent *e) override;

	private:
		QPointer<PushButton> _button;
		int _pointerSide = 0;
		rpl::event_stream<bool> _pressed;

	};

	// The text is the bubble button's.
	CombinationButton(QString text, QWidget *parent);
	~CombinationButton();

	// Moves the bubble to another parent, hidden until the arrow shows it.
	void setPopupviewParent(QWidget *parent);

	[[nodiscard]] PushButton *mainButton() const;
	[[nodiscard]] IconButton *arrowButton() const;
	[[nodiscard]] PopupWidget *popup() const;

	rpl::event_stream<int> clickedEvent;

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	void finish(int action);

	QPointer<PushButton> _main;
	QPointer<IconButton> _arrow;
	QHBoxLayout *_layout = nullptr;
	QPointer<PopupWidget> _popup;
	rpl::lifetime _lifetime;

};

} // namespace Ui
