#include "dialogs/identify/show_multiple_result.h"

#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Data/data_import.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"
#include "base/logs.h"
#include "core/core_settings.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/dialog_tables.h"
#include "dialogs/dialog_title.h"
#include "dialogs/hover_event_table_widget.h"
#include "dialogs/identify/identify_images.h"
#include "lang/lang_instance.h"
#include "styles/style_Dialog.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/toast.h"
#include "window/dialog_host.h"
#include "ui/plain_tool_tip.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUuid>
#include <QtGui/QFontMetricsF>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

namespace Dialog {
namespace {

constexpr auto kRowHeight = 50;
constexpr auto kHeaderHeight = 46;
constexpr auto kCellMargin = 3;
constexpr int kColumnWidths[] = { 65, 115, 94, 355, 70 };
constexpr auto kToastDuration = 3000;

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

[[nodiscard]] QString ExportSuffix() {
	return QString(kIdentifyExportSuffix);
}

} // namespace

ShowMultipleResult::ShowMultipleResult(
	std::vector<BarcodeResult> results,
	QWidget *parent)
: Content(parent)
, _table(new HoverEventTableWidget(this))
, _next(new Ui::PushButton(
	Text(lng_identify_next_button),
	this,
	st::identifyImages.insertAllButton))
, _selectAll(new QCheckBox(this))
, _fileName(new QLineEdit(this))
, _counter(new Ui::PlainLabel(
	Text(lng_identify_multiple_result_select_label).arg(0).arg(0),
	this))
, _shadow(new QWidget(this))
, _tableFont(CurrentSettings().defaultFont()) {
	_tableFont.setPixelSize(style::ConvertScale(14));
	setShowResults(std::move(results));
}

void ShowMultipleResult::setShowResults(std::vector<BarcodeResult> results) {
	_results = std::move(results);
}

QString ShowMultipleResult::checkBarcodeFormat(int format) {
	switch (ClassifyFormat(format)) {
	case FormatClass::BarCode: return Text(lng_leftbar_barcode);
	case FormatClass::TwoDimensional: return Text(lng_leftbar_qrcode);
	case FormatClass::Nothing: return Text(lng_identify_no_content);
	case FormatClass::Unsupported: break;
	}
	return Text(lng_identify_wrong_content);
}

bool ShowMultipleResult::isWrongBarcodeFormat(int format) {
	const auto kind = ClassifyFormat(format);
	return kind == FormatClass::Nothing || kind == FormatClass::Unsupported;
}

void ShowMultipleResult::prepare() {
	const auto &st = st::identifyImages;
	setTitle(object_ptr<Title>(new IdentifySubTitle(
		Text(lng_identify_result_title),
		this,
		[=, this] { reBackLastWidget(); },
		nullptr)));
	setSize(st.multipleSize);

	_table->setFixedSize(st.tableSize);
	_table->setShowGrid(false);
	_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	_table->setSelectionMode(QAbstractItemView::NoSelection);
	_table->verticalHeader()->hide();
	Ui::SetStyleSheet(_table, FillIdentifyTableSheet(
		1,
		st::tableBorderColor->c.name(),
		4,
		_tableFont.pixelSize(),
		_tableFont.family(),
		st::themeFontColor->c.name()));
	Ui::SetStyleSheet(_table->verticalScrollBar(), FillIdentifyScrollSheet());
	_table->setColumnCount(5);
	_table->setHorizontalHeaderLabels({
		QString(),
		Text(lng_identify_table_column_title_1),
		Text(lng_identify_table_column_title_2),
		Text(lng_identify_table_column_title_3),
		Text(lng_identify_table_column_title_4),
	});
	const auto header = _table->horizontalHeader();
	auto headerFont = _tableFont;
	headerFont.setPixelSize(style::ConvertScale(12));
	Ui::SetStyleSheet(header, FillIdentifyHeaderSheet(
		st::comboBoxFontDisabledColor->c.name(),
		headerFont.pixelSize(),
		headerFont.family(),
		1,
		st::tableBorderColor->c.name()));
	header->setFixedHeight(style::ConvertScale(kHeaderHeight));
	header->setSectionResizeMode(QHeaderView::Fixed);
	header->setSectionsClickable(false);
	header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	if (const auto action = _table->horizontalHeaderItem(4)) {
		action->setTextAlignment(Qt::AlignCenter);
	}

	initTableData();

	_shadow->setFixedSize(st.headerSize);
	Ui::SetStyleSheet(_shadow, "background:#FFFFFF;");
	const auto effect = new QGraphicsDropShadowEffect(_shadow);
	effect->setBlurRadius(style::ConvertScale(8));
	effect->setOffset(st.headerValues[0], st.headerValues[1]);
	effect->setColor(QColor("#F0F0F0"));
	_shadow->setGraphicsEffect(effect);
	_shadow->move(0, _table->height() + 4 - 1);
	_shadow->raise();
	const auto rowHeight = (_table->rowCount() > 0)
		? _table->rowHeight(0)
		: style::ConvertScale(kRowHeight);
	_shadow->setVisible(_table->height()
		< _table->rowCount() * rowHeight + header->height());

	const auto layout = new QVBoxLayout(this);
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->addSpacing(style::ConvertScale(5));
	layout->addWidget(_table, 0, Qt::AlignHCenter);

	const auto bottom = new QVBoxLayout();
	bottom->addSpacing(style::ConvertScale(10));
	const auto first = new QHBoxLayout();
	first->addSpacing(st.headerValues[2]);
	_selectAll->setTristate(true);
	_selectAll->setCursor(Qt::PointingHandCursor);
	Ui::SetStyleSheet(_selectAll, FillIdentifyCheckSheet(
		st.checkValues[1],
		st.checkValues[0],
		st.checkSize.width(),
		st.checkSize.height()));
	first->addWidget(_selectAll, 0, Qt::AlignVCenter);
	auto counterFont = _tableFont;
	_counter->setFont(counterFont);
	Ui::SetStyleSheet(_counter, QStringLiteral("QLabel{color:%1;}").arg(
		st::themeFontColor->c.name()));
	first->addWidget(_counter, 0, Qt::AlignVCenter);
	first->addStretch();
	const auto nameLabel = new Ui::PlainLabel(
		Text(lng_identify_multiple_result_excel_name_label),
		this);
	first->addWidget(nameLabel, 0, Qt::AlignVCenter);
	_fileName->setFixedSize(st.countSize);
	Ui::SetStyleSheet(_fileName, FillIdentifyLineEditSheet(
		st.countBorderWidth,
		st.countBorderFg->c.name(),
		st.countRadius,
		st.countFont->font.pixelSize(),
		st.countFont->font.family()));
	first->addWidget(_fileName);
	first->addSpacing(st.headerValues[3] * 2);
	bottom->addLayout(first);
	bottom->addSpacing(style::ConvertScale(10));
	const auto line = new QWidget(this);
	line->setFixedSize(st.footerSize);
	line->setAttribute(Qt::WA_StyledBackground);
	Ui::SetStyleSheet(line, QStringLiteral("background:%1;").arg(
		st.footerFg->c.name()));
	bottom->addWidget(line);
	bottom->addSpacing(st.footerValues[0]);
	const auto second = new QHBoxLayout();
	second->addStretch();
	second->addWidget(_next);
	second->addSpacing(st.footerValues[1]);
	bottom->addLayout(second);
	layout->addLayout(bottom);

	const auto proposed = DataImport().renameHistoryFileName(
		Text(lng_identify_multiple_result_excel_name) + '.' + ExportSuffix());
	_fileName->setText(QFileInfo(proposed).completeBaseName());

	checkAllCheckBoxState();
	updateTableCheckedCount();
	connect(_selectAll, &QCheckBox::stateChanged, this, [=, this](int state) {
		onSelectAllChanged(state);
	});
	_next->assignClickCallback([=, this] { exportChecked(); });
}

void ShowMultipleResult::initTableData() {
	const auto &st = st::identifyImages;
	const auto count = int(_results.size());
	_table->setRowCount(count);
	for (auto column = 0; column != 5; ++column) {
		_table->setColumnWidth(column, style::ConvertScale(kColumnWidths[column]));
	}
	const auto rowHeight = style::ConvertScale(kRowHeight);
	const auto margin = style::ConvertScale(kCellMargin);
	const auto metrics = QFontMetricsF(_tableFont);
	for (auto row = 0; row != count; ++row) {
		const auto &result = _results[std::size_t(row)];
		const auto wrong = isWrongBarcodeFormat(result.format);
		_table->setRowHeight(row, rowHeight);
		const auto texts = std::array<QString, 3>{
			result.fileName,
			checkBarcodeFormat(result.format),
			wrong ? QString() : result.text,
		};
		for (auto i = 0; i != 3; ++i) {
			const auto column = i + 1;
			const auto width = style::ConvertScale(kColumnWidths[column]);
			const auto cell = new QWidget();
			cell->setContentsMargins(margin, margin, margin, margin);
			cell->setFixedSize(width, rowHeight);
			const auto label = new Ui::Label(cell, texts[i], st.cellLabel);
			label->setFont(_tableFont);
			label->setGeometry(
				margin,
				margin,
				width - 2 * margin,
				rowHeight - 2 * margin);
			label->setColor(!wrong
				? QColor("#1F2124")
				: (column == 2)
				? QColor("#D43030")
				: QColor("#53565A"));
			if (metrics.horizontalAdvance(texts[i]) > width) {
				label->setToolTip(Ui::PlainToolTip(texts[i]));
			}
			_table->setCellWidget(row, column, cell);
		}

		const auto checkCell = new QWidget();
		const auto checkLayout = new QHBoxLayout(checkCell);
		checkLayout->setContentsMargins(0, 0, 0, 0);
		checkLayout->setAlignment(Qt::AlignCenter);
		const auto box = new QCheckBox(checkCell);
		box->setCursor(Qt::PointingHandCursor);
		checkLayout->addWidget(box);
		box->blockSignals(true);
		if (wrong) {
			box->setChecked(false);
			box->setEnabled(false);
		} else {
			box->setChecked(row < kMaxChecked);
		}
		box->blockSignals(false);
		connect(box, &QCheckBox::toggled, this, [=, this](bool checked) {
			onRowChecked(box, checked);
		}, Qt::DirectConnection);
		_table->setCellWidget(row, 0, checkCell);

		const auto removeCell = new QWidget();
		removeCell->setFixedSize(
			style::ConvertScale(kColumnWidths[4]),
			rowHeight);
		const auto removeLayout = new QHBoxLayout(removeCell);
		removeLayout->setContentsMargins(0, 0, 0, 0);
		removeLayout->setAlignment(Qt::AlignCenter);
		const auto remove = new Ui::IconButton(
			removeCell,
			st.deleteButton,
			QString(),
			Qt::AlignRight,
			Ui::RadiusPosition::All);
		remove->setFixedSize(remove->calcSize());
		removeLayout->addWidget(remove);
		remove->assignClickCallback([=, this] { onRemove(remove); });
		_table->setCellWidget(row, 4, removeCell);
	}
}

QCheckBox *ShowMultipleResult::rowCheckBox(int row) const {
	const auto cell = _table->cellWidget(row, 0);
	return cell ? cell->findChild<QCheckBox*>() : nullptr;
}

QWidget *ShowMultipleResult::removeButton(int row) const {
	const auto cell = _table->cellWidget(row, 4);
	return cell ? cell->findChild<Ui::IconButton*>() : nullptr;
}

int ShowMultipleResult::getCheckedRowCount() const {
	auto result = 0;
	for (auto row = 0; row != _table->rowCount(); ++row) {
		const auto box = rowCheckBox(row);
		if (box && box->isChecked()) {
			++result;
		}
	}
	return result;
}

void ShowMultipleResult::updateTableCheckedCount() {
	_counter->setText(Text(lng_identify_multiple_result_select_label).arg(
		getCheckedRowCount()).arg(_table->rowCount()));
	_counter->adjustSize();
}

QString ShowMultipleResult::getCellText(int row, int column) const {
	const auto cell = _table ? _table->cellWidget(row, column) : nullptr;
	const auto label = cell ? cell->findChild<Ui::Label*>() : nullptr;
	return label ? label->text() : QString();
}

void ShowMultipleResult::checkAllCheckBoxState() {
	auto checked = 0;
	auto unchecked = 0;
	for (auto row = 0; row != _table->rowCount(); ++row) {
		const auto box = rowCheckBox(row);
		if (box && box->isChecked() && box->isEnabled()) {
			++checked;
		} else {
			++unchecked;
		}
	}
	const auto state = (checked >= kMaxChecked)
		? Qt::Checked
		: (checked > 0 && unchecked > 0)
		? Qt::PartiallyChecked
		: (checked > 0)
		? Qt::Checked
		: Qt::Unchecked;
	_selectAll->blockSignals(true);
	_selectAll->setCheckState(state);
	_selectAll->blockSignals(false);
}

void ShowMultipleResult::onRowChecked(QCheckBox *box, bool checked) {
	if (checked && getCheckedRowCount() > kMaxChecked) {
		box->blockSignals(true);
		box->setChecked(false);
		box->blockSignals(false);
		showToast(
			Text(lng_identify_checked_data_error).arg(kMaxChecked),
			Ui::Toast::Warning);
		return;
	}
	updateTableCheckedCount();
	checkAllCheckBoxState();
}

void ShowMultipleResult::onRemove(QWidget *button) {
	const auto cell = button->parentWidget();
	for (auto row = 0; row != _table->rowCount(); ++row) {
		if (_table->cellWidget(row, 4) == cell) {
			_table->removeRow(row);
			break;
		}
	}
	checkAllCheckBoxState();
	updateTableCheckedCount();
}

void ShowMultipleResult::onSelectAllChanged(int state) {
	auto check = false;
	if (state == Qt::PartiallyChecked) {
		_selectAll->blockSignals(true);
		_selectAll->setCheckState(Qt::Checked);
		_selectAll->blockSignals(false);
		check = true;
	} else if (state == Qt::Checked) {
		_selectAll->blockSignals(true);
		_selectAll->setCheckState(Qt::Unchecked);
		_selectAll->blockSignals(false);
	}
	const auto last = _table->rowCount() - 1;
	for (auto row = 0; row <= last; ++row) {
		const auto box = rowCheckBox(row);
		if (!box || !box->isEnabled()) {
			continue;
		}
		box->blockSignals(true);
		box->setChecked(check && row < kMaxChecked);
		box->blockSignals(false);
		if (row >= kMaxChecked
			&& row == last
			&& _selectAll->checkState() == Qt::Checked) {
			showToast(
				Text(lng_identify_checked_data_error).arg(kMaxChecked),
				Ui::Toast::Warning);
		}
	}
	updateTableCheckedCount();
	checkAllCheckBoxState();
}

void ShowMultipleResult::exportChecked() {
	auto rows = std::vector<std::vector<QString>>{ {
		Text(lng_identify_excel_column_title_1),
		Text(lng_identify_excel_column_title_2),
		Text(lng_identify_excel_column_title_3),
		Text(lng_identify_excel_column_title_4),
	} };
	for (auto row = 0; row != _table->rowCount(); ++row) {
		const auto box = rowCheckBox(row);
		if (box && box->isChecked()) {
			rows.push_back({
				QString::number(row + 1),
				getCellText(row, 1),
				getCellText(row, 2),
				getCellText(row, 3),
			});
		}
	}
	if (rows.size() < 2) {
		showToast(Text(lng_identify_export_excel_error), Ui::Toast::Warning);
		return;
	}
	exportExcel(std::move(rows), _fileName->text() + '.' + ExportSuffix());
}

std::shared_ptr<Data::DataExcelSelected> ShowMultipleResult::MakeSelection(
		const std::vector<std::vector<QString>> &rows) {
	auto result = std::make_shared<Data::DataExcelSelected>();
	result->firstRowAsHeader = true;
	result->selectedSheet = 0;
	result->verticalArrangement = 0;
	const auto count = rows.empty() ? 0 : int(rows.front().size());
	if (count < 2) {
		return result;
	}
	for (auto i = 0; i != count - 1; ++i) {
		result->columnTypes.push_back({});
	}
	auto seen = QStringList();
	for (const auto &row : rows) {
		const auto &text = (int(row.size()) > count - 2)
			? row[std::size_t(count - 2)]
			: QString();
		if (!text.isEmpty() && !seen.contains(text)) {
			seen.push_back(text);
		}
	}
	auto kinds = Data::DataExcelSelected::ColumnTypes();
	for (const auto &text : seen) {
		if (text == Text(lng_leftbar_qrcode)) {
			kinds.push_back({ { Core::GraphicsType::QrCode, 0 } });
		} else if (text == Text(lng_leftbar_barcode)) {
			kinds.push_back({ { Core::GraphicsType::BarCode, 0 } });
		}
	}
	result->columnTypes.push_back(kinds);
	result->setColSelected(count - 1);
	return result;
}

bool ShowMultipleResult::exportExcel(
		std::vector<std::vector<QString>> rows,
		QString fileName) {
	auto history = DataImport();
	auto folder = history.excelFolder();
	if (!folder.endsWith('/')) {
		folder += '/';
	}
	const auto displayPath = folder + fileName;
	const auto storedPath = folder
		+ QUuid::createUuid().toString(QUuid::Id128)
		+ '.'
		+ ExportSuffix();

	auto document = Data::DataExcelDocument(storedPath, true);
	auto sheet = Data::DataSheet();
	sheet.setSheetName(QStringLiteral("Sheet1"));
	sheet.setSheetData(rows);
	if (!document.createExcelFile({ &sheet })) {
		// Nothing written, nothing recorded: the user can try again.
		showToast(Text(lng_homepae_login_fail), Ui::Toast::Fail);
		return false;
	}
	const auto selection = MakeSelection(rows);

	Dialog::hideDialog();

	history.addHistoryFile(displayPath, storedPath, [=](const QString &name) {
		const auto scene = Graphics::CurrentScene();
		if (!scene) {
			LOG(("Identify Info: no open label to bind \"%1\" to.").arg(name));
			return;
		}
		scene->importExcel(name, storedPath, selection, nullptr, nullptr);
	}, false);
	return true;
}

void ShowMultipleResult::showToast(const QString &text, int icon) {
	Ui::Toast::showToast(
		this,
		text,
		Ui::Toast::IconType(icon),
		kToastDuration);
}

void ShowMultipleResult::reBackLastWidget() {
	IdentifyImages::Show();
}

HoverEventTableWidget *ShowMultipleResult::table() const {
	return _table.data();
}

QCheckBox *ShowMultipleResult::selectAll() const {
	return _selectAll.data();
}

Ui::PlainLabel *ShowMultipleResult::counter() const {
	return _counter.data();
}

QLineEdit *ShowMultipleResult::fileNameField() const {
	return _fileName.data();
}

QWidget *ShowMultipleResult::shadowBar() const {
	return _shadow.data();
}

Ui::PushButton *ShowMultipleResult::nextButton() const {
	return _next.data();
}

void ShowMultipleResultPage(const std::vector<BarcodeResult> &results) {
	Dialog::show(
		object_ptr<Content>(
			new ShowMultipleResult(results, Window::DialogWindow())),
		LayerOption::ReplaceShown);
}

} // namespace Dialog
