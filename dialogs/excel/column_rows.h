#pragma once

#include "Data/data_excel_selected.h"
#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "ui/widgets/plain_label.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QPushButton;

namespace Dialog {

class SelectColumnTypes;

// Kinds of the tags under a column's type field; All is the overflow tag.
enum class ButtonType {
	Text = 0,
	BarCode = 1,
	QrCode = 2,
	Rfid = 3,
	All = 4,
};

// How many tags of the given widths fit into the room, and how many are
// counted by a "+N" tag after them (0: no such tag).
struct TagPlacement {
	int placed = 0;
	int overflow = 0;
};
// Where a popup of the given size opens for an anchor, all in the same
// coordinates: under the anchor from its left edge, moved left to end
// inside the bounds, and above the anchor when there is no room below.
[[nodiscard]] QPoint PlacePopupInside(QRect anchor, QSize size, QRect bounds);

[[nodiscard]] TagPlacement LayoutColumnTags(
	const std::vector<int> &widths,
	int room,
	int spacing,
	const std::function<int(int count)> &overflowWidth);

// One chosen kind under a column's type field, with a close button.
class TextWithCloseButton final : public QWidget {
public:
	TextWithCloseButton(
		QWidget *parent,
		ButtonType kind,
		const QString &text,
		bool closable);

	[[nodiscard]] ButtonType kind() const {
		return _kind;
	}
	[[nodiscard]] QString text() const;
	[[nodiscard]] QPushButton *closeButton() const {
		return _close;
	}
	[[nodiscard]] rpl::producer<> closedEvent() const {
		return _closed.events();
	}

private:
	ButtonType _kind = ButtonType::Text;
	Ui::PlainLabel *_label = nullptr;
	QPushButton *_close = nullptr;
	rpl::event_stream<> _closed;

};

// One row of the column list: the column's check box, its type field with
// the kinds picker, and the tags of the chosen kinds.
class ColumnSelectionRow final : public QWidget {
public:
	using ColumnTypes = Data::DataExcelSelected::ColumnTypes;

	ColumnSelectionRow(
		QWidget *parent,
		int column,
		const QString &name,
		bool enabled,
		bool rfidEnabled);

	[[nodiscard]] int column() const {
		return _column;
	}
	[[nodiscard]] QCheckBox *checkBox() const {
		return _check;
	}
	[[nodiscard]] QPushButton *typeField() const {
		return _field;
	}
	[[nodiscard]] SelectColumnTypes *picker() const {
		return _picker;
	}
	[[nodiscard]] std::vector<TextWithCloseButton*> tags() const;
	[[nodiscard]] QWidget *disabledNotice() const {
		return _notice;
	}

	// Shows the column's state; signals of the check box blocked.
	void refresh(bool checked, const ColumnTypes &types);

	[[nodiscard]] rpl::producer<bool> checkClicks() const {
		return _checks.events();
	}
	[[nodiscard]] rpl::producer<int> tagClosed() const {
		return _tagClosed.events();
	}
	[[nodiscard]] rpl::lifetime &lifetime() {
		return _lifetime;
	}

private:
	void openPicker();

	int _column = 0;
	bool _enabled = false;
	ColumnTypes _types;
	QCheckBox *_check = nullptr;
	QPushButton *_field = nullptr;
	QWidget *_tagArea = nullptr;
	QWidget *_notice = nullptr;
	SelectColumnTypes *_picker = nullptr;
	rpl::event_stream<bool> _checks;
	rpl::event_stream<int> _tagClosed;
	rpl::lifetime _lifetime;

};

} // namespace Dialog
