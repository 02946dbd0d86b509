// The preview pages of the print preview: page count, range fields,
// navigation, the preview scene and the left panel.
#include "dialogs/print_preview.h"

#include "Data/data_excel_selected.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "dialogs/print_rules.h"
#include "lang/lang_instance.h"
#include "styles/style_Dialog.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QRegExp>
#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegExpValidator>
#include <QtWidgets/QLabel>

#include <algorithm>

namespace Dialog {
namespace {

// Preview pages render at 8 scene units per millimetre.
constexpr auto kPreviewUnitsPerMm = 8;
// In milliseconds. Starting a running timer begins its wait again, so fast typing puts the timeout
// off until the keys rest this long.
constexpr auto kRefreshDelay = 120;

[[nodiscard]] int Scaled(int value) {
	return style::ConvertScale(value);
}

// The change signal is held back, so a correction made inside rangeTyped does not call rangeTyped
// again.
void SetTextSilently(QLineEdit *field, const QString &text) {
	const auto blocker = QSignalBlocker(field);
	field->setText(text);
}

} // namespace

// Besides answering, this rebuilds the list that setSerialNoIndex and stepPage write through. The
// pointers are borrowed from the scene the items came from, so the list must be built again when
// another scene takes over.
bool PrintPreview::isExistSerialNo(const QList<QGraphicsItem*> &items) {
	_serialNumberElements.clear();
	for (const auto item : items) {
		const auto element = dynamic_cast<Graphics::Item::Excel*>(
			Graphics::Item::CovertBaseItem(item));
		if (element && element->isMatchSerialNumber()) {
			_serialNumberElements.push_back(element);
		}
	}
	return !_serialNumberElements.isEmpty();
}

// The index counts from 0 while pages count from 1: page 4 is painted with index 3.
void PrintPreview::setSerialNoIndex(int index) {
	for (const auto element : _serialNumberElements) {
		element->serialNoIndex = index;
		element->updateSerialNumberText();
	}
}

bool PrintPreview::customSelected() const {
	return _custom->isChecked();
}

// A label with neither several rows nor serial numbers ignores the radio button and stays on the
// plain page count.
bool PrintPreview::useCustomPreviewRange() const {
	return (_hasRows || _hasSerialNumbers) && customSelected();
}

void PrintPreview::schedulePreviewRefresh() {
	_refreshTimer->start(kRefreshDelay);
}

// The custom index counts from 1 inside the range: with From at 3 and the index at 2, the page is
// 2 + 3 - 1 = 4.
int PrintPreview::shownPage() const {
	return useCustomPreviewRange()
		? (_customPreviewIndex + _from->text().toInt() - 1)
		: _currentPreviewPage;
}

QString PrintPreview::pageCounterText() const {
	return _pageCounter->text();
}

// The fields and buttons get their first values before the signals are connected; otherwise
// filling the fields would run rangeTyped, which selects Custom.
void PrintPreview::printInitialize() {
	for (const auto field : { _from, _to }) {
		field->setAlignment(Qt::AlignCenter);
		field->setValidator(new QRegExpValidator(QRegExp("[0-9]+$"), field));
	}
	auto items = _scene->itemList(false);
	std::reverse(items.begin(), items.end());
	_hasSerialNumbers = isExistSerialNo(items);

	const auto document = _scene->excelDoc();
	const auto selection = _scene->excelSelected();
	// Rows come before serial numbers: a label with both takes its page count from the selected
	// rows. A single selected row gives one page and leaves _hasRows false.
	if (document && selection && _scene->excelTextItemsCount() > 0) {
		_excelDocument = document;
		_excelSelection = selection;
		_pageCount = std::max(int(selection->rowSelected().size()), 1);
		_hasRows = (_pageCount > 1);
		_all->setChecked(true);
		_from->setText("1");
		_to->setText(QString::number(_pageCount));
		_currentPreviewPage = _scene->selectExcelRowIndex() + 1;
	} else if (_hasSerialNumbers) {
		// Serial numbers bring no row count, so a fixed one stands in, and the range starts as 1
		// to 5 with Custom checked.
		_pageCount = 999;
		_customPreviewIndex = 1;
		_custom->setChecked(true);
		_from->setText("1");
		_to->setText("5");
		_currentPreviewPage = 1;
	}
	const auto ranged = _hasRows || _hasSerialNumbers;
	// With serial numbers alone both buttons stay hidden, yet Custom remains checked, and that is
	// what makes useCustomPreviewRange true for such a label.
	_all->setVisible(_hasRows);
	_custom->setVisible(_hasRows);
	for (const auto widget : std::initializer_list<QWidget*>{
			_from, _to, _rangeDash, _pageCounter, _rangeCaption, _previous, _next }) {
		widget->setVisible(ranged);
	}
	_pageCounter->setText(QString("%1/%2").arg(_currentPreviewPage).arg(_pageCount));

	_previous->assignClickCallback([=, this] { stepPage(false); });
	_next->assignClickCallback([=, this] { stepPage(true); });
	connect(_all, &QRadioButton::clicked, this, [=, this] {
		_from->setText("1");
		_to->setText(QString::number(_pageCount));
		// This has to follow the two setText calls: a changed field runs rangeTyped, which checks
		// Custom, and the click on All would end with Custom selected.
		_all->setChecked(true);
		_currentPreviewPage = 1;
		_customPreviewIndex = 1;
		refreshPreviewView();
	});
	connect(_custom, &QRadioButton::clicked, this, [=, this] {
		// Choosing Custom starts from the full range, dropping numbers typed before.
		_from->setText("1");
		_to->setText(QString::number(_pageCount));
		_custom->setChecked(true);
		_customPreviewIndex = 1;
		refreshPreviewView();
	});
	connect(_from, &QLineEdit::textChanged, this, [=, this] { rangeTyped(true); });
	connect(_to, &QLineEdit::textChanged, this, [=, this] { rangeTyped(false); });
	_from->setFocusOutAction([=, this] { rangeLeft(true); });
	_to->setFocusOutAction([=, this] { rangeLeft(false); });

	_print->setDisabled(true);
	_printerName = connectedPrinterName();
	refreshPageView();
}

// Typing in either field selects Custom and goes back to the first page of the range. The picture
// is not renewed here but after the delay, or sooner when the field loses the focus.
void PrintPreview::rangeTyped(bool fromField) {
	{
		const auto blockAll = QSignalBlocker(_all);
		const auto blockCustom = QSignalBlocker(_custom);
		_custom->setChecked(true);
	}
	_customPreviewIndex = 1;
	const auto field = fromField ? _from : _to;
	// An empty field is left alone so that the user can clear it and type a new number; rangeLeft
	// fills it in later. From is checked against To, and To against the page count, so an empty To
	// also leaves From unchecked.
	if (!field->text().isEmpty() && !_to->text().isEmpty()) {
		const auto typed = field->text().toInt();
		const auto value = fromField
			? TypedFrom(typed, _to->text().toInt())
			: TypedTo(typed, _pageCount);
		SetTextSilently(field, QString::number(value));
	}
	schedulePreviewRefresh();
}

void PrintPreview::rangeLeft(bool fromField) {
	// The refresh at the end of this method makes a pending one needless.
	_refreshTimer->stop();
	if (fromField) {
		if (_from->text().isEmpty()) {
			// Filled without a signal; the setText below then signals just when the rule gives a
			// different number, and rangeTyped runs for it.
			SetTextSilently(_from, "1");
		}
		const auto range = FromLeft(_from->text(), _to->text());
		_from->setText(QString::number(range.from));
	} else {
		if (_to->text().isEmpty()) {
			SetTextSilently(_to, _from->text());
		}
		const auto range = ToLeft(_from->text(), _to->text(), _pageCount);
		_to->setText(QString::number(range.to));
	}
	refreshPreviewView();
}

// Positions count from 1: at 1 of 5 only Next shows, at 5 of 5 only Previous, and at 1 of 1
// neither.
void PrintPreview::updateNavigation(int position, int count) {
	_previous->setVisible(position > 1);
	_next->setVisible(position < count);
	_pageCounter->setText(QString("%1/%2").arg(position).arg(count));
}

void PrintPreview::stepPage(bool forward) {
	// These indexes are provisional: the next painting of the page sets them again from the page
	// number through setSerialNoIndex.
	if (_hasSerialNumbers) {
		for (const auto element : _serialNumberElements) {
			element->serialNoIndex = std::max(
				element->serialNoIndex + (forward ? 1 : -1),
				0);
			element->updateSerialNumberText();
		}
	}
	if (useCustomPreviewRange()) {
		if (!forward && _customPreviewIndex > 1) {
			--_customPreviewIndex;
		} else if (forward && _customPreviewIndex < _customPageCount) {
			++_customPreviewIndex;
		}
	} else {
		if (!forward && _currentPreviewPage > 1) {
			--_currentPreviewPage;
		} else if (forward && _currentPreviewPage < _pageCount) {
			++_currentPreviewPage;
		}
	}
	refreshPreviewView();
	if (useCustomPreviewRange()) {
		updateNavigation(_customPreviewIndex, _customPageCount);
	} else {
		updateNavigation(_currentPreviewPage, _pageCount);
	}
}

// Brings the page numbers, arrows and counter into line with the range, then marks the picture
// stale. Nothing is rendered here; paintEvent does that, so several calls before a repaint cost
// one rendering.
void PrintPreview::refreshPreviewView() {
	const auto ranged = _hasRows || _hasSerialNumbers;
	if (ranged && (_from->text().isEmpty() || _to->text().isEmpty())) {
		_previous->hide();
		_next->hide();
		update();
		return;
	}
	if (useCustomPreviewRange()) {
		const auto from = _from->text().toInt();
		const auto to = _to->text().toInt();
		// A range of 3 to 7 has 5 pages, and index 2 in it is page 4. A To below From counts as
		// one page, and an index left over from a longer range is pulled back to the last page.
		_customPageCount = (to >= from) ? (to - from + 1) : 1;
		_customPreviewIndex = std::min(_customPreviewIndex, _customPageCount);
		_currentPreviewPage = _customPreviewIndex + from - 1;
		updateNavigation(_customPreviewIndex, _customPageCount);
	} else {
		// The lower limit of 1 keeps the bounds of the clamp below in order. The custom index then
		// follows the current page.
		_customPageCount = std::max(_pageCount, 1);
		_currentPreviewPage = std::clamp(_currentPreviewPage, 1, _customPageCount);
		_customPreviewIndex = _currentPreviewPage;
		_previous->setVisible(_currentPreviewPage > 1);
		_next->setVisible(_currentPreviewPage < _pageCount);
		_pageCounter->setText(
			QString("%1/%2").arg(_currentPreviewPage).arg(_pageCount));
	}
	if (!ranged) {
		_previous->hide();
		_next->hide();
	}
	_pageCounter->setVisible(ranged);
	_previewDirty = true;
	update();
}

bool PrintPreview::labelHoldsSheet() const {
	return _scene->excelDoc()
		&& _scene->excelSelected()
		&& _scene->excelTextItemsCount() > 0;
}

nlohmann::json PrintPreview::labelDocument() {
	// _sceneRow counts from 1, the row passed here from 0.
	auto result = _scene->contentsJson(_sceneRow - 1, false);
	// The sheet the label shows is handed to the new scene as it is: it
	// is not read from its file again, and a sheet held in memory only
	// does not make the new scene offer a new binding.
	if (labelHoldsSheet() && result.is_object()) {
		// Erasing by key throws on JSON that is not an object, hence the check above.
		result.erase("excelPath");
	}
	return result;
}

void PrintPreview::shareLabelSheet(Graphics::Scene *scene) {
	if (labelHoldsSheet()) {
		scene->setExcelPreviewSourceData(
			_scene->excelDoc(),
			_scene->excelSelected(),
			false,
			false);
	}
}

void PrintPreview::initPreviewScene() {
	// Each painting calls this first, so an existing scene is kept with the row and sizes it
	// already has.
	if (_previewScene) {
		return;
	}
	const auto json = labelDocument();
	const auto source = _scene->Template();
	const auto stock = _scene->currentLabel();
	const auto header = std::make_shared<Graphics::Template>(
		stock.labelName,
		stock);
	// The new template was given just the name and the stock; rePaintImage reads the direction to
	// decide whether the page is turned.
	header->setPageDirect(source->getPageDirect());
	// Its codes settle at the printer's resolution, as they print, even
	// where the editor laid them out for another.
	const auto dots = CurrentPrinterDPI(_printer ? _printer->currentText() : QString())
		/ double(Graphics::Scene::kEditorDpi);
	_previewScene = std::make_shared<Graphics::Scene>(
		header,
		json,
		1.f,
		_sceneRow,
		_stockPicture,
		true,
		false,
		nullptr,
		false,
		false,
		dots);
	shareLabelSheet(_previewScene.get());
	_previewScene->setCurrentLabel(stock);
	_previewScene->setNeededAdaptiveContinousLabel(
		_scene->isNeededAdaptiveContinousLabel());
	// From here the list points at the preview scene's items, so stepping through pages changes
	// their serial numbers and no longer those of the editor's label.
	_hasSerialNumbers = isExistSerialNo(_previewScene->itemList(false));
	setLabelInfo();
}

// Fits a continuous label's length to its contents. The length is stored as the stock's width in
// either direction; for a turned page it is measured as the height.
void PrintPreview::applyAdaptiveLength(
		Graphics::Scene *scene,
		float ratio,
		bool turned) {
	if (!scene->isNeededAdaptiveContinousLabel()) {
		return;
	}
	const auto length = turned
		? scene->getAdaptiveLabelHeight(ratio, false)
		: scene->getAdaptiveLabelWidth(ratio, false);
	// This is a copy, so it must be set back on the scene. The template gets the same length
	// below, keeping its height, so that the two agree.
	auto stock = scene->currentLabel();
	stock.width = float(length);
	scene->setCurrentLabel(stock);
	const auto header = scene->Template();
	header->setSize(QSizeF(length, header->height()));
}

// The order matters: the row's texts and serial numbers come first, since the adaptive length is
// measured from the contents, then the length, then the codes are placed on the page, and last the
// pixel size is taken from the resulting stock.
QImage PrintPreview::rePaintImage(int page, bool fit) {
	initPreviewScene();
	const auto scene = _previewScene.get();
	const auto selection = scene->excelSelected();
	// The row is loaded when the page differs from the one the scene holds and lies within the
	// selected rows; page 4 loads row 3. Without a spreadsheet the pages differ by serial number
	// alone.
	if (selection
		&& page <= int(selection->rowSelected().size())
		&& page != _sceneRow) {
		scene->previewExcelText(page - 1);
		scene->update();
		setLabelInfo();
	}
	if (_hasSerialNumbers) {
		setSerialNoIndex(page - 1);
	}
	_sceneRow = page;
	const auto turned = (scene->Template()->getPageDirect() == 1);
	if (scene->isNeededAdaptiveContinousLabel()) {
		applyAdaptiveLength(scene, 1.f, turned);
		setLabelInfo();
	}
	placeOnPreviewPage();
	const auto stock = scene->currentLabel();
	// A stock of 40 by 30 mm becomes 320 by 240 pixels, or 240 by 320 when turned.
	auto size = QSize(
		int(stock.width * kPreviewUnitsPerMm),
		int(stock.height * kPreviewUnitsPerMm));
	if (turned) {
		size.transpose();
	}
	auto background = QImage();
	if (_stockPicture && !_stockPicture->isNull()) {
		// The stock picture is stretched to exactly the page's pixels, whatever its own
		// proportions.
		background = _stockPicture->toImage().scaled(
			size,
			Qt::IgnoreAspectRatio,
			Qt::FastTransformation);
	} else if (!size.isEmpty()) {
		background = QImage(size, QImage::Format_RGB32);
		background.fill(Qt::white);
	}
	auto image = scene->toImage(1.0, true, background, QSize());
	if (fit && !image.isNull()) {
		image = image.scaled(
			PreviewFitSize(image.size()),
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation);
	}
	return image;
}

// Paints the left panel and places the arrows and counter around the picture. The page is rendered
// again when marked stale or when its number changed; other repaints reuse the kept image.
void PrintPreview::paintEvent(QPaintEvent *e) {
	Content::paintEvent(e);
	auto p = QPainter(this);
	p.setRenderHints(QPainter::Antialiasing
		| QPainter::SmoothPixmapTransform
		| QPainter::TextAntialiasing);
	const auto &st = st::printPreview;
	if (_rangeFrame.isValid()) {
		p.setPen(QPen(QColor(234, 235, 239), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
		p.setBrush(Qt::NoBrush);
		p.drawRoundedRect(_rangeFrame, 4, 4);
	}
	const auto left = Scaled(360);
	const auto radius = Scaled(10);
	// Only the two left corners are round; the right edge is straight, where the settings begin.
	auto path = QPainterPath();
	path.moveTo(left, 0);
	path.lineTo(radius, 0);
	path.arcTo(QRectF(0, 0, 2 * radius, 2 * radius), 90, 90);
	path.lineTo(0, height() - radius);
	path.arcTo(QRectF(0, height() - 2 * radius, 2 * radius, 2 * radius), 180, 90);
	path.lineTo(left, height());
	path.closeSubpath();
	p.fillPath(path, st.leftBg->b);

	p.setFont(st.titleLabel.font->font);
	p.setPen(st.titleLabel.textFg->p);
	const auto title = QRect(Scaled(24), Scaled(24), left, Scaled(32));
	p.drawText(
		title,
		Qt::AlignLeft | Qt::AlignVCenter,
		p.fontMetrics().elidedText(
			Lang::details::Current(lng_print_preview),
			Qt::ElideRight,
			left));

	const auto page = shownPage();
	const auto ratio = style::DevicePixelRatio();
	if (_previewDirty || _paintedPage != page) {
		_previewImage = rePaintImage(page, true);
		_previewImage.setDevicePixelRatio(ratio);
		_previewDirty = false;
		_paintedPage = page;
	}
	_shownImage = _previewImage;
	if (_shownImage.isNull()) {
		return;
	}
	const auto logical = _shownImage.size() / ratio;
	// Multiplying before dividing keeps the whole-number scaling exact: at an interface scale of
	// 150%, a width of 200 becomes 200 * 150 / 100 = 300.
	const auto drawn = PreviewDrawnSize(logical) * Scaled(100) / 100;
	const auto top = Scaled(167);
	const auto wide = logical.width() > logical.height();
	// A wide picture starts at a fixed left edge and is centred in a band 180 high; a tall or
	// square one hangs from the top of the band, centred across the panel.
	const auto target = wide
		? QRect(Scaled(40), top + (Scaled(180) - drawn.height()) / 2, drawn.width(), drawn.height())
		: QRect((left - drawn.width()) / 2, top, drawn.width(), drawn.height());
	const auto ranged = _hasRows || _hasSerialNumbers;
	// While a range field is empty the picture is left out, as refreshPreviewView hides the arrows
	// then.
	if (!(ranged && (_from->text().isEmpty() || _to->text().isEmpty()))) {
		p.drawImage(target, _shownImage);
	}
	const auto middle = target.center().y();
	// The controls are moved while painting because the picture's place depends on the size of the
	// page just rendered.
	_previous->move(Scaled(40) - _previous->width() - Scaled(10), middle - _previous->height() / 2);
	_next->move(Scaled(330) - _next->width() + Scaled(10), middle - _next->height() / 2);
	// The counter's text changes width, as from 9/10 to 10/10, so it is resized before being
	// centred.
	_pageCounter->adjustSize();
	_pageCounter->move(
		target.center().x() - _pageCounter->width() / 2,
		target.bottom() + Scaled(40));
}

} // namespace Dialog
