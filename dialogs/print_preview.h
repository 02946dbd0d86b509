#pragma once

#include "dialogs/dialog_content.h"
#include "dialogs/print_loop.h"
#include "dialogs/print_page_work.h"
#include "dialogs/print_record.h"
#include "gsl/gsl"
#include "ui/widgets/plain_label.h"

#include <nlohmann/json.hpp>

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtWidgets/QGraphicsObject>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>

#include <deque>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

class QTimer;
class QGraphicsItem;
class QPixmap;

namespace Data {
class DataExcelDocument;
class DataExcelSelected;
} // namespace Data

namespace Graphics {
class Scene;
namespace Item {
class Base;
class Excel;
} // namespace Item
} // namespace Graphics

namespace Ui {
class ComboBox;
class CustomDoubleSpinBox;
class IconButton;
class PushButton;

// The print range's radio buttons.
class RadioButton final : public QRadioButton {
public:
	RadioButton(const QString &text, QWidget *parent);

	void initParams();

};

} // namespace Ui

namespace Dialog {

class Loading;
class OffsetSpinView;

// A number field with a lower and an upper bound (0: none); Return or
// Enter ends the editing.
class CopyLineEdit final : public QLineEdit {
public:
	explicit CopyLineEdit(QWidget *parent = nullptr);

	void setBounds(int lower, int upper);
	// Runs when the field loses the focus, before the bounds apply.
	void setFocusOutAction(std::function<void()> action);

protected:
	void keyPressEvent(QKeyEvent *e) override;
	void focusOutEvent(QFocusEvent *e) override;

private:
	std::function<void()> _focusOut;
	int _lower = 0;
	int _upper = 0;

};

// The print preview: one page of the label at a time on the left, the
// print settings on the right, and the print run of its Print button.
class PrintPreview final : public Content {
public:
	PrintPreview(gsl::not_null<Graphics::Scene*> scene, QWidget *parent = nullptr);
	~PrintPreview();

	// True while a preview exists.
	static bool isInitPrintView;

	void checkLabelTypeAndCutModeByPrinterName();
	void refreshPageView();
	void setCutterCombo();
	void saveCutterComboSelected();
	void clearLineEditFocus();
	void setLabelInfo();

	// Pages.
	[[nodiscard]] bool isExistSerialNo(const QList<QGraphicsItem*> &items);
	void setSerialNoIndex(int index);
	[[nodiscard]] bool useCustomPreviewRange() const;
	void schedulePreviewRefresh();
	void refreshPreviewView();
	[[nodiscard]] QImage rePaintImage(int page, bool fit);

	// How the painted scene becomes the page: framed in the label's
	// margins, turned.
	struct PageFinish {
		bool framed = false;
		QSize whole;
		QPoint at;
		int degrees = 0;
	};
	// Where the page goes on the printer's canvas.
	struct PagePlacement {
		QString deviceName;
		QSize canvas;
		int left = 0;
		bool turned = false;
		int dx = 0;
		int dy = 0;
		// The connected printer's head; no width without a printer.
		int headWidth = 0;
		int mouldType = 0;

		friend bool operator==(
			const PagePlacement &a,
			const PagePlacement &b) = default;
	};
	// What of the label a page's placement reads; a continuous label's
	// length changes with its row.
	struct PageLabel {
		float width = 0.f;
		float height = 0.f;
		int direction = 0;
		QString labelName;
	};
	// The pixels a page is made on, handed from page to page.
	struct PageBuffers {
		QImage render;
		// The render buffer was filled white after the page left it.
		bool renderWhite = false;
		QImage gray;
		QImage canvas;
	};
	// A page painted ahead, finished on the page worker, with what its
	// row holds that decides its job, read when it was painted.
	struct PreparedPage {
		int page = 0;
		PageBuffers buffers;
		QImage job;
		PageLabel label;
		PagePlacement placement;
		// The row cannot be printed: its job stops the run.
		std::optional<PrintStop> stop;
		bool hasRfid = false;
		Ui::Platform::RfidData rfid;
	};

	// The print loop.
	void preparePrint();
	void initPrintScene();
	// The codes that do not fit where the editor shows them at the
	// printer's resolution, or that reach past the label, are named
	// before anything prints; the user prints them as they come or not.
	void checkCodesAndPrint();
	// The pages the print range fields ask for.
	void setPrintRange();
	// The texts that name those codes, of every row the print takes,
	// as the last check found them; empty when all fit.
	[[nodiscard]] QStringList outgrownCodes() const {
		return _outgrown;
	}
	// The check goes through the rows of a book a slice at a time, the
	// window working between slices.
	[[nodiscard]] bool checkingCodes() const {
		return _checkingCodes;
	}
	// The check settles the codes without painting them; told to, it
	// paints each row as the print does, for a comparison.
	void setCheckPaints(bool paints) {
		_checkPaints = paints;
	}
	// The check remembers what a row's codes settled on, and takes it
	// for the next rows whose codes settle alike from the same state;
	// told not to, it settles every row (for a comparison).
	void setCheckRemembers(bool remembers) {
		_checkRemembers = remembers;
	}
	// Rows the last check settled (the others it took from memory).
	[[nodiscard]] int checkSettledRows() const {
		return _checkSettledRows;
	}
	// The print scene at the row of the page, painted at printer
	// resolution on the buffer, and what is left to do to its pixels.
	[[nodiscard]] QImage renderPrintImage(
		int page,
		float ratio,
		double dotsPerMm,
		PageBuffers &buffers,
		PageFinish &finish);
	[[nodiscard]] PageLabel printPageLabel() const;
	[[nodiscard]] PagePlacement pagePlacement(
		double dotsPerMm,
		const PageLabel &label) const;
	// Why the print scene's row cannot be printed, if it cannot, and its
	// RFID data.
	void readRowJob(int page, PreparedPage &prepared);
	// Waits for the page worker and keeps the pixels it worked on.
	void dropPrefetched();
	void recycle(PreparedPage &&prepared);
	[[nodiscard]] PageBuffers freeBuffers();
	// The job of one page, or why the run stops there.
	[[nodiscard]] PrintJobOutcome buildJob(int page, int index, int total);
	// Paints the pages of the jobs that follow while the printer takes
	// this one, as many as are let in flight.
	void prefetchPages(const std::vector<int> &pages);
	// Paints the page and gives its pixels to the page worker.
	void queuePage(int page);


	// The Print button's handler.
	void printClicked();

	// For the tests and the window.
	[[nodiscard]] int pageCount() const {
		return _pageCount;
	}
	[[nodiscard]] int currentPreviewPage() const {
		return _currentPreviewPage;
	}
	[[nodiscard]] int shownPage() const;
	[[nodiscard]] QString pageCounterText() const;
	[[nodiscard]] bool hasRows() const {
		return _hasRows;
	}
	[[nodiscard]] bool hasSerialNumbers() const {
		return _hasSerialNumbers;
	}
	[[nodiscard]] CopyLineEdit *fromField() const {
		return _from;
	}
	[[nodiscard]] CopyLineEdit *toField() const {
		return _to;
	}
	[[nodiscard]] Ui::RadioButton *allButton() const {
		return _all;
	}
	[[nodiscard]] Ui::RadioButton *customButton() const {
		return _custom;
	}
	[[nodiscard]] Ui::IconButton *previousButton() const {
		return _previous;
	}
	[[nodiscard]] Ui::IconButton *nextButton() const {
		return _next;
	}
	[[nodiscard]] Ui::PushButton *printButton() const {
		return _print;
	}
	[[nodiscard]] Ui::PushButton *cancelButton() const {
		return _cancel;
	}
	[[nodiscard]] Ui::CustomDoubleSpinBox *copiesBox() const {
		return _copies;
	}
	[[nodiscard]] Ui::CustomDoubleSpinBox *darknessBox() const {
		return _darkness;
	}
	[[nodiscard]] Ui::ComboBox *labelTypeBox() const {
		return _labelType;
	}
	[[nodiscard]] Ui::ComboBox *cutterBox() const {
		return _cutter;
	}
	[[nodiscard]] Ui::ComboBox *printModeBox() const {
		return _printMode;
	}
	[[nodiscard]] Ui::ComboBox *printerBox() const {
		return _printer;
	}
	[[nodiscard]] OffsetSpinView *offsetPanel() const {
		return _offsets;
	}
	[[nodiscard]] Ui::PlainLabel *labelNameLabel() const {
		return _labelName;
	}
	[[nodiscard]] Ui::PlainLabel *labelSizeLabel() const {
		return _labelSize;
	}
	[[nodiscard]] PrintLoop *loop() const {
		return _loop;
	}
	[[nodiscard]] QImage previewImage() const {
		return _previewImage;
	}
	[[nodiscard]] Graphics::Scene *printScene() const {
		return _printScene.get();
	}
	[[nodiscard]] const PrintRecordConect &record() const {
		return _record;
	}
	void stepPage(bool forward);

protected:
	void prepare() override;
	void resizeEvent(QResizeEvent *e) override;
	void paintEvent(QPaintEvent *e) override;

private:
	void printInitialize();
	void initPreviewScene();
	void rangeTyped(bool fromField);
	void rangeLeft(bool fromField);
	void updateNavigation(int position, int count);
	void fillRecordFromScene();
	void completeRecord();
	void applyAdaptiveLength(Graphics::Scene *scene, float ratio, bool turned);
	// The label's document for a scene of the preview, and the label's
	// spreadsheet handed to such a scene.
	[[nodiscard]] bool labelHoldsSheet() const;
	[[nodiscard]] nlohmann::json labelDocument();
	void shareLabelSheet(Graphics::Scene *scene);
	// The print check: the codes of the print scene at its row that
	// outgrow their frame or the label, each name added once.
	void collectOutgrownCodes();
	// A code turned off the printer's raster is named below two dots a
	// module, or where it does not read as printed.
	void judgeTurned(
		Graphics::Item::Base &element,
		int moduleDots,
		const QString &name);
	// The print scene's codes settle each row's size without drawing it
	// while the check goes through the rows.
	void setCodesSettling(bool settling);
	// The print scene's label is the printer's page in whole dots, and
	// each code that settled past its edge but fits it is moved back
	// onto it, by the least that does (a move of an earlier row undone
	// first); the preview's codes are moved as the print's are.
	void placeOnPrintPage();
	void placeOnPreviewPage();
	struct CodeMove {
		QPointer<QGraphicsObject> element;
		QPointF by;
		QPointF to;
	};
	// The codes of a scene, in its order (a QR Code or a bar code each).
	using Codes = std::vector<QPointer<QGraphicsObject>>;
	[[nodiscard]] static Codes CodesOf(const Graphics::Scene *scene);
	static void placeCodesOnPage(
		const Codes &codes,
		QRectF page,
		QRectF editor,
		std::vector<CodeMove> &moves);
	// The printer's page of a scene's label, in dots; the label as the
	// editor shows it, in units of that many dots a millimetre.
	[[nodiscard]] QRectF printPageDots(const Graphics::Scene *scene) const;
	[[nodiscard]] QRectF editorLabel(
		const Graphics::Scene *scene,
		double dotsPerMm) const;
	void checkCodeRows();
	void codesChecked();
	// What the check remembers of the rows, by the codes and their
	// mirror copies.
	struct CheckMemo;
	void startCheckMemo();
	// The row's codes, from memory where the same state and contents met
	// before, else settled; false when a row settled from memory is not
	// where the codes settle (the check then starts again without it).
	[[nodiscard]] bool checkRowFromMemo(int row);
	// Whether the row's codes hold a content the memory has not met.
	[[nodiscard]] bool checkMemoMeetsNew(int row);
	// Whether each of the check's codes outgrows its frame or the label
	// as it now stands; the names of those that do, for their texts.
	[[nodiscard]] std::vector<char> outgrownNow() const;
	void nameOutgrown(
		const std::vector<char> &outgrown,
		const std::vector<QString> &texts);
	[[nodiscard]] QByteArray checkUnitState(const std::vector<int> &members) const;
	[[nodiscard]] QString connectedPrinterName() const;
	[[nodiscard]] bool customSelected() const;

	const gsl::not_null<Graphics::Scene*> _scene;

	// Controls.
	Ui::PlainLabel *_printerCaption = nullptr;
	Ui::ComboBox *_printer = nullptr;
	Ui::PlainLabel *_darknessCaption = nullptr;
	Ui::CustomDoubleSpinBox *_darkness = nullptr;
	Ui::PlainLabel *_copiesCaption = nullptr;
	Ui::CustomDoubleSpinBox *_copies = nullptr;
	Ui::PlainLabel *_labelTypeCaption = nullptr;
	Ui::ComboBox *_labelType = nullptr;
	Ui::PlainLabel *_cutterCaption = nullptr;
	Ui::PlainLabel *_printModeCaption = nullptr;
	Ui::PlainLabel *_offsetsCaption = nullptr;
	Ui::ComboBox *_cutter = nullptr;
	Ui::ComboBox *_printMode = nullptr;
	Ui::PlainLabel *_rangeCaption = nullptr;
	Ui::RadioButton *_all = nullptr;
	Ui::RadioButton *_custom = nullptr;
	Ui::IconButton *_previous = nullptr;
	Ui::IconButton *_next = nullptr;
	Ui::IconButton *_offsetsCollapse = nullptr;
	Ui::IconButton *_offsetsExpand = nullptr;
	Ui::PlainLabel *_pageCounter = nullptr;
	Ui::PlainLabel *_rangeDash = nullptr;
	CopyLineEdit *_from = nullptr;
	CopyLineEdit *_to = nullptr;
	Ui::PushButton *_cancel = nullptr;
	Ui::PushButton *_print = nullptr;
	std::shared_ptr<QPixmap> _stockPicture;
	Ui::PlainLabel *_labelName = nullptr;
	Ui::PlainLabel *_directionCaption = nullptr;
	Ui::PlainLabel *_directionIcon = nullptr;
	Ui::PlainLabel *_labelSize = nullptr;
	OffsetSpinView *_offsets = nullptr;

	// The codes moved onto the page, by how much and to where.
	std::vector<CodeMove> _codeMoves;
	std::vector<CodeMove> _previewCodeMoves;

	QStringList _labelTypeItems;
	QStringList _cutterItems;
	QStringList _printModeItems;
	QString _printerName;
	bool _labelTypeShown = false;
	bool _cutterShown = false;
	bool _printModeShown = false;
	bool _manualCut = false;
	bool _surveyPrompted = false;

	// Pages.
	std::shared_ptr<Graphics::Scene> _previewScene;
	int _pageCount = 1;
	int _currentPreviewPage = 1;
	int _customPageCount = 1;
	int _customPreviewIndex = 1;
	int _sceneRow = 1;
	bool _hasRows = false;
	bool _hasSerialNumbers = false;
	QList<Graphics::Item::Excel*> _serialNumberElements;
	std::shared_ptr<Data::DataExcelDocument> _excelDocument;
	std::shared_ptr<Data::DataExcelSelected> _excelSelection;
	QImage _previewImage;
	QImage _shownImage;
	int _paintedPage = 0;
	bool _previewDirty = true;
	QRect _rangeFrame;
	QTimer *_refreshTimer = nullptr;

	// The print run.
	std::shared_ptr<Graphics::Scene> _printScene;
	// Pixels of the pages printed, painted over by the next ones.
	std::vector<PageBuffers> _freeBuffers;
	// The pages painted ahead, in job order, and how many may be.
	std::deque<int> _pagesAhead;
	int _pagesAheadLimit = 1;
	// The last job handed over: a copy printed again after a printer
	// error, its row's pages painted ahead, is that same page.
	struct LastJob {
		int page = 0;
		QImage job;
		PageLabel label;
		PagePlacement placement;
		bool hasRfid = false;
		Ui::Platform::RfidData rfid;
	};
	LastJob _lastJob;
	static constexpr auto kPageWorkers = 2;
	PageWork<PreparedPage> _pageWork{ kPageWorkers };
	// The last row whose codes were handed to the encodings worker.
	int _preparedRow = -1;
	int _firstPage = 1;
	int _lastPage = 1;
	int _horizontalOffset = 0;
	int _verticalOffset = 0;
	bool _recordSaved = false;
	// The print check: the next row it takes and what it found.
	int _checkRow = 0;
	// The last row whose codes the check asked ahead.
	int _checkAsked = 0;
	bool _checkingCodes = false;
	bool _checkPaints = false;
	bool _checkRemembers = true;
	int _checkSettledRows = 0;
	std::shared_ptr<CheckMemo> _checkMemo;
	// The print scene's codes while the check goes through the rows.
	Codes _checkCodes;
	QStringList _outgrown;
	QSet<QString> _outgrownSeen;
	QPointer<Loading> _checkBox;
	PrintRecordConect _record;
	PrintLoop *_loop = nullptr;

};

} // namespace Dialog
