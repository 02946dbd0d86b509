#pragma once

#include "Graphics/graphics_template.h"
#include "core/graphics_type.h"
#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "rpl/producer.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QGraphicsView>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <vector>

#include "gsl/gsl"

class QUndoCommand;
class QUndoStack;

namespace Graphics {

class Scene;
class Template;
class RulerBar;
class ViewTopBar;
class ZoomView;
class DirectView;
class ExcelPreview;
class ResearchView;
class ManageOverlay;

namespace Item {
class Base;
class Mirror;
} // namespace Item

// The fitting zoom for a scale s (the room over the label's displayed
// size): 100 from 1.05 on, the present zoom from 1 on, below that the
// largest multiple of 10 under min(0.8, 0.96 s), within 10 and 500.
[[nodiscard]] int FitZoom(double s, int present);

// How close (scene units) the selection's centre must come to the label's
// for a centre guide: 0.4, widened below 100 %.
[[nodiscard]] double CentreGuideThreshold(int zoom);

// A zoom step of 10 within 10 and 500.
[[nodiscard]] int ZoomStep(int zoom, bool in);

// The view of one label document: its scene with the rulers, the optional
// top bar, the zoom control, the page-direction selector, the spreadsheet
// row pager and the survey banner; it owns the document's undo stack, its
// saved and crash-record state, and turns what happens in the scene and
// the header into notifications.
class View : public Ui::RpWidgetBase<QGraphicsView> {
	Q_OBJECT

public:
	enum class EditorKind {
		General = 1,
		Cable = 2,
	};

	// The corner square: its size is the rulers' thickness.
	class Button;

	static constexpr auto kUndoLimit = 50;
	static constexpr auto kMinZoom = 10;
	static constexpr auto kMaxZoom = 500;

	View(QWidget *parent, gsl::not_null<Graphics::Scene*> scene);
	// A view on a new scene of the header.
	View(QWidget *parent, std::shared_ptr<Graphics::Template> header);
	~View();

	[[nodiscard]] Graphics::Scene *Scene() const;
	[[nodiscard]] std::shared_ptr<Graphics::Template> Template() const;
	[[nodiscard]] Graphics::Scene *scene() const;
	[[nodiscard]] std::shared_ptr<Graphics::Template> header() const;

	// 1 general editor, 2 cable editor; written by the canvas factory.
	int editorKind = int(EditorKind::General);
	// Set while the save that a close or a quit asked for is under way.
	bool closingAfterSave = false;

	// Chrome.
	void setTopBar(object_ptr<ViewTopBar> bar);
	[[nodiscard]] ViewTopBar *topBar() const;
	[[nodiscard]] int topBarHeight() const;
	[[nodiscard]] int getVerRulerBarRight() const;
	[[nodiscard]] int getHorRulerBarBottom() const;
	void layoutTopChrome();
	void placeExcelPreview();
	void setRulersVisible(bool visible);
	[[nodiscard]] bool rulersVisible() const;
	void updateRuler();
	// Computes the rulers' ranges now (the 5 ms later of updateRuler).
	void applyRulerRanges();
	void updateRulerProjection();
	void setDirectViewVisible(bool visible);
	[[nodiscard]] bool directViewVisible() const;
	void setDirectViewValue(Direction direction);
	void setPageDirectValue(Direction direction);
	void initExcelPreview();

	[[nodiscard]] RulerBar *horizontalRuler() const;
	[[nodiscard]] RulerBar *verticalRuler() const;
	[[nodiscard]] ZoomView *zoomView() const;
	[[nodiscard]] DirectView *directView() const;
	[[nodiscard]] ExcelPreview *excelPreview() const;
	[[nodiscard]] ResearchView *researchView() const;

	// Selection and elements.
	void updateViewItemBaseInfo();
	void updateViewTextItem();
	void updateContinuousLabelWidth(bool skip);
	[[nodiscard]] bool copyable() const;
	[[nodiscard]] bool cuttable() const;
	[[nodiscard]] bool allSelectedIsLocked() const;
	[[nodiscard]] bool allSelectedContainLocked() const;
	[[nodiscard]] bool canMoveToTop() const;
	[[nodiscard]] bool canMoveToBottom() const;
	// The bounding rectangle of the selected elements' content in scene
	// units, mirror copies left out; empty without a selection.
	[[nodiscard]] QRectF selectedItemsBoundRect() const;
	[[nodiscard]] Item::Mirror *mirror() const;

	// Streams.
	[[nodiscard]] rpl::producer<QList<QGraphicsItem*>> selectedChanges() const;
	[[nodiscard]] rpl::producer<QList<QGraphicsItem*>> selectionChanges() const;
	[[nodiscard]] rpl::producer<int> undoChanges() const;
	[[nodiscard]] rpl::producer<> viewChanges() const;
	[[nodiscard]] rpl::producer<int> zoomValueChanged() const;
	[[nodiscard]] rpl::producer<QSizeF> labelSizeChanged() const;
	[[nodiscard]] rpl::producer<int> templateWidthUiChanged() const;
	[[nodiscard]] rpl::producer<bool> labelAdaptiveUiChanged() const;
	[[nodiscard]] rpl::producer<int> itemsNumsChanged() const;
	// A drag that began on a locked element moves: the "Elements locked"
	// toast, once per press.
	rpl::event_stream<> lockedItemsDragged;
	void notifyLockedDrag();
	[[nodiscard]] rpl::producer<> lockedDragEvents() const;
	// The document's tab is removed: fired once, while the view still
	// lives, so that the dialogs of the document close with it.
	void notifyDocumentClosing();
	[[nodiscard]] rpl::producer<> documentClosing() const;
	[[nodiscard]] bool documentClosed() const;

	// Undo stack. A command pushed while another is being done or undone
	// (an editor that closes as a command moves the selection) waits
	// until that one returns.
	void push(QUndoCommand *command);
	void undo();
	void redo();
	[[nodiscard]] bool canUndo() const;
	[[nodiscard]] bool canRedo() const;
	[[nodiscard]] int undoStackFlag() const;
	[[nodiscard]] QList<QUndoCommand*> getUndoStack() const;
	[[nodiscard]] QUndoStack *undoStack() const;

	// Saving. `settled`, when given, runs once with whether the document
	// was saved; false also when the save could not begin. False when
	// there was nothing to save (settled never runs then).
	bool save(
		bool force,
		int resultId,
		bool wait,
		std::function<void(bool saved)> settled = nullptr);
	// The save a close or a quit asks for: closingAfterSave holds while it
	// is under way, and a second one does not begin meanwhile (false then,
	// as when there was nothing to save; settled never runs then).
	bool saveBeforeClose(int resultId, std::function<void(bool saved)> settled);
	void setSaved(bool saved);
	[[nodiscard]] bool alreadySaved() const;
	[[nodiscard]] bool isSaved() const;
	[[nodiscard]] bool needCrashRecord() const;

	// The label document. With a keyword buffer of 4096 zero bytes the
	// keyword text is copied into it. Local images keep their paths, on a
	// cloud write too: a caller that sends the document uploads them off
	// the GUI thread (LabelWriter::UploadLocalImages).
	[[nodiscard]] nlohmann::json contentsJson(
		char *keywords,
		QString excelPath,
		bool cloud,
		int row);

	// The template configuration overlay: filled and shown with the
	// language for a template opened for configuration, else hidden.
	void setManageView(bool visible, QString language);
	[[nodiscard]] ManageOverlay *manageView() const;

	// Crash records.
	void crashRecord(bool write);
	[[nodiscard]] QString crashRecordName() const;
	[[nodiscard]] QString viewId() const;

	// Zoom, scrolling and nudging.
	void setZoomValue(int percent);
	void zoomCustom(bool in);
	[[nodiscard]] int zoomValue() const;
	[[nodiscard]] bool zoomIsMin() const;
	[[nodiscard]] bool zoomIsMax() const;
	void setZoomViewValue(int percent);
	[[nodiscard]] int getZoomValue() const;
	[[nodiscard]] int calcInitialZoomValue() const;
	void scheduleAutoZoom();
	void tryApplyAutoZoom();
	void movePosition(QPoint offset);
	// A pinch gesture's state and scale factor.
	void onPinch(Qt::GestureState state, double scaleFactor);

	// Palette.
	void onGraphicsChoose(const Core::GraphicsType &kind);
	void onGraphicsApplies(
		const Core::GraphicsType &kind,
		const QString &text,
		bool edited);

	// Applies a finished change of the selection at once, not a turn
	// later: its first frame is the settled one.
	void updateSelectionNow();

protected:
	bool event(QEvent *e) override;
	void mousePressEvent(QMouseEvent *e) override;
	void mouseMoveEvent(QMouseEvent *e) override;
	void mouseReleaseEvent(QMouseEvent *e) override;
	void wheelEvent(QWheelEvent *e) override;
	void keyPressEvent(QKeyEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void showEvent(QShowEvent *e) override;

private:
	void construct();
	void subscribe();
	void scheduleSelectionUpdate();
	void updateSelection();
	void countElements();
	void centreGuideCheck();
	void fitContinuousLabelLength();
	// Shows a spreadsheet row on the canvas for the writer.
	void showSheetRow(int row);
	void labelStockSwitched();
	void offerGuide();
	[[nodiscard]] bool isCurrentTabView() const;

	object_ptr<RulerBar> _horizontalRuler;
	object_ptr<RulerBar> _verticalRuler;
	object_ptr<ViewTopBar> _topBar;
	bool _rulersVisible = true;
	bool _selectorVisible = true;
	object_ptr<ZoomView> _zoomView;
	object_ptr<DirectView> _directView;
	object_ptr<ExcelPreview> _excelPreview;
	object_ptr<ResearchView> _researchView;
	std::unique_ptr<Item::Mirror> _mirror;
	object_ptr<Button> _corner;
	Graphics::Scene *_scene = nullptr;
	rpl::event_stream<QList<QGraphicsItem*>> _selectedChanges;
	int _zoom = 100;
	std::unique_ptr<QUndoStack> _undoStack;
	// The stack's index as its last change left it.
	int _stackIndex = 0;
	void runUndoStep(const std::function<void()> &step);
	int _undoRunning = 0;
	std::vector<std::unique_ptr<QUndoCommand>> _undoDeferred;
	rpl::event_stream<int> _undoChanges;
	rpl::event_stream<> _viewChanges;
	rpl::event_stream<int> _zoomValueChanged;
	rpl::event_stream<QSizeF> _labelSizeChanged;
	rpl::event_stream<int> _templateWidthUiChanged;
	rpl::event_stream<bool> _labelAdaptiveUiChanged;
	bool _saved = true;
	rpl::event_stream<int> _itemsNumsChanged;
	rpl::event_stream<> _documentClosing;
	bool _documentClosed = false;
	int _itemsCount = 0;
	bool _autoZoomPending = true;
	bool _crashRecording = false;
	QString _crashRecordName;
	QString _viewId;

	bool _selectionUpdatePending = false;
	bool _lockedToastShown = false;
	QPointer<QTimer> _remeasure;
	rpl::lifetime _topBarLifetime;
	std::unique_ptr<ManageOverlay> _manageView;

};

} // namespace Graphics
