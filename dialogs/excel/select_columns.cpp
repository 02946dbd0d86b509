/*
 * Lets the user tick columns of a sheet and passes the ticked indexes to a callback. The grid
 * widget keeps one flag per column name and builds check boxes just for the columns that match the
 * search, so a tick outlives filtering. The dialog reaches the grid through closures over a weak
 * pointer, and a tick, a search or a Select All click ends in the same two refreshes, of the
 * three-state box and of OK. Layout runs one way: the width decides the wrapping, the wrapping the
 * grid height, and that height, clamped, the dialog size.
 */
#include "dialogs/excel/select_columns.h"

#include "dialogs/dialog_title.h"
#include "lang/lang_instance.h"
#include "styles/style_Dialog.h"
#include "ui/plain_text.h"
#include "ui/rp_widget.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/checkbox.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/scroll_area.h"
#include "widgets_extra/search_line_edit.h"

#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>

#include <algorithm>

namespace Dialog {
namespace {

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

// (whole - part) / 2, or 0 when that leaves less than two pixels.
[[nodiscard]] int Centered(int whole, int part) {
	// A part larger than the whole leaves a negative rest and also gives 0, so it starts at the
	// left or top edge instead of outside. With 100 and 61 the rest is 39 and the result 19.
	const auto free = whole - part;
	return (free < 2) ? 0 : (free / 2);
}

} // namespace

// The check boxes of the shown columns, flowing into rows that wrap.
class ColumnsGridWidget final : public Ui::RpWidget {
public:
	// The flags take their size from the member _names, not from the moved-from parameter. Members
	// are set up in declaration order, so _names has to stay declared before _checked.
	ColumnsGridWidget(
		QWidget *parent,
		std::vector<QString> names,
		int availableWidth)
	: RpWidget(parent)
	, _names(std::move(names))
	, _checked(_names.size(), false)
	, _availableWidth(availableWidth)
	, _emptyIcon(new Ui::IconButton(this, st::selectColumns.emptyIcon))
	, _emptyText(new Ui::Label(
		this,
		Text(lng_import_data_column_setting_no_discover_tips),
		st::selectColumns.emptyLabel)) {
		_emptyIcon->setPointerCursor(false);
		_emptyIcon->hide();
		_emptyText->hide();
	}

	// Adds ticks and removes none; indexes outside the names are dropped. It writes flags only, so
	// it has to run before applyFilter() builds the boxes from them.
	void setInitial(const std::vector<int> &indexes) {
		for (const auto index : indexes) {
			if (index >= 0 && index < int(_names.size())) {
				_checked[index] = true;
			}
		}
	}
	void setChangeCallback(std::function<void()> callback) {
		_changed = std::move(callback);
	}

	[[nodiscard]] int availableWidth() const {
		return _availableWidth;
	}
	// Stores the width only. The boxes keep their old wrapping until rebuildVisibleItems() runs.
	void setAvailableWidth(int width) {
		_availableWidth = width;
	}

	// The indexes come in rising order and include ticked columns that the search hides at the
	// moment.
	[[nodiscard]] std::vector<int> checkedColumns() const {
		auto result = std::vector<int>();
		for (auto i = 0; i != int(_checked.size()); ++i) {
			if (_checked[i]) {
				result.push_back(i);
			}
		}
		return result;
	}
	[[nodiscard]] int checkedCount() const {
		return int(std::count(_checked.begin(), _checked.end(), true));
	}
	// Together with visibleCount() this decides between the three states of Select All, which
	// speaks of the shown columns only.
	[[nodiscard]] int visibleCheckedCount() const {
		return int(std::count_if(_visible.begin(), _visible.end(), [&](int i) {
			return bool(_checked[i]);
		}));
	}
	[[nodiscard]] int visibleCount() const {
		return int(_visible.size());
	}
	// Columns hidden by the search keep their flags. The method does not call _changed itself, so
	// the caller refreshes Select All and OK afterwards.
	void setVisibleChecked(bool checked) {
		for (const auto index : _visible) {
			_checked[index] = checked;
		}
		for (const auto &box : _boxes) {
			box->setChecked(checked);
		}
	}

	[[nodiscard]] std::vector<Ui::CheckBox*> shownBoxes() const {
		auto result = std::vector<Ui::CheckBox*>();
		for (const auto &box : _boxes) {
			result.push_back(box.data());
		}
		return result;
	}
	[[nodiscard]] Ui::Label *emptyText() const {
		return _emptyText.data();
	}
	[[nodiscard]] Ui::IconButton *emptyIcon() const {
		return _emptyIcon.data();
	}

	// Blank text matches each column. _noMatch needs a real search text, so a sheet without
	// columns does not show the nothing-found picture. The first call comes from prepare() before
	// a callback is set, hence the test of _changed.
	void applyFilter(const QString &text) {
		_visible.clear();
		const auto trimmed = text.trimmed();
		for (auto i = 0; i != int(_names.size()); ++i) {
			if (trimmed.isEmpty()
				|| _names[i].contains(trimmed, Qt::CaseInsensitive)) {
				_visible.push_back(i);
			}
		}
		_noMatch = !trimmed.isEmpty() && _visible.empty();
		rebuildVisibleItems();
		if (_changed) {
			_changed();
		}
	}

	void rebuildVisibleItems() {
		// The old boxes can go without a look at their state: a click has already written the
		// flag, and the new boxes are ticked from the flags.
		for (auto &box : _boxes) {
			box.destroy();
		}
		_boxes.clear();
		const auto &st = st::selectColumns;
		const auto padding = st.gridPadding;
		const auto available = std::max(_availableWidth - 2 * padding, 0);
		const auto gap = st.gridSpacing;
		const auto rowGap = st.gridRowSpacing;
		// A box may take at least a third of the row less two gaps. With 620 available and a gap
		// of 10 this is (620 - 20) / 3 = 200.
		const auto minimum = (available - 2 * gap < 3)
			? 0
			: ((available - 2 * gap) / 3);
		const auto rowWidth = std::max(available, minimum);
		const auto rtl = style::RightToLeft();

		auto row = 0;
		auto position = 0;
		auto x = 0;
		auto tallest = 0;
		auto accumulated = 0;
		for (const auto index : _visible) {
			auto box = object_ptr<Ui::CheckBox>(new Ui::CheckBox(
				_names[index],
				this,
				st.columnCheckBox));
			const auto raw = box.data();
			const auto used = (position > 0) ? (position * gap) : 0;
			// The box gets the rest of the row, or the minimum if the rest is smaller. In the
			// second case it may be too wide for this row, which the wrap test below finds out.
			raw->setMaximumWidth(std::max(minimum, available - x - used));
			raw->setChecked(_checked[index]);
			// The subscription lives as long as the box and holds the column index by value. The
			// callback must not rebuild the grid, as that would destroy the box whose click is
			// being handled.
			raw->clickedEvent(
			) | rpl::start_with_next([=, this](bool checked) {
				_checked[index] = checked;
				if (_changed) {
					_changed();
				}
			}, raw->lifetime());
			// With 620 available, a gap of 10 and boxes of 300 and 150 already placed, a third box
			// of 180 needs 450 + 180 + 20 = 650 and starts a new row. The test of position keeps a
			// wide first box from leaving an empty row behind.
			if (position > 0 && x + raw->width() + position * gap > available) {
				++row;
				accumulated += tallest;
				raw->setMaximumWidth(rowWidth);
				x = 0;
				position = 0;
				tallest = 0;
			}
			const auto left = padding + x + position * gap;
			// In a right-to-left layout the same offset is measured from the right edge.
			raw->move(
				rtl ? (_availableWidth - left - raw->width()) : left,
				padding + accumulated + row * rowGap);
			raw->show();
			x += raw->width();
			tallest = std::max(tallest, raw->height());
			++position;
			_boxes.push_back(std::move(box));
		}
		// accumulated holds the finished rows only, so the tallest box of the last row is added
		// here. The floor keeps the frame at its normal size when few boxes are shown.
		const auto height = _visible.empty()
			? st.areaSize.height()
			: std::max(
				st.areaSize.height(),
				accumulated + 2 * padding + tallest + row * rowGap);
		resize(_availableWidth, height);
		// Called directly as well, because a resize to the same size sends no resize event and the
		// empty state may still have changed.
		updateEmptyState();
	}

	void updateEmptyState() {
		_emptyIcon->setVisible(_noMatch);
		_emptyText->setVisible(_noMatch);
		if (!_noMatch) {
			return;
		}
		const auto skip = st::selectColumns.emptySkip;
		// Icon and text are centred as one block, so the top is worked out from both heights and
		// the skip between them.
		const auto pair = _emptyIcon->height() + skip + _emptyText->height();
		const auto top = Centered(height(), pair);
		_emptyIcon->move(Centered(width(), _emptyIcon->width()), top);
		_emptyText->move(
			Centered(width(), _emptyText->width()),
			top + _emptyIcon->height() + skip);
	}

protected:
	void resizeEvent(QResizeEvent *e) override {
		RpWidget::resizeEvent(e);
		updateEmptyState();
	}

	void paintEvent(QPaintEvent *e) override {
		Q_UNUSED(e);
		const auto &st = st::selectColumns;
		auto p = QPainter(this);
		p.setRenderHint(QPainter::Antialiasing);
		auto area = QRectF(rect());
		if (const auto viewport = parentWidget()) {
			// Only the part now in view, so that the frame stays still
			// while the boxes scroll inside it.
			if (height() > viewport->height()) {
				// Scrolled down by 30, the grid has y() = -30, and the visible part starts at 30
				// in its own coordinates.
				area = QRectF(0, -y(), width(), viewport->height());
			}
		}
		p.setPen(QPen(st.gridFg->c, 1.));
		p.setBrush(Qt::NoBrush);
		const auto radius = double(st.gridRadius);
		// The half pixel inset puts the middle of the one pixel line on a pixel and keeps the
		// whole line inside the area.
		p.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
	}

private:
	std::vector<QString> _names;
	std::vector<bool> _checked;
	std::vector<int> _visible;
	std::vector<object_ptr<Ui::CheckBox>> _boxes;
	int _availableWidth = 0;
	bool _noMatch = false;
	std::function<void()> _changed;
	object_ptr<Ui::IconButton> _emptyIcon;
	object_ptr<Ui::Label> _emptyText;

};

// Creates the two buttons only. The search field, Select All, the scroll area and the grid come in
// prepare(), and their getters return null until then.
SelectColumns::SelectColumns(
	std::vector<QString> names,
	int sheet,
	std::vector<int> checked,
	Done done,
	QWidget *parent)
: Content(parent)
, _names(std::move(names))
, _sheet(sheet)
, _initial(std::move(checked))
, _done(std::move(done)) {
	const auto &st = st::selectColumns;
	_confirm = new Ui::PushButton(Text(lng_sure), this, st.confirmButton);
	_cancel = new Ui::PushButton(Text(lng_cancel), this, st.cancelButton);
}

SelectColumns::~SelectColumns() = default;

QWidget *SelectColumns::grid() const {
	return _grid.data();
}

Ui::Label *SelectColumns::emptyText() const {
	// _grid is a guarded pointer: it is null before prepare() and again once the scroll area has
	// deleted the grid.
	return _grid ? _grid->emptyText() : nullptr;
}

Ui::IconButton *SelectColumns::emptyIcon() const {
	return _grid ? _grid->emptyIcon() : nullptr;
}

std::vector<Ui::CheckBox*> SelectColumns::shownBoxes() const {
	return _grid ? _grid->shownBoxes() : std::vector<Ui::CheckBox*>();
}

std::vector<int> SelectColumns::checkedColumns() const {
	return _checkedColumns ? _checkedColumns() : std::vector<int>();
}

void SelectColumns::filterColumns(const QString &text) {
	if (_filterColumns) {
		_filterColumns(text);
	}
}

void SelectColumns::prepare() {
	const auto &st = st::selectColumns;
	setTitle(object_ptr<Title>(new SelectColumnsTitle(
		Text(lng_import_data_column_setting_title),
		Text(lng_import_data_column_setting_subtitle),
		this)));

	_selectAll = new QCheckBox(Text(lng_select_all), this);
	_selectAll->setTristate(true);
	_selectAll->setFont(st::selectData.allBoxFont->font);
	_selectAll->setCursor(Qt::PointingHandCursor);
	const auto &values = st::selectData.allBoxValues;
	Ui::SetStyleSheet(_selectAll, QStringLiteral(
		"QCheckBox {\n    min-height: %1px;\n    color: #1F2124;\n"
		"    background: #FFFFFF;\n    border: none;\n    spacing: %2px;\n}\n"
		"QCheckBox::indicator {\n    width: %3px;\n    height: %4px;\n}\n"
	).arg(values[0]).arg(values[1]).arg(values[2]).arg(values[3]));

	_search = new Ui::SearchLineEdit(this, st.searchEdit);
	_search->setPlaceholderText(
		Text(lng_import_data_column_setting_search_tips));

	// Created without a parent, since the scroll area takes it over below. The ticks are set
	// before the first filter run, which builds the boxes from them.
	const auto grid = new ColumnsGridWidget(
		nullptr,
		_names,
		currentColumnAreaWidth());
	grid->setInitial(_initial);
	grid->applyFilter(QString());
	_grid = grid;

	// The closures may be called after the grid is gone. They then answer with an empty list or 0
	// and do nothing for the setters.
	const auto weak = QPointer<ColumnsGridWidget>(grid);
	_checkedColumns = [=] {
		return weak ? weak->checkedColumns() : std::vector<int>();
	};
	_checkedCount = [=] { return weak ? weak->checkedCount() : 0; };
	_visibleCheckedCount = [=] {
		return weak ? weak->visibleCheckedCount() : 0;
	};
	_visibleCount = [=] { return weak ? weak->visibleCount() : 0; };
	_setVisibleChecked = [=](bool checked) {
		if (weak) {
			weak->setVisibleChecked(checked);
		}
	};
	_filterColumns = [=](const QString &text) {
		if (weak) {
			weak->applyFilter(text);
		}
	};
	// Set after the first applyFilter(), so building the initial boxes does not refresh a dialog
	// that is still half made.
	grid->setChangeCallback([=, this] {
		updateSelectAllState();
		updateOkButtonState();
	});

	_scroll = new Ui::ScrollArea(this, st::defaultDialogScroll, true);
	_scroll->setOwnedWidget(object_ptr<ColumnsGridWidget>(grid));

	QObject::connect(_selectAll, &QCheckBox::clicked, this, [=, this] {
		// The state Qt has just given the box is ignored. With 3 of 5 shown columns ticked the
		// click ticks the other two, with 5 of 5 it clears them, and updateSelectAllState() then
		// writes the true state.
		const auto shown = _visibleCount();
		_setVisibleChecked(shown > 0 && _visibleCheckedCount() < shown);
		updateSelectAllState();
		updateOkButtonState();
	});
	_search->txtChangedEvent(
	) | rpl::start_with_next([=, this](const QString &text) {
		_filterColumns(text);
		updateSelectAllState();
		updateOkButtonState();
		updateScrollAreaLayout();
	}, lifetime());

	addButton(object_ptr<Ui::AbstractButton>(_confirm.data()), [=, this] {
		// What the callback needs is copied out before closeDialog(), so nothing is read from the
		// dialog after it has been told to close.
		const auto done = _done;
		const auto sheet = _sheet;
		const auto columns = checkedColumns();
		closeDialog();
		if (done) {
			done(sheet, columns);
		}
	});
	addButton(
		object_ptr<Ui::AbstractButton>(_cancel),
		[=, this] { closeDialog(); });
	setButtonMargins(st.buttonMargins);

	// The top row comes first, because the scroll area is placed below the taller of the search
	// field and Select All.
	updateTopRowLayout();
	updateSelectAllState();
	updateOkButtonState();
	updateScrollAreaLayout();
}

int SelectColumns::currentColumnAreaWidth() const {
	const auto &padding = st::selectColumns.areaPadding;
	return std::max(width() - padding.left() - padding.right(), 0);
}

void SelectColumns::resizeEvent(QResizeEvent *e) {
	Content::resizeEvent(e);
	// A resize event may arrive before prepare() has made the widgets; both layout methods then
	// return at once.
	updateTopRowLayout();
	updateScrollAreaLayout();
}

void SelectColumns::updateTopRowLayout() {
	if (!_selectAll || !_search) {
		return;
	}
	const auto &st = st::selectColumns;
	const auto padding = st.gridPadding;
	// Its natural size, with room for the fraction of a pixel by which the
	// text may be wider than the whole pixels the hint counts.
	_selectAll->adjustSize();
	_selectAll->resize(
		_selectAll->width() + style::ConvertScale(2),
		_selectAll->height());
	_search->setFixedSize(st.searchWidth, st.searchHeight);
	const auto rtl = style::RightToLeft();
	const auto searchLeft = width() - padding - _search->width();
	_search->move(rtl ? padding : searchLeft, st.searchTop);
	const auto row = std::max(_search->height(), _selectAll->height());
	const auto allLeft = rtl
		? (width() - padding - _selectAll->width())
		: padding;
	_selectAll->move(
		allLeft,
		st.searchTop + (row - _selectAll->height()) / 2);
}

void SelectColumns::updateSelectAllState() {
	if (!_selectAll) {
		return;
	}
	const auto blocker = QSignalBlocker(_selectAll);
	_selectAll->setText(Text(lng_select_all));
	const auto shown = _visibleCount ? _visibleCount() : 0;
	if (shown < 1) {
		_selectAll->setEnabled(false);
		_selectAll->setCheckState(Qt::Unchecked);
	} else {
		const auto checked = _visibleCheckedCount();
		_selectAll->setEnabled(true);
		_selectAll->setCheckState((checked == 0)
			? Qt::Unchecked
			: (checked == shown)
			? Qt::Checked
			: Qt::PartiallyChecked);
	}
	updateTopRowLayout();
}

void SelectColumns::updateOkButtonState() {
	if (_confirm) {
		// Counts ticks hidden by the search as well, so a search that shows no ticked column does
		// not block OK.
		_confirm->setDisabled(!_checkedCount || _checkedCount() < 1);
	}
}

void SelectColumns::updateScrollAreaLayout() {
	if (!_grid || !_scroll || !_search || !_selectAll) {
		return;
	}
	const auto &st = st::selectColumns;
	// The grid is wrapped again only for a new width, and before its height is read, because the
	// height follows from the wrapping.
	if (currentColumnAreaWidth() != _grid->availableWidth()) {
		_grid->setAvailableWidth(currentColumnAreaWidth());
		_grid->rebuildVisibleItems();
	}
	const auto height = std::clamp(
		_grid->height(),
		st.areaSize.height(),
		st.fullAreaSize.height());
	updateContentSize(height);
	const auto top = st.searchTop
		+ std::max(_search->height(), _selectAll->height())
		+ st.topRowSkip;
	const auto left = st.areaPadding.left();
	_scroll->setGeometry(
		style::RightToLeft() ? (width() - left - _grid->width()) : left,
		top,
		_grid->width(),
		height);
}

void SelectColumns::updateContentSize(int areaHeight) {
	const auto &st = st::selectColumns;
	// The dialog grows by as much as the area outgrows its normal height. If the dialog is 400
	// high with an area of 200, an area of 260 asks for 460, up to the full size.
	const auto height = std::clamp(
		st.size.height() + areaHeight - st.areaSize.height(),
		st.size.height(),
		st.fullSize.height());
	const auto size = QSize(st.size.width(), height);
	if (size != _lastSize) {
		// Stored before setSize(), so that a resize event which leads back here with the same
		// height finds an equal size and stops.
		_lastSize = size;
		setSize(size);
	}
}

} // namespace Dialog
