#pragma once

#include "ui/widgets/plain_label.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <functional>

class QGraphicsOpacityEffect;
class QTimer;

namespace Ui {

// The resource file of an interface picture for the current screen:
// base + ".png", "-2x.png" or "-3x.png".
[[nodiscard]] QString imageName(const QString &base);

// The widget of the dialog layer shown over a top-level window, or null;
// installed by the main window's layer.
using ToastHostResolver = std::function<QWidget*(QWidget *window)>;
void SetToastHostResolver(ToastHostResolver resolver);

// The one transient message bubble, shown over the middle of its host.
class Toast : public Ui::PlainLabel {
	Q_OBJECT

public:
	enum IconType {
		Plain = 0,
		Normal = 1,
		Success = 2,
		Fail = 3,
		Warning = 4,
	};

	// Safe from any thread: the call is carried out on the GUI thread.
	static void showToast(
		QWidget *parent,
		const QString &text,
		IconType type,
		int displayTime);
	static void syncCurrentToastToParent(QWidget *widget);
	// The shown toast stands on `going` (or inside it), which is about to
	// close: it moves onto `to` and stays until its time is up.
	static void moveCurrentToastOff(QWidget *going, QWidget *to);

	explicit Toast(QWidget *host);

	[[nodiscard]] QSize calSize() const;
	void updatePosition();
	void rehost(QWidget *widget);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void paintEvent(QPaintEvent *e) override;
	void showEvent(QShowEvent *e) override;

private:
	static void showOnMain(
		QWidget *parent,
		const QString &text,
		IconType type,
		int displayTime);
	[[nodiscard]] static QWidget *ToastHost(QWidget *widget);

	void setupUI();
	void setupAnimations();
	void fade(double from, double to, std::function<void()> finished);

	QWidget *_host = nullptr;
	QTimer *_hideTimer = nullptr;
	IconType _iconType = Plain;
	QFont _textFont;
	int _iconSize = 16;
	int _maxWidth = 356;
	int _paddingX = 13;
	int _paddingY = 11;
	int _iconSpacing = 6;
	int _fontPixelSize = 14;
	int _radius = 6;
	int _hostMargin = 10;
	QGraphicsOpacityEffect *_opacityEffect = nullptr;

};

} // namespace Ui
