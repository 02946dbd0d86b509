#pragma once

#include "core/label.h"
#include "dialogs/dialog_content.h"
#include "rpl/event_stream.h"
#include "ui/object_ptr.h"
#include "ui/widgets/plain_label.h"

#include <QtWidgets/QWidget>

class QPushButton;

namespace Ui {
class IconButtonOld;
class PushButton;
class SearchLineEdit;
} // namespace Ui

namespace Dialog {

class LabelListItem;

// The "New Label" dialog: a custom size, the label library, and one large
// card with the label the printer reports or the one used last, or a
// picture of where the label model is printed.
class LabelList : public Content {
public:
	// The "Select Label" entry.
	class MoreWidget final : public QWidget {
	public:
		explicit MoreWidget(QWidget *parent);

		[[nodiscard]] rpl::producer<> clicks() const;

	protected:
		void mousePressEvent(QMouseEvent *e) override;
		void enterEvent(QEvent *e) override;
		void leaveEvent(QEvent *e) override;

	private:
		void applyStyle(bool hovered);

		rpl::event_stream<> _clicks;

	};

	// "First time setup?" with a button that opens the printer list.
	class HelpWidget final : public QWidget {
	public:
		explicit HelpWidget(QWidget *parent);

		[[nodiscard]] Ui::PushButton *connectButton() const {
			return _connect;
		}

	protected:
		void resizeEvent(QResizeEvent *e) override;

	private:
		// Keeps the hint's lines clear of the button, the box as tall as
		// they need.
		void placeHint();
		// Whether the lines end before the button's column.
		bool placeHintLines(bool narrow);

		Ui::PushButton *_connect = nullptr;
		Ui::PlainLabel *_hint = nullptr;
		bool _placing = false;

	};

	explicit LabelList(QWidget *parent);
	~LabelList();

	void init_installed_label();
	void setItemWidgetType(int type);

	[[nodiscard]] int itemWidgetType() const {
		return _itemWidgetType;
	}
	[[nodiscard]] LabelListItem *labelItem() const {
		return _labelItem;
	}
	[[nodiscard]] LabelListItem *identifyItem() const {
		return _identifyItem;
	}
	[[nodiscard]] HelpWidget *helpWidget() const {
		return _helpWidget;
	}
	[[nodiscard]] Ui::PlainLabel *stateCaption() const {
		return _stateCaption;
	}
	[[nodiscard]] QPushButton *customButton() const {
		return _customButton;
	}
	[[nodiscard]] MoreWidget *moreWidget() const {
		return _moreWidget;
	}
	[[nodiscard]] Ui::SearchLineEdit *searchEdit() const;
	[[nodiscard]] Ui::IconButtonOld *closeButton() const;

	// Keeps the dialog within the window under it: the gaps above and
	// below the cards give up height.
	void parentResized() override;

protected:
	void prepare() override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	// Whether the dialog gives up height where the window is lower than
	// the design; off screen the design's size is kept.
	[[nodiscard]] virtual bool fitsScreen() const;

private:
	// The right column at its place for the shown card.
	void placeItems();
	// How far the cards and the custom button stand above their design
	// place in a dialog lower than the design.
	[[nodiscard]] int lift() const;
	[[nodiscard]] int mostLift() const;
	void pick(Core::Label record);
	void openCustom();
	void openLibrary(const QString &text);

	QWidget *_parentWidget = nullptr;
	object_ptr<Ui::IconButtonOld> _close;
	Ui::PlainLabel *_title = nullptr;
	Ui::PlainLabel *_customCaption = nullptr;
	Ui::PlainLabel *_stateCaption = nullptr;
	object_ptr<Ui::SearchLineEdit> _search;
	QPushButton *_customButton = nullptr;
	int _itemWidgetType = 0;
	MoreWidget *_moreWidget = nullptr;
	LabelListItem *_labelItem = nullptr;
	LabelListItem *_identifyItem = nullptr;
	HelpWidget *_helpWidget = nullptr;

};

} // namespace Dialog
