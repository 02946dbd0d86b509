// The private part of the text element, shared by its source files.
#pragma once

#include "Graphics/Item/item_text.h"
#include "Graphics/Item/item_text_control.h"
#include "util/font_description.h"
#include "util/text_measure.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFontMetricsF>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QMenu>

#include <array>
#include <optional>

namespace Graphics::Item {

class EmojiDetectWorker;

struct Text::Impl {
	explicit Impl(Text *owner, double ratio);
	~Impl();

	// The control, created on first use.
	TextControl *ensureControl();

	// The font in which lines are broken: the unscaled one of the file.
	[[nodiscard]] Font layoutFont() const;
	// The reading ratio, 1 when it is not above 0.
	[[nodiscard]] double ratio() const;
	// The scene free widths are capped by: the element's own, else the
	// one it was made for.
	[[nodiscard]] QGraphicsScene *measureScene() const;

	// Lines, document width and wrap mode of the text.
	void checkDocumentSizeChanged();
	// The element rectangle from the text; an empty size measures.
	void updateBoundingRect(QSizeF size);
	// A document size reported by the control.
	void documentSizeReported(QSizeF size);
	void scheduleEditingRectUpdate(const QRectF &rect);
	void cancelEditingRectUpdate();
	[[nodiscard]] QPointF controlOffset() const;
	void update(const QRectF &rect);
	void ensureVisible(const QRectF &rect);
	[[nodiscard]] double italicOffset() const;
	void setWrapMode(QTextOption::WrapMode mode);
	// Sets the control's text width unless it already has it.
	void setControlTextWidth(double width);
	// Applies the line height of the line spacing to every block.
	void applyLineHeights();
	void initEmojiDetectWorker();
	void feedEmojiWorker();
	void sendControlEvent(QEvent *e, QWidget *widget = nullptr);

	TextControl *control = nullptr;
	Text *q = nullptr;
	Font font;
	bool framePress = false;
	bool clickCausedFocus = false;
	QPointer<QMenu> contextMenu;
	rpl::event_stream<QString> textChanging;
	QPointer<QGraphicsScene> scene;
	bool emojiDetectionAllowed = false;
	EmojiDetectWorker *emojiWorker = nullptr;
	QTimer *editingRectTimer = nullptr;
	QRectF pendingRect;
	double scaleRatio = 1.;
	int sourceFontSize = 0;
	double sourceLetterSpacing = 0.;

	// Bookkeeping of ours.
	bool updatingRect = false;
	bool applyingFormat = false;
	bool contextMenuShown = false;
	bool painting = false;
	bool settingText = false;
	// A printed text is read without laying out every property on its way:
	// the record gives its geometry.
	bool reading = false;
	double printTextWidth = -1.;
	// The widest user-visible character of the last text in the font.
	struct ClusterCache {
		QFont font;
		bool italic = false;
		// The font's key in the shared widths.
		QString key;
		QString text;
		double widest = 0.;
	};
	std::optional<ClusterCache> clusterCache;
	[[nodiscard]] double widestCluster(const QString &text);

	// Breaking and measuring, remembering the last results: one change of
	// the text breaks and measures it for the lines and again for the size.
	[[nodiscard]] QStringList split(
		const QString &text,
		double width,
		const Util::FontDescription &font);
	[[nodiscard]] QSizeF measure(
		const QStringList &lines,
		const Util::FontDescription &font);
	struct SplitMemo {
		QString text;
		double width = 0.;
		Util::FontDescription font;
		QStringList lines;
	};
	struct MeasureMemo {
		QStringList lines;
		Util::FontDescription font;
		QSizeF size;
	};
	std::array<std::optional<SplitMemo>, 2> splits;
	int nextSplit = 0;
	std::array<std::optional<MeasureMemo>, 2> measures;
	int nextMeasure = 0;

	// The measures of the lines of the current row, in the font they were
	// taken in: sizing the element and painting it read the same ones, so
	// a row is laid out once. A new text or font starts anew.
	struct LineMeasure {
		std::optional<Util::TextMeasureContext::Content> content;
		std::optional<double> top;
	};
	struct RowMeasures {
		Util::FontDescription font;
		QFont drawFont;
		std::optional<Util::TextMeasureContext> context;
		std::optional<QFontMetricsF> metrics;
		std::optional<QFontMetricsF> drawMetrics;
		QHash<QString, LineMeasure> lines;
	};
	// The element's own font and the unscaled one its lines break in.
	std::array<std::optional<RowMeasures>, 2> rows;
	int nextRow = 0;
	[[nodiscard]] RowMeasures &rowMeasures(const Util::FontDescription &font);
	// TextMeasureContext::lineContent of the line, taken once a row.
	[[nodiscard]] const Util::TextMeasureContext::Content &lineContent(
		RowMeasures &row,
		const QString &line);
	// TextMeasureContext::measureText of the line in the font.
	[[nodiscard]] QSizeF lineSize(
		const QString &line,
		bool lastLine,
		const Util::FontDescription &font);
	// The top of the line's bounding rectangle in the drawing font.
	[[nodiscard]] double lineTop(const QString &line, const QFont &drawFont);
	// TextMeasureContext::measureTextList through the line measures.
	[[nodiscard]] QSizeF linesSize(
		const QStringList &lines,
		const Util::FontDescription &font);
	void forgetRowMeasures();
	QString seenText;
	QColor textColor = Qt::black;
};

} // namespace Graphics::Item
