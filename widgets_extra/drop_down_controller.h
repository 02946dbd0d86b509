#pragma once

#include "styles/style_widgets.h"
#include "ui/rp_widget.h"

#include <QtCore/QModelIndex>
#include <QtCore/QPointer>
#include <QtGui/QFont>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace Ui {

class DropDownWidget;

// A one-line field showing a current text with an arrow at its right end
// and, optionally, a check box at its left end that switches it on and
// off. A click opens its popup. The field owns the popup.
class DropDownController : public RpWidget {
	Q_OBJECT

public:
	// The first flag takes the style's first image set, the second adds
	// the check box (a child of the parent, so that it stays usable while
	// the field is disabled).
	DropDownController(
		QWidget *parent,
		bool firstImageSet,
		bool withCheckBox,
		const style::DropDownController &st = st::defaultDropDownController);
	~DropDownController();

	// Deletes the popup it replaces.
	void setDropDownWidget(DropDownWidget *popup);
	[[nodiscard]] DropDownWidget *dropDownWidget() const;

	// Ignored without a popup.
	void setCurrentText(const QString &text);
	// The shown (possibly elided) text.
	[[nodiscard]] QString currentText() const;
	void setCurrentIndex(const QModelIndex &index);
	[[nodiscard]] QModelIndex currentIndex() const {
		return _index;
	}
	void setCurrentTextColor(const QColor &color);

	void setEnabled(bool enabled);
	void setDisabled(bool disabled) {
		setEnabled(!disabled);
	}

	void setChecked(bool checked);
	[[nodiscard]] bool isChecked() const;
	// false locks the check box against the user's clicks.
	void setEnabledChecked(bool unlocked);

	void showPopup();
	void hidePopup();
	[[nodiscard]] bool isPopupOpen() const {
		return _open;
	}
	[[nodiscard]] bool isHovered() const {
		return _hovered;
	}

	// The current text each time the mouse leaves the popup.
	[[nodiscard]] rpl::producer<QString> recevieDropDownWidgetLeaveEvent() const {
		return _leaveEvents.events();
	}

	[[nodiscard]] QCheckBox *checkBox() const;

Q_SIGNALS:
	void currentTextChanged(QString text);
	void currentIndexChanged(QModelIndex index);
	void textHighlighted(QString text);
	void showDropDownWidget();
	void enabledChanged(bool isEnabled);
	void checkedChanged(bool isChecked);

protected:
	bool event(QEvent *e) override;
	bool eventFilter(QObject *watched, QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void moveEvent(QMoveEvent *e) override;
	void showEvent(QShowEvent *e) override;
	void hideEvent(QHideEvent *e) override;

private:
	friend class DropDownWidget;

	void initComboBoxStyle();
	void changeComboBoxStatus();
	void updateLayout();
	void moveCheckBox();
	void refreshText();
	void connectPopup();
	void checkStateChanged(bool checked);
	[[nodiscard]] QString editStyleSheet() const;
	void setStyleSheetIfChanged(QWidget *widget, const QString &sheet);

	void popupOpened();
	void popupClosed();
	void popupLeft();

	const style::DropDownController &_st;
	QPointer<DropDownWidget> _popup;
	QPointer<QWidget> _checkBoxParent;
	QPushButton *_arrow = nullptr;
	QLineEdit *_edit = nullptr;
	QPointer<QCheckBox> _checkBox;
	QString _text;
	// The popup's text for _text and the (possibly elided) edit text.
	QString _shownText;
	QString _editText;
	bool _hovered = false;
	bool _open = false;
	QColor _bg;
	QColor _border;
	QColor _textColor;
	const style::internal::Image *_arrowImage = nullptr;
	rpl::event_stream<QString> _leaveEvents;
	const bool _firstImageSet = false;
	const bool _withCheckBox = false;
	bool _checkUnlocked = true;
	QFont _font;
	QModelIndex _index;

};

} // namespace Ui
