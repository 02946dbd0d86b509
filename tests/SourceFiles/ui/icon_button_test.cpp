/*
 * Drives two button widgets through their states and reads back the pixels they paint. The style
 * builders take one flat colour per state from a shared palette, so a single sampled pixel tells
 * which background or picture was drawn. Tests of painting and size use a button without a parent
 * and grab it unshown. Tests of mouse input, emitted streams and the button group use a shown
 * button inside a parent, with its streams recorded in order. Mouse and hover events are delivered
 * synchronously, so results can be checked on the next line; only the timed fade has to turn the
 * event loop.
 */
#include "ui/widgets/icon_button.h"

#include "ui/widgets/button_group.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QVariant>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Ui::AbstractButton;
using Ui::IconButton;
using Ui::IconButtonOld;
using Ui::RadiusPosition;
using style::internal::OwnedColor;

// The buffer writes straight into the returned array, so the picture exists as encoded PNG bytes
// without a file on disk.
[[nodiscard]] QByteArray PngOf(QSize size, QColor color) {
	auto image = QImage(size, QImage::Format_ARGB32);
	image.fill(color);
	auto result = QByteArray();
	auto buffer = QBuffer(&result);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return result;
}

// Append mode puts the two numbers after the prefix instead of over it: 14 characters, then width
// and height as 4 bytes each, 22 bytes in all.
[[nodiscard]] QByteArray PlaceholderOf(QSize size) {
	auto result = QByteArray("GENERATE:SIZE:");
	auto stream = QDataStream(&result, QIODevice::Append);
	stream << qint32(size.width()) << qint32(size.height());
	return result;
}

// A one-colour style picture. The picture caches are keyed by the mask's
// address, so every picture lives as long as the test program.
struct Picture {
	// The mask points into the bytes and the image is built from the mask's address, so the three
	// members must be initialised in this order. The one mask is passed for all three mask
	// parameters.
	Picture(QSize size, QColor color)
	: bytes(PngOf(size, color))
	, mask{
		reinterpret_cast<const uchar*>(bytes.constData()),
		int(bytes.size()) }
	, image(
		std::in_place,
		style::internal::MonoImage(&mask, &mask, &mask, QPoint())) {
	}
	// A copy would have a mask still pointing into the other object's bytes, and an image still
	// tied to the other mask.
	Picture(const Picture &other) = delete;
	Picture &operator=(const Picture &other) = delete;

	// Declaration order sets initialisation order: the bytes have to come first, the image last.
	QByteArray bytes;
	style::internal::ImageMask mask;
	style::internal::Image image;
};

// A one-colour style icon of a generated rectangle mask.
struct Rectangle {
	// The same chain as in the picture above: the icon refers to the mask and the mask to the
	// bytes, so the order of members matters and copying is forbidden.
	Rectangle(QSize size, const style::internal::Color &color)
	: bytes(PlaceholderOf(size))
	, mask{
		reinterpret_cast<const uchar*>(bytes.constData()),
		int(bytes.size()) }
	, icon(
		std::in_place,
		style::internal::MonoIcon(&mask, color, QPoint())) {
	}
	Rectangle(const Rectangle &other) = delete;
	Rectangle &operator=(const Rectangle &other) = delete;

	QByteArray bytes;
	style::internal::IconMask mask;
	style::internal::Icon icon;
};

// Every state gets a colour far from the others, so that a wrong state shows up as a wrong pixel
// and can't pass by rounding.
struct Palette {
	OwnedColor bg = OwnedColor(QColor(250, 0, 0));
	OwnedColor bgHover = OwnedColor(QColor(0, 250, 0));
	OwnedColor bgChecked = OwnedColor(QColor(0, 0, 250));
	OwnedColor bgDisabled = OwnedColor(QColor(250, 250, 0));
	OwnedColor text = OwnedColor(QColor(0, 0, 0));
	OwnedColor textActive = OwnedColor(QColor(250, 0, 250));
	OwnedColor border = OwnedColor(QColor(0, 250, 250));
	// Guaranteed elision builds each picture directly in its member, which is why the deleted copy
	// constructor is no obstacle and the mask addresses are final from the start.
	Picture normal = Picture({ 10, 10 }, QColor(10, 20, 30));
	Picture over = Picture({ 10, 10 }, QColor(40, 50, 60));
	Picture down = Picture({ 10, 10 }, QColor(70, 80, 90));
	Picture disabled = Picture({ 10, 10 }, QColor(100, 110, 120));
	Picture wide = Picture({ 20, 10 }, QColor(130, 140, 150));
	// These colours must stand before the rectangles, whose initialisers read them.
	OwnedColor iconRed = OwnedColor(QColor(200, 0, 0));
	OwnedColor iconBlue = OwnedColor(QColor(0, 0, 200));
	OwnedColor iconGreen = OwnedColor(QColor(0, 200, 0));
	Rectangle oldIcon = Rectangle({ 8, 8 }, iconRed.color());
	Rectangle oldIconOver = Rectangle({ 8, 8 }, iconBlue.color());
	Rectangle oldOverride = Rectangle({ 8, 8 }, iconGreen.color());
};

const Palette &Colors() {
	// Built on the first call and shared by every later one, so the mask addresses used as cache
	// keys stay the same across tests.
	static const auto result = std::make_unique<Palette>();
	return *result;
}

// A 40 x 40 image-only style without border and radius, one colour and
// one picture per state.
style::IconButton StateStyle() {
	const auto &c = Colors();
	// Fields not set below, such as the font and the border colour, keep the default style's
	// values.
	auto result = st::defaultIconButton;
	result.width = 40;
	result.height = 40;
	result.radius = 0;
	result.borderWidth = 0;
	result.bg = c.bg.color();
	result.bgHover = c.bgHover.color();
	result.bgChecked = c.bgChecked.color();
	result.bgDisabled = c.bgDisabled.color();
	result.image = c.normal.image;
	result.imageHover = c.over.image;
	result.imageChecked = c.down.image;
	result.imageDisabled = c.disabled.image;
	result.textFg = c.text.color();
	result.textFgActive = c.textActive.color();
	result.imageAreaWidth = 0;
	result.minContentHeight = 0;
	result.imageSkip = 0;
	result.padding = QMargins();
	return result;
}

// Each call paints the widget anew, so it sees the state of that moment. The coordinates are image
// pixels, equal to widget coordinates at a device pixel ratio of 1.
[[nodiscard]] QColor At(QWidget &widget, int x, int y) {
	return widget.grab().toImage().pixelColor(x, y);
}

// Compares channel by channel and ignores alpha; a difference equal to the tolerance still counts
// as near.
[[nodiscard]] bool Near(QColor a, QColor b, int tolerance = 24) {
	return std::abs(a.red() - b.red()) <= tolerance
		&& std::abs(a.green() - b.green()) <= tolerance
		&& std::abs(a.blue() - b.blue()) <= tolerance;
}

// The columns [from, till) that hold a pixel near the colour.
[[nodiscard]] std::pair<int, int> ColumnsOf(
		const QImage &image,
		QColor color) {
	// Without a match both ends stay -1, which is why tests check for a negative first column to
	// prove that a colour is absent. A picture 10 wide painted at x = 12 gives { 12, 22 }; gaps
	// between matching columns are not reported.
	auto from = -1;
	auto till = -1;
	for (auto x = 0; x != image.width(); ++x) {
		for (auto y = 0; y != image.height(); ++y) {
			if (Near(image.pixelColor(x, y), color, 8)) {
				if (from < 0) {
					from = x;
				}
				till = x + 1;
				// One matching row is enough for the column.
				break;
			}
		}
	}
	return { from, till };
}

void SendMouse(QWidget *widget, QEvent::Type type, QPoint local) {
	const auto button = (type == QEvent::MouseMove)
		? Qt::NoButton
		: Qt::LeftButton;
	// The left button is named for press and release, but listed as held only on press: by the
	// time of a release Qt reports it as already up.
	auto e = QMouseEvent(
		type,
		local,
		widget->mapToGlobal(local),
		button,
		(type == QEvent::MouseButtonPress) ? button : Qt::NoButton,
		Qt::NoModifier);
	QCoreApplication::sendEvent(widget, &e);
}

TEST(IconButtonTest, SizeFromStyleOrTextAndPadding) {
	const auto metrics = QFontMetricsF(st::defaultIconButton.font->font);
	const auto text = QString("Share");
	const auto advance = int(std::ceil(metrics.horizontalAdvance(text)));
	struct Case {
		int width, height, area, skip, minHeight;
		QMargins padding;
		QSize expected;
	};
	const auto fontHeight = int(metrics.height());
	// Row 2 adds the side padding to the set width: 50 + 3 + 5 = 58. Row 3 has no set size, so the
	// width is 16 + 4 plus the text. In row 4 the left padding of -3 counts as 0 and only the
	// right 2 is added, giving 22 plus the text; the vertical padding of 9 does not add to the
	// minimum height of 200.
	for (const auto &c : {
			Case{ 50, 30, 16, 4, 0, {}, { 50, 30 } },
			Case{ 50, 30, 16, 4, 0, { 3, 0, 5, 0 }, { 58, 30 } },
			Case{ 0, 0, 16, 4, 0, {}, { 20 + advance, fontHeight } },
			Case{ 0, 0, 16, 4, 200, { -3, 9, 2, 9 },
				{ 22 + advance, 200 } } }) {
		auto st = StateStyle();
		st.width = c.width;
		st.height = c.height;
		st.imageAreaWidth = c.area;
		st.imageSkip = c.skip;
		st.minContentHeight = c.minHeight;
		st.padding = c.padding;
		auto button = IconButton(nullptr, st, text);
		EXPECT_EQ(button.size(), c.expected);
		EXPECT_EQ(button.sizeHint(), c.expected);
		EXPECT_FALSE(button.minimumSize() == c.expected
			&& button.maximumSize() == c.expected); // Not fixed.
	}
}

TEST(IconButtonTest, PaintsTheColourAndImageOfItsState) {
	const auto &c = Colors();
	const auto st = StateStyle();
	auto button = IconButton(nullptr, st);
	// The point (2, 2) lies clear of the picture and shows the background, while (20, 20) lies
	// inside it. The picture's colour is compared with the decoded image itself.
	const auto check = [&](const OwnedColor &bg, const Picture &image) {
		const auto shot = button.grab().toImage();
		EXPECT_EQ(shot.pixelColor(2, 2), bg.color()->c);
		EXPECT_EQ(
			shot.pixelColor(20, 20),
			image.image.ensureImage().pixelColor(0, 0));
	};
	check(c.bg, c.normal);
	button.setForceOver(true);
	check(c.bgHover, c.over);
	// The forced flag is cleared first, so the next check rests on the hover state alone.
	button.setForceOver(false);
	button.setOver(true, AbstractButton::StateChangeSource::ByHover);
	check(c.bgHover, c.over);
	// The button is still over at this point, so this also shows that checked wins over hover.
	button.setChecked(true);
	check(c.bgChecked, c.down);

	// Disabled wins over checked, by the button's flag or Qt's.
	button.setDisabled(true);
	check(c.bgDisabled, c.disabled);
	// The button's own flag is cleared before Qt's is set, otherwise the last check would pass
	// without Qt's flag having any effect.
	button.setDisabled(false);
	button.setEnabled(false);
	check(c.bgDisabled, c.disabled);
}

TEST(IconButtonTest, AStateWithoutImageShowsTheNormalOne) {
	const auto &c = Colors();
	auto st = StateStyle();
	// Only the picture falls back to the normal one; the background keeps following the state, as
	// the pixel at (2, 2) shows.
	st.imageDisabled = style::internal::Image();
	st.imageHover = style::internal::Image();
	auto button = IconButton(nullptr, st);
	button.setDisabled(true);
	EXPECT_EQ(At(button, 2, 2), c.bgDisabled.color()->c);
	EXPECT_EQ(At(button, 20, 20), QColor(10, 20, 30));
	button.setDisabled(false);
	button.setForceOver(true);
	EXPECT_EQ(At(button, 2, 2), c.bgHover.color()->c);
	EXPECT_EQ(At(button, 20, 20), QColor(10, 20, 30));

	// Without any image nothing paints, neither background nor text,
	// whatever the state; a replacement pixmap still does.
	st.image = style::internal::Image();
	st.imageChecked = style::internal::Image();
	st.font = style::internal::Font(24, 0, 0);
	st.imageSkip = 0;
	auto text = IconButton(nullptr, st, "WWW");
	// Nothing painted means that the corner has none of the four state colours and that no column
	// holds the normal text colour, so the first column is -1.
	const auto blank = [&] {
		const auto shot = text.grab().toImage();
		for (const auto &bg : { &c.bg, &c.bgHover, &c.bgChecked }) {
			EXPECT_NE(shot.pixelColor(1, 1), bg->color()->c);
		}
		EXPECT_NE(shot.pixelColor(1, 1), c.bgDisabled.color()->c);
		EXPECT_LT(ColumnsOf(shot, c.text.color()->c).first, 0);
	};
	blank();
	text.setChecked(true);
	blank();
	text.setDisabled(true);
	blank();
	auto pixmap = QPixmap(20, 10);
	pixmap.fill(QColor(5, 200, 5));
	text.setButtonImage(pixmap);
	// The button is both checked and disabled here, and the disabled background is the one that
	// shows.
	EXPECT_EQ(At(text, 1, 1), c.bgDisabled.color()->c);
	EXPECT_EQ(At(text, 20, 20), QColor(5, 200, 5));
}

TEST(IconButtonTest, CheckHandlerMayDestroyTheButton) {
	auto button = new IconButton(nullptr, StateStyle());
	button->setToggleOnRelease(true);
	auto fired = 0;
	// Counts values from the stream, to find out whether the button goes on emitting after the
	// signal below has destroyed it.
	button->statusChanged() | rpl::start_with_next([&](bool) {
		++fired;
	}, button->lifetime());
	// Taking the pointer leaves null behind before the delete, so no dangling pointer stays in the
	// test.
	QObject::connect(
		button,
		&AbstractButton::buttonCheckStatusChange,
		[&] { delete base::take(button); });
	const auto watched = QPointer<IconButton>(button);
	// The call goes through the watching pointer, which turns null when the handler deletes the
	// button in the middle of the call.
	watched->setChecked(true);
	EXPECT_FALSE(watched);
	// The signal comes before the stream, so a button destroyed by the signal's handler must send
	// no stream value.
	EXPECT_EQ(fired, 0);
}

TEST(IconButtonTest, ImageBoxScalesTheImageToTheTopLeft) {
	auto st = StateStyle();
	st.image = Colors().wide.image;
	st.imageAreaWidth = 30;
	st.minContentHeight = 30;
	auto button = IconButton(nullptr, st);
	const auto shot = button.grab().toImage();

	// 20 x 10 fits 30 x 15 at (0, 0).
	EXPECT_EQ(shot.pixelColor(1, 1), QColor(130, 140, 150));
	// Inside the scaled 30 x 15 picture but outside the unscaled 20 x 10 one. The next two points
	// lie below the picture within its 30 x 30 box, and to the right of the box.
	EXPECT_EQ(shot.pixelColor(28, 13), QColor(130, 140, 150));
	EXPECT_EQ(shot.pixelColor(20, 20), Colors().bg.color()->c);
	EXPECT_EQ(shot.pixelColor(35, 5), Colors().bg.color()->c);
	EXPECT_EQ(button.grab().toImage(), shot); // The cached copy paints alike.
}

TEST(IconButtonTest, ReplacementPixmapIsKeptAndCentred) {
	auto button = IconButton(nullptr, StateStyle(), "Hidden text");
	auto pixmap = QPixmap(20, 10);
	pixmap.fill(QColor(5, 200, 5));
	button.setButtonImage(pixmap);
	// A null pixmap is ignored: the one set before must still be painted.
	button.setButtonImage(QPixmap());
	const auto shot = button.grab().toImage();
	// The 20 x 10 pixmap is scaled by 2 to the button's width and becomes 40 x 20, centred on rows
	// 10 to 29. Rows 5 and 35 therefore show background, and (1, 11) shows that the pixmap reaches
	// the left edge.
	EXPECT_EQ(shot.pixelColor(20, 5), Colors().bg.color()->c);
	EXPECT_EQ(shot.pixelColor(20, 20), QColor(5, 200, 5));
	EXPECT_EQ(shot.pixelColor(1, 11), QColor(5, 200, 5));
	EXPECT_EQ(shot.pixelColor(20, 35), Colors().bg.color()->c);
	// The replacement pixmap takes the place of the text as well.
	EXPECT_LT(ColumnsOf(shot, Colors().text.color()->c).first, 0);

	// Now the height is the limit: 20 rows again give 40 x 20, on columns 20 to 59, so x = 5 is
	// background.
	button.resize(80, 20);
	const auto wide = button.grab().toImage();
	EXPECT_EQ(wide.pixelColor(5, 10), Colors().bg.color()->c);
	EXPECT_EQ(wide.pixelColor(40, 10), QColor(5, 200, 5));
}

TEST(IconButtonTest, TextBesideTheImage) {
	const auto &c = Colors();
	auto st = StateStyle();
	st.width = 200;
	st.font = style::internal::Font(24, 0, 0);
	st.padding = QMargins(12, 0, 12, 0);
	// With -1 the gap is not a fixed number of pixels but takes up the width left between image
	// and text.
	st.imageSkip = -1;
	// The red, green and blue values differ from the black text by 10, 20 and 30, beyond the
	// tolerance of 8 used for finding columns, so image and text are not mistaken for each other.
	const auto imageColor = QColor(10, 20, 30);
	const auto textColor = c.text.color()->c;

	// Image, then text; the spacing fills the width to the padding.
	auto right = IconButton(nullptr, st, "WWW");
	// The style's width of 200 plus the padding of 12 on either side.
	EXPECT_EQ(right.width(), 224);
	auto shot = right.grab().toImage();
	EXPECT_EQ(ColumnsOf(shot, imageColor), std::make_pair(12, 22));
	const auto text = ColumnsOf(shot, textColor);
	EXPECT_GT(text.first, 100);
	// The text should end at 224 - 12 = 212. A glyph rarely fills its advance exactly, so an end
	// from 208 to 213 is accepted.
	EXPECT_LE(text.second, 224 - 12 + 1);
	EXPECT_GE(text.second, 224 - 12 - 4);

	// A stored position moves the image, the text follows it.
	st.imageSkip = 6;
	auto placed = IconButton(nullptr, st, "WWW");
	placed.setIconPosition({ 3, 4 });
	shot = placed.grab().toImage();
	EXPECT_EQ(ColumnsOf(shot, imageColor), std::make_pair(3, 13));
	// Row 4 is the image's first row and row 3 still background, which proves the y of the stored
	// position.
	EXPECT_EQ(shot.pixelColor(5, 4), imageColor);
	EXPECT_EQ(shot.pixelColor(5, 3), c.bg.color()->c);
	// The image starts at 3, is 10 wide and is followed by a gap of 6, so the text begins at 19;
	// up to 3 more columns allow for the first glyph's own margin.
	EXPECT_GE(ColumnsOf(shot, textColor).first, 19);
	EXPECT_LE(ColumnsOf(shot, textColor).first, 22);

	// Text, then image.
	auto left = IconButton(nullptr, st, "WWW", Qt::AlignLeft);
	shot = left.grab().toImage();
	const auto leftText = ColumnsOf(shot, textColor);
	const auto leftImage = ColumnsOf(shot, imageColor);
	// Stops here if no text was found, since an end of -1 would satisfy the next comparison by
	// accident.
	ASSERT_GE(leftText.first, 0);
	EXPECT_LT(leftText.second, leftImage.first);
	EXPECT_EQ(leftImage.second - leftImage.first, 10);

	// Another alignment paints the image at the corner and no text.
	auto other = IconButton(nullptr, st, "WWW", Qt::AlignHCenter);
	shot = other.grab().toImage();
	// The padding of 12 is not applied in this case, so the image starts at column 0.
	EXPECT_EQ(ColumnsOf(shot, imageColor), std::make_pair(0, 10));
	EXPECT_LT(ColumnsOf(shot, textColor).first, 0);

	// The active colour while checked or over.
	placed.setChecked(true);
	shot = placed.grab().toImage();
	// The text has to change colour, not vanish, hence both checks: no normal colour left, some
	// active colour present.
	EXPECT_LT(ColumnsOf(shot, textColor).first, 0);
	EXPECT_GE(ColumnsOf(shot, c.textActive.color()->c).first, 0);
}

TEST(IconButtonTest, BorderedShapes) {
	const auto &c = Colors();
	auto st = StateStyle();
	st.width = 60;
	st.height = 40;
	st.radius = 10;
	st.borderWidth = 2;
	st.borderFg = c.border.color();
	const auto bg = c.bg.color()->c;
	const auto border = c.border.color()->c;
	struct Case {
		RadiusPosition position;
		bool bordered;
		// Points to probe, each with whether the button must have painted it.
		std::vector<std::pair<QPoint, bool>> filled;
	};
	// With a border, Bottom leaves (30, 10) unpainted and Top leaves (30, 30) unpainted; without
	// one, Bottom paints both of its points. Left rounds the left corner, so (1, 1) is empty while
	// (57, 3) near the right corner is filled, and Right mirrors that.
	for (const auto &[position, bordered, filled] : {
			Case{ RadiusPosition::Bottom, true,
				{ { { 30, 10 }, false }, { { 30, 34 }, true } } },
			Case{ RadiusPosition::Top, true,
				{ { { 30, 6 }, true }, { { 30, 30 }, false } } },
			Case{ RadiusPosition::Bottom, false,
				{ { { 30, 10 }, true }, { { 30, 34 }, true } } },
			Case{ RadiusPosition::Left, true,
				{ { { 1, 1 }, false }, { { 57, 3 }, true } } },
			Case{ RadiusPosition::Right, true,
				{ { { 3, 3 }, true }, { { 58, 1 }, false } } } }) {
		auto copy = st;
		copy.borderWidth = bordered ? 2 : 0;
		auto button = IconButton(
			nullptr,
			copy,
			QString(),
			Qt::AlignRight,
			position);
		const auto shot = button.grab().toImage();
		for (const auto &[point, inside] : filled) {
			const auto pixel = shot.pixelColor(point);
			// Fill and border both count as painted. The comparison is exact, so a blended pixel
			// on a rounded edge would count as outside.
			EXPECT_EQ(pixel == bg || pixel == border, inside)
				<< int(position) << " at " << point.x() << "," << point.y();
		}
	}
}

// A shown button with its streams recorded.
struct Fixture {
	// The handlers capture this. The widget member makes the fixture impossible to copy or move,
	// so that pointer stays valid, and writing auto f = Fixture() builds it in place.
	explicit Fixture(const style::IconButton &st = StateStyle()) {
		parent.resize(200, 100);
		parent.show();
		// The parent owns the button. A test may still delete it earlier, because a dying child
		// removes itself from its parent.
		button = new IconButton(&parent, st);
		button->move(10, 10);
		button->show();
		button->setToggleOnRelease(true);
		button->statusChanged() | rpl::start_with_next([this](bool on) {
			status.push_back(on);
		}, button->lifetime());
		// The tests below see 2 for a release, 1 for an enter and 0 for a leave.
		button->getMouseEvent() | rpl::start_with_next([this](int e) {
			mouse.push_back(e);
		}, button->lifetime());
		button->clicks() | rpl::start_with_next([this](auto&&) {
			++clicks;
		}, button->lifetime());
	}

	// The first move makes the button over before the press. The second carries the pointer to the
	// release point, so that releasing at { 70, 20 }, outside the 40 wide button, finds it no
	// longer over.
	void click(QPoint release = { 20, 20 }) {
		SendMouse(button, QEvent::MouseMove, { 20, 20 });
		SendMouse(button, QEvent::MouseButtonPress, { 20, 20 });
		SendMouse(button, QEvent::MouseMove, release);
		SendMouse(button, QEvent::MouseButtonRelease, release);
	}

	QWidget parent;
	IconButton *button = nullptr;
	std::vector<bool> status;
	std::vector<int> mouse;
	int clicks = 0;
};

TEST(IconButtonTest, ToggleOnReleaseOnlyInside) {
	auto f = Fixture();
	f.click();
	EXPECT_TRUE(f.button->isChecked());
	EXPECT_EQ(f.status, (std::vector<bool>{ true }));
	EXPECT_EQ(f.mouse, (std::vector<int>{ 2 }));
	EXPECT_EQ(f.clicks, 1);

	// Released outside: neither a toggle nor a click.
	f.click({ 70, 20 });
	EXPECT_TRUE(f.button->isChecked());
	EXPECT_EQ(f.status.size(), 1u);
	// The mouse stream reports the release even outside the button, unlike the status and the
	// click.
	EXPECT_EQ(f.mouse, (std::vector<int>{ 2, 2 }));
	EXPECT_EQ(f.clicks, 1);

	// A disabled button keeps its flag on release.
	f.button->setDisabled(true);
	f.click();
	EXPECT_TRUE(f.button->isChecked());
	EXPECT_EQ(f.status.size(), 1u);
	f.button->setDisabled(false);

	// Blocked signals toggle silently; without the mode nothing toggles.
	f.button->blockSignals(true);
	f.click();
	f.button->blockSignals(false);
	EXPECT_FALSE(f.button->isChecked());
	// The flag changed from true to false, but the status stream stayed silent because of the
	// block.
	EXPECT_EQ(f.status.size(), 1u);
	f.button->setToggleOnRelease(false);
	f.click();
	EXPECT_FALSE(f.button->isChecked());
	// The first click counts, the ones released outside or made while disabled do not, and the
	// last two do. Blocking signals therefore silences the status but not the click.
	EXPECT_EQ(f.clicks, 3);
}

TEST(IconButtonTest, ReleaseHandlerMayDestroyTheButton) {
	auto f = Fixture();
	// Subscribes after the fixture's own handler on the same stream and deletes the button while
	// it is still handling the release.
	f.button->statusChanged() | rpl::start_with_next([&](bool) {
		delete base::take(f.button);
	}, f.button->lifetime());
	const auto watched = QPointer<IconButton>(f.button);
	SendMouse(f.button, QEvent::MouseMove, { 20, 20 });
	SendMouse(f.button, QEvent::MouseButtonPress, { 20, 20 });
	SendMouse(f.button, QEvent::MouseButtonRelease, { 20, 20 });
	EXPECT_FALSE(watched);
	// The status is sent before the mouse value of the release, so once the button is gone the 2
	// must not arrive.
	EXPECT_TRUE(f.mouse.empty());
}

TEST(IconButtonTest, DisabledSetCheckedKeepsOwnFlagAndGroupTogether) {
	// Declared before the fixtures, so it is destroyed after the buttons added to it.
	auto group = Ui::ButtonGroup();
	group.setExclusive(true);
	auto first = Fixture();
	auto second = Fixture();
	group.addButton(first.button);
	group.addButton(second.button);

	first.button->setChecked(true);
	second.button->setDisabled(true);
	// Disabling stops only the toggle by mouse; a call from code still sets the flag, and the
	// exclusive group unchecks the first button in response.
	second.button->setChecked(true);
	EXPECT_TRUE(second.button->isChecked());
	EXPECT_FALSE(first.button->isChecked());

	// The disabled look still wins while checked.
	EXPECT_EQ(At(*second.button, 2, 2), Colors().bgDisabled.color()->c);

	// The group unchecks a disabled member as well.
	first.button->setChecked(true);
	EXPECT_FALSE(second.button->isChecked());
	EXPECT_EQ(At(*second.button, 2, 2), Colors().bgDisabled.color()->c);
}

TEST(IconButtonTest, HoverEventsCanBeSwitchedOff) {
	auto f = Fixture();
	// Moves the real pointer to the same spot as the events, so code that asks for the cursor
	// position gets a matching answer.
	QCursor::setPos(f.button->mapToGlobal(QPoint(20, 20)));
	const auto global = QPointF(f.button->mapToGlobal(QPoint(20, 20)));
	auto enter = QEnterEvent(QPointF(20, 20), QPointF(20, 20), global);
	auto leave = QEvent(QEvent::Leave);

	f.button->setHoverEventsEnabled(false);
	QCoreApplication::sendEvent(f.button, &enter);
	QCoreApplication::sendEvent(f.button, &leave);
	EXPECT_TRUE(f.mouse.empty());
	EXPECT_FALSE(f.button->isOver());
	// The switch concerns enter and leave only: a mouse move still makes the button over.
	SendMouse(f.button, QEvent::MouseMove, { 20, 20 });
	EXPECT_TRUE(f.button->isOver());
	// Leaves the button again, so that the second half starts from a state that is not over.
	SendMouse(f.button, QEvent::MouseMove, { 70, 20 });

	f.button->setHoverEventsEnabled(true);
	QCoreApplication::sendEvent(f.button, &enter);
	EXPECT_EQ(f.mouse, (std::vector<int>{ 1 }));
	EXPECT_TRUE(f.button->isOver());
	QCoreApplication::sendEvent(f.button, &leave);
	EXPECT_EQ(f.mouse, (std::vector<int>{ 1, 0 }));
	EXPECT_FALSE(f.button->isOver());
}

TEST(IconButtonTest, ButtonPointerTravelsInVariants) {
	auto f = Fixture();
	AbstractButton *button = f.button;
	// Looked up before the conversion below, which could itself register the type. The result 0
	// stands for an unknown name.
	EXPECT_NE(QMetaType::type("Ui::AbstractButton*"), 0);
	EXPECT_EQ(QVariant::fromValue(button).value<AbstractButton*>(), button);
}

// Runs the event loop until the condition holds.
bool Pump(const std::function<bool()> &done) {
	while (!done()) {
		// Each pass handles events for about 5 ms at most and then tests the condition again,
		// which lets the animation timers run.
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	}
	return done();
}

style::IconButtonOld OldStyle(int duration) {
	auto result = style::IconButtonOld();
	result.width = 20;
	result.height = 20;
	result.icon = Colors().oldIcon.icon;
	result.iconHover = Colors().oldIconOver.icon;
	// An x of -1 centres the icon: (20 - 8) / 2 = 6, so it covers columns 6 to 13. The y of 2 is
	// taken as it is.
	result.iconPosition = QPoint(-1, 2);
	result.duration = duration;
	return result;
}

TEST(IconButtonOldTest, FadesTheOverIconInAndShowsItAtOnceWhenPressed) {
	// Declared before the button, so it is there for the whole life of the animations.
	auto manager = Ui::Animations::Manager();
	const auto st = OldStyle(150);
	auto button = IconButtonOld(nullptr, st);
	EXPECT_EQ(button.size(), QSize(20, 20));
	EXPECT_EQ(At(button, 10, 5), QColor(200, 0, 0));
	EXPECT_EQ(At(button, 10, 1), At(button, 1, 1)); // Below y = 2.
	EXPECT_EQ(At(button, 6, 5), QColor(200, 0, 0)); // Centred: 6..13.
	EXPECT_NE(At(button, 5, 5), QColor(200, 0, 0));

	button.setOver(true, AbstractButton::StateChangeSource::ByHover);
	// The fade has only been started; the opacity moves once the event loop runs.
	EXPECT_EQ(button.iconOverOpacity(), 0.);
	ASSERT_TRUE(Pump([&] { return button.iconOverOpacity() == 1.; }));
	EXPECT_EQ(At(button, 10, 5), QColor(0, 0, 200));

	button.setOver(false, AbstractButton::StateChangeSource::ByHover);
	EXPECT_EQ(button.iconOverOpacity(), 1.);
	const auto press = AbstractButton::StateChangeSource::ByPress;
	// The fade out has just begun from 1, and the press holds the over icon at full opacity. After
	// the release the button is neither down nor over, so it fades to 0.
	button.setDown(true, press, {}, Qt::LeftButton);
	EXPECT_EQ(button.iconOverOpacity(), 1.);
	EXPECT_EQ(At(button, 10, 5), QColor(0, 0, 200));
	button.setDown(false, press, {}, Qt::LeftButton);
	ASSERT_TRUE(Pump([&] { return button.iconOverOpacity() == 0.; }));
	EXPECT_EQ(At(button, 10, 5), QColor(200, 0, 0));
}

TEST(IconButtonOldTest, ZeroDurationAndOverrides) {
	const auto st = OldStyle(0);
	auto button = IconButtonOld(nullptr, st);
	button.setOver(true, AbstractButton::StateChangeSource::ByHover);
	// With a duration of 0 the opacity jumps at once, without any turn of the event loop.
	EXPECT_EQ(button.iconOverOpacity(), 1.);
	EXPECT_EQ(At(button, 10, 5), QColor(0, 0, 200));

	// The override serves both states when no over override is given and
	// the style's over icon is taken.
	button.setIconOverride(&Colors().oldOverride.icon);
	EXPECT_EQ(At(button, 10, 5), QColor(0, 0, 200));
	button.setOver(false, AbstractButton::StateChangeSource::ByHover);
	EXPECT_EQ(At(button, 10, 5), QColor(0, 200, 0));

	auto noOver = OldStyle(0);
	noOver.iconHover = style::internal::Icon();
	auto plain = IconButtonOld(nullptr, noOver);
	plain.setIconOverride(&Colors().oldOverride.icon);
	plain.setOver(true, AbstractButton::StateChangeSource::ByHover);
	EXPECT_EQ(At(plain, 10, 5), QColor(0, 200, 0));
	// A null first argument drops the earlier override, so the normal state goes back to the
	// style's red icon, while the second argument supplies the over icon that the style lacks.
	plain.setIconOverride(nullptr, &Colors().oldIconOver.icon);
	EXPECT_EQ(At(plain, 10, 5), QColor(0, 0, 200));
	plain.setOver(false, AbstractButton::StateChangeSource::ByHover);
	EXPECT_EQ(At(plain, 10, 5), QColor(200, 0, 0));
}

} // namespace
