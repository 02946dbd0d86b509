// Draws the frames of one tutorial clip of the first-run guide as PNG
// files, for the ffmpeg tool to encode:
//   guide_video_frames <folder> <language: chinese|japanese|english|all>
//     <number 1-5> <width> <height> <frames>
// Each clip shows the part of the window its guide step explains: the
// printer indicator (1 unplugged, 2 connected), the element palette (3),
// the property panel (4), the tool bar's alignment (5); "all" shows a text
// element moved across the canvas.
#include <QtCore/QDir>
#include <QtCore/QEasingCurve>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

const auto kTheme = QColor("#1faba5");
const auto kInk = QColor("#1f2124");
const auto kSubInk = QColor("#53565a");
const auto kLine = QColor("#e6ebe9");
const auto kPage = QColor("#f7f7f7");

// The caption runs across the top of the frame; the label is drawn inside the scene, as the
// printer's status, the dragged text or the name of a setting.
struct Texts {
	QString caption;
	QString label;
};

[[nodiscard]] Texts TextsFor(const QString &language, int number) {
	static const auto table = std::map<QString, std::map<int, Texts>>{
		{ "english", {
			{ 1, { "Plug in the USB cable", "Not connected" } },
			{ 2, { "Printer connected", "Connected" } },
			{ 3, { "Drag an element onto the label", "Text" } },
			{ 4, { "Change the font size", "Font size" } },
			{ 5, { "Center the elements", "Align" } },
		} },
		{ "chinese", {
			{ 1, { QString::fromUtf8("插上 USB 数据线"), QString::fromUtf8("未连接") } },
			{ 2, { QString::fromUtf8("打印机已连接"), QString::fromUtf8("已连接") } },
			{ 3, { QString::fromUtf8("把元素拖到标签上"), QString::fromUtf8("文本") } },
			{ 4, { QString::fromUtf8("修改字号"), QString::fromUtf8("字号") } },
			{ 5, { QString::fromUtf8("居中对齐元素"), QString::fromUtf8("对齐") } },
		} },
		{ "japanese", {
			{ 1, { QString::fromUtf8("USB ケーブルを接続"), QString::fromUtf8("未接続") } },
			{ 2, { QString::fromUtf8("プリンターが接続されました"), QString::fromUtf8("接続済み") } },
			{ 3, { QString::fromUtf8("要素をラベルにドラッグ"), QString::fromUtf8("テキスト") } },
			{ 4, { QString::fromUtf8("フォントサイズを変更"), QString::fromUtf8("フォントサイズ") } },
			{ 5, { QString::fromUtf8("要素を中央揃え"), QString::fromUtf8("整列") } },
		} },
	};
	const auto language_ = table.find(language);
	// An unlisted language, which includes "all", gets these English texts whatever the number,
	// while an unlisted number in a listed language gives empty strings.
	if (language_ == table.end()) {
		return { "Drag to move", "Text" };
	}
	const auto entry = language_->second.find(number);
	return (entry != language_->second.end()) ? entry->second : Texts();
}

[[nodiscard]] QFont Font(int pixels, bool bold = false) {
	auto result = QFont("Open Sans");
	// The second family supplies glyphs the first lacks, such as the Chinese characters. Sizes in
	// pixels keep the layout independent of screen resolution.
	result.setFamilies({ "Open Sans", "Droid Sans Fallback" });
	result.setPixelSize(pixels);
	result.setBold(bold);
	return result;
}

void Caption(QPainter &p, QRect area, const QString &text) {
	p.setPen(kInk);
	p.setFont(Font(18, true));
	p.drawText(area, Qt::AlignHCenter | Qt::AlignTop, text);
}

// Draws the arrow with its tip at the given point, reaching 14 pixels right and 21 down. It leaves
// a white pen and a dark brush in the painter, so a scene that goes on drawing has to set its own,
// as Properties and Alignment do.
void Cursor(QPainter &p, QPointF at) {
	auto arrow = QPainterPath(at);
	arrow.lineTo(at + QPointF(0, 18));
	arrow.lineTo(at + QPointF(5, 13));
	arrow.lineTo(at + QPointF(9, 21));
	arrow.lineTo(at + QPointF(12, 20));
	arrow.lineTo(at + QPointF(8, 12));
	arrow.lineTo(at + QPointF(14, 12));
	arrow.closeSubpath();
	p.setPen(QPen(Qt::white, 1.5));
	p.setBrush(kInk);
	p.drawPath(arrow);
}

// The printer indicator with its cable coming in (1) or plugged (2).
void Printer(
		QPainter &p,
		QSize size,
		double t,
		int number,
		const Texts &texts,
		const QString &connectedText) {
	const auto box = QRectF(40, 70, size.width() - 80, 90);
	p.setPen(QPen(kLine, 2));
	p.setBrush(Qt::white);
	p.drawRoundedRect(box, 10, 10);
	// Clip 2 shows the connected state throughout. Clip 1 switches just after the plug has
	// stopped: with 5 frames, t = 0.75 still shows the unconnected colour and text, and t = 1 the
	// connected ones.
	const auto connected = (number == 2) || (t > 0.75);
	p.setPen(Qt::NoPen);
	p.setBrush(connected ? kTheme : QColor("#d43030"));
	p.drawEllipse(box.topLeft() + QPointF(30, 45), 10, 10);
	p.setPen(kInk);
	p.setFont(Font(16, true));
	p.drawText(
		box.adjusted(55, 0, 0, 0),
		Qt::AlignVCenter | Qt::AlignLeft,
		connected ? connectedText : texts.label);
	// The cable: a plug moving in from the right edge.
	const auto progress = (number == 2)
		? 1.
		: QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(
			std::min(t / 0.75, 1.));
	// The plug starts 10 pixels beyond the frame and travels 90, as the box ends 40 short of the
	// frame's edge: at a width of 480 it goes from 490 to 400. Clip 1 covers this in its first
	// three quarters; clip 2 has the plug at 400 from the start.
	const auto plugX = size.width() + 10 - progress * (size.width() - box.right() + 50);
	const auto plugY = box.center().y() + 60;
	p.setPen(QPen(kSubInk, 4, Qt::SolidLine, Qt::RoundCap));
	p.drawLine(QPointF(size.width() + 20, plugY), QPointF(plugX + 24, plugY));
	p.setPen(Qt::NoPen);
	p.setBrush(kSubInk);
	p.drawRoundedRect(QRectF(plugX, plugY - 8, 24, 16), 3, 3);
}

// The element palette with a text dragged onto the label.
void Palette(QPainter &p, QSize size, double t, const Texts &texts) {
	const auto bar = QRectF(16, 56, 90, size.height() - 72);
	p.setPen(QPen(kLine, 1.5));
	p.setBrush(Qt::white);
	p.drawRoundedRect(bar, 8, 8);
	for (auto i = 0; i != 4; ++i) {
		// Tiles repeat every 40 pixels, so the fourth ends at 56 + 12 + 120 + 32 = 220; the bar
		// ends 16 above the frame's bottom and holds them all from a height of 236.
		const auto tile = QRectF(bar.x() + 15, bar.y() + 12 + i * 40, 60, 32);
		p.setBrush(i ? kPage : QColor("#e3f5f4"));
		p.setPen(QPen(i ? kLine : kTheme, 1.5));
		p.drawRoundedRect(tile, 6, 6);
	}
	p.setPen(kTheme);
	p.setFont(Font(13, true));
	p.drawText(QRectF(bar.x() + 15, bar.y() + 12, 60, 32), Qt::AlignCenter, "T");
	const auto label = QRectF(140, 70, size.width() - 170, size.height() - 100);
	p.setPen(QPen(kLine, 2));
	p.setBrush(Qt::white);
	p.drawRoundedRect(label, 12, 12);
	const auto eased = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t);
	// The centre of the first tile (15 + 30 across, 12 + 16 down), so the text seems to be lifted
	// off its T before it slides to the middle of the label. In a 480 x 320 frame it goes from
	// (61, 84) to (295, 180), passing (178, 132) at half time.
	const auto from = QPointF(bar.x() + 45, bar.y() + 28);
	const auto to = label.center();
	const auto at = from + (to - from) * eased;
	p.setPen(kInk);
	p.setFont(Font(16, true));
	const auto text = QRectF(at.x() - 50, at.y() - 14, 100, 28);
	p.drawText(text, Qt::AlignCenter, texts.label);
	p.setPen(QPen(kTheme, 1, Qt::DashLine));
	p.setBrush(Qt::NoBrush);
	p.drawRect(text);
	Cursor(p, at + QPointF(20, 6));
}

// The property panel's font size growing the text.
void Properties(QPainter &p, QSize size, double t, const Texts &texts) {
	const auto panel = QRectF(size.width() - 150, 56, 134, size.height() - 72);
	p.setPen(QPen(kLine, 1.5));
	p.setBrush(Qt::white);
	p.drawRoundedRect(panel, 8, 8);
	p.setPen(kSubInk);
	p.setFont(Font(12));
	p.drawText(panel.adjusted(12, 12, -12, 0), Qt::AlignTop | Qt::AlignLeft, texts.label);
	const auto track = QRectF(panel.x() + 12, panel.y() + 44, panel.width() - 24, 4);
	p.setPen(Qt::NoPen);
	p.setBrush(kLine);
	p.drawRoundedRect(track, 2, 2);
	// Slider position and font size share this value, which runs evenly from 0.2 to 0.9 and so
	// keeps the knob clear of both track ends.
	const auto value = 0.2 + 0.7 * t;
	p.setBrush(kTheme);
	p.drawRoundedRect(QRectF(track.x(), track.y(), track.width() * value, 4), 2, 2);
	const auto knob = QPointF(track.x() + track.width() * value, track.center().y());
	p.drawEllipse(knob, 7, 7);
	Cursor(p, knob + QPointF(2, 4));
	const auto label = QRectF(16, 70, size.width() - 190, size.height() - 100);
	p.setPen(QPen(kLine, 2));
	p.setBrush(Qt::white);
	p.drawRoundedRect(label, 12, 12);
	p.setPen(kInk);
	// The size is cut to whole pixels, so the letters grow in steps, from int(17.2) = 17 to
	// int(35.4) = 35.
	p.setFont(Font(int(12 + 26 * value), true));
	p.drawText(label, Qt::AlignCenter, "Aa");
}

// The tool bar's centre alignment lining up two elements.
void Alignment(QPainter &p, QSize size, double t, const Texts &texts) {
	const auto bar = QRectF(16, 50, size.width() - 32, 36);
	p.setPen(QPen(kLine, 1.5));
	p.setBrush(Qt::white);
	p.drawRoundedRect(bar, 8, 8);
	for (auto i = 0; i != 6; ++i) {
		const auto button = QRectF(bar.x() + 12 + i * 34, bar.y() + 6, 26, 24);
		// The second button, where the pointer rests, lights up past t = 0.3, the moment the
		// elements below begin to move.
		const auto active = (i == 1) && (t > 0.3);
		p.setPen(Qt::NoPen);
		p.setBrush(active ? QColor("#e3f5f4") : kPage);
		p.drawRoundedRect(button, 5, 5);
		p.setPen(QPen(active ? kTheme : kSubInk, 2));
		for (auto line = 0; line != 3; ++line) {
			const auto half = (line == 1) ? 5. : 8.;
			const auto y = button.y() + 7 + line * 5;
			p.drawLine(QPointF(button.center().x() - half, y), QPointF(button.center().x() + half, y));
		}
	}
	p.setPen(kSubInk);
	p.setFont(Font(12));
	p.drawText(bar.adjusted(0, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight, texts.label);
	Cursor(p, QPointF(bar.x() + 12 + 34 + 16, bar.y() + 22));
	const auto label = QRectF(60, 104, size.width() - 120, size.height() - 120);
	p.setPen(QPen(kLine, 2));
	p.setBrush(Qt::white);
	p.drawRoundedRect(label, 12, 12);
	// Holds still until t = 0.3, moves until 0.9 and then rests; t = 0.6 is halfway.
	const auto eased = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(std::clamp((t - 0.3) / 0.6, 0., 1.));
	const auto centre = label.center().x();
	const auto firstFrom = label.x() + 20.;
	const auto secondFrom = label.right() - 130.;
	p.setBrush(QColor("#cfeeeb"));
	p.setPen(Qt::NoPen);
	// The offsets are half of each element's width (110 and 80), so both end on the same centre
	// line. At a width of 480 that line is 240: the first goes from 80 to 185, the second from 290
	// to 200.
	const auto first = firstFrom + (centre - 55 - firstFrom) * eased;
	const auto second = secondFrom + (centre - 40 - secondFrom) * eased;
	p.drawRoundedRect(QRectF(first, label.y() + 18, 110, 22), 4, 4);
	p.drawRoundedRect(QRectF(second, label.y() + 56, 80, 22), 4, 4);
}

// A text element moved across the canvas.
void Move(QPainter &p, QSize size, double t) {
	const auto canvas = QRectF(24, 24, size.width() - 48, size.height() - 48);
	p.setPen(QPen(kLine, 2));
	p.setBrush(Qt::white);
	p.drawRoundedRect(canvas, 14, 14);
	const auto eased = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t);
	const auto from = canvas.topLeft() + QPointF(60, 60);
	// Leaves room for the 160 x 44 box at the end of its way: it stops 60 pixels from the canvas's
	// right side and 56 from its bottom.
	const auto to = canvas.bottomRight() - QPointF(220, 100);
	const auto at = from + (to - from) * eased;
	const auto text = QRectF(at, QSizeF(160, 44));
	p.setPen(kInk);
	p.setFont(Font(28, true));
	p.drawText(text, Qt::AlignCenter, "ABC 123");
	p.setPen(QPen(kTheme, 1.5));
	p.setBrush(Qt::NoBrush);
	p.drawRect(text);
	p.setBrush(Qt::white);
	// Handles of 8 x 8, shifted by half their size to sit centred on the corners. QRectF corners
	// are the exact edges, without the one-pixel offset of QRect.
	for (const auto corner : { text.topLeft(), text.topRight(), text.bottomLeft(), text.bottomRight() }) {
		p.drawRect(QRectF(corner - QPointF(4, 4), QSizeF(8, 8)));
	}
	Cursor(p, text.center() + QPointF(10, 6));
}

} // namespace

int main(int argc, char *argv[]) {
	// Has to be set before the application object, which loads the platform plugin; offscreen lets
	// it draw without a display.
	qputenv("QT_QPA_PLATFORM", "offscreen");
	auto app = QGuiApplication(argc, argv);
	const auto arguments = app.arguments();
	if (arguments.size() != 7) {
		std::fprintf(stderr, "usage: guide_video_frames <folder> <language> <number> <width> <height> <frames>\n");
		return 2;
	}
	const auto folder = arguments[1];
	const auto language = arguments[2];
	// toInt gives 0 for text that is no number: a bad size or frame count is then refused below,
	// while a bad clip number in a listed language draws the alignment scene without texts.
	const auto number = arguments[3].toInt();
	const auto size = QSize(arguments[4].toInt(), arguments[5].toInt());
	const auto frames = arguments[6].toInt();
	// Two frames are the least because t divides by frames - 1. The folder is made first, so it
	// can appear even when the size is refused.
	if (!QDir().mkpath(folder) || size.isEmpty() || frames < 2) {
		return 2;
	}
	const auto texts = TextsFor(language, number);
	for (auto i = 0; i != frames; ++i) {
		// Runs from exactly 0 to exactly 1: 5 frames give 0, 0.25, 0.5, 0.75 and 1.
		const auto t = double(i) / (frames - 1);
		auto image = QImage(size, QImage::Format_RGB32);
		image.fill(kPage);
		auto p = QPainter(&image);
		p.setRenderHint(QPainter::Antialiasing);
		p.setRenderHint(QPainter::TextAntialiasing);
		if (language == "all") {
			Move(p, size, t);
		} else {
			Caption(p, QRect(0, 16, size.width(), 30), texts.caption);
			switch (number) {
			case 1:
			case 2:
				// The connected label comes from clip 2's entry, since clip 1's own label is the
				// unconnected one.
				Printer(p, size, t, number, texts, TextsFor(language, 2).label);
				break;
			case 3: Palette(p, size, t, texts); break;
			case 4: Properties(p, size, t, texts); break;
			default: Alignment(p, size, t, texts); break;
			}
		}
		p.end();
		// Numbers are padded to three digits, frame 7 being 007.png; from 1000 on they simply grow
		// longer.
		const auto path = QString("%1/%2.png").arg(folder).arg(i, 3, 10, QChar('0'));
		if (!image.save(path)) {
			std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
			return 1;
		}
	}
	return 0;
}
