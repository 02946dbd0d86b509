#pragma once

#include "Graphics/Item/barcode_render.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_font.h"

#include <QtGui/QImage>

#include <memory>
#include <optional>

namespace Graphics::Item {

// A one-dimensional bar code: content, symbology, the human-readable line
// with its font and alignment, and the error state of content that the
// symbology cannot encode. The bars are rendered by zint into an image of
// the paint size; painting only draws that image and the text.
class BarCode final : public Excel {
	Q_OBJECT

public:
	BarCode(
		const QPointF &pos,
		bool matchExcel,
		bool matchSerialNumber,
		bool isMirrorSelected,
		QGraphicsItem *parent);
	// `printRendering`: the element is read for a print scene, whose units
	// are the printer's dots. `previewDots`: read for the preview of a
	// print, the code settles at these printer dots a unit within the
	// width the record gives, as the print does; 0 elsewhere.
	BarCode(
		const nlohmann::json &record,
		float ratio,
		bool matchExcel,
		bool matchSerialNumber,
		bool isMirrorSelected,
		QGraphicsItem *parent,
		bool printRendering = false,
		double previewDots = 0.);
	~BarCode();

	[[nodiscard]] int ID() const override;
	[[nodiscard]] QString text() const override;
	void paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) override;
	[[nodiscard]] int part() const override;
	[[nodiscard]] QSizeF minimumSize() const override;
	[[nodiscard]] nlohmann::json serialization() const override;
	void setMatchExcel(bool match) override;
	[[nodiscard]] std::function<void()> keepLayout() override;
	void updatePaintRect() override;
	void setText(const QString &text) override;
	void prepareText(const QString &text) override;
	void setCodeFormat(int format) override;
	[[nodiscard]] int codeFormat() const override;
	[[nodiscard]] int noPaintHeight() const override;

	// Reading.
	[[nodiscard]] BarCodeType codeType() const;
	[[nodiscard]] BarCodeTextPos textPos() const;
	[[nodiscard]] bool isError() const;
	[[nodiscard]] Qt::Alignment barCodeAlignType() const;
	// The integer written as "barCodeAlignType".
	[[nodiscard]] int barCodeAlignmentToInt() const;
	[[nodiscard]] Font &font();
	[[nodiscard]] const Font &font() const;
	[[nodiscard]] QString family() const;
	[[nodiscard]] int pixelSize() const;
	[[nodiscard]] bool bold() const;
	[[nodiscard]] bool italic() const;
	[[nodiscard]] bool underline() const;
	[[nodiscard]] int fontId() const;
	[[nodiscard]] QString fontUrl() const;
	// The human-readable text (with check digits and completion), and
	// the one a content would show.
	[[nodiscard]] QString displayText() const;
	[[nodiscard]] QString displayTextOf(const QString &content) const;
	// What the size a content settles on is decided by, the element's
	// settings as they are: two contents of the same key settle alike
	// from the same state. And that state, as bytes.
	[[nodiscard]] QByteArray settleKey(const QString &content) const;
	void appendSettleState(QByteArray &to) const;
	// The bars last rendered; null when none.
	[[nodiscard]] QImage image() const;
	// The symbol's size in modules (quiet zones of EAN/UPC included);
	// empty when the content cannot be encoded.
	[[nodiscard]] QSizeF symbolModules() const;

	// Changing.
	void setCodeType(const BarCodeType &type);
	void setTextPos(const BarCodeTextPos &pos);
	void setFamily(const QString &family, bool force = false);
	void setPixelSize(int size);
	void setBold(bool bold);
	void setItalic(bool italic);
	void setUnderline(bool underline);
	void setBarCodeAlignType(Qt::Alignment alignment);
	void setFontId(int id);
	void setFontUrl(const QString &url);
	// The property page's verdict; a bound element checks for itself.
	void setError(bool error);

	// Geometry and rendering.
	// The size of the bars image for a paint size (the paint rectangle
	// when empty).
	[[nodiscard]] QSize imageSize(QSize size) const;
	// Re-renders for the rectangle (the paint rectangle when empty) and
	// resizes the element to what the content needs.
	void updateCode(QRectF rect);

	// Printer dots per scene unit: 1 in a print scene, the label printer's
	// resolution over 203 elsewhere. Codes are laid out in whole dots.
	[[nodiscard]] double dotsPerUnit() const;
	// The paint width asked for, kept across renders of the width the
	// element settled on (saved as "askedWidth"; a record without it was
	// asked its stored width).
	[[nodiscard]] double askedWidth() const;
	// The width asked for as the last undo step left it: what an edit
	// since then is undone to.
	[[nodiscard]] double committedWidth() const;
	void commitWidth();
	// The width asked for of an undo step: the bars settle from it again.
	void restoreWidth(double width);
	// A mirror copy's width asked, its source's: the rectangle is not
	// changed.
	void takeWidth(double width);
	// In a print scene: the code stays within the width the editor showed
	// (it grows past it when the printer's dots need more); true
	// elsewhere.
	[[nodiscard]] bool fitsFrame() const;
	// In a print scene or a print's preview: the width the editor showed;
	// 0 elsewhere.
	[[nodiscard]] double shownWidth() const;
	// The dots a module of the bars takes; 0 without bars.
	[[nodiscard]] int moduleDots() const;
	// While settling, a new content settles the element's size and the
	// symbol's layout without painting it; leaving paints it again.
	void setSettling(bool settling);

	// "codes", "layout" and "barCodeAlignType" as the reader takes them.
	[[nodiscard]] static BarCodeType ReadCodes(const nlohmann::json &value);
	[[nodiscard]] static BarCodeTextPos ReadLayout(const nlohmann::json &value);
	[[nodiscard]] static Qt::Alignment ReadAlignType(int value);

	class Impl;

protected:
	QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
	void init();
	void refreshCompletion();
	void revalidate();
	void setDotsPerUnit(double dots);
	void drawOrdinary(QPainter &p, const QRectF &paint);
	void drawEanUpc(QPainter &p, const QRectF &paint);

	const std::unique_ptr<Impl> _impl;
	int _fontId = 0;
	QString _fontUrl;

};

// The tight height (QFontMetricsF::tightBoundingRect) and the advance
// (QFontMetrics::horizontalAdvance) of a text in the font from a single
// shaping of it; nothing for an empty text or one cut short by U+009C.
struct ShapedTextSize {
	double tightHeight = 0.;
	int advance = 0;
};
[[nodiscard]] std::optional<ShapedTextSize> ShapeTextOnce(
	const QString &text,
	const QFont &font);

} // namespace Graphics::Item
