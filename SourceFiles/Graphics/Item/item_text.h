#pragma once

#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_font.h"
#include "util/text_measure.h"

#include <QtCore/QStringList>
#include <QtGui/QFontMetricsF>
#include <QtGui/QTextCharFormat>

#include <memory>
#include <optional>

class QTextDocument;
class QTimer;

namespace Graphics::Item {

class TextControl;

// The text element: one plain text laid out in a font description, drawn
// from its wrapped lines, edited in place through a text control. The
// address, date and time and serial-number elements derive from it.
class Text : public Excel {
	Q_OBJECT

public:
	// The two stacked slots of a cable label.
	enum BoundSlot : int {
		NoSlot = 0,
		FirstSlot = 1,
		SecondSlot = 2,
	};

	// The appearance of a text in the two-slot layout.
	struct BoundStyle {
		QString family = QString(kDefaultFontFamily);
		int fontId = 0;
		QString fontUrl;
		int pixelSize = 34;
		bool bold = false;
		bool italic = false;
		bool underline = false;
		int alignment = int(Qt::AlignCenter);
		double letterSpacing = 0.;
		double lineSpacing = 1.;
		TextDirection direction = HorizontalText;
		bool highlight = false;
		bool autoPixelSize = true;
	};

	// A new element; the second flag is not used.
	Text(
		const QPointF &pos,
		const QString &text,
		bool matchExcel,
		bool unused,
		bool matchSerialNumber,
		bool renderOnly,
		bool printRendering,
		QGraphicsItem *parent = nullptr);
	// An element read from its record; lengths times the ratio. Throws
	// RecordError when a required key is missing.
	Text(
		const nlohmann::json &record,
		double ratio,
		bool matchExcel,
		bool matchSerialNumber,
		bool mirror,
		bool renderOnly,
		bool printRendering,
		QGraphicsItem *parent = nullptr);
	~Text();

	// Element operations.
	[[nodiscard]] int ID() const override;
	[[nodiscard]] QString text() const override;
	void paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) override;
	[[nodiscard]] int part() const override;
	[[nodiscard]] QSizeF minimumSize() const override;
	void onLockChanged(bool locked) override;
	[[nodiscard]] nlohmann::json serialization() const override;
	[[nodiscard]] bool isInFocus() const override;
	void rotate(bool clockwise) override;
	[[nodiscard]] QRectF paintRect() const override;
	void updatePaintRect() override;
	[[nodiscard]] bool allowsSceneDragMove() const override;
	[[nodiscard]] bool isFixedWidth() const override;
	void setIsFixedWidth(bool fixed) override;
	int updateCursor(QPointF point) override;
	void setText(const QString &text) override;
	void setTextWidth(double width) override;
	[[nodiscard]] QPainterPath shape() const override;
	[[nodiscard]] virtual bool isEditable() const;

	// Getters.
	[[nodiscard]] QString toPlainText() const;
	[[nodiscard]] QTextDocument *document() const;
	[[nodiscard]] Qt::TextInteractionFlags textInteractionFlags() const;
	[[nodiscard]] double textWidth() const;
	[[nodiscard]] QFont font() const;
	[[nodiscard]] Font &getFont();
	[[nodiscard]] const Font &getFont() const;
	[[nodiscard]] QString family() const;
	[[nodiscard]] int pixelSize() const;
	[[nodiscard]] bool bold() const;
	[[nodiscard]] bool italic() const;
	[[nodiscard]] bool underline() const;
	[[nodiscard]] double rowSpacing() const;
	[[nodiscard]] double letterSpacing() const;
	[[nodiscard]] TextDirection direction() const;
	[[nodiscard]] bool isHighlightText() const;
	[[nodiscard]] int fontId() const;
	[[nodiscard]] QString fontUrl() const;
	[[nodiscard]] Qt::Alignment alignment() const;
	[[nodiscard]] QColor defaultTextColor() const;
	[[nodiscard]] bool isEdited() const;
	[[nodiscard]] bool isEditing() const;
	[[nodiscard]] QStringList textList() const;
	[[nodiscard]] bool shouldKeepSharedTextList() const;

	// Setters; unless told otherwise they do nothing on a locked element.
	void setFamily(const QString &family, bool force = false);
	void setBold(bool bold);
	void setItalic(bool italic);
	void setUnderline(bool underline);
	void setPixelSize(int size);
	void setLetterSpacing(double spacing);
	void setRowSpacing(double spacing);
	void setAlignment(Qt::Alignment alignment);
	void initTextAlignment(Qt::Alignment alignment);
	void setDirection(TextDirection direction);
	void setHighlightText(bool highlight);
	void setFontId(int id);
	void setFontUrl(const QString &url);
	void setAutoPixelSize(bool autoPixelSize);
	void setIsEdited(bool edited);
	void setPlainText(const QString &text, bool notify);
	void setFont(const QFont &font);
	void setDefaultTextColor(const QColor &color);
	void setTextInteractionFlags(Qt::TextInteractionFlags flags);
	void setDocument(QTextDocument *document);
	void setTextList(const QStringList &lines);
	// The text and its lines as the undo stack's last step left them. A
	// free text breaks at the label's width, and the label may change
	// with no step: a step's undo and redo give back the lines recorded.
	struct Lines {
		QString text;
		QStringList lines;
	};
	[[nodiscard]] const Lines &committedLines() const;
	void commitLines();
	// Takes the lines back when they were broken for the text shown.
	void restoreLines(const Lines &lines);
	void releaseSharedTextList();
	void restoreSharedTextList(const QStringList &lines);
	// An emptied text shows the placeholder, and so does its mirror copy.
	void placeholderOnLeave();

	// Layout.
	void refreshSize();
	void fitPixelSizeToRect();
	void scheduleFitPixelSizeToRect();

	// Editing in place or from the property panel.
	void setEditStart(bool inPlace);
	void setEditFinish();

	// The two-slot layout of cable labels.
	[[nodiscard]] bool isBoundLayoutEnabled() const;
	[[nodiscard]] BoundSlot boundSlot() const;
	[[nodiscard]] bool isBoundTextFollower() const;
	[[nodiscard]] bool autoPixelSize() const;
	void setBoundLayoutEnabled(bool enabled);
	void setBoundSlot(BoundSlot slot);
	void setEditable(bool editable);
	void applyBoundInteractionFlags();
	void applyBoundGeometry();
	[[nodiscard]] double boundContentVerticalOffset() const;
	[[nodiscard]] static QString boundDefaultPlainText(BoundSlot slot);
	[[nodiscard]] static BoundStyle boundDefaultStyle();
	[[nodiscard]] BoundStyle captureBoundStyle() const;
	void applyBoundStyle(const BoundStyle &style, bool fit);
	void syncBoundFollowerText();
	void notifyBoundFollowerAppearance();
	void beginBoundSnapshotApply();
	void applyBoundSnapshotContent(
		const QString &text,
		bool edited,
		double rotation,
		const BoundStyle &style);
	void endBoundSnapshotApply(bool editable);
	[[nodiscard]] nlohmann::json serializationForFreeLayout() const;

	// Streams.
	[[nodiscard]] rpl::producer<QString> textChanging() const;
	[[nodiscard]] rpl::producer<QString> textChanged() const;
	[[nodiscard]] rpl::producer<bool> editStatusChanged() const;
	[[nodiscard]] rpl::producer<bool> autoPixelSizeChanges() const;
	[[nodiscard]] rpl::producer<Qt::Alignment> alignmentChanges() const;
	[[nodiscard]] rpl::producer<TextDirection> textDirectionChange() const;

	[[nodiscard]] QVariant inputMethodQuery(
		Qt::InputMethodQuery query) const override;

protected:
	QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
	void hoverEnterEvent(QGraphicsSceneHoverEvent *e) override;
	void hoverMoveEvent(QGraphicsSceneHoverEvent *e) override;
	void hoverLeaveEvent(QGraphicsSceneHoverEvent *e) override;
	void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override;
	void mousePressEvent(QGraphicsSceneMouseEvent *e) override;
	void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override;
	void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e) override;
	bool sceneEvent(QEvent *e) override;
	void contextMenuEvent(QGraphicsSceneContextMenuEvent *e) override;
	void keyPressEvent(QKeyEvent *e) override;
	void keyReleaseEvent(QKeyEvent *e) override;
	void focusInEvent(QFocusEvent *e) override;
	void focusOutEvent(QFocusEvent *e) override;
	void dragEnterEvent(QGraphicsSceneDragDropEvent *e) override;
	void dragLeaveEvent(QGraphicsSceneDragDropEvent *e) override;
	void dragMoveEvent(QGraphicsSceneDragDropEvent *e) override;
	void dropEvent(QGraphicsSceneDragDropEvent *e) override;
	void inputMethodEvent(QInputMethodEvent *e) override;

private:
	struct Impl;

	void init();
	void readRecord(const nlohmann::json &record, double ratio, bool mirror);
	void subscribe();
	void onContentsChanged();
	void onEditStatus(bool editing);
	void dragEvent(QGraphicsSceneDragDropEvent *e);
	[[nodiscard]] bool isDraggingHandle() const;
	[[nodiscard]] bool guarded() const;
	// The text is a spreadsheet cell or a serial number, or a mirror
	// copy of one.
	[[nodiscard]] bool changesWithRow() const;
	[[nodiscard]] Text *partnerText() const;
	[[nodiscard]] QStringList boundLines() const;
	void recomputeLines();
	void drawLines(QPainter *p, double contentWidth);
	void syncTextToMirror();
	void runFit();

	const std::unique_ptr<Impl> d;
	bool _printRendering = false;
	bool _renderOnly = false;
	bool _boundLayout = false;
	BoundSlot _boundSlot = NoSlot;
	bool _editable = true;
	bool _autoPixelSize = false;
	bool _applyingBoundGeometry = false;
	bool _fittingPixelSize = false;
	bool _syncingBoundTexts = false;
	bool _fitPending = false;
	bool _linesFromFit = false;
	bool _keepSharedTextList = false;
	QTimer *_fitTimer = nullptr;
	rpl::event_stream<bool> _autoPixelSizeChanges;
	bool _highlightCopy = false;
	int _fontIdCopy = 0;
	QString _fontUrlCopy;
	QStringList _textList;
	Lines _committedLines;

};

// The width of one user-visible character in the font, with emoji in the
// emoji font and the slant of italic text.
[[nodiscard]] double measureSingleTextClusterWidth(
	const QString &cluster,
	const QFontMetricsF &metrics,
	const QFontMetricsF &emojiMetrics,
	const QFont &emojiFont,
	const Font &font);
// The widest user-visible character of a text.
[[nodiscard]] double measureMaximumTextClusterWidth(
	const QString &text,
	const Font &font);
// TextMeasureContext::lineContent of a horizontal line in the font (its
// metrics given), shaped once; nothing for lines it leaves to the context:
// empty ones, those with emoji and those cut short by U+009C.
[[nodiscard]] std::optional<Util::TextMeasureContext::Content> ShapedLineContent(
	const QString &line,
	const QFont &font,
	const QFontMetricsF &metrics);
// Family (the font's own when empty), size, weight, italic, underline and
// strike-out of the font into the format.
void applyFontToCharFormat(
	QTextCharFormat &format,
	const QFont &font,
	const QString &family);

} // namespace Graphics::Item
