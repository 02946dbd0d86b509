#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

namespace Ui {

// The base of the popups that a drop-down field opens; a subclass decides
// its size, its place and how texts are shown.
class DropDownWidget : public QWidget {
	Q_OBJECT

public:
	// Where the popup sits inside a container; without a container it is
	// a free-floating window.
	struct RelativePosition {
		// 1 aligns the popup to the container's right edge, else left.
		int alignment = 0;
		QWidget *container = nullptr;
		int left = 0;
		int top = 0;
		int right = 0;
		int bottom = 0;
	};

	explicit DropDownWidget(QWidget *parent = nullptr);

	// 0: no preferred size.
	[[nodiscard]] virtual int showWidth() const;
	[[nodiscard]] virtual int showHeight() const;
	[[nodiscard]] virtual QString currentShowText(QString text);
	[[nodiscard]] virtual QString currentOriginalText(QString text);
	[[nodiscard]] virtual RelativePosition relativePosition();

};

} // namespace Ui
