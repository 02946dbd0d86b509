#pragma once

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
struct zint_symbol;

namespace Zint {

// The symbol settings of one code, encoded through libzint's vector output
// and painted with QPainter. A change of a setting marks the encoding
// stale; the next render or query encodes again, and painting at another
// size reuses the encoding. Vector lengths are in modules.
class QZint final {
public:
	// One rectangle of the symbol, in modules from the symbol's top-left.
	struct Bar {
		float x = 0.f;
		float y = 0.f;
		float width = 0.f;
		float height = 0.f;
		// Drawn in the background colour (zint's white rectangles).
		bool background = false;
	};

	QZint();
	QZint(const QZint &other) = delete;
	QZint &operator=(const QZint &other) = delete;
	~QZint();

	void setSymbol(int symbology);
	void setShowText(bool show);
	void setWhitespace(int width);
	void setBorderWidth(int width);
	// An output option of zint (1 is the bind bars, BARCODE_BIND).
	void setBorderTypeValue(int type);
	void setNoQuietZones(bool noQuietZones);
	void setCompliantHeight(bool compliant);
	void setGuardDescent(float descent);
	// zint 2.11 has no gap between the bars and the text (it draws no text
	// here) and no whitespace beside EAN/UPC guards: both are no-ops.
	void setTextGap(float gap);
	void setGuardWhitespace(bool whitespace);
	void setFgColor(const QColor &color);
	void setBgColor(const QColor &color);
	void setInputMode(int mode);
	void setText(const QString &text);
	// zint's first option (error correction of QR Code and PDF417); -1
	// leaves zint's default.
	void setOption1(int option);

	// Paints the symbol over the rectangle, stretched (Qt::IgnoreAspectRatio)
	// or centred with its proportions kept. Encodes first when stale.
	void render(
		QPainter &painter,
		const QRectF &rect,
		Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio);

	// Encodes when stale; true when zint gave no error (warnings pass) and
	// the symbol has a size.
	bool encode();
	// zint's result code of the last encoding: 0, a warning up to 4, an
	// error from 5.
	[[nodiscard]] int getError();
	[[nodiscard]] QString lastError();
	[[nodiscard]] float vectorWidth();
	[[nodiscard]] float vectorHeight();
	[[nodiscard]] const std::vector<Bar> &bars();
	// The bars in whole modules (each length rounded), in the same order.
	[[nodiscard]] const std::vector<QRect> &moduleBars();
	// Module rows between two bar edges, [top, bottom), top to bottom,
	// each with the bars that cross it (indices into moduleBars(), in
	// their order).
	struct Band {
		int top = 0;
		int bottom = 0;
		std::vector<int> bars;
	};
	[[nodiscard]] const std::vector<Band> &moduleBands();

	// Sizes only: a QR Code's encoding gives the symbol's size and no
	// bars, made with its first mask rather than the best of all eight,
	// which gives the same size in a fraction of the time; other symbols
	// are encoded whole. For settling where a symbol goes without drawing
	// it; off by default.
	void setSizeOnly(bool sizeOnly);
	[[nodiscard]] bool sizeOnly() const {
		return _sizeOnly;
	}

	// Has the encoding of the current settings made on a worker thread, so
	// that a later encode() here or in a painter of the same settings finds
	// it made. Encodings are shared by all painters, a few dozen kept.
	void encodeAhead() const;
	// The encoding of the current settings is made and kept (for tests).
	[[nodiscard]] bool encodingKept() const;
	// Forgets every kept encoding (for tests).
	static void ForgetEncodings();

	// Grows with every change of a setting that needs a new encoding.
	[[nodiscard]] int generation() const {
		return _generation;
	}

	[[nodiscard]] QColor fgColor() const {
		return _fg;
	}
	[[nodiscard]] QColor bgColor() const {
		return _bg;
	}

	// Every setting zint encodes from, and what it made of them.
	struct Key;
	struct Encoding;

private:
	void changed();
	void ensureEncoded();
	[[nodiscard]] Key key() const;

	int _symbology = 20;
	bool _showText = true;
	int _whitespace = 0;
	int _borderWidth = 0;
	int _borderType = 0;
	bool _noQuietZones = false;
	bool _compliantHeight = false;
	float _guardDescent = 5.f;
	int _inputMode = 1;
	int _option1 = -1;
	QByteArray _text;
	bool _sizeOnly = false;
	QColor _fg = Qt::black;
	QColor _bg = Qt::white;

	int _generation = 0;
	// Null while the settings changed since the last encoding.
	std::shared_ptr<const Encoding> _encoding;

};

// Whole printer dots per module of a symbol laid out in an image: the
// largest whole number of dots per module that fits, the symbol centred.
struct DotLayout {
	int moduleWidth = 0;
	int moduleHeight = 0;
	// The symbol's top-left corner in the image, in dots.
	QPoint offset;
};

// The layout of a symbol of `modules` in an image of `dots`: square
// modules take the same whole size across and down; otherwise each axis
// takes its own. Nothing when a module gets less than one dot.
[[nodiscard]] std::optional<DotLayout> FitWholeDots(
	QSizeF modules,
	QSize dots,
	bool squareModules);

// The largest whole number of dots per module across `dots`, with the
// centring offset; nothing below one dot.
[[nodiscard]] std::optional<DotLayout> FitWholeDotsAcross(
	float modules,
	QSize dots);

// A symbol painted with whole dots per module, antialiasing off, into a
// transparent image of `dots`; on the pixels of `reuse` when they fit.
[[nodiscard]] QImage PaintWholeDots(
	QZint &symbol,
	QSize dots,
	const DotLayout &layout,
	QImage reuse = QImage());

// A one-dimensional symbol painted with whole dots per module across and
// its bars stretched down over the image height; bars shorter than the
// symbol (the bars beside EAN/UPC guards) end `guardRows` above the
// bottom. The pixels of `reuse` are painted on when they fit.
[[nodiscard]] QImage PaintWholeDotsAcross(
	QZint &symbol,
	QSize dots,
	const DotLayout &layout,
	int guardRows,
	QImage reuse = QImage());

// A symbol stretched over a transparent image of `size`, antialiasing
// off: the fallback when a module gets less than one dot.
[[nodiscard]] QImage PaintStretched(QZint &symbol, QSize size);

} // namespace Zint
