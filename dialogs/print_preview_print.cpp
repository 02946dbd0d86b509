// The print preview's half of a print run: the print scene, the page
// image at printer resolution, the job of each page and the print record.
#include "dialogs/print_preview.h"

#include "Data/data_excel_document.h"
#include "Data/data_excel_network.h"
#include "Data/data_excel_selected.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_rfid.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "core/core_settings.h"
#include "dialogs/device_access.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/print_offset.h"
#include "dialogs/print_rules.h"
#include "lang/lang_instance.h"
#include "printing/usb_printer.h"
#include "ui/image/image_prepare.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/combo_box.h"
#include "util/text_util.h"
#include "widgets_extra/custom_double_spin_box.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtWidgets/QRadioButton>

#include <cmath>

namespace Dialog {
namespace {

[[nodiscard]] int RoundAway(double value) {
	return int(std::round(value));
}

// An ARGB32 image of the size, on the buffer's pixels when they fit; its
// pixels are left as they are.
[[nodiscard]] QImage CanvasBuffer(QImage &&buffer, QSize size) {
	auto result = (buffer.size() == size
		&& buffer.format() == QImage::Format_ARGB32
		&& buffer.isDetached())
		? std::move(buffer)
		: QImage(size, QImage::Format_ARGB32);
	result.setDevicePixelRatio(1.);
	return result;
}

// A white ARGB32 image of the size, on the buffer's pixels when they fit.
[[nodiscard]] QImage WhiteBuffer(QImage &&buffer, QSize size) {
	auto result = CanvasBuffer(std::move(buffer), size);
	result.fill(Qt::white);
	return result;
}

[[nodiscard]] QString DeviceName() {
	const auto info = PrinterManager()->connection().connectedPrinter();
	return QString::fromUtf8(
		info.deviceName,
		int(strnlen(info.deviceName, sizeof(info.deviceName))));
}

[[nodiscard]] QString ReportedLabelName() {
	return Ui::Platform::GetLabelType(PrinterManager()->connection().deviceInfo());
}

// Element kinds whose texts the record carries.
[[nodiscard]] bool RecordsText(int kind) {
	using Kind = Core::GraphicsType;
	switch (Kind(kind)) {
	case Kind::Text:
	case Kind::Address:
	case Kind::Time:
	case Kind::QrCode:
	case Kind::BarCode:
		return true;
	default:
		return false;
	}
}

} // namespace

void PrintPreview::preparePrint() {
	if (_loop->running()) {
		return;
	}
	if (_all->isChecked()) {
		_firstPage = 1;
		_lastPage = _pageCount;
	} else if (_custom->isChecked()) {
		_firstPage = _from->text().toInt();
		_lastPage = _to->text().toInt();
	} else {
		_firstPage = _lastPage = 1;
	}
	_firstPage = std::max(_firstPage, 1);
	_lastPage = std::max(_lastPage, _firstPage);
	initPrintScene();
	_prefetchedPage = 0;
	_prefetchedImage = QImage();
	auto setup = PrintLoop::Setup();
	setup.firstPage = _firstPage;
	setup.lastPage = _lastPage;
	setup.copies = std::max(int(_copies->value()), 1);
	setup.printModeShown = _printModeShown;
	setup.singlePrint = _printModeShown && (_printMode->currentIndex() == 1);
	_loop->preparePrint(setup);
	_record.totalJobs = _loop->totalJobs();
}

void PrintPreview::initPrintScene() {
	if (_printScene) {
		return;
	}
	const auto json = labelDocument();
	const auto source = _scene->Template();
	const auto stock = source->label();
	const auto header = std::make_shared<Graphics::Template>(
		stock.labelName,
		stock);
	header->setPageDirect(source->getPageDirect());
	const auto ratio = float(CurrentPrinterDPI(_printer->currentText()) / 203.);
	const auto background = (stock.printBackground != 0)
		? _stockPicture
		: nullptr;
	const auto ig = ReportedLabelName().contains("IG");
	_printScene = std::make_shared<Graphics::Scene>(
		header,
		json,
		ratio,
		_firstPage,
		background,
		false,
		true,
		nullptr,
		ig,
		false);
	shareLabelSheet(_printScene.get());
	_printScene->setCurrentLabel(_scene->currentLabel());
	_printScene->setNeededAdaptiveContinousLabel(
		_scene->isNeededAdaptiveContinousLabel());
	_hasSerialNumbers = isExistSerialNo(_printScene->itemList(false));
	_printScene->previewExcelText(_sceneRow - 1);
	_printScene->update();
	applyAdaptiveLength(_printScene.get(), ratio, false);
	fillRecordFromScene();
}

QImage PrintPreview::paintPrintImage(
		int page,
		float ratio,
		bool,
		double dotsPerMm) {
	const auto scene = _printScene.get();
	const auto selection = scene->excelSelected();
	if (selection && page <= int(selection->selectedRows.size())) {
		scene->previewExcelText(page - 1);
		scene->update();
	}
	if (_hasSerialNumbers) {
		setSerialNoIndex(page - 1);
	}
	applyAdaptiveLength(scene, ratio, false);
	_sceneRow = page;

	const auto stock = scene->currentLabel();
	const auto pageDirection = int(scene->Template()->getPageDirect());
	const auto requested = ContentSizeDots(
		stock.width,
		stock.height,
		stock.editLeft,
		stock.editTop,
		stock.editRight,
		stock.editBottom,
		dotsPerMm,
		pageDirection);
	auto image = scene->toImage(
		1.0,
		false,
		WhiteBuffer(std::move(_renderBuffer), requested),
		requested);
	if (stock.editTop != 0. || stock.editLeft != 0.) {
		auto whole = QSize(
			RoundAway(stock.width * dotsPerMm),
			RoundAway(stock.height * dotsPerMm));
		if (pageDirection == 1) {
			whole.transpose();
		}
		auto framed = QImage(whole, QImage::Format_ARGB32_Premultiplied);
		framed.fill(Qt::white);
		{
			auto p = QPainter(&framed);
			p.setRenderHint(QPainter::SmoothPixmapTransform);
			p.drawImage(
				QPoint(
					RoundAway(stock.editLeft * dotsPerMm),
					RoundAway(stock.editTop * dotsPerMm)),
				image);
		}
		image = std::move(framed);
	}
	const auto degrees = PageTurnDegrees(pageDirection, stock.direction);
	if (degrees != 0) {
		image = image.transformed(
			QTransform().rotate(degrees),
			Qt::FastTransformation);
	}
	auto result = Images::ConvertToGrayscaleInto(image, std::move(_grayBuffer));
	_renderBuffer = std::move(image);
	// The codes of the next page are encoded while this one prints.
	if (selection && page < _lastPage) {
		scene->prepareExcelText(page);
	}
	return result;
}

void PrintPreview::prefetchPage(int page) {
	if (!_printScene) {
		return;
	}
	const auto dotsPerMm = CurrentPrinterDots(_printer->currentText());
	const auto ratio = float(CurrentPrinterDPI(_printer->currentText()) / 203.0);
	_prefetchedPage = 0;
	_prefetchedImage = paintPrintImage(page, ratio, false, dotsPerMm);
	_prefetchedPage = page;
}

PrintJobOutcome PrintPreview::buildJob(int page, int index, int total) {
	(void)index;
	_record.totalJobs = total;
	const auto dotsPerMm = CurrentPrinterDots(_printer->currentText());
	const auto ratio = float(CurrentPrinterDPI(_printer->currentText()) / 203.0);
	// A page painted ahead is the page of this job only while the print
	// scene still shows its row.
	auto image = (_prefetchedPage == page)
		? std::move(_prefetchedImage)
		: paintPrintImage(page, ratio, false, dotsPerMm);
	_prefetchedPage = 0;
	_prefetchedImage = QImage();
	// The page's pixels are kept for the next page.
	const auto recycle = gsl::finally([&] {
		_grayBuffer = std::move(image);
	});
	const auto scene = _printScene.get();

	// Content the printer cannot take ends the run before its job.
	for (const auto item : scene->itemList(false)) {
		const auto code = dynamic_cast<Graphics::Item::BarCode*>(
			Graphics::Item::CovertBaseItem(item));
		if (!code || !code->isError()) {
			continue;
		}
		const auto selection = scene->excelSelected();
		auto message = QString();
		if (code->isMatchExcel() && selection) {
			const auto row = BarcodeErrorRow(
				page,
				selection->rowSelected(),
				selection->firstRowAsHeader);
			message = Lang::details::Current(lng_print_barcode_excel_error)
				.arg(code->excelTextColumn + 1)
				.arg(row)
				.arg(code->text());
		} else {
			message = Lang::details::Current(lng_print_barcode_error)
				.arg(code->text());
		}
		return PrintStop{ message, true, 0 };
	}

	const auto stock = scene->currentLabel();
	auto width = stock.width;
	auto height = stock.height;
	if (stock.direction == 1 || stock.direction == 3) {
		std::swap(width, height);
	}
	auto job = PrintJob();
	job.darkness = int(_darkness->value());
	job.labelType = LabelTypeFor(_labelTypeShown, _labelType->currentIndex());
	auto choice = CutChoice();
	choice.cutterShown = _cutterShown;
	choice.cutterIndex = _cutter->currentIndex();
	choice.manualCut = _manualCut;
	choice.printModeShown = _printModeShown;
	choice.printModeIndex = _printMode->currentIndex();
	job.cutOption = CutOptionFor(choice);
	job.singlePrint = (_cutterShown && job.cutOption == 4)
		|| (_printModeShown && _printMode->currentIndex() == 1);

	const auto deviceName = DeviceName();
	auto canvas = CanvasBuffer(
		std::move(_canvasBuffer),
		PrinterCanvasSize(deviceName, width, height, dotsPerMm));
	{
		auto target = QRect(QPoint(), image.size());
		const auto left = K57PageLeft(
			deviceName,
			stock.labelName,
			stock.height,
			dotsPerMm);
		if (left != 0) {
			target.moveTo(left, 0);
		}
		if (scene->Template()->getPageDirect() == 1) {
			const auto area = canvas.rect().intersected(target);
			PlacePageOnCanvas(
				canvas,
				area.topLeft(),
				image,
				QRect(QPoint(), area.size()));
		} else {
			PlacePageOnCanvas(canvas, target.topLeft(), image, image.rect());
		}
	}

	// A record is only left by a run whose first job is handed over.
	auto rfid = Ui::Platform::RfidData();
	const auto rfidItem = dynamic_cast<Graphics::Item::Rfid*>(scene->getRfidItem());
	if (rfidItem) {
		const auto text = rfidItem->text();
		const auto hex = (rfidItem->rfidDataType() == 1);
		const auto invalid = hex
			? Util::TextUtil::hasInvalidHex(text)
			: Util::TextUtil::hasInvalidAscii(text);
		if (invalid) {
			return PrintStop{
				Lang::details::Current(lng_print_preview_rfid_content_error),
				false,
				100,
			};
		}
		if (rfidItem->rfidStorageArea() == 1) {
			rfid.epcDataType = rfidItem->rfidDataType();
			rfid.epcData = text;
		} else {
			rfid.userDataType = rfidItem->rfidDataType();
			rfid.userData = text;
		}
	}
	if (!_recordSaved) {
		completeRecord();
		_recordSaved = true;
	}

	job.printerName = PrinterManager()->connection().isConnected()
		? QString()
		: _printer->currentText();
	const auto dx = int(_horizontalOffset * dotsPerMm);
	const auto dy = int(_verticalOffset * dotsPerMm);
	job.page = ShiftPageImage(canvas, dx, dy);
	// The next page paints on these pixels again once the job is gone.
	_canvasBuffer = std::move(canvas);
	job.hasRfid = (rfidItem != nullptr);
	job.rfid = std::move(rfid);
	const auto shown = _previewScene
		? _previewScene->currentLabel()
		: _scene->currentLabel();
	job.labelSize = QSize(int(shown.width), int(shown.height));
	return job;
}

void PrintPreview::fillRecordFromScene() {
	_record = PrintRecordConect();
	const auto stock = _scene->Template()->label();
	FillRecordStock(_record, RecordStock{
		stock.isCustom,
		stock.labelType,
		stock.labelName,
		stock.width,
		stock.height,
	});
	auto json = QString::fromStdString(_scene->contentsJson(0, true).dump());
	_record.labelJson = EncodeRecordJson(json);
	_record.excelFileFlag = 0;
	_record.excelFileId = -1;
	_record.printRangeStart = _record.printRangeEnd = 1;
	_record.templateName = _scene->Template()->templateName();
	_record.totalJobs = _loop->totalJobs();

	auto texts = QStringList();
	auto items = _printScene->itemList(false);
	std::reverse(items.begin(), items.end());
	for (const auto item : items) {
		const auto element = Graphics::Item::CovertBaseItem(item);
		if (element && RecordsText(element->type())) {
			texts.push_back(element->text());
		}
	}
	_record.elementTexts = texts.join('#');

	const auto document = _scene->excelDoc();
	if (document && _scene->excelTextItemsCount() > 0) {
		const auto path = document->path;
		const auto found = Data::DataExcelNetwork::instance()
			->getFileParamsFromDatabase(path);
		_record.printRangeStart = _firstPage;
		_record.printRangeEnd = _lastPage;
		if (!found) {
			_record.excelFilePath = path;
		} else {
			_record.excelFileFlag = 1;
			_record.excelFileId = found->rFileId;
			if (!found->rFileName.empty()) {
				json.replace(path, QString::fromStdString(found->rFileUrl));
				_record.labelJson = EncodeRecordJson(json);
			}
		}
	}
}

void PrintPreview::completeRecord() {
	auto picture = rePaintImage(_currentPreviewPage, false);
	picture.setDevicePixelRatio(style::DevicePixelRatio());
	const auto folder = CurrentSettings().userFolder();
	QDir().mkpath(folder);
	_record.previewImagePath = NewPreviewPicturePath(folder);
	// The record goes out whether the picture could be saved or not.
	picture.save(_record.previewImagePath, "PNG");
	PrintRecordSink::getInstance()->saveToUserPrintRecord(_record);
}

} // namespace Dialog
