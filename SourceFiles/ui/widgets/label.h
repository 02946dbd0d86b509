#pragma once

#include "styles/style_widgets.h"
#include "ui/rp_widget.h"

#include <QtGui/QColor>
#include <QtCore/QStringList>
#include <QtGui/QFont>

namespace Ui {

// A text label sized to its text within the bounds of its style, eliding
// or breaking the text, with an optional appended text in a second colour.
class Label : public RpWidget {
public:
	Label(QWidget *parent, const QString &text, const style::Label &st);

	[[nodiscard]] QString text() const {
		return _text;
	}
	void setText(const QString &text);
	[[nodiscard]] QString appendText() const {
		return _appendText;
	}
	void setAppendText(const QString &text);

	void setColor(QColor color);
	void setAppendColor(QColor color);

	// Qt::TextWordWrap, or anything else for breaking anywhere.
	void setTextWrapMode(Qt::TextFlag mode);
	[[nodiscard]] Qt::TextFlag textWrapMode() const {
		return _wrapMode;
	}

	[[nodiscard]] int lineHeight() const {
		return _lineHeight;
	}
	// The alignment of the text, as its style gives it.
	[[nodiscard]] Qt::Alignment alignment() const {
		return Qt::Alignment(_st.align);
	}
	// The lines the text is painted in; broken by words they come out
	// even, so that the last one never holds a lone word.
	[[nodiscard]] QStringList brokenLines() const;

	void resizeWidget();

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void showEvent(QShowEvent *e) override;

private:
	[[nodiscard]] QString fullText() const {
		return _text + _appendText;
	}
	[[nodiscard]] QPoint textPosition() const {
		return QPoint(_st.paddingX, _st.paddingY);
	}

	QString _text;
	const style::Label &_st;
	QFont _font;
	QString _appendText;
	QColor _color;
	QColor _appendColor;
	Qt::TextFlag _wrapMode = Qt::TextWrapAnywhere;
	int _lineHeight = 0;

};

} // namespace Ui
