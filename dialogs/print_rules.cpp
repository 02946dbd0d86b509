/*
 * Turns the dialog's choices, label sizes in millimetres and the connected printer's status into
 * the numbers a print job and its preview need. The resolution functions read the connection's
 * device reply at every call, and a watch object passes changes of it on to the editor. Lengths
 * become dots through dots per millimetre, which is dpi / 25.4. The helpers differ in whether they
 * floor, truncate or round, so one can't stand in for another.
 */
#include "dialogs/print_rules.h"

#include "Graphics/graphics_hooks.h"
#include "dialogs/device_access.h"
#include "printing/usb_printer.h"

#include <QtCore/QObject>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Dialog {
namespace {

[[nodiscard]] int RoundAway(double value) {
	return int(std::round(value));
}

// The match is by prefix and case-sensitive, so a name that merely contains K57 further in does
// not count.
[[nodiscard]] bool IsK57(const QString &deviceName) {
	return deviceName.startsWith(QLatin1String("K57"))
		|| deviceName.startsWith(QLatin1String("HK57"));
}

// A range field's number; 0 for an empty or unreadable text.
[[nodiscard]] int FieldNumber(const QString &text) {
	auto ok = false;
	const auto value = text.toInt(&ok);
	return ok ? value : 0;
}

// Follows the connected printer's resolution on the GUI thread.
class DpiWatch final : public QObject {
public:
	// The resolution at construction is the baseline: events that leave it unchanged notify
	// nobody.
	explicit DpiWatch(QObject *parent)
	: QObject(parent)
	, _dpi(CurrentPrinterDPI(QString())) {
		// Both streams fire on the printer's threads.
		const auto check = [=, this](int) {
			// Queued to this object's thread, so after construction _dpi is touched only there. Qt
			// discards a call still waiting when the object is destroyed.
			QMetaObject::invokeMethod(this, [=, this] {
				refresh();
			}, Qt::QueuedConnection);
		};
		auto &connection = PrinterManager()->connection();
		connection.connectStateEvent.events(
		) | rpl::start_with_next(check, _lifetime);
		connection.statusChangedEvent.events(
		) | rpl::start_with_next(check, _lifetime);
	}

private:
	void refresh() {
		const auto dpi = CurrentPrinterDPI(QString());
		if (_dpi != dpi) {
			_dpi = dpi;
			Graphics::NotifyLabelPrinterDpiChanged();
		}
	}

	int _dpi = 0;
	rpl::lifetime _lifetime;

};

} // namespace

void InstallLabelPrinterDpi(QObject *context) {
	// Starts from the installed hooks and changes one, because SetEditorHooks is given the whole
	// set.
	auto hooks = Graphics::InstalledEditorHooks();
	hooks.labelPrinterDpi = [] {
		return CurrentPrinterDPI(QString());
	};
	Graphics::SetEditorHooks(std::move(hooks));
	// The context owns the watch as its QObject parent, so the subscriptions end with it.
	new DpiWatch(context);
	// Codes laid out before this point follow the printer now.
	Graphics::NotifyLabelPrinterDpiChanged();
}

int DpiForResolutionIndex(int index) {
	// The three bits that CurrentPrinterDPI reads can also give 5 to 7, which have no entry here
	// and become 300.
	constexpr int kTable[] = { 203, 300, 600, 180, 288 };
	return (index >= 0 && index < 5) ? kTable[index] : 300;
}

int CurrentPrinterDPI(const QString &printerName) {
	(void)printerName;
	// Zeros while no printer is connected: index 0, 203 dpi.
	const auto reply = PrinterManager()->connection().deviceInfo();
	// Status byte 6 sits at index 2 of the reply's array. The mask keeps its low three bits: 0x0A
	// gives index 2, which is 600 dpi.
	return DpiForResolutionIndex(reply.bytes[6 - 4] & 0x07);
}

double CurrentPrinterDots(const QString &printerName) {
	// 203 dpi gives about 7.99 dots per millimetre, not exactly 8.
	return CurrentPrinterDPI(printerName) / 25.4;
}

Ui::Platform::LabelType LabelTypeFor(bool boxShown, int index) {
	if (!boxShown) {
		return Ui::Platform::LabelPrinterSetting;
	}
	switch (index) {
	case 1: return Ui::Platform::LabelGap;
	case 2: return Ui::Platform::LabelContinuous;
	case 3: return Ui::Platform::LabelBlackMark;
	}
	return Ui::Platform::LabelPrinterSetting;
}

Ui::Platform::CutOption CutOptionFor(const CutChoice &choice) {
	// A shown cutter box decides alone: an index outside 0 to 3 gives -1 and does not fall through
	// to the print mode.
	if (choice.cutterShown) {
		switch (choice.cutterIndex) {
		case 0: return choice.manualCut ? 4 : -1;
		case 1: return 2;
		case 2: return 3;
		case 3: return 1;
		}
		return -1;
	}
	if (choice.printModeShown) {
		return (choice.printModeIndex == 1) ? 4 : 3;
	}
	return -1;
}

int PageDots(double dots) {
	// A length a hair short of a whole dot through float millimetres is
	// that dot.
	constexpr auto kSlack = 1e-4;
	// With the slack, 399.99995 dots count as 400 while 399.9 stays 399. A negative length, from
	// margins wider than the label, becomes 0.
	return std::max(int(std::floor(dots + kSlack)), 0);
}

QSize PrinterCanvasSize(
		const QString &deviceName,
		float widthMm,
		float heightMm,
		double dotsPerMm) {
	// Millimetres are truncated before the multiplication and dots after it: 50.8 mm at 8 dots per
	// millimetre gives 50 * 8 = 400. On a K57 only the width is fixed; the height still follows
	// the label.
	const auto width = IsK57(deviceName)
		? 288
		: int(int(widthMm) * dotsPerMm);
	const auto height = int(int(heightMm) * dotsPerMm);
	return QSize(width, height);
}

int K57PageLeft(
		const QString &deviceName,
		const QString &labelName,
		float labelHeightMm,
		double dotsPerMm) {
	if (!IsK57(deviceName) || !labelName.toUpper().startsWith('G')) {
		return 0;
	}
	const auto margin = (labelHeightMm < 12.f) ? 3.0 : 2.5;
	// Centres the label's height across the 288 dots, then moves it left by the margin. 12 mm at 8
	// dots per millimetre gives (288 - 96) / 2 - 20 = 76. A label above 31 mm at that resolution
	// gives a negative edge.
	return RoundAway(
		(288 - labelHeightMm * dotsPerMm) / 2. - margin * dotsPerMm);
}

int PageTurnDegrees(int pageDirection, int labelDirection) {
	// Here the turn is the label direction times 90, with 270 written as -90.
	if (pageDirection == 0) {
		switch (labelDirection) {
		case 1: return 90;
		case 2: return 180;
		case 3: return -90;
		}
		return 0;
	}
	switch (labelDirection) {
	case 0: return -90;
	case 2: return 90;
	}
	return 0;
}

QSize ContentSizeDots(
		double widthMm,
		double heightMm,
		double editLeft,
		double editTop,
		double editRight,
		double editBottom,
		double dotsPerMm,
		int pageDirection) {
	// The margins come off in millimetres first, so each side is cut to whole dots just once: 50
	// mm less 1 mm on both sides at 8 dots per millimetre is 384.
	const auto width = PageDots((widthMm - editLeft - editRight) * dotsPerMm);
	const auto height = PageDots((heightMm - editTop - editBottom) * dotsPerMm);
	return (pageDirection == 1) ? QSize(height, width) : QSize(width, height);
}

QString RecordLabelSize(float widthMm, float heightMm) {
	return QString("%1mm*%2mm").arg(double(heightMm)).arg(double(widthMm));
}

QString ShownLabelSize(float widthMm, float heightMm) {
	return QString("%1mm*%2mm").arg(double(widthMm)).arg(double(heightMm));
}

QSize PreviewFitSize(QSize image) {
	if (image.isEmpty()) {
		return QSize();
	}
	const auto width = double(image.width());
	const auto height = double(image.height());
	if (width > height) {
		return QSize(280, int(280. * height / width));
	}
	return QSize(int(180. / (height / width)), 180);
}

QSize PreviewDrawnSize(QSize logical) {
	if (logical.isEmpty()) {
		return QSize();
	}
	auto width = 280;
	auto height = int(logical.height() * 280. / logical.width());
	// Too high at full width, so the height decides instead: 400 x 300 first gives 280 x 210, then
	// 240 x 180.
	if (height > 180) {
		height = 180;
		width = int(logical.width() * 180. / logical.height());
	}
	return QSize(width, height);
}

int BarcodeErrorRow(
		int page,
		const std::vector<int> &rows,
		bool firstRowIsHeader) {
	auto result = page;
	// Pages count from 1 and rows from 0. With rows { 0, 3, 5 } and a header, page 2 gives 3 + 1 -
	// 1 = 3. A page outside the selection keeps its own number.
	if (page - 1 >= 0 && page - 1 < int(rows.size())) {
		result = rows[page - 1] + 1 - (firstRowIsHeader ? 1 : 0);
	}
	return std::max(result, 1);
}

int TypedFrom(int typed, int to) {
	// The upper limit is applied last and wins over the 1: with "to" at 0 the result is 0.
	// std::clamp would not allow such limits.
	return std::min(std::max(typed, 1), to);
}

int TypedTo(int typed, int pageCount) {
	return std::min(std::max(typed, 1), pageCount);
}

PageRange FromLeft(const QString &from, const QString &to) {
	auto first = from.isEmpty() ? 1 : FieldNumber(from);
	const auto last = FieldNumber(to);
	if (to.isEmpty()) {
		// Nothing to compare with yet; the other field fills itself.
		return { std::max(first, 1), last };
	}
	// A start past the end falls back to the end: "9" and "5" give 5 to 5. A zero or unreadable
	// start also becomes the end, not 1.
	if (first <= 0 || first > last) {
		first = last;
	}
	return { first, last };
}

PageRange ToLeft(const QString &from, const QString &to, int pageCount) {
	const auto first = FieldNumber(from);
	const auto last = to.isEmpty() ? first : FieldNumber(to);
	const auto c = std::min(pageCount, last);
	// The end is capped by the page count, then raised to the start if it is not past it. With 5
	// pages, "2" and "9" give 2 to 5, and "4" and "2" give 4 to 4.
	return { first, (first < c && c > 0) ? c : first };
}

void PlacePageOnCanvas(
		QImage &canvas,
		QPoint point,
		const QImage &page,
		QRect part) {
	const auto copyable = [](const QImage &image) {
		return image.devicePixelRatio() == 1.
			&& (image.format() == QImage::Format_ARGB32
				|| image.format() == QImage::Format_RGB32
				|| image.format() == QImage::Format_ARGB32_Premultiplied);
	};
	const auto opaque = (page.format() == QImage::Format_RGB32)
		|| [&] {
			const auto width = page.width();
			const auto height = page.height();
			for (auto y = 0; y != height; ++y) {
				const auto line = reinterpret_cast<const uint32_t*>(
					page.constScanLine(y));
				auto all = uint32_t(0xFF000000U);
				for (auto x = 0; x != width; ++x) {
					// ANDing a row's pixels leaves the alpha byte at 0xFF only if each pixel has
					// it there, so one test per row is enough and the scan stops at the first row
					// that fails.
					all &= line[x];
				}
				if ((all & 0xFF000000U) != 0xFF000000U) {
					return false;
				}
			}
			return true;
		}();
	// Copying bytes can neither blend nor convert, so such images go through QPainter. For opaque
	// pixels the three accepted formats hold the same bits, so they can be mixed.
	if (!copyable(canvas) || !copyable(page) || !opaque) {
		canvas.fill(Qt::white);
		auto p = QPainter(&canvas);
		p.drawImage(point, page, part);
		return;
	}
	// When the part starts outside the page, the target shifts by what was cut off: a part from x
	// = -10 placed at 0 lands at x = 10.
	const auto clipped = part.intersected(page.rect());
	const auto target = QRect(
		point + (clipped.topLeft() - part.topLeft()),
		clipped.size());
	const auto visible = target.intersected(canvas.rect());
	if (visible != canvas.rect()) {
		canvas.fill(Qt::white);
	}
	if (visible.isEmpty()) {
		return;
	}
	// The target may in turn start off the canvas: at point x = -5 the copy begins five pixels
	// further into the page.
	const auto from = clipped.topLeft() + (visible.topLeft() - target.topLeft());
	const auto bytes = size_t(visible.width()) * 4;
	for (auto y = 0; y != visible.height(); ++y) {
		std::memcpy(
			canvas.scanLine(visible.y() + y) + visible.x() * 4,
			page.constScanLine(from.y() + y) + from.x() * 4,
			bytes);
	}
}

} // namespace Dialog
