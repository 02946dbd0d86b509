#pragma once

#include "styles/style_widgets.h"
#include "ui/widgets/abstract_button.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QPushButton>

#include <functional>

class QMovie;

namespace Ui {

// A text button drawn from its style, sized from its text, with its own
// checked state and an optional loading animation left of the text.
class PushButton : public AbstractButton {
public:
	PushButton(
		const QString &text,
		QWidget *parent,
		const style::PushButton &st,
		bool enableLoading = false);
	~PushButton();

	[[nodiscard]] QString text() const {
		return _text;
	}
	void setText(const QString &text);

	void setChecked(bool checked) override;
	[[nodiscard]] bool isChecked() const override {
		return _checked;
	}

	// The font must outlive the button.
	void setOverrideFont(const QFont *font);
	// The font the text is painted in.
	[[nodiscard]] QFont shownFont() const {
		return paintFont();
	}

	void initButtonSize();

	void setEnableLoading();
	[[nodiscard]] bool isEnableLoading() const {
		return _movie != nullptr;
	}
	void startLoading();
	// Disabled at once, its loading mark from the next turn of the event
	// loop (a click still being handled would stop it) while still holds.
	void restLoading(std::function<bool()> still);
	void stopLoading();
	void setLoadingVisible(bool visible);
	[[nodiscard]] bool isShowingLoading() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void showEvent(QShowEvent *e) override;
	void clicked(
		Qt::KeyboardModifiers modifiers,
		Qt::MouseButton button) override;

private:
	[[nodiscard]] QFont sizeFont() const;
	[[nodiscard]] QFont paintFont() const;
	[[nodiscard]] QFont withWidgetFamily(const QFont &font) const;

	const style::PushButton &_st;
	const QFont *_overrideFont = nullptr;
	QString _text;
	bool _checked = false;
	bool _useOverrideFont = false;
	QFont _font;
	QMovie *_movie = nullptr;
	QPixmap _frame;

};

// The channel through which a push button's loading animation stops.
class PushButtonDelegate : public QObject {
	Q_OBJECT

public:
	[[nodiscard]] static PushButtonDelegate *instance();
	static void destroyInstance();

Q_SIGNALS:
	void stopLoadingEvent(Ui::PushButton *button);

};

// A checkable Qt push button drawn from a push button style.
class CheckableButton : public QPushButton {
	Q_OBJECT

public:
	CheckableButton(
		const QString &text,
		QWidget *parent,
		const style::PushButton &st);

Q_SIGNALS:
	void onClicked(bool isChecked);

protected:
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;

private:
	const style::PushButton &_st;
	bool _hover = false;
	QString _text;

};

} // namespace Ui
