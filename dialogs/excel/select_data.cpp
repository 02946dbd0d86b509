/*
 * Runs the dialog that binds the columns of a spreadsheet to label elements and previews the
 * result. The choices live in SelectDataState; rows, Select All and preview are filled from it.
 * Long work is split over timer turns, and counters for rows, bulk ticking, the header switch and
 * the preview let a turn see that a newer request has replaced it. Loading is counted in paired
 * start and stop calls, some of which also lock the controls. OK writes the state into the
 * selection, closes the dialog and then calls the confirm callback.
 */
#include "dialogs/excel/select_data.h"

#include "Data/data_import.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "base/logs.h"
#include "dialogs/dialog_layer_widget.h"
#include "dialogs/dialog_title.h"
#include "dialogs/excel/column_rows.h"
#include "dialogs/excel/excel_import_list.h"
#include "dialogs/excel/select_column_types.h"
#include "dialogs/excel/select_columns.h"
#include "dialogs/excel/show_excel_content.h"
#include "dialogs/tip_box.h"
#include "lang/lang_instance.h"
#include "main_widget/main_widget.h"
#include "main_widget/main_window.h"
#include "styles/style_Dialog.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/switch_button.h"
#include "ui/widgets/toast.h"
#include "widgets_extra/progress_widget.h"
#include "window/dialog_host.h"
#include "ui/style/style_core_font.h"
#include "ui/plain_tool_tip.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QFontInfo>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

namespace Dialog {
namespace {

constexpr auto kMaxRows = 1000;
// Room kept around the dialog in a small window, and the least size it
// takes there (design pixels).
constexpr auto kWindowMargin = 10;
constexpr auto kLeastWidth = 640;
constexpr auto kLeastHeight = 420;
// More visible columns than this bring up the warning at the bottom, and Select All refuses them
// with a toast.
constexpr auto kMaxColumns = 100;
// Rows and bulk changes are done in small batches with a return to the event loop between them, so
// the dialog keeps painting while a wide sheet is worked through.
constexpr auto kRowsPerTurn = 8;
constexpr auto kBulkStep = 8;
// These delays are in milliseconds. kDimDelay keeps the overlay transparent at first, so short
// loads do not flash; kEditDelay gathers quick edits into one preview refresh.
constexpr auto kBulkDelay = 16;
constexpr auto kDimDelay = 500;
constexpr auto kSheetDelay = 100;
constexpr auto kHeaderDelay = 260;
constexpr auto kEditDelay = 80;

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

// Null when there is no dialog window or it is not a MainWindow, so callers have to test the
// result.
[[nodiscard]] MainWidget *CurrentMainWidget() {
	const auto window = qobject_cast<::MainWindow*>(Window::DialogWindow());
	return window ? window->mainWidget() : nullptr;
}

void ShowTip(ushort key) {
	const auto window = Window::DialogWindow();
	if (!window) {
		return;
	}
	showTipBox(std::make_unique<TipBox>(
		TipBox::Option{
			.title = Text(lng_default_title),
			.info = Text(key),
			.confirmText = Text(lng_sure),
		},
		window,
		nullptr,
		nullptr), LayerOption::OverTop);
}

// Takes the first rectangle with a real size: background, then label, then the whole scene.
// Fitting the view and placing the overflow tip both use it, so they agree on what is seen as the
// label.
[[nodiscard]] QRectF PreviewContentRect(Graphics::Scene *scene) {
	if (!scene) {
		return QRectF();
	}
	const auto background = scene->sceneBackgroundRect();
	if (background.width() > 0 && background.height() > 0) {
		return background;
	}
	const auto label = scene->getLabelRect();
	if (label.width() > 0 && label.height() > 0) {
		return label;
	}
	return scene->sceneRect();
}

} // namespace

// The rounded central panel with the grey preview band at its left.
class PreviewPanelContainer final : public QWidget {
public:
	using QWidget::QWidget;

	// The value is clamped to the present width, so the panel needs its geometry first; on a panel
	// still too narrow the band would be cut and stay cut.
	void setBandWidth(int width) {
		width = std::clamp(width, 0, this->width());
		if (_band != width) {
			_band = width;
			update();
		}
	}
	[[nodiscard]] int bandWidth() const {
		return _band;
	}

protected:
	void paintEvent(QPaintEvent *) override {
		auto p = QPainter(this);
		p.setRenderHint(QPainter::Antialiasing);
		const auto radius = double(st::selectData.previewRadius);
		auto path = QPainterPath();
		path.addRoundedRect(QRectF(rect()), radius, radius);
		p.fillPath(path, Qt::white);
		if (_band > 0) {
			// The band is filled under the rounded clip, so its left corners follow the panel. The
			// outline is drawn after the clip is lifted and lies over both fills.
			p.save();
			p.setClipPath(path);
			p.fillRect(QRect(0, 0, _band, height()), QColor(0xF7, 0xF7, 0xF7));
			p.restore();
		}
		p.setPen(QPen(QColor(0xEB, 0xEB, 0xEB), 1.));
		p.drawPath(path);
	}
	void resizeEvent(QResizeEvent *) override {
		// A narrower panel cuts the band. A wider one does not bring it back; that takes another
		// setBandWidth().
		_band = std::clamp(_band, 0, width());
	}

private:
	int _band = 0;

};

// The view of the preview: it only shows, it takes no input.
class PreviewGraphicsView final : public QGraphicsView {
public:
	explicit PreviewGraphicsView(QWidget *parent) : QGraphicsView(parent) {
		setFrameShape(QFrame::NoFrame);
		setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
		setInteractive(false);
		setAlignment(Qt::AlignCenter);
		setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
		setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
		Ui::SetStyleSheet(this, QStringLiteral(
			"QGraphicsView{background:transparent;border:0px;}"));
	}

protected:
	// An ignored event goes on to the parent widget, so the view neither scrolls by wheel nor
	// selects elements.
	void mousePressEvent(QMouseEvent *e) override { e->ignore(); }
	void mouseMoveEvent(QMouseEvent *e) override { e->ignore(); }
	void mouseReleaseEvent(QMouseEvent *e) override { e->ignore(); }
	void mouseDoubleClickEvent(QMouseEvent *e) override { e->ignore(); }
	void wheelEvent(QWheelEvent *e) override { e->ignore(); }
	void contextMenuEvent(QContextMenuEvent *e) override { e->ignore(); }

};

// Holds the preview view and the scene it shows.
class ScenePreviewWidget final : public QWidget {
public:
	explicit ScenePreviewWidget(QWidget *parent)
	: QWidget(parent)
	, _view(new PreviewGraphicsView(this)) {
		setAttribute(Qt::WA_TranslucentBackground);
		setAttribute(Qt::WA_NoSystemBackground);
		Ui::SetStyleSheet(this, QStringLiteral("background:transparent;border:none;"));
	}
	~ScenePreviewWidget() {
		// The view is a child widget and outlives the members of this class, so it lets go of the
		// scene before the shared pointer releases it.
		_view->setScene(nullptr);
	}

	void setScene(std::shared_ptr<Graphics::Scene> scene) {
		// The old scene is detached while _scene still holds it. Calling this again with the same
		// scene just fits it anew, which the refresh code relies on after the contents have
		// changed.
		if (scene != _scene) {
			_view->setScene(nullptr);
		}
		_scene = std::move(scene);
		_view->setScene(_scene.get());
		fitScene();
	}
	[[nodiscard]] Graphics::Scene *scene() const {
		return _scene.get();
	}
	[[nodiscard]] QGraphicsView *view() const {
		return _view;
	}
	void fitScene() {
		// Without a scene or with empty content the view stays at scale 1.
		_view->resetTransform();
		const auto content = PreviewContentRect(_scene.get());
		if (!_scene || content.width() <= 0 || content.height() <= 0) {
			return;
		}
		if (_view->viewport()->rect().isValid()) {
			_view->setSceneRect(content);
			_view->fitInView(content, Qt::KeepAspectRatio);
		}
		_view->centerOn(content.center());
	}

protected:
	void resizeEvent(QResizeEvent *) override {
		_view->setGeometry(rect());
		fitScene();
	}

private:
	PreviewGraphicsView *_view = nullptr;
	std::shared_ptr<Graphics::Scene> _scene;

};

// Builds the fixed widgets and an empty state. The other two constructors delegate to it and then
// replace the state, so _state is set whichever constructor is used.
SelectData::SelectData(QWidget *parent)
: Content(parent)
, _topBar(new QWidget(this))
, _sourceCaption(new Ui::Label(_topBar.data(), Text(lng_import_data_excel_file_title), st::selectData.captionLabel))
, _fileName(new Ui::Label(_topBar.data(), QString(), st::selectData.titleLabel))
, _sheetFrame(new QWidget(_topBar.data()))
, _sheetCaption(new Ui::Label(_topBar.data(), Text(lng_import_data_sheet_title), st::selectData.captionLabel))
, _sheetBox(new Ui::ComboBox(_sheetFrame.data()))
, _separator(new QWidget(_sheetFrame.data()))
, _filePreview(new Ui::IconButton(_sheetFrame.data(), st::selectData.previewButton, Text(lng_msg_1_8_0_13), Qt::AlignRight, Ui::RadiusPosition::All))
, _headerCaption(new Ui::Label(this, Text(lng_select_data_desc1), st::selectData.captionLabel))
, _headerSwitch(new Ui::SwitchButton(this, st::selectData.switchButton))
, _allCheckBox(new QCheckBox(this))
, _ok(new Ui::PushButton(Text(lng_sure), this, st::selectData.confirmButton))
, _cancelButton(new Ui::PushButton(Text(lng_cancel), this, st::selectData.cancelButton))
, _switchTip(new Ui::IconButton(this, st::selectData.helpButton))
, _previewCaption(new Ui::Label(this, Text(lng_msg_1_8_0_12), st::selectData.titleLabel))
, _warningIcon(new Ui::IconButton(this, st::selectData.tipButton))
, _bottomTip(new Ui::Label(this, Text(lng_reimport_data_tips), st::selectData.noteLabel))
, _columnConfig(new Ui::IconButton(this, st::selectData.settingsButton, Text(lng_import_data_column_setting_button), Qt::AlignRight, Ui::RadiusPosition::All))
, _contentTip(new QWidget(this))
, _contentTipIcon(new Ui::PlainLabel(this))
, _contentTipText(new Ui::PlainLabel(this)) {
	_allCheckBox->setText(Text(lng_msg_1_8_0_15));
	_allCheckBox->setObjectName(QStringLiteral("allCheckBox"));
	Ui::SetStyleSheet(_separator, QStringLiteral("QWidget{background: #EBEBEB};"));
	_contentTipText->setText(Text(lng_msg_1_8_0_16));
	_state = std::make_unique<SelectDataState>(0, nullptr);
}

SelectData::SelectData(
	std::shared_ptr<Data::DataExcelDocument> document,
	std::shared_ptr<Data::DataExcelSelected> selection,
	Confirm confirm,
	std::function<void()> cancel,
	QWidget *parent,
	bool rebind)
: SelectData(parent) {
	// Gives 2, or 3 for a rebind. The path constructor can also give 0, for a first import. The
	// mode later decides about the reimport note, the source of the preview layout and which
	// hidden elements are removed.
	_openMode = 2 + (rebind ? 1 : 0);
	_document = std::move(document);
	// The state gets a copy of the selection, so edits in the dialog are not made on the object
	// the caller passed in.
	_state = std::make_unique<SelectDataState>(
		_openMode,
		selection ? selection->copy() : nullptr);
	_confirm = std::move(confirm);
	_cancel = std::move(cancel);
	_localFilePath = _document ? _document->path : QString();
}

SelectData::SelectData(
	bool firstImport,
	const QString &name,
	const QString &path,
	std::shared_ptr<Data::DataExcelSelected> selection,
	Confirm confirm,
	std::function<void()> cancel,
	QWidget *parent,
	bool rebind)
: SelectData(parent) {
	_openMode = rebind ? 3 : firstImport ? 0 : 2;
	_document = std::make_shared<Data::DataExcelDocument>(path, false);
	auto working = std::shared_ptr<Data::DataExcelSelected>();
	// A first import ignores the passed selection. Otherwise the copy is used, and unless this is
	// a rebind the session marks and the visible columns are dropped, so that they do not carry
	// over to the newly opened file.
	if (selection && !firstImport) {
		working = selection->copy();
		if (!rebind) {
			working->sessionNewColumns.clear();
			working->reAddedItems.clear();
			working->visibleColumns.clear();
		}
	}
	_state = std::make_unique<SelectDataState>(_openMode, working);
	// Written through the state, because a first import hands it no selection and the object to
	// fill is the one the state holds.
	_state->selection()->fileName = name;
	_confirm = std::move(confirm);
	_cancel = std::move(cancel);
	_localFilePath = path;
}

SelectData::~SelectData() {
	// Raised counters make steps that are still queued count as outdated. After that the load is
	// cancelled and the view detached, both before the scene is released.
	++_previewRefreshToken;
	++_rowsBuildGeneration;
	++_bulkToken;
	if (_previewScene) {
		_previewScene->cancelExcelTextItemLoad();
	}
	if (_preview) {
		_preview->setScene(nullptr);
	}
	_previewScene = nullptr;
}

void SelectData::setEditorScene(Graphics::Scene *scene) {
	_editorScene = scene;
}

// A scene set by setEditorScene() wins over the current scene of the main window. The result can
// be null, for instance without a main window.
Graphics::Scene *SelectData::editorScene() const {
	if (_editorScene) {
		return static_cast<Graphics::Scene*>(_editorScene.data());
	}
	const auto main = CurrentMainWidget();
	return main ? main->currentScene() : nullptr;
}

Ui::ComboBox *SelectData::sheetBox() const { return _sheetBox.data(); }
Ui::SwitchButton *SelectData::headerSwitch() const { return _headerSwitch.data(); }
QCheckBox *SelectData::allCheckBox() const { return _allCheckBox.data(); }
Ui::PushButton *SelectData::okButton() const { return _ok.data(); }
Ui::PushButton *SelectData::cancelButton() const { return _cancelButton.data(); }
Ui::Label *SelectData::bottomTip() const { return _bottomTip.data(); }
Ui::IconButton *SelectData::columnConfigButton() const { return _columnConfig.data(); }
Ui::IconButton *SelectData::filePreviewButton() const { return _filePreview.data(); }
QWidget *SelectData::contentTip() const { return _contentTip.data(); }

// Reads the rows from the direct children of _rowsContent, so there is no second list to keep in
// step, and sorts them from top to bottom. Rows that a running build has not reached are missing.
std::vector<ColumnSelectionRow*> SelectData::builtRows() const {
	auto result = std::vector<ColumnSelectionRow*>();
	if (!_rowsContent) {
		return result;
	}
	for (const auto row : _rowsContent->findChildren<ColumnSelectionRow*>(
			QString(),
			Qt::FindDirectChildrenOnly)) {
		result.push_back(row);
	}
	std::sort(begin(result), end(result), [](auto a, auto b) {
		return a->y() < b->y();
	});
	return result;
}

// Sets starting values before the signals are connected, lays the widgets out, and loads the first
// sheet on a later turn, so the dialog can show before the heavier work begins.
void SelectData::prepare() {
	const auto &st = st::selectData;
	setTitle(object_ptr<Title>(new ExcelTitle(
		Text(lng_import_data_title),
		this,
		nullptr,
		_openMode == 3)));
	_dialogSize = fittedSize();
	setSize(_dialogSize);

	// Set before the subscription below, so the starting value does not run
	// headerSwitchStatusChanged() as if the user had changed it.
	_headerSwitch->setChecked(_state->selection()->firstRowAsHeader);
	_headerSwitch->statusChanged(
	) | rpl::start_with_next([=, this](bool on) {
		headerSwitchStatusChanged(on);
	}, _lifetime);
	_ok->assignClickCallback([=, this] { okClicked(); });
	_cancelButton->assignClickCallback([=, this] { cancelClicked(); });

	Ui::SetStyleSheet(_topBar, QStringLiteral("QWidget{background:%1};").arg(
		st::excelDialogTitle.bg->c.name()));
	Ui::SetStyleSheet(_sheetFrame, QStringLiteral(
		"QWidget{background: transparent;border: 1px solid #EAEBEF; border-radius: 4px;};"));
	_sheetBox->setComboBoxNoBoder(true);
	_sheetBox->setPopupArrowDirection(Ui::ArrowRight);

	_allCheckBox->setTristate(true);
	_allCheckBox->setCursor(Qt::PointingHandCursor);
	// The default size of the text, at the interface scale.
	_allCheckBox->setFont(style::AtInterfaceScale(_allCheckBox->font()));
	Ui::SetStyleSheet(_allCheckBox, QStringLiteral(
		"\nQCheckBox {\n    min-height: %1px;\n    color: #1F2124;\n"
		"    background: #FFFFFF;\n    border: none;\n    spacing: %2px;\n}\n"
		"QCheckBox::indicator {\n    width: %3px;\n    height: %4px;\n}\n"
	).arg(style::ConvertScale(20))
		.arg(style::ConvertScale(8))
		.arg(style::ConvertScale(16))
		.arg(style::ConvertScale(16)));
	QObject::connect(_allCheckBox.data(), &QCheckBox::clicked, this, [=, this](bool on) {
		selectAllClicked(on);
	});

	// Has to come before the first startLoading(), which does nothing while the overlay timer is
	// missing.
	initLoading();

	_sheetBox->clear();
	const auto sheets = _document ? _document->sheetCount : 0;
	for (auto i = 0; i != sheets; ++i) {
		_sheetBox->addItem(_document->sheetName(i), QVariant());
	}
	auto &selection = *_state->selection();
	// A stored index past the end falls back to the last sheet: 5 with 3 sheets becomes 2. Without
	// any sheet it becomes -1, which is why the call for the visible columns below uses at least
	// 0.
	auto sheet = std::max(selection.selectedSheet, 0);
	if (sheet >= sheets) {
		sheet = sheets - 1;
	}
	selection.selectedSheet = sheet;
	_sheetBox->setCurrentIndex(sheet);
	// Connected after the box is filled and set, so neither step starts a sheet change.
	QObject::connect(
		_sheetBox.data(),
		&Ui::CustomComboBox::currentIndexChanged,
		this,
		[=, this](int index) { sheetBoxCurrentIndexChanged(index); });

	auto name = selection.fileName;
	if (name.isEmpty()) {
		name = DataImport().readExcelRealName(_localFilePath);
	}
	_fileName->setText(name);
	// The label stays hidden but is still laid out: applyResponsiveLayout() takes the place and
	// width of the file selector from it.
	_fileName->hide();
	_fileSelector = new QPushButton(name, _topBar.data());
	_fileSelector->setObjectName(QStringLiteral("fileSelector"));
	_fileSelector->setCursor(Qt::PointingHandCursor);
	_fileSelector->setToolTip(Ui::PlainToolTip(name));
	_fileSelector->setFont(style::AtInterfaceScale(_fileSelector->font()));
	Ui::SetStyleSheet(_fileSelector, QStringLiteral(
		"QPushButton{text-align:left;padding-left:%1px;background:#FFFFFF;"
		"border:%2px solid #EAEBEF;border-radius:%3px;color:#1F2124;}"
		"QPushButton:hover{border-color:#1FABA5;}"
	).arg(style::ConvertScale(8))
		.arg(style::ConvertScale(1))
		.arg(style::ConvertScale(4)));
	QObject::connect(_fileSelector, &QPushButton::clicked, this, [=, this] {
		showFilePopup();
	});

	_state->setVisibleColumnIndexsForSheet(
		std::max(sheet, 0),
		std::vector<int>(
			begin(selection.visibleColumns),
			end(selection.visibleColumns)));

	_container = new PreviewPanelContainer(this);
	_previewHost = new QWidget(_container);
	_previewHost->setAttribute(Qt::WA_TranslucentBackground);
	Ui::SetStyleSheet(_previewHost, QStringLiteral("background:transparent;border:none;"));
	_preview = new ScenePreviewWidget(_previewHost);
	_scroll = new QScrollArea(_container);
	_scroll->setFrameShape(QFrame::NoFrame);
	_scroll->setWidgetResizable(true);
	_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
	Ui::SetStyleSheet(_scroll, QStringLiteral(
		"QScrollArea{background:transparent;border:none;}"
		"QScrollBar:vertical{width:6px;background:#FFFFFF;}"
		"QScrollBar::handle:vertical{background:#EBEBEB;border-radius:3px;}"
		"QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}"));
	// Created without a parent; setWidget() hands it to the scroll area, which deletes it.
	_rowsContent = new QWidget();
	Ui::SetStyleSheet(_rowsContent, QStringLiteral("background:#FFFFFF;border:0;"));
	_scroll->setWidget(_rowsContent);

	const auto tipLayout = new QHBoxLayout(_contentTip.data());
	tipLayout->setContentsMargins(0, 0, 0, 0);
	tipLayout->setSpacing(st.tipsSpacing);
	_contentTipIcon->setFixedSize(st.tipsIconSize);
	_contentTipIcon->setScaledContents(true);
	_contentTipIcon->setPixmap(QPixmap::fromImage(st.tipsIcon.ensureImage()));
	_contentTipText->setWordWrap(true);
	_contentTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	// Its size in the sheet too: under the program's style sheet a widget
	// sheet of its own puts the font back to the sheet's.
	const auto tipFont = st.tipsFont->font;
	_contentTipText->setFont(tipFont);
	Ui::SetStyleSheet(_contentTipText, QStringLiteral("color: %1; font-size: %2px;")
		.arg(st.tipsFg->c.name())
		.arg(QFontInfo(tipFont).pixelSize()));
	tipLayout->addWidget(_contentTipIcon.data(), 0, Qt::AlignTop);
	tipLayout->addWidget(_contentTipText.data(), 1, Qt::AlignTop);
	_contentTip->hide();

	if (const auto scene = editorScene()) {
		// Read before any row is built, because buildRowsStep() passes the flag on to the rows.
		_continuousStock = (scene->currentLabel().labelType == 1);
	}

	// Worked out in place. A count above 0 implies a document, so the order of the tests keeps the
	// last one from reading a null pointer or a missing sheet.
	const auto hasColumns = [&] {
		const auto index = _sheetBox->currentIndex();
		return sheets > 0
			&& index >= 0
			&& index < sheets
			&& _document->sheetData(index).colCount > 0;
	}();
	_filePreview->setVisible(hasColumns);
	_columnConfig->setVisible(hasColumns);
	_warningIcon->setDisabled(true);
	_warningIcon->hide();
	// Two limits met may take two lines.
	_bottomTip->setTextWrapMode(Qt::TextWordWrap);
	_bottomTip->hide();
	_columnConfig->assignClickCallback([=, this] { openColumnConfig(); });
	_filePreview->assignClickCallback([=, this] { openFilePreview(); });

	applyResponsiveLayout(_dialogSize);

	if (sheets > 0) {
		// This lock covers the wait for the next turn. It is released before loadSheet(), which
		// takes its own and keeps it until the last row is built.
		startLoading(true);
		QTimer::singleShot(0, this, [=, this] {
			if (!_document || _document->sheetCount < 1) {
				stopLoading(true);
				return;
			}
			auto index = currentSheetIndex();
			if (index >= _document->sheetCount) {
				index = 0;
			}
			auto &sheet = _document->sheetData(index);
			stopLoading(true);
			loadSheet(index, sheet);
		});
	} else {
		// Without sheets the same steps run on nothing: an empty list, a preview without bound
		// columns and a fresh look at the bottom note.
		rebuildColumnRows();
		schedulePreviewRefresh(0, false);
		checkImportExcelAndTips(currentSheetRowCount(), _state->visibleColumnsCount());
	}
}

// Gives the style's size when the dialog is not inside a layer or the layer has no usable room
// yet.
QSize SelectData::fittedSize() const {
	const auto wanted = QSize(st::selectData.size);
	const auto layer = dynamic_cast<DialogLayerWidget*>(parentWidget());
	if (!layer) {
		return wanted;
	}
	const auto stack = layer->stack();
	const auto title = layer->title() ? layer->title()->height() : 0;
	const auto margin = style::ConvertScale(kWindowMargin);
	const auto room = QSize(
		stack->width() - 2 * margin,
		stack->height() - title - 2 * margin);
	if (room.width() <= 0 || room.height() <= 0) {
		return wanted;
	}
	const auto least = QSize(
		style::ConvertScale(kLeastWidth),
		style::ConvertScale(kLeastHeight));
	// Shrinks to the room, but not below the least size, and the least size itself is held to the
	// style's size. If 1000 x 700 is wanted and the room is 800 x 380, scale 1 gives 800 x 420.
	return wanted.boundedTo(room).expandedTo(least.boundedTo(wanted));
}

void SelectData::parentResized() {
	Content::parentResized();
	// The size is valid once prepare() has set it; before that there is nothing to lay out again.
	if (_dialogSize.isValid()) {
		const auto size = fittedSize();
		if (size != _dialogSize) {
			_dialogSize = size;
			setSize(_dialogSize);
			applyResponsiveLayout(_dialogSize);
		}
	}
}

// Places the widgets from left to right and from top to bottom. Many positions are read from
// widgets placed a few lines earlier, so the order of the blocks matters.
void SelectData::applyResponsiveLayout(const QSize &size) {
	const auto &st = st::selectData;
	const auto padding = st.layoutValues[4];
	const auto barHeight = st.layoutValues[6];
	// A dialog narrower than its style takes half the room it lacks from
	// the preview, half from the column rows.
	// The captions and the switch above the preview keep their room.
	_switchTip->resize(_switchTip->sizeHint());
	const auto captions = _previewCaption->width()
		+ 2 * st.layoutValues[1]
		+ _headerCaption->width()
		+ st.layoutValues[1]
		+ _switchTip->width()
		+ st.layoutValues[1]
		+ _headerSwitch->width();
	// A dialog 100 narrower than its style takes 50 from the preview. The captions set the lower
	// bound, but they cannot push the preview past its style width.
	const auto previewWidth = std::max(
		st.layoutValues[0]
			- std::max(QSize(st.size).width() - size.width(), 0) / 2,
		std::min(captions, int(st.layoutValues[0])));
	const auto width = size.width();
	_topBar->setGeometry(0, 0, width, barHeight);
	const auto middle = [&](QWidget *widget) {
		return (barHeight - widget->height()) / 2;
	};
	_sourceCaption->move(padding, middle(_sourceCaption.data()));
	// In a narrow dialog the file selector gives up the room the sheet
	// frame lacks.
	_filePreview->resize(_filePreview->sizeHint());
	// The same sum as the running x further down: sheet box, separator of one pixel, preview
	// button and three gaps. A change in one place needs the same change in the other, or the file
	// selector gets the wrong width.
	const auto frameWidth = st.layoutValues[10] + _filePreview->width()
		+ 3 * st.layoutValues[1] + 1;
	const auto fixed = 2 * padding
		+ _sourceCaption->width() + st.layoutValues[1]
		+ st.layoutValues[5]
		+ _sheetCaption->width() + st.layoutValues[1]
		+ frameWidth;
	// The file name takes what the fixed parts leave, between a small minimum and its style width.
	const auto fileWidth = std::clamp(
		width - fixed,
		std::min(int(st.layoutValues[7]), style::ConvertScale(120)),
		int(st.layoutValues[7]));
	_fileName->setFixedWidth(fileWidth);
	_fileName->move(
		_sourceCaption->x() + _sourceCaption->width() + st.layoutValues[1],
		middle(_fileName.data()));
	if (_fileSelector) {
		_fileSelector->setGeometry(
			_fileName->x(),
			(barHeight - st.layoutValues[11]) / 2,
			fileWidth,
			st.layoutValues[11]);
	}
	_sheetCaption->move(
		_fileName->x() + _fileName->width() + st.layoutValues[5],
		middle(_sheetCaption.data()));
	_sheetBox->setFixedSize(st.layoutValues[10], st.layoutValues[11]);
	_filePreview->resize(_filePreview->sizeHint());
	_separator->setFixedSize(1, st.layoutValues[9]);
	auto x = 0;
	const auto frameHeight = std::max(_sheetBox->height(), _filePreview->height());
	_sheetBox->move(x, (frameHeight - _sheetBox->height()) / 2);
	x += _sheetBox->width() + st.layoutValues[1];
	_separator->move(x, (frameHeight - _separator->height()) / 2);
	x += 1 + st.layoutValues[1];
	_filePreview->move(x, (frameHeight - _filePreview->height()) / 2);
	x += _filePreview->width() + st.layoutValues[1];
	_sheetFrame->setFixedSize(x, frameHeight);
	_sheetFrame->move(
		_sheetCaption->x() + _sheetCaption->width() + st.layoutValues[1],
		(barHeight - frameHeight) / 2);

	const auto bottom = st.layoutValues[13] + 2 * st.buttonMargins.bottom();
	const auto top = barHeight + st.layoutValues[3] + st.layoutValues[8];
	const auto bodyHeight = std::max(size.height() - top - bottom, 100);
	const auto bodyWidth = width - 2 * padding;
	_container->setGeometry(padding, top, bodyWidth, bodyHeight);
	// Comes after setGeometry(), because the band is clamped to the width the panel has at this
	// moment. The positions below read the clamped value back through bandWidth().
	_container->setBandWidth(previewWidth);
	const auto inner = st.layoutValues[5];
	// The host ends above the bottom of the panel, which leaves a strip for the overflow tip under
	// the label.
	_previewHost->setGeometry(
		inner,
		inner,
		std::max(_container->bandWidth() - 2 * inner, 0),
		std::max(bodyHeight - 2 * inner - st.tipsSkip * 4, 0));
	fitPreview();
	_scroll->setGeometry(
		_container->bandWidth(),
		inner / 2,
		std::max(bodyWidth - _container->bandWidth() - 1, 0),
		std::max(bodyHeight - inner, 0));

	const auto captionY = barHeight + st.layoutValues[3];
	_previewCaption->move(padding, captionY);
	const auto center = captionY + _previewCaption->height() / 2;
	const auto right = padding + _container->bandWidth();
	// From here the switch, its help icon and the caption are placed from right to left, starting
	// at the right edge of the preview band.
	_headerSwitch->move(right - _headerSwitch->width(), center - _headerSwitch->height() / 2);
	_switchTip->resize(_switchTip->sizeHint());
	_switchTip->move(
		_headerSwitch->x() - st.layoutValues[1] - _switchTip->width(),
		center - _switchTip->height() / 2);
	_switchTip->setToolTip(Text(lng_import_data_switch_button_tips));
	_headerCaption->move(
		_switchTip->x() - st.layoutValues[1] - _headerCaption->width(),
		center - _headerCaption->height() / 2);

	_allCheckBox->adjustSize();
	// A pixel more than the hint: its text never loses its last column.
	_allCheckBox->resize(
		_allCheckBox->width() + style::ConvertScale(2),
		_allCheckBox->height());
	_allCheckBox->move(padding + _container->bandWidth() + inner, center - _allCheckBox->height() / 2);
	_columnConfig->resize(_columnConfig->sizeHint());
	_columnConfig->move(
		width - padding - inner - _columnConfig->width(),
		center - _columnConfig->height() / 2);

	// Runs after the panel and the preview have their new places, since the tip is positioned from
	// both.
	updateImportContentTips();

	const auto buttonY = top + bodyHeight + st.buttonMargins.bottom();
	_ok->move(width - padding - _ok->width(), buttonY);
	_cancelButton->move(_ok->x() - st.layoutValues[1] * 2 - _cancelButton->width(), buttonY);
	_warningIcon->resize(_warningIcon->sizeHint());
	_warningIcon->move(padding, buttonY + (_ok->height() - _warningIcon->height()) / 2);
	_bottomTip->move(
		_warningIcon->x() + _warningIcon->width() + st.layoutValues[1],
		buttonY + (_ok->height() - _bottomTip->height()) / 2);
}

// A box without a current entry reports -1, which becomes 0. The result may therefore name a sheet
// that does not exist, and callers compare it with the sheet count.
int SelectData::currentSheetIndex() const {
	if (_sheetBox) {
		return std::max(_sheetBox->currentIndex(), 0);
	}
	return std::max(_state->selection()->selectedSheet, 0);
}

int SelectData::currentSheetRowCount() const {
	const auto index = currentSheetIndex();
	if (!_document || index >= _document->sheetCount) {
		return 0;
	}
	return _document->sheetData(index).rowCount;
}

int SelectData::currentSheetColumnCount() const {
	const auto index = currentSheetIndex();
	if (!_document || index >= _document->sheetCount) {
		return 0;
	}
	return _document->sheetData(index).colCount;
}

// True only if the editor already has a document bound and its path differs from the one opened
// here. With nothing bound there is no switch to speak of.
bool SelectData::isSwitchingImportedExcelFile() const {
	const auto scene = editorScene();
	const auto bound = scene ? scene->excelDoc() : nullptr;
	return bound && _document && (bound->path != _document->path);
}

// The sheet box, the header switch, Select All and OK ask this first. It holds during a locking
// load, a bulk change, the wait after a header change and a preview reload that shows its loading.
bool SelectData::isInteractionLocked() const {
	return _loadingLock
		|| _bulkUpdateRunning
		|| _headerChangePending
		|| _previewLoadingShown;
}

bool SelectData::headerChecked() const {
	return _headerSwitch ? _headerSwitch->checked() : true;
}

std::vector<int> SelectData::visibleColumns() const {
	return _state->visibleColumnIndexsForSheet(_state->currentSheet());
}

// The state is loaded first, because the Select All box, the bottom note, the rows and the preview
// read from it. The lock taken here is released by buildRowsStep() after the last row.
void SelectData::loadSheet(int index, Data::DataSheet &sheet) {
	startLoading(true);
	_state->loadSheet(index, sheet);
	const auto rows = sheet.rowCount;
	const auto columns = sheet.colCount;
	_allCheckBox->setEnabled(rows > 0 && columns > 0);
	checkImportExcelAndTips(rows, _state->visibleColumnsCount());
	checkAllCheckBox();
	rebuildColumnRows();
	schedulePreviewRefresh(0, false);
}

void SelectData::sheetBoxCurrentIndexChanged(int index) {
	if (isInteractionLocked()) {
		// The box goes back to the shown sheet, so that OK never pairs
		// this index with another sheet's columns.
		const auto blocker = QSignalBlocker(_sheetBox.data());
		_sheetBox->setCurrentIndex(_state->currentSheet());
		return;
	}
	{
		// The box is cleared for the time of the load without signals; loadSheet() then works out
		// its real state for the new sheet.
		const auto blocker = QSignalBlocker(_allCheckBox.data());
		_allCheckBox->setCheckState(Qt::Unchecked);
	}
	if (index < 0 || !_document || index >= _document->sheetCount) {
		return;
	}
	startLoading(true);
	// The index is checked again after the delay. The lock of the wait ends before loadSheet()
	// takes the next one, so starts and stops stay paired.
	QTimer::singleShot(kSheetDelay, this, [=, this] {
		stopLoading(true);
		if (!_document || index >= _document->sheetCount) {
			return;
		}
		auto &sheet = _document->sheetData(index);
		_filePreview->setVisible(sheet.colCount > 0);
		_columnConfig->setVisible(sheet.colCount > 0);
		loadSheet(index, sheet);
	});
}

// The new value is not stored here: buildPreviewSelected() reads it from the switch. The method
// only opens the loading on the next turn and asks for a new preview after kHeaderDelay.
void SelectData::headerSwitchStatusChanged(bool) {
	if (isInteractionLocked()) {
		return;
	}
	_headerChangePending = true;
	const auto generation = ++_headerChangeGeneration;
	QTimer::singleShot(0, this, [=, this] {
		if (_headerChangeGeneration == generation) {
			startLoading(false);
		}
	});
	QTimer::singleShot(kHeaderDelay, this, [=, this] {
		if (_headerChangeGeneration != generation) {
			return;
		}
		_headerChangePending = false;
		// Set by hand because the loading opened by the first timer is still running.
		// finishPreviewItemLoad() sees the flag and closes it; a second start here would leave one
		// without its stop.
		_previewLoadingShown = true;
		schedulePreviewRefresh(0, false);
	});
}

// The limits come first. The reimport note follows only in mode 2, when another file or another
// sheet than the stored one is chosen; otherwise icon and note are hidden.
void SelectData::checkImportExcelAndTips(int rows, int visibleColumns) {
	if (rows > kMaxRows || visibleColumns > kMaxColumns) {
		// Each limit met is named with what is kept of the table.
		auto lines = QStringList();
		if (rows > kMaxRows) {
			// Row 0 holds the column names: the rest are data rows.
			const auto dataRows = rows - 1;
			// With 1501 rows there are 1500 data rows, and the text receives 1000, 1000 and 1500.
			lines.push_back(Text(lng_table_data_rows_limit).arg(
				QString::number(kMaxRows),
				QString::number(std::min(dataRows, kMaxRows)),
				QString::number(dataRows)));
		}
		if (visibleColumns > kMaxColumns) {
			lines.push_back(
				Text(lng_table_data_columns_limit).arg(kMaxColumns));
		}
		_bottomTip->setText(lines.join(QStringLiteral("; ")));
		_bottomTip->show();
		_warningIcon->show();
	} else if (_openMode == 2
		&& (isSwitchingImportedExcelFile()
			|| _state->selection()->selectedSheet != _sheetBox->currentIndex())) {
		_bottomTip->setText(Text(lng_reimport_data_tips));
		_bottomTip->show();
		_warningIcon->show();
	} else {
		_bottomTip->hide();
		_warningIcon->hide();
	}
	// The new text is measured first, since its height decides where the centre lies. It may take
	// one line or two.
	_bottomTip->resizeWidget();
	// Centred on the buttons in the lines it takes.
	_bottomTip->move(
		_bottomTip->x(),
		_ok->y() + (_ok->height() - _bottomTip->height()) / 2);
}

// False without a preview scene or with an empty label area, so the tip stays hidden until there
// is something to measure.
bool SelectData::hasPreviewContentOverflow() const {
	if (!_previewScene) {
		return false;
	}
	const auto area = _previewScene->sceneRect().normalized();
	if (area.width() <= 0 || area.height() <= 0) {
		return false;
	}
	// The elements' content, without their frames and handles: content
	// placed up to the label's edge fits.
	auto united = QRectF();
	for (const auto item : _previewScene->itemList(true)) {
		const auto element = Graphics::Item::CovertBaseItem(item);
		// Items that are no elements, hidden elements and those with empty content do not count.
		// If none is left, nothing overflows.
		if (!element || !element->isVisible()) {
			continue;
		}
		const auto content = element->sceneContentRect().normalized();
		if (content.width() > 0 && content.height() > 0) {
			united = united.isNull() ? content : united.united(content);
		}
	}
	// Half a dot of slack for the label size rounded to whole dots.
	return !united.isNull()
		&& !area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(united);
}

// Shows the tip right below the drawn label, or hides it when the contents fit. Needs the fitted
// view, so fitPreview() runs before it.
void SelectData::updateImportContentTips() {
	if (!_contentTip || !_container || !_preview) {
		return;
	}
	if (!hasPreviewContentOverflow()) {
		_contentTip->hide();
		return;
	}
	const auto &st = st::selectData;
	const auto width = std::max(
		std::min(st.tipsTextWidth, _preview->width() - st.tipsIconSize.width() - st.tipsSpacing),
		1);
	auto rect = _preview->rect();
	const auto view = _preview->view();
	const auto content = PreviewContentRect(_previewScene.get());
	if (view && view->viewport() && !content.isEmpty()) {
		// The label is mapped from scene to view and on to the preview widget, and cut to the part
		// really shown there.
		const auto mapped = view->mapFromScene(content).boundingRect();
		rect = QRect(
			view->viewport()->mapTo(_preview, mapped.topLeft()),
			mapped.size()).intersected(_preview->rect());
	}
	const auto topLeft = _preview->mapTo(this, rect.bottomLeft());
	// The bottom of a QRect is its last row inside: a top of 10 and a height of 100 give 109. One
	// more is the first row below the label.
	const auto top = topLeft.y() + 1;
	const auto room = std::max(
		_container->mapTo(this, QPoint(0, _container->height())).y() - top,
		0);
	const auto line = std::max(st.tipsLineHeight, 1);
	_contentTipText->setFixedWidth(width);
	// As tall as its lines in its font, within the room below the label.
	const auto needed = std::max(
		line * 2,
		_contentTipText->heightForWidth(width));
	// The text gets the height it needs, at most the room that is left, yet at least one line.
	// With a line of 18 and a need of 54, a room of 40 gives 40 and a room of 10 gives 18.
	_contentTipText->setFixedHeight(std::max(line, std::min(room, needed)));
	_contentTip->adjustSize();
	_contentTip->move(topLeft.x(), top);
	_contentTip->show();
	_contentTip->raise();
}

// Runs once. The overlay stays null if the progress widget is of another type, and the loading
// methods then still count and lock without drawing.
void SelectData::initLoading() {
	if (_overlay && _overlayTimer) {
		return;
	}
	setProgressWidgetEnabled(true);
	_overlay = qobject_cast<Ui::ProgressWidget*>(progressWidget());
	if (_overlay) {
		_overlay->setMaskColor(Qt::transparent);
		_overlay->setLoadingVisible(false);
	}
	_overlayTimer = new QTimer(this);
	_overlayTimer->setSingleShot(true);
	QObject::connect(_overlayTimer, &QTimer::timeout, this, [=, this] {
		showLoadingNow();
	});
}

// The first start raises the overlay and moves the focus to it at once, though it is still
// transparent; the dimming follows after kDimDelay. Nested starts only count. A stop has to pass
// the same lock value as its start.
void SelectData::startLoading(bool lock) {
	if (!_overlayTimer) {
		return;
	}
	const auto first = (_loadingDepth == 0);
	if (first && _overlay) {
		_overlay->setMaskColor(Qt::transparent);
		_overlay->setLoadingVisible(false);
		_overlay->show();
		_overlay->raise();
		_overlay->setFocus(Qt::OtherFocusReason);
	}
	++_loadingDepth;
	if (lock) {
		++_lockingDepth;
	}
	_loadingLock = (_lockingDepth > 0);
	if (first) {
		_overlayTimer->start(kDimDelay);
	}
}

void SelectData::showLoadingNow() {
	// The last stop may already have ended the loading; then there is nothing to dim.
	if (_loadingDepth <= 0) {
		return;
	}
	_overlayTimer->stop();
	_loadingDimmed = true;
	if (_overlay) {
		_overlay->setMaskColor(QColor(0, 0, 0, 40));
		_overlay->setLoadingVisible(true);
		_overlay->raise();
		// Painted at once rather than on the next turn, so the dimming is seen even if long work
		// follows directly.
		_overlay->repaint();
	}
}

// The counters do not go below 0. After a locking and a plain start, stopping the locking one
// lifts the lock but leaves the overlay up until the plain one ends too.
void SelectData::stopLoading(bool lock) {
	if (_loadingDepth > 0) {
		--_loadingDepth;
	}
	if (lock && _lockingDepth > 0) {
		--_lockingDepth;
	}
	_loadingLock = (_lockingDepth > 0);
	if (_loadingDepth == 0) {
		if (_overlayTimer) {
			_overlayTimer->stop();
		}
		_loadingDimmed = false;
		if (_overlay) {
			_overlay->setLoadingVisible(false);
			_overlay->setMaskColor(Qt::transparent);
			_overlay->hide();
		}
	}
}

void SelectData::rebuildColumnRows() {
	// The raised number makes a build that is still waiting for its next turn stop there.
	const auto generation = ++_rowsBuildGeneration;
	_rowsBuilt = false;
	for (const auto row : _rowsContent->findChildren<QWidget*>(
			QString(),
			Qt::FindDirectChildrenOnly)) {
		// Deletion waits for the event loop, so the old rows are hidden now; otherwise they would
		// be seen together with the new ones.
		row->hide();
		row->deleteLater();
	}
	_rowColumns = visibleColumns();
	if (!_document || _document->sheetCount < 1 || _state->columnCount() < 1) {
		_rowColumns.clear();
	}
	const auto rowHeight = style::ConvertScale(44);
	// Set for the full list at once, so the scroll bar does not change while the batches arrive.
	// At scale 1, 20 columns give 880 pixels.
	_rowsContent->setMinimumHeight(int(_rowColumns.size()) * rowHeight);
	buildRowsStep(generation, 0);
}

// Builds one batch and queues the next. 20 columns take three turns: 0 to 7, 8 to 15 and 16 to 19.
// Rows get the state as it is on their turn, so edits made meanwhile are included.
void SelectData::buildRowsStep(int generation, int from) {
	if (generation != _rowsBuildGeneration) {
		return;
	}
	const auto till = std::min(from + kRowsPerTurn, int(_rowColumns.size()));
	for (auto i = from; i < till; ++i) {
		const auto column = _rowColumns[i];
		const auto row = new ColumnSelectionRow(
			_rowsContent,
			column,
			_state->columnName(column),
			_state->isColumnEnabled(column),
			!_continuousStock);
		row->setGeometry(0, i * row->height(), _scroll->viewport()->width(), row->height());
		row->refresh(_state->isColumnChecked(column), _state->getButtonsFromColumn(column));
		// The subscriptions hang on the lifetime of the row and end with it. The column number is
		// held by value, as the row's place in the list is not its column.
		row->checkClicks() | rpl::start_with_next([=, this](bool on) {
			rowCheckClicked(column, on);
		}, row->lifetime());
		row->picker()->columnTypeChanged(
		) | rpl::start_with_next([=, this](const auto &report) {
			rowTypesReported(std::get<0>(report), std::get<1>(report));
		}, row->lifetime());
		row->picker()->removeRfidFromOtherColumnEvent(
		) | rpl::start_with_next([=, this](int column) {
			rowRfidTurnedOn(column);
		}, row->lifetime());
		row->tagClosed() | rpl::start_with_next([=, this](int kind) {
			rowTagClosed(column, kind);
		}, row->lifetime());
		row->show();
	}
	if (till < int(_rowColumns.size())) {
		QTimer::singleShot(0, this, [=, this] {
			buildRowsStep(generation, till);
		});
		return;
	}
	// Reached in the very first call if there are no columns. Only a build started under a lock
	// has one to release; the call from prepare() without sheets has none.
	_rowsBuilt = true;
	if (_loadingLock) {
		stopLoading(true);
	}
}

// Does nothing for a column whose row is not built yet, since that row reads the state when it is
// made.
void SelectData::refreshRow(int column) {
	for (const auto row : builtRows()) {
		if (row->column() == column) {
			row->refresh(
				_state->isColumnChecked(column),
				_state->getButtonsFromColumn(column));
		}
	}
}

void SelectData::refreshBuiltColumnSelectionRows() {
	// Painting is held back while the rows change, so they appear together in one update.
	_rowsContent->setUpdatesEnabled(false);
	for (const auto row : builtRows()) {
		row->refresh(
			_state->isColumnChecked(row->column()),
			_state->getButtonsFromColumn(row->column()));
	}
	_rowsContent->setUpdatesEnabled(true);
	_rowsContent->update();
}

// The state changes first, because the two refreshes below read it. Further edits within
// kEditDelay replace the waiting preview request, so a quick series loads once.
void SelectData::rowCheckClicked(int column, bool on) {
	_state->toggleColumn(column, on);
	checkAllCheckBox();
	refreshRow(column);
	schedulePreviewRefresh(kEditDelay, true);
}

void SelectData::rowTypesReported(int column, SelectDataState::ColumnTypes list) {
	// Read before the list is moved away. An empty list unticks the column, and a list with
	// entries ticks it.
	const auto on = !list.isEmpty();
	_state->updateColTypesToColumn(column, std::move(list));
	_state->setColumnChecked(column, on);
	checkAllCheckBox();
	refreshRow(column);
	schedulePreviewRefresh(kEditDelay, true);
}

// RFID belongs to one column at a time. Clearing it elsewhere may change any row, so all built
// rows are refreshed and not just the one that reported.
void SelectData::rowRfidTurnedOn(int column) {
	_state->clearRfidFromOtherColumn(column);
	refreshBuiltColumnSelectionRows();
	schedulePreviewRefresh(kEditDelay, true);
}

void SelectData::rowTagClosed(int column, int kind) {
	static const auto kinds = std::array<Core::GraphicsType, 4>{
		Core::GraphicsType::Text,
		Core::GraphicsType::BarCode,
		Core::GraphicsType::QrCode,
		Core::GraphicsType::Rfid,
	};
	// kind is an index into the table above, and a number outside it is ignored.
	if (kind < 0 || kind >= int(kinds.size())) {
		return;
	}
	_state->clearButtonsFromColumn(column, int(kinds[kind]));
	// During a bulk run the box shows the state aimed at; finishBulkColumnSelectionUpdate() works
	// it out again at the end.
	if (!_loadingLock && !_bulkUpdateRunning) {
		checkAllCheckBox();
	}
	refreshRow(column);
	schedulePreviewRefresh(kEditDelay, true);
}

// Derives the box from the visible columns, disabled ones included. With 2 of 5 ticked it is
// partial. Signals are blocked because this only mirrors the state.
void SelectData::checkAllCheckBox() {
	const auto blocker = QSignalBlocker(_allCheckBox.data());
	const auto visible = visibleColumns();
	if (currentSheetRowCount() <= 0 && visible.empty()) {
		_allCheckBox->setCheckState(Qt::Unchecked);
		return;
	}
	auto checked = 0;
	for (const auto column : visible) {
		if (_state->isColumnChecked(column)) {
			++checked;
		}
	}
	_allCheckBox->setCheckState(
		(checked > 0 && checked == int(visible.size()))
			? Qt::Checked
			: checked > 0
			? Qt::PartiallyChecked
			: Qt::Unchecked);
}

void SelectData::selectAllClicked(bool on) {
	if (isInteractionLocked()) {
		// Qt has already moved the box to its next state when the click arrives, so a refused
		// click has to put it back.
		checkAllCheckBox();
		return;
	}
	const auto visible = visibleColumns();
	if (currentSheetRowCount() <= 0 && visible.empty()) {
		checkAllCheckBox();
		return;
	} else if (int(visible.size()) > kMaxColumns) {
		Ui::Toast::showToast(
			Window::DialogWindow(),
			Text(lng_table_data_desc5).arg(kMaxColumns),
			Ui::Toast::Fail,
			3000);
		checkAllCheckBox();
		return;
	}
	auto columns = std::vector<int>();
	auto all = true;
	for (const auto column : visible) {
		if (_state->isColumnEnabled(column)) {
			columns.push_back(column);
			all = all && _state->isColumnChecked(column);
		}
	}
	// If each enabled column is ticked but a disabled one is not, the box is partial and a click
	// reports on. Ticking would change nothing then, so the click clears the columns instead.
	if (!columns.empty() && on) {
		on = !all;
	}
	startBulkColumnSelectionUpdate(std::move(columns), on);
}

// The raised token drops the queued step, and the stop pairs with the plain start in
// startBulkColumnSelectionUpdate().
void SelectData::cancelBulkUpdate() {
	if (_bulkUpdateRunning) {
		++_bulkToken;
		_bulkUpdateRunning = false;
		stopLoading(false);
	}
}

// Shows the result at once by ticking the built rows, and writes the state afterwards in steps.
// With no column to change it only puts the box right and refreshes the preview.
void SelectData::startBulkColumnSelectionUpdate(std::vector<int> columns, bool on) {
	cancelBulkUpdate();
	if (columns.empty()) {
		_bulkColumns.clear();
		checkAllCheckBox();
		schedulePreviewRefresh(0, false);
		return;
	}
	_bulkUpdateRunning = true;
	const auto token = ++_bulkToken;
	_bulkColumns = std::move(columns);
	_bulkOn = on;
	_bulkNextIndex = 0;
	_bulkUpdateChanged = false;
	for (const auto row : builtRows()) {
		if (std::find(begin(_bulkColumns), end(_bulkColumns), row->column()) != end(_bulkColumns)) {
			// The rows are set for show; their signals are blocked because the steps below write
			// the state.
			const auto blocker = QSignalBlocker(row->checkBox());
			row->checkBox()->setChecked(on);
		}
	}
	{
		const auto blocker = QSignalBlocker(_allCheckBox.data());
		_allCheckBox->setCheckState(on ? Qt::Checked : Qt::Unchecked);
		_allCheckBox->repaint();
	}
	_rowsContent->update();
	// Closed by finishBulkColumnSelectionUpdate() if nothing changed, otherwise by the end of the
	// preview load.
	startLoading(false);
	QTimer::singleShot(kBulkDelay, this, [=, this] {
		processBulkColumnSelectionUpdate(token);
	});
}

// Handles up to kBulkStep columns and then waits kBulkDelay. A token that is no longer current
// means another run or a cancel, and the step ends without touching the state.
void SelectData::processBulkColumnSelectionUpdate(int token) {
	if (token != _bulkToken) {
		return;
	}
	const auto till = std::min(_bulkNextIndex + kBulkStep, int(_bulkColumns.size()));
	for (auto i = _bulkNextIndex; i < till; ++i) {
		const auto column = _bulkColumns[i];
		auto changed = false;
		if (_bulkOn) {
			// A column that has element kinds keeps them. One without any gets the default entry
			// first, so that no column is ticked without feeding something. A ticked column with
			// kinds counts as unchanged.
			const auto types = _state->getButtonsFromColumn(column);
			changed = !_state->isColumnChecked(column) || types.isEmpty();
			if (types.isEmpty()) {
				_state->addColTypeToColumn(column, {});
			}
			_state->setColumnChecked(column, true);
		} else if (_state->isColumnChecked(column)
			|| !_state->getButtonsFromColumn(column).isEmpty()) {
			_state->clearButtonsFromColumn(column, 0);
			changed = true;
		}
		// Only changed columns refresh their row and call for a new preview, so repeating the same
		// choice costs little.
		if (changed) {
			_bulkUpdateChanged = true;
			refreshRow(column);
		}
	}
	_bulkNextIndex = till;
	_rowsContent->update();
	if (token == _bulkToken && _bulkNextIndex < int(_bulkColumns.size())) {
		QTimer::singleShot(kBulkDelay, this, [=, this] {
			processBulkColumnSelectionUpdate(token);
		});
	} else {
		finishBulkColumnSelectionUpdate(token);
	}
}

// If something changed, the open loading is handed to the preview refresh through
// _previewLoadingShown, just as after a header change; if not, it ends here.
void SelectData::finishBulkColumnSelectionUpdate(int token) {
	if (token != _bulkToken) {
		return;
	}
	_bulkUpdateRunning = false;
	_bulkColumns.clear();
	_rowsContent->update();
	checkAllCheckBox();
	if (_bulkUpdateChanged) {
		_previewLoadingShown = true;
		schedulePreviewRefresh(0, false);
	} else {
		stopLoading(false);
	}
}

// Starts from a copy of the stored selection and replaces the parts that depend on the sheet with
// what the widgets and the state say now. The stored selection is not written, so a preview does
// not commit the choice.
std::shared_ptr<Data::DataExcelSelected> SelectData::buildPreviewSelected() const {
	auto result = _state->selection()->copy();
	result->firstRowAsHeader = headerChecked();
	result->selectedSheet = currentSheetIndex();
	result->selectedRows.clear();
	result->selectedColumns.clear();
	result->columnOrder.clear();
	result->visibleColumns.clear();
	result->columnTypes.clear();
	result->sessionNewColumns.clear();
	const auto rows = currentSheetRowCount();
	// Row 0 holds the column names and is left out. 50 rows select 1 to 49, and 1501 rows select 1
	// to 1000.
	for (auto row = 1; row < rows && row <= kMaxRows; ++row) {
		result->setRowSelected(row);
	}
	const auto sheet = _state->currentSheet();
	for (auto column = 0; column != _state->columnCount(); ++column) {
		const auto visible = _state->isColumnVisible(column);
		if (visible) {
			result->setColVisibled(column);
		}
		// One entry per column, an empty one for hidden or unticked columns, so that the position
		// in the list stays equal to the column number.
		result->columnTypes.push_back((visible && _state->isColumnChecked(column))
			? _state->getButtonsFromColumn(column)
			: SelectDataState::ColumnTypes());
	}
	result->setColSelected(_state->checkedColumnOrder());
	result->setSessionNewColumns(_state->sessionNewCheckedColumns(sheet));
	result->reAddedItems = _state->sessionReaddedItems(sheet);
	result->itemOrder = _state->itemSelectedOrder();
	return result;
}

// Cancels the load and detaches the view before the scene is released. The cached selection and
// path describe the contents of that scene, so they are dropped with it.
void SelectData::resetPreviewSceneCache() {
	if (_previewScene) {
		_previewScene->cancelExcelTextItemLoad();
	}
	if (_preview) {
		_preview->setScene(nullptr);
	}
	_previewScene = nullptr;
	_previewSourceScene = nullptr;
	_cachedPreviewSelected = nullptr;
	_cachedPreviewPath = QString();
}

bool SelectData::previewIdle() const {
	return !_previewRunning && !_previewLoadingShown;
}

// The newest request wins: it raises the token, and older timers and loads find theirs outdated.
// Counts as running from here on, not from the start of the load.
void SelectData::schedulePreviewRefresh(int delayMs, bool showLoading) {
	const auto token = ++_previewRefreshToken;
	_previewRunning = true;
	// Opened once for a series of requests. One that is replaced does not close it; the last one
	// does in finishPreviewItemLoad(), so a single start meets a single stop.
	if (showLoading && !_previewLoadingShown) {
		_previewLoadingShown = true;
		++_previewLoadingStarts;
		startLoading(false);
	}
	QTimer::singleShot(std::max(delayMs, 0), this, [=, this] {
		if (token == _previewRefreshToken) {
			startPreviewItemLoad(token);
		}
	});
}

// Gives the preview widget the shape of the label, as large as the host allows. A label of 600 x
// 400 in a host of 300 x 400 has the scale 0.5, so the widget is 300 x 200 at (0, 100).
void SelectData::fitPreview() {
	if (!_previewHost || !_preview) {
		return;
	}
	const auto host = _previewHost->rect();
	const auto content = PreviewContentRect(_preview->scene());
	if (host.isValid() && content.width() > 0 && content.height() > 0) {
		const auto s = std::min(host.height() / content.height(), host.width() / content.width());
		if (s > 0) {
			const auto w = int(std::round(content.width() * s));
			const auto h = int(std::round(content.height() * s));
			_preview->setGeometry((host.width() - w) / 2, (host.height() - h) / 2, w, h);
			_preview->fitScene();
			return;
		}
	}
	// Without a scene or a usable size the widget fills the host.
	_preview->setGeometry(host);
	_preview->fitScene();
}

void SelectData::startPreviewItemLoad(int token) {
	if (token != _previewRefreshToken) {
		return;
	}
	++_previewRefreshes;
	const auto editor = editorScene();
	// Without an editor scene there is nothing to copy. The request is still finished properly,
	// since its loading would otherwise stay open.
	if (!_preview || !editor) {
		resetPreviewSceneCache();
		fitPreview();
		updateImportContentTips();
		finishPreviewItemLoad(token);
		return;
	}
	// The preview scene is built once and reused for later refreshes. A different editor scene
	// makes it stale, as it holds that scene's contents.
	if (!_previewScene || _previewSourceScene != editor) {
		resetPreviewSceneCache();
		const auto stock = editor->currentLabel();
		const auto source = editor->Template();
		// The preview gets a template of its own, with the stock and the directions of the
		// editor's, and contents read from its JSON, so laying out the preview does not work on
		// the editor's elements.
		const auto header = std::make_shared<Graphics::Template>(
			stock.labelName,
			stock);
		if (source) {
			header->setDirection(source->direction());
			header->setPageDirect(source->getPageDirect());
		}
		_previewScene = std::make_shared<Graphics::Scene>(
			header,
			editor->contentsJson(0, false),
			1.f,
			1,
			editor->background(),
			true,
			false,
			nullptr,
			false,
			true);
		_previewSourceScene = editor;
	}
	_previewScene->setPreviewScene(true);
	_previewScene->setPreviewBackground(true);
	// Repeated on each refresh, because the label in the editor, or its adaptive setting, may have
	// changed since the preview scene was built.
	_previewScene->setCurrentLabel(editor->currentLabel());
	_previewScene->setNeededAdaptiveContinousLabel(
		editor->isNeededAdaptiveContinousLabel());

	_previewSelected = buildPreviewSelected();
	_previewRowIndex = std::max(0, editor->selectExcelRowIndex());
	const auto bound = editor->excelTextItemsCount();
	// True if the last finished preview with a choice came from the file now open; its selection
	// can then serve as the starting point.
	const auto sameDocument = _cachedPreviewSelected
		&& _document
		&& (_cachedPreviewPath == _document->path);
	// The load needs a sheet and at least one selected row and column; without them the preview
	// shows the label with no bound column.
	const auto chosen = _document
		&& _document->sheetCount > 0
		&& !_previewSelected->selectedRows.empty()
		&& !_previewSelected->columnOrder.empty();
	if (chosen && bound > 0) {
		// The editor already has elements bound to a table, so its own document and selection
		// describe the present contents. The state's selection steps in if the editor has none.
		auto selection = editor->excelSelected();
		_previewScene->setExcelPreviewSourceData(
			editor->excelDoc(),
			selection ? selection : _state->selection(),
			true,
			_openMode == 3);
	} else if (chosen && sameDocument) {
		// Nothing is bound in the editor, but an earlier preview of this file filled the scene,
		// and that selection tells what is in it now.
		_previewScene->setExcelPreviewSourceData(
			_document,
			_cachedPreviewSelected,
			false,
			false);
	} else if (chosen) {
		// First preview of this file: there is no earlier choice to start from. Bound elements
		// left in the scene are hidden, and with none the source data is reset.
		if (_previewScene->excelTextItemsCount() > 0) {
			_previewScene->hideExcelPreviewItems();
		} else {
			_previewScene->clearExcelPreviewItems();
			_previewScene->setExcelPreviewSourceData(nullptr, nullptr, false, false);
		}
	} else {
		if (_previewScene->excelTextItemsCount() > 0) {
			_previewScene->hideExcelPreviewItems();
		} else {
			_previewScene->clearExcelPreviewItems();
		}
		// Nothing is to be loaded, so the request goes straight to its completion.
		_preview->setScene(_previewScene);
		fitPreview();
		completePreviewItemLoad(token);
		return;
	}
	loadPreviewSceneItems(token);
}

void SelectData::loadPreviewSceneItems(int token) {
	if (token != _previewRefreshToken || !_previewScene) {
		return;
	}
	_preview->setScene(_previewScene);
	fitPreview();
	// The load may end after the dialog is closed, so the callback goes through a guarded pointer.
	// If a newer request has come in meanwhile, completePreviewItemLoad() drops the result by its
	// token.
	const auto weak = QPointer<SelectData>(this);
	_previewScene->initExcelTextAsync(
		_document,
		_previewSelected,
		[=] {
			if (weak) {
				weak->completePreviewItemLoad(token);
			}
		},
		_previewRowIndex,
		(_openMode > 1)
			? Graphics::Scene::ExcelTextAsyncLayoutMode(2)
			: Graphics::Scene::ExcelTextAsyncLayoutMode(1));
}

// Fills in the texts of the previewed row, fixes the label size, remembers the choice and fits the
// view. The order matters: width, fit and tip are measured on the finished contents.
void SelectData::completePreviewItemLoad(int token) {
	if (token != _previewRefreshToken || !_previewScene) {
		return;
	}
	const auto chosen = !_previewSelected->selectedRows.empty()
		&& !_previewSelected->columnOrder.empty();
	// In a rebind the first completed preview has no cached selection; the new document and choice
	// become the source data here.
	if (_openMode == 3 && !_cachedPreviewSelected && _document && chosen) {
		_previewScene->setExcelPreviewSourceData(_document, _previewSelected, true, true);
	}
	_previewScene->previewExcelText(_previewRowIndex);
	if (_openMode < 2) {
		_previewScene->removeHiddenExcelPreviewItems(false);
	}
	if (_previewScene->isNeededAdaptiveContinousLabel()) {
		// An adaptive label takes its width from the contents, so it is computed after the texts
		// are in place.
		auto label = _previewScene->currentLabel();
		const auto width = _previewScene->getAdaptiveLabelWidth(1.f, false);
		label.width = width;
		_previewScene->setCurrentLabel(label);
	}
	if (_document && chosen) {
		// The next refresh starts from this copy. It is stored after success only, so a load that
		// was replaced leaves the former one in force.
		_cachedPreviewSelected = _previewSelected->copy();
		_cachedPreviewPath = _document->path;
	}
	_preview->setScene(_previewScene);
	fitPreview();
	updateImportContentTips();
	finishPreviewItemLoad(token);
}

void SelectData::finishPreviewItemLoad(int token) {
	// An outdated request must not end the loading, because the newer one is still at work and
	// will do so.
	if (token != _previewRefreshToken) {
		return;
	}
	_previewRunning = false;
	if (_previewLoadingShown) {
		_previewLoadingShown = false;
		stopLoading(false);
	}
}

// Opens the column dialog for the current sheet and, on its OK, stores the visible columns and
// loads the sheet again so that rows and preview follow.
void SelectData::openColumnConfig() {
	if (!_document || _document->sheetCount < 1) {
		return;
	}
	auto index = _sheetBox->currentIndex();
	if (index < 0 || index >= _document->sheetCount) {
		index = 0;
	}
	const auto &sheet = _document->sheetData(index);
	if (sheet.colCount < 1 || sheet.tableRows() < 1) {
		return;
	}
	auto names = sheet.rowData(0);
	if (names.empty()) {
		return;
	}
	// Row 0 may be shorter than the table. With 3 names and 5 columns two empty names are added,
	// so each column has a box.
	names.resize(std::max(int(names.size()), sheet.colCount));
	// If no visible columns are stored, the dialog opens with nothing ticked instead of with a
	// normalised list.
	const auto visible = _state->selection()->visibleColumns.empty()
		? std::vector<int>()
		: _state->normalizedVisibleColumnIndexsForSheet(index, sheet.colCount);
	const auto weak = QPointer<SelectData>(this);
	Dialog::show(object_ptr<Content>(new SelectColumns(
		names,
		index,
		visible,
		[=](int sheet, std::vector<int> columns) {
			// The column dialog is a layer of its own and may report after this one is gone.
			if (!weak) {
				return;
			}
			const auto document = weak->_document;
			if (!document || sheet < 0 || sheet >= document->sheetCount) {
				sheet = 0;
			}
			// Stored in the state, then copied to the selection, and only then loaded, as
			// loadSheet() reads the visible columns back.
			weak->_state->setVisibleColumnIndexsForSheet(sheet, columns);
			weak->_state->syncVisibleColumnIndexsToSelected(sheet);
			if (document && sheet < document->sheetCount) {
				weak->loadSheet(sheet, document->sheetData(sheet));
			}
		},
		Window::DialogWindow())), LayerOption::OverTop);
}

// Shows the raw table with the columns visible at present. A sheet without columns has nothing to
// show and opens no dialog.
void SelectData::openFilePreview() {
	if (!_document || _document->sheetCount < 1) {
		return;
	}
	auto index = _sheetBox->currentIndex();
	if (index < 0 || index >= _document->sheetCount) {
		index = 0;
	}
	const auto columns = _document->sheetData(index).colCount;
	if (columns < 1) {
		return;
	}
	Dialog::show(object_ptr<Content>(new ShowExcelContent(
		_document,
		index,
		_state->normalizedVisibleColumnIndexsForSheet(index, columns),
		Window::DialogWindow())), LayerOption::OverTop);
}

void SelectData::showFilePopup() {
	// The list is made on first use and kept. Its place is set on each opening, because the dialog
	// may have moved since.
	if (!_filePopup) {
		const auto weak = QPointer<SelectData>(this);
		_filePopup = new ExcelImportList(
			this,
			false,
			_state->selection(),
			[=](const QString &name, const QString &path, auto) {
				// The switch may replace this dialog: run it once the
				// list is out of its handler.
				QTimer::singleShot(0, weak.data(), [=] {
					if (weak) {
						weak->openSwitchedExcelFile(name, path);
					}
				});
			},
			_localFilePath,
			false);
		_filePopup->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
	}
	_filePopup->move(_fileSelector->mapToGlobal(
		QPoint(0, _fileSelector->height() + 2)));
	_filePopup->showWidget();
}

void SelectData::openSwitchedExcelFile(const QString &name, const QString &path) {
	const auto scene = editorScene();
	if (!scene) {
		return;
	}
	// The callbacks and the carried selection are taken out first, since importing another file
	// may replace this dialog. The new import gets the same callbacks, so the caller is still told
	// about the outcome.
	const auto confirm = _confirm;
	const auto cancel = _cancel;
	const auto carried = _state->selectionForExcelFileSwitch(headerChecked());
	scene->importExcel(name, path, carried, cancel, confirm);
}

// Checks, writes the selection, hands the preview layout to the editor, closes and reports, in
// this order. A refusal before the close leaves the dialog open with a tip that names the reason.
void SelectData::okClicked() {
	if (isInteractionLocked()) {
		return;
	}
	const auto header = headerChecked();
	const auto rows = currentSheetRowCount();
	const auto columns = currentSheetColumnCount();
	if (rows == 0 || columns == 0) {
		ShowTip(lng_table_data_desc4);
		return;
	}
	const auto sheet = currentSheetIndex();
	// Writes the choice into the state's selection, the same object that is handed to the callback
	// below.
	const auto refusal = _state->writeSelection(header, sheet, rows);
	if (refusal.refused) {
		ShowTip(refusal.key);
		return;
	}
	const auto editor = editorScene();
	// The editor receives the element positions from the preview before the callback runs. In a
	// first import the hidden elements are removed beforehand, so the snapshot does not contain
	// them.
	if (_previewScene && editor) {
		if (_openMode == 0) {
			_previewScene->removeHiddenExcelPreviewItems(false);
		}
		editor->setPendingExcelPreviewLayout(
			_previewScene->captureExcelItemLayoutSnapshot());
	}
	// Worked out before the callback, while the editor is still bound to its former document; the
	// comparison of paths needs that one.
	const auto switched = (_openMode == 3) || isSwitchingImportedExcelFile();
	const auto confirm = _confirm;
	const auto document = _document;
	const auto selection = _state->selection();
	// The dialog is gone once closed: only the copies above are used.
	closeDialog();
	if (confirm) {
		confirm(document, selection, switched);
	}
}

void SelectData::cancelClicked() {
	// Called while the dialog is still open, unlike the confirm callback, and through a local copy
	// so that it does not depend on the member during the call.
	if (const auto cancel = _cancel) {
		cancel();
	}
	closeDialog();
}

} // namespace Dialog
