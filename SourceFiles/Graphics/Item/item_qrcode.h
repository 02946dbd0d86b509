#pragma once

#include "Graphics/Item/item_excel.h"
#include "util/code_types.h"

#include <QtGui/QImage>

#include <memory>

namespace Graphics::Item {

// The error-correction level of a two-dimensional code, lowest first.
enum class QrcodeErrLevel : int {
	Low = 0,
	Medium = 1,
	Quartile = 2,
	High = 3,
};

// A two-dimensional code: QR Code, PDF417 or Data Matrix. Its rectangle
// follows the rendered symbol: square for QR Code and Data Matrix, the
// symbol's proportions for PDF417.
class QrCode final : public Excel {
	Q_OBJECT

public:
	static constexpr auto kMaxContentLength = 500;

	QrCode(
		const QPointF &pos,
		bool matchExcel,
		bool matchSerialNumber,
		bool isMirrorSelected,
		QGraphicsItem *parent);
	// `printRendering`: the element is read for a print scene, whose units
	// are the printer's dots. `previewDots`: read for the preview of a
	// print, the code settles at these printer dots a unit within the
	// frame the record gives, as the print does; 0 elsewhere.
	QrCode(
		const nlohmann::json &record,
		float ratio,
		bool matchExcel,
		bool matchSerialNumber,
		bool isMirrorSelected,
		QGraphicsItem *parent,
		bool printRendering = false,
		double previewDots = 0.);
	~QrCode();

	[[nodiscard]] int ID() const override;
	[[nodiscard]] QString text() const override;
	void paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) override;
	[[nodiscard]] int part() const override;
	[[nodiscard]] QSizeF minimumSize() const override;
	[[nodiscard]] nlohmann::json serialization() const override;
	void updatePaintRect() override;
	[[nodiscard]] double widthDivHeight() const override;
	void setText(const QString &text) override;
	void prepareText(const QString &text) override;
	void setCodeFormat(int format) override;
	[[nodiscard]] int codeFormat() const override;

	[[nodiscard]] QrcodeFormat format() const;
	[[nodiscard]] QrcodeErrLevel errLevel() const;
	[[nodiscard]] bool isFreeZoom() const;
	// Not empty, at most 500 characters, printable ASCII for Data Matrix.
	[[nodiscard]] bool canShowContent() const;
	// The symbol last rendered (null when none) and its size in scene
	// units.
	[[nodiscard]] QImage image() const;
	[[nodiscard]] QSizeF imageSize() const;
	// The symbol's size in modules; empty when none was rendered.
	[[nodiscard]] QSizeF symbolModules() const;

	void setFormat(QrcodeFormat format);
	void setErrLevel(QrcodeErrLevel level);
	void setFreeZoom(bool freeZoom);
	// Takes the rectangle as it is, the symbol not fitted to it again: a
	// mirror copy lies on its source whatever size it came from.
	void takeRect(const QRectF &rect);

	// The frame the symbol was asked to fit (paint size, scene units).
	[[nodiscard]] QSizeF askedFrame() const;
	// The frame as the last undo step left it: what an edit since then is
	// undone to.
	[[nodiscard]] QSizeF committedFrame() const;
	void commitFrame();
	// The printer's dots a unit where the frame was asked, and where the
	// committed one was: at another printer the symbol settles at the
	// dots a module nearest the size it took there.
	[[nodiscard]] double askedDots() const;
	[[nodiscard]] double committedDots() const;
	// The same for an undo step: 0 where the frame was asked at the
	// printer of the moment, which a switch of printer carries along.
	[[nodiscard]] double stepAskedDots() const;
	[[nodiscard]] double stepCommittedDots() const;
	// The frame of an undo step: the symbol fits it again. `dots` as
	// stepAskedDots() gives them, 0 for the printer of the moment.
	void restoreFrame(QSizeF frame, double dots = 0.);
	// A mirror copy's frame and dots, its source's (as stepAskedDots()
	// gives them): the rectangle is not changed.
	void takeFrame(QSizeF frame, double dots = 0.);
	// In a print scene or a print's preview: the rectangle the editor
	// showed, which the symbol stays within; empty elsewhere.
	[[nodiscard]] QSizeF shownFrame() const;

	// Renders for the size (scene units); QR Code and Data Matrix take the
	// width as the height. Every module takes the same whole dots, the most
	// that fit and at least two; a PDF417 fits its width, or its height
	// with free zoom on when the height differs from the width. Gives the
	// image, the symbol and nothing around it, and sets `size` to its size.
	QImage createQrCodeUseZint(QSizeF &size);
	// Re-renders for the rectangle (the paint rectangle when empty) and
	// fits the element to the symbol. Given the size its symbol settled
	// on, it renders for the frame asked before it, which the record keeps
	// ("askedWidth", "askedHeight"; a record without them was asked its
	// stored size).
	void updateCode(QRectF rect);
	void drawEmptyBg(QPainter *painter);

	// Printer dots per scene unit: 1 in a print scene, the label printer's
	// resolution over 203 elsewhere. Symbols are laid out in whole dots.
	[[nodiscard]] double dotsPerUnit() const;
	// The symbol fits the frame asked for (in a print scene also the
	// rectangle the editor showed) at the fewest dots a module or more;
	// true while there is no symbol.
	[[nodiscard]] bool fitsFrame() const;
	// The dots a module of the symbol takes; 0 without a symbol.
	[[nodiscard]] int moduleDots() const;
	// While settling, a new content settles the element's size and place
	// as it always does, from the symbol's size alone: a QR Code is not
	// drawn (its image is blank). Ending it draws the symbol of the
	// content held then. For the print check of every row.
	void setSettling(bool settling);
	// What the size and place a content settles on are decided by, the
	// element's settings as they are: two contents of the same key settle
	// alike from the same state. And that state, as bytes.
	[[nodiscard]] QByteArray settleKey(const QString &content) const;
	void appendSettleState(QByteArray &to) const;
	// The fewest dots a module takes.
	[[nodiscard]] static int MinModuleDots();
	// The paint rectangle's size that holds the largest symbol of the
	// contents at the fewest dots a module, in this element's format and
	// level; empty for a PDF417 (its shape follows the frame) and when
	// none of them makes a symbol.
	[[nodiscard]] QSizeF frameHolding(const QStringList &contents) const;

	// zint's first option for a format and level; -1 for none.
	[[nodiscard]] static int ZintOption(QrcodeFormat format, QrcodeErrLevel level);
	[[nodiscard]] static int ZintSymbology(QrcodeFormat format);

	class Impl;

protected:
	QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
	void setDotsPerUnit(double dots);
	void followPrinterDpi();
	[[nodiscard]] QrcodeFormat drawnFormat() const;
	[[nodiscard]] bool pdf417NotAscii() const;

	const std::unique_ptr<Impl> _impl;

};

} // namespace Graphics::Item
