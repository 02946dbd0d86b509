#include "dialogs/excel/select_columns.h"

#include "dialogs/dialog_title.h"
#include "lang/lang_instance.h"
#include "styles/style_Dialog.h"
#include "ui/widgets/push_button.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

namespace Dialog {
namespace {

constexpr auto kGridColumns = 3;

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

} // namespace

SelectColumns::SelectColumns(
	std::vector<QString> names,
	int sheet,
	std::vector<int> checked,
	Done done,
	QWidget *parent)
: Content(parent)
, _names(std::move(names))
, _sheet(sheet)
, _checked(_names.size(), false)
, _done(std::move(done)) {
	for (const auto column : checked) {
		if (column >= 0 && column < int(_names.size())) {
			_checked[column] = true;
		}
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
	_selectAll->setCursor(Qt::PointingHandCursor);
	_search = new QLineEdit(this);
	_search->setPlaceholderText(Text(lng_import_data_column_setting_search_tips));
	_search->setClearButtonEnabled(true);
	_scroll = new QScrollArea(this);
	_scroll->setFrameShape(QFrame::NoFrame);
	_scroll->setWidgetResizable(true);
	_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	_grid = new QWidget();
	new QGridLayout(_grid);
	_scroll->setWidget(_grid);
	_empty = new QLabel(Text(lng_import_data_column_setting_no_discover_tips), _scroll);
	_empty->setAlignment(Qt::AlignCenter);
	_empty->hide();

	QObject::connect(_selectAll, &QCheckBox::clicked, this, [=, this] {
		auto all = !_visible.empty();
		for (const auto column : _visible) {
			all = all && _checked[column];
		}
		const auto on = !_visible.empty() && !all;
		for (const auto column : _visible) {
			_checked[column] = on;
		}
		for (const auto box : _boxes) {
			const auto blocker = QSignalBlocker(box);
			box->setChecked(on);
		}
		updateSelectAllState();
		updateOkButtonState();
	});
	QObject::connect(_search, &QLineEdit::textChanged, this, [=, this](const QString &text) {
		filterColumns(text);
	});

	const auto confirm = new Ui::PushButton(Text(lng_sure), this, st.confirmButton);
	_confirm = confirm;
	addButton(object_ptr<Ui::AbstractButton>(confirm), [=, this] {
		const auto done = _done;
		const auto sheet = _sheet;
		const auto columns = checkedColumns();
		closeDialog();
		if (done) {
			done(sheet, columns);
		}
	});
	addButton(
		object_ptr<Ui::AbstractButton>(new Ui::PushButton(
			Text(lng_cancel),
			this,
			st.cancelButton)),
		[=, this] { closeDialog(); });
	setButtonMargins(st.buttonMargins);

	const auto size = st.size;
	const auto padding = st.areaPadding;
	const auto top = st.topRowHeight;
	_search->setGeometry(padding.left(), (top - st.searchHeight) / 2, st.searchWidth, st.searchHeight);
	_selectAll->adjustSize();
	_selectAll->move(
		size.width() - padding.right() - _selectAll->width(),
		(top - _selectAll->height()) / 2);
	_scroll->setGeometry(
		padding.left(),
		top + st.topRowSkip,
		size.width() - padding.left() - padding.right(),
		st.areaSize.height());
	_empty->setGeometry(_scroll->rect());
	filterColumns(QString());
	setSize(size.width(), top + st.topRowSkip + st.areaSize.height() + padding.bottom());
}

std::vector<QCheckBox*> SelectColumns::shownBoxes() const {
	return _boxes;
}

std::vector<int> SelectColumns::checkedColumns() const {
	auto result = std::vector<int>();
	for (auto i = 0; i != int(_checked.size()); ++i) {
		if (_checked[i]) {
			result.push_back(i);
		}
	}
	return result;
}

void SelectColumns::filterColumns(const QString &text) {
	const auto trimmed = text.trimmed();
	_visible.clear();
	for (auto i = 0; i != int(_names.size()); ++i) {
		if (trimmed.isEmpty()
			|| _names[i].contains(trimmed, Qt::CaseInsensitive)) {
			_visible.push_back(i);
		}
	}
	_empty->setVisible(!trimmed.isEmpty() && _visible.empty());
	rebuildVisibleItems();
	updateSelectAllState();
	updateOkButtonState();
}

void SelectColumns::rebuildVisibleItems() {
	for (const auto box : _boxes) {
		delete box;
	}
	_boxes.clear();
	const auto layout = static_cast<QGridLayout*>(_grid->layout());
	auto index = 0;
	for (const auto column : _visible) {
		const auto box = new QCheckBox(_names[column], _grid);
		box->setChecked(_checked[column]);
		box->setCursor(Qt::PointingHandCursor);
		QObject::connect(box, &QCheckBox::clicked, this, [=, this](bool on) {
			_checked[column] = on;
			updateSelectAllState();
			updateOkButtonState();
		});
		layout->addWidget(box, index / kGridColumns, index % kGridColumns, Qt::AlignLeft | Qt::AlignTop);
		_boxes.push_back(box);
		++index;
	}
	layout->setRowStretch(index / kGridColumns + 1, 1);
}

void SelectColumns::updateSelectAllState() {
	auto checked = 0;
	for (const auto column : _visible) {
		checked += _checked[column] ? 1 : 0;
	}
	const auto blocker = QSignalBlocker(_selectAll);
	_selectAll->setCheckState((checked == 0)
		? Qt::Unchecked
		: (checked == int(_visible.size()))
		? Qt::Checked
		: Qt::PartiallyChecked);
	_selectAll->setEnabled(!_visible.empty());
}

void SelectColumns::updateOkButtonState() {
	if (_confirm) {
		_confirm->setDisabled(checkedColumns().empty());
	}
}

} // namespace Dialog
