/*
 * Builds and shows the panels of the beginner guide: the welcome box, the printer step, five
 * editing steps counted from 0 and a one-off hint about label length. A show function finds the
 * widget to point at, creates a fresh panel and hands it to showLayer with a placement and a step
 * index. The panel then reads that index back through guideStep() to pick its texts, video, arrow
 * and neighbouring steps. Its buttons close the guide tip first, then either call ShowEditStep for
 * another step or store a state in the settings and close the layer. Texts must be set before a
 * panel is sized, because the height follows the wrapped text.
 */
#include "dialogs/guide/guide_steps.h"

#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/core_settings.h"
#include "core/graphics_type.h"
#include "main_widget/main_widget.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/guide/guide_environment.h"
#include "lang/lang_instance.h"
#include "ui/plain_text.h"
#include "widgets_extra/media_player_widget.h"
#include "styles/style_Dialog.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QPropertyAnimation>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Dialog::NewbieGuide {
namespace {

// Milliseconds, as QPropertyAnimation counts them.
constexpr auto kFadeDuration = 500;
// Unscaled distance kept free on each side of the window; users pass it through S() and subtract
// it twice per axis.
constexpr auto kRoomMargin = 16;

// The string is looked up at the moment of the call. Panels that set their texts again in
// showEvent or fitRoom therefore pick up the language current at that time.
[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

[[nodiscard]] int S(int value) {
	return style::ConvertScale(value);
}

// The value reported with usage events, not a button caption. It is a fixed literal, so the events
// carry the same value in every interface language.
[[nodiscard]] QString NextValue() {
	return QString::fromUtf8("下一步");
}

// The arg() calls fill the markers by number, not by their place in the string: the third call is
// the hover colour (%3) and the fourth the size (%4), although the size stands earlier in the
// text. Keep the calls in number order when changing the sheet.
void StyleBackButton(QPushButton *button, const QFont &font) {
	button->setFlat(true);
	button->setCursor(Qt::PointingHandCursor);
	// At the size of Next beside it, at every interface scale.
	Ui::SetStyleSheet(button, QString(
		"QPushButton{border:none; background:transparent; color:%1;"
		" font-family:%2; font-size:%4px;}QPushButton:hover{color:%3;}"
	).arg(st::themeFontColor->c.name()
	).arg(font.family()
	).arg(st::themeFontColor->c.name()
	).arg(S(14)));
}

// Places a widget at an indent; the trailing stretch takes the spare width, so the widget is not
// pulled across the panel. The row has no parent until the caller adds it to a layout.
[[nodiscard]] QHBoxLayout *Row(int left, QWidget *widget) {
	const auto row = new QHBoxLayout();
	row->setContentsMargins(0, 0, 0, 0);
	row->setSpacing(0);
	row->addSpacing(left);
	row->addWidget(widget);
	row->addStretch();
	return row;
}

// The step line: number, total, stretch, Back, gap, Next.
[[nodiscard]] QHBoxLayout *Footer(
		GuideStepPanel *panel,
		int left,
		int gap,
		int right) {
	// A hidden Back button takes no room here but the gap after it stays, which is why the printer
	// step, where Back is hidden, passes a gap of 0.
	const auto row = new QHBoxLayout();
	row->setContentsMargins(0, 0, 0, 0);
	row->setSpacing(0);
	row->addSpacing(left);
	row->addWidget(panel->stepNumber());
	row->addWidget(panel->stepTotal());
	row->addStretch();
	row->addWidget(panel->backButton());
	row->addSpacing(gap);
	row->addWidget(panel->nextButton());
	row->addSpacing(right);
	return row;
}

// The title, the text and, when given, the step line under them, with the
// gaps of the panel's style; indented rows, or the widgets themselves.
void AddStepTexts(
		QVBoxLayout *column,
		GuideStepPanel *panel,
		const style::NewbieLabelGuide &st,
		std::optional<int> indent,
		QHBoxLayout *footer) {
	const auto add = [&](QWidget *widget) {
		// An indent of 0 still wraps the widget in a row with a stretch; std::nullopt puts it
		// straight into the column, so it can take the column's width.
		if (indent) {
			column->addLayout(Row(*indent, widget));
		} else {
			column->addWidget(widget);
		}
	};
	add(panel->title());
	column->addSpacing(st.stepSpacing);
	add(panel->text());
	// The label-length hint passes null and builds its own button row, because its gap depends on
	// the measured text height.
	if (footer) {
		column->addSpacing(st.stepHeight);
		column->addLayout(footer);
	}
}

} // namespace

// Videos are compiled-in resources, one set per language: number 3 in Chinese gives
// qrc:/Dialog/chinese_3.mp4. A language other than Chinese or Japanese falls back to the English
// set.
QUrl GuideVideoUrl(int number) {
	const auto language = CurrentSettings().language();
	const auto name = (language == Core::Settings::Language::Chinese)
		? QString("chinese")
		: (language == Core::Settings::Language::Japanese)
		? QString("japanese")
		: QString("english");
	return QUrl(QString("qrc:/Dialog/%1_%2.mp4").arg(name).arg(number));
}

// The title, the text and Next take their look from `st`, while the step number and total use the
// default guide style for every panel. The total starts as "/5"; the printer step overwrites it
// and the label-length hint hides it.
GuideStepPanel::GuideStepPanel(
	QWidget *parent,
	const style::NewbieLabelGuide &st)
: NewbieGuideLayerContent(parent)
, _st(st)
, _font(CurrentSettings().defaultFont())
, _title(object_ptr<Ui::Label>(new Ui::Label(this, QString(), st.titleLabel)))
, _text(object_ptr<Ui::Label>(new Ui::Label(this, QString(), st.textLabel)))
, _stepNumber(object_ptr<Ui::Label>(new Ui::Label(
	this,
	QString(),
	st::defaultNewbieLabelGuide.stepLabel)))
, _stepTotal(object_ptr<Ui::Label>(new Ui::Label(
	this,
	"/5",
	st::defaultNewbieLabelGuide.hintLabel)))
, _backButton(object_ptr<QPushButton>(new QPushButton(
	Text(lng_user_guidance_msg6),
	this)))
, _nextButton(object_ptr<Ui::PushButton>(new Ui::PushButton(
	Text(lng_user_guidance_msg7),
	this,
	st.nextButton))) {
	// Wrapping has to be on before sizeForText runs, since that counts the lines the text breaks
	// into.
	_text->setTextWrapMode(Qt::TextWordWrap);
	StyleBackButton(_backButton.data(), _font);
	_nextButton->setCursor(Qt::PointingHandCursor);
}

Ui::Label *GuideStepPanel::title() const {
	return _title.data();
}

Ui::Label *GuideStepPanel::text() const {
	return _text.data();
}

Ui::Label *GuideStepPanel::stepNumber() const {
	return _stepNumber.data();
}

Ui::Label *GuideStepPanel::stepTotal() const {
	return _stepTotal.data();
}

QPushButton *GuideStepPanel::backButton() const {
	return _backButton.data();
}

Ui::PushButton *GuideStepPanel::nextButton() const {
	return _nextButton.data();
}

// Null until makePlayer has run. The printing step and the label-length hint make no player, so
// check the result.
Ui::MediaPlayerWidget *GuideStepPanel::player() const {
	return _player.data();
}

// Has to run before the code that puts the player into a layout.
void GuideStepPanel::makePlayer(QSize size, int radius, bool repaint) {
	_player = object_ptr<Ui::MediaPlayerWidget>(
		new Ui::MediaPlayerWidget(this, true, true));
	_player->setFixedSize(size);
	_player->setBorderRadius(radius, repaint);
}

void GuideStepPanel::playVideo(const QUrl &url) {
	// The address is kept even when the panel has no player to play it.
	_playedVideo = url;
	if (_player) {
		_player->addMediaList(url);
		_player->play();
	}
}

void GuideStepPanel::hideEvent(QHideEvent *e) {
	// A hidden panel decodes nothing.
	if (_player) {
		// The panels with a video start it again from their showEvent.
		_player->stop();
	}
	NewbieGuideLayerContent::hideEvent(e);
}

// The image is stretched to fill `r`; a style without an arrow image draws nothing.
void GuideStepPanel::paintArrow(
		QPainter &p,
		const style::internal::Image &image,
		QRect r) {
	if (!image.empty()) {
		p.drawImage(r, image.ensureImage());
	}
}

// Fills the white body with rounded corners. With `squareTop`, a strip as high as the radius is
// merged in to fill the two upper corners, so the body meets the video above it with a straight
// edge.
void GuideStepPanel::paintBody(QPainter &p, QRect r, bool squareTop) {
	const auto radius = double(S(8));
	auto path = QPainterPath();
	path.addRoundedRect(QRectF(r), radius, radius);
	if (squareTop) {
		auto strip = QPainterPath();
		strip.addRect(QRectF(r.x(), r.y(), r.width(), radius));
		path = path.united(strip);
	}
	p.fillPath(path, Qt::white);
}

// Returns the design size grown by the text height that exceeds `room`; a negative `room` means
// the style's minimum label height. With a design height of 200, room for 40 and three lines at a
// spacing of 20.5, the text needs 62 and the panel becomes 222 high. Shorter texts do not shrink
// it. Although const, the method also resizes the text label and sets its minimum height, so call
// it after each change of text.
QSize GuideStepPanel::sizeForText(QSize design, int room) const {
	_text->resizeWidget();
	// Every line it breaks into, each at least the face's line spacing
	// (the label spaces lines by the height of their letters, which in
	// some scripts is less), and the layouts keep that height.
	const auto lines = int(_text->brokenLines().size());
	const auto spacing = QFontMetricsF(_text->font()).lineSpacing();
	const auto height = std::max(
		_text->height(),
		int(std::ceil(lines * spacing)));
	_text->setMinimumHeight(height);
	if (room < 0) {
		room = _st.textLabel.minHeight;
	}
	return QSize(
		design.width(),
		design.height() + std::max(height - room, 0));
}

// The printer step.

NewLabelGuide::NewLabelGuide(QWidget *parent)
: GuideStepPanel(parent, st::defaultNewbieLabelGuide) {
	// Texts come first because initWidgets measures them. start() passes the step to showLayer
	// only after this constructor, so showEvent writes the step number again.
	_title->setText(Text(lng_device_connected_req));
	_text->setText(Text(lng_user_guidance_msg5));
	_stepNumber->setText(QString::number(guideStep() + 1));
	_stepTotal->setText(QString("/%1").arg(1));
	_backButton->hide();
	initWidgets();
}

void NewLabelGuide::initWidgets() {
	setFixedSize(sizeForText(_st.size));
	makePlayer(_st.anchorSize, S(8), true);
	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	layout->addSpacing(_st.anchorSkip);
	// The same left offset is used for the body in paintEvent; change both together or the video
	// and the white body under it drift apart.
	layout->addLayout(Row(_st.arrowOffset[0], _player.data()));
	layout->addSpacing(_st.titleSkip);
	AddStepTexts(
		layout,
		this,
		_st,
		_st.stepWidth,
		Footer(this, _st.stepWidth, 0, _st.stepWidth));
	layout->addStretch();

	// Next ends the home page guide at either step. State 1 is stored and written before
	// closeLayer, which comes last so that nothing here uses the panel after it.
	_nextButton->assignClickCallback([=, this] {
		closeGuideTip();
		if (guideStep() == 0 && guideWidget()) {
			Guide::AddUsageEvent("homeGuide_connect_click", NextValue());
		}
		CurrentSettings().setHomePageGuideState(1);
		Core::WriteSettings();
		closeLayer();
	});
}

// Takes the step counted from 1. Number 2 plays the second video and every other value the first.
void NewLabelGuide::playGuideVideo(int number) {
	playVideo(GuideVideoUrl((number == 2) ? 2 : 1));
}

style::internal::Image NewLabelGuide::closeButtonImage() const {
	return _st.closeImage;
}

// Step 0 is shown when no printer is connected and gets the red border; step 1, with a printer
// connected, gets the theme colour.
QColor NewLabelGuide::clipBorderColor() const {
	return (guideStep() == 0) ? st::red->c : st::themeColor->c;
}

// Leaving early counts as finishing the guide: it sets the same state 1 as Next, and the event
// name depends on the step that was left.
void NewLabelGuide::leaveEarly() {
	Guide::AddUsageEvent(
		(guideStep() == 0)
			? "homeGuide_connect_click"
			: "homeGuide_createLabel_click",
		QString::fromUtf8("跳过"));
	CurrentSettings().setHomePageGuideState(1);
}

// The room is ignored because this panel keeps its design width. The text is set and measured
// again, so the height fits the current language.
void NewLabelGuide::fitRoom(QSize room) {
	Q_UNUSED(room);
	_text->setText(Text(lng_user_guidance_msg5));
	setFixedSize(sizeForText(_st.size));
}

void NewLabelGuide::showEvent(QShowEvent *e) {
	_nextButton->setText(Text(lng_user_guidance_msg25));
	_title->setText(Text(lng_device_connected_req));
	_text->setText(Text(lng_user_guidance_msg5));
	// After the texts, because the size is measured from them.
	setFixedSize(sizeForText(_st.size));
	_stepNumber->setText(QString::number(guideStep() + 1));
	GuideStepPanel::showEvent(e);
	// guideStep() counts from 0 and the videos from 1, so step 0 plays video 1 and step 1 plays
	// video 2.
	playGuideVideo(guideStep() + 1);
}

void NewLabelGuide::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setRenderHint(QPainter::SmoothPixmapTransform);
	// For left arrows arrowPosition.x() is the distance from the top, not from the side; the right
	// arrows in the other panels take theirs from y().
	paintArrow(p, _st.leftArrow, QRect(
		0,
		_st.arrowPosition.x(),
		_st.leftArrowSize.width(),
		_st.leftArrowSize.height()));
	const auto videoBottom = _st.anchorSize.height();
	paintBody(p, QRect(
		_st.arrowOffset[0],
		videoBottom,
		width() - _st.arrowOffset[0],
		height() - videoBottom), true);
}

// The editing steps 0, 2 and 3.

EditLabelGuide::EditLabelGuide(QWidget *parent)
: GuideStepPanel(parent, st::defaultNewbieEditLabelGuide) {
	// No texts are set here: one class serves three steps, and showEvent picks the texts once the
	// step is known.
	initWidgets();
}

void EditLabelGuide::initWidgets() {
	setFixedSize(_st.size);
	makePlayer(_st.anchorSize, S(8), true);
	_backButton->setVisible(true);

	// Drops every connection from the button's signals, so running this method again would not
	// make one click act twice.
	_backButton->disconnect();
	// Step 0 has no case because its Back button is hidden. Each move creates a new panel through
	// ShowEditStep instead of changing this one.
	connect(_backButton.data(), &QPushButton::clicked, this, [=, this] {
		closeGuideTip();
		switch (guideStep()) {
		case 2: ShowEditStep(1); break;
		case 3: ShowEditStep(2); break;
		}
	});
	// Step 1 belongs to MoveItemGuide, so the cases here are 0, 2 and 3, leading to steps 1, 3 and
	// 4.
	_nextButton->assignClickCallback([=, this] {
		closeGuideTip();
		switch (guideStep()) {
		case 0:
			Guide::AddUsageEvent("editGuide_add_element", NextValue());
			ShowEditStep(1);
			break;
		case 2:
			Guide::AddUsageEvent("editGuide_setStyle_element", NextValue());
			ShowEditStep(3);
			break;
		case 3:
			Guide::AddUsageEvent("editGuide_setAlign_element", NextValue());
			ShowEditStep(4);
			break;
		}
	});
}

void EditLabelGuide::playGuideVideo(int step) {
	// Videos 1 and 2 belong to the printer step: editing step 0 plays 3, step 2 plays 4 and step 3
	// plays 5.
	const auto number = (step == 0) ? 3 : (step == 2) ? 4 : 5;
	playVideo(GuideVideoUrl(number));
}

style::internal::Image EditLabelGuide::closeButtonImage() const {
	return _st.closeImage;
}

// Keeps the button inside the white body by leaving out the arrow's 9 units: on the right at step
// 2, above at step 3. Unscaled, with a panel 300 wide and a button of 20, step 2 gives (261, 10)
// and step 3 gives (270, 19). Step 0 returns a null point.
QPoint EditLabelGuide::closeButtonPos() const {
	const auto icon = closeButton()->width();
	const auto inset = S(10);
	switch (guideStep()) {
	case 2: return QPoint(width() - inset - icon - S(9), inset);
	case 3: return QPoint(width() - inset - icon, inset + S(9));
	}
	return QPoint();
}

// Call it before fitToText, which measures the text that was set last.
void EditLabelGuide::applyStepTexts() {
	switch (guideStep()) {
	case 0:
		_title->setText(Text(lng_user_guidance_msg12));
		_text->setText(Text(lng_user_guidance_msg13));
		break;
	case 2:
		_title->setText(Text(lng_user_guidance_msg17));
		_text->setText(Text(lng_user_guidance_msg18));
		break;
	case 3:
		_title->setText(Text(lng_user_guidance_msg19));
		_text->setText(Text(lng_user_guidance_msg20));
		break;
	}
}

void EditLabelGuide::fitToText() {
	// The arrow above the body of step 4 takes height, not width.
	const auto arrow = S(9);
	// At steps 0 and 2 the arrow's 9 units are part of the design width. Step 3 moves them to the
	// height, so a design of 309 by 300 becomes 300 by 309 before the text is added.
	setFixedSize(sizeForText((guideStep() == 3)
		? QSize(_st.size.width() - arrow, _st.size.height() + arrow)
		: _st.size));
}

void EditLabelGuide::fitRoom(QSize room) {
	Q_UNUSED(room);
	applyStepTexts();
	fitToText();
}

void EditLabelGuide::showEvent(QShowEvent *e) {
	const auto step = guideStep();
	applyStepTexts();
	fitToText();
	// The layout depends on the step, which is not known in the constructor, so it is built on the
	// first show. Later shows keep it and refresh just the texts, size, Back button and video.
	if (!_shaped) {
		_shaped = true;
		// The arrow's side decides where the body stands.
		const auto arrow = S(9);
		const auto left = (step == 0) ? arrow : 0;
		const auto top = (step == 3) ? arrow : 0;
		// A widget can hold one layout, so an existing one must go before a new one is installed;
		// deleting null does nothing.
		delete layout();
		const auto column = new QVBoxLayout();
		column->setContentsMargins(0, 0, 0, 0);
		column->setSpacing(0);
		// At step 3 the content starts 9 units lower, under the arrow; at step 0 the outer row
		// shifts it 9 units right instead. paintEvent relies on the same offsets.
		column->addSpacing(top + _st.anchorSkip);
		column->addWidget(_player.data());
		column->addSpacing(_st.titleSkip);
		AddStepTexts(
			column,
			this,
			_st,
			_st.stepWidth,
			Footer(this, _st.stepWidth, _st.closeLeft, _st.stepWidth));
		column->addStretch();
		const auto row = new QHBoxLayout(this);
		row->setContentsMargins(0, 0, 0, 0);
		row->setSpacing(0);
		row->addSpacing(left);
		row->addLayout(column);
		row->addStretch();
	}
	// Step 0 is the first step and has nothing to go back to.
	_backButton->setVisible(step != 0);
	_stepNumber->setText(QString::number(step + 1));
	GuideStepPanel::showEvent(e);
	playGuideVideo(step);
}

void EditLabelGuide::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setRenderHint(QPainter::SmoothPixmapTransform);
	const auto arrow = S(9);
	const auto videoHeight = _st.anchorSize.height();
	// The arrow points out of the left side at step 0, the right side at step 2 and the top at
	// step 3. The body leaves out the strip the arrow stands in and begins below the video.
	switch (guideStep()) {
	case 0:
		paintArrow(p, _st.leftArrow, QRect(
			0,
			_st.arrowPosition.x(),
			_st.leftArrowSize.width(),
			_st.leftArrowSize.height()));
		paintBody(p, QRect(
			arrow,
			videoHeight,
			width() - arrow,
			height() - videoHeight), true);
		break;
	case 2:
		paintArrow(p, _st.rightArrow, QRect(
			width() - _st.rightArrowSize.width(),
			_st.arrowPosition.y(),
			_st.rightArrowSize.width(),
			_st.rightArrowSize.height()));
		paintBody(p, QRect(
			0,
			videoHeight,
			width() - arrow,
			height() - videoHeight), true);
		break;
	default:
		paintArrow(p, _st.upArrow, QRect(
			(width() - _st.upArrowSize.width()) / 2,
			0,
			_st.upArrowSize.width(),
			_st.upArrowSize.height()));
		// Here the body takes the whole width, because fitToText has already taken the arrow's
		// share off it.
		paintBody(p, QRect(
			0,
			arrow + videoHeight,
			width(),
			height() - arrow - videoHeight), true);
		break;
	}
}

// The moving step.

MoveItemGuide::MoveItemGuide(QWidget *parent)
: GuideStepPanel(parent, st::defaultNewbieMoveItemGuide) {
	// The texts must be in place before initWidgets, which sizes the panel from them. The line
	// break makes the two messages separate paragraphs in one label.
	_title->setText(Text(lng_user_guidance_msg14));
	_text->setText(Text(lng_user_guidance_msg15)
		+ '\n'
		+ Text(lng_user_guidance_msg16));
	initWidgets();
}

void MoveItemGuide::initWidgets() {
	const auto frame = _st.arrowOffset[0];
	const auto video = _st.anchorSize;
	const auto gap = st::defaultNewbieGuideLayer.margin;
	makePlayer(video, S(8), false);
	// After makePlayer, so that the new player gets its size as well.
	applyVideoSize(video);
	const auto layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	layout->addSpacing(frame);
	const auto videoColumn = new QVBoxLayout();
	videoColumn->setContentsMargins(0, 0, 0, 0);
	videoColumn->addSpacing(frame);
	videoColumn->addWidget(_player.data());
	videoColumn->addStretch();
	layout->addLayout(videoColumn);
	// From the video's right edge: the frame, the gap, the arrow's 9 units and 20 of padding
	// inside the body. paintEvent puts the body at S(15) + S(9) from the frame, so the padding is
	// right while the layer margin equals S(15); change these values together.
	layout->addSpacing(frame + gap + S(9) + S(20));
	const auto textColumn = new QVBoxLayout();
	textColumn->setContentsMargins(0, 0, 0, 0);
	textColumn->setSpacing(0);
	// The text panel starts closeTop below the top of the video, and the close button and the
	// painted body are lowered by the same amount.
	textColumn->addSpacing(S(20) + _st.closeTop);
	AddStepTexts(
		textColumn,
		this,
		_st,
		std::nullopt,
		Footer(this, 0, _st.closeLeft, 0));
	textColumn->addSpacing(S(20));
	textColumn->addStretch();
	layout->addLayout(textColumn);
	layout->addSpacing(S(20));

	connect(_backButton.data(), &QPushButton::clicked, this, [=, this] {
		closeGuideTip();
		// Going back removes through the scene before step 0 is shown again. Without a view or a
		// scene the removal is skipped, but the step still changes.
		if (const auto view = Guide::CurrentView()) {
			if (const auto scene = view->Scene()) {
				// The scene's own delete: one undo step.
				scene->remove();
			}
		}
		ShowEditStep(0);
	});
	_nextButton->assignClickCallback([=, this] {
		closeGuideTip();
		// Runs before ShowEditStep, which looks up the widget for step 2 at once and shows nothing
		// when there is none.
		if (const auto view = Guide::CurrentView()) {
			view->onGraphicsApplies(Core::GraphicsType::Text, QString(), false);
		}
		Guide::AddUsageEvent("editGuide_move_element", NextValue());
		ShowEditStep(2);
	});
}

void MoveItemGuide::playGuideVideo() {
	// A fixed address that does not go through GuideVideoUrl, so this step plays the same video in
	// every language.
	playVideo(QUrl("qrc:/Dialog/all_language_1.mp4"));
}

style::internal::Image MoveItemGuide::closeButtonImage() const {
	return _st.closeImage;
}

QPoint MoveItemGuide::closeButtonPos() const {
	return QPoint(
		width() - S(10) - closeButton()->width(),
		S(10) + _st.closeTop);
}

// The width of the framed video alone, without the text panel beside it.
int MoveItemGuide::guideWidgetWidth() const {
	return _video.width() + 2 * _st.arrowOffset[0];
}

// Sets the video size and derives the whole panel from it. With a video of 400 by 300, a frame of
// 10, a gap of 15 and a text panel 300 wide and 260 high starting 20 down, the width is 300 + 15 +
// 400 + 20 = 735 and the height is the larger of 320 and 280. _video and _panelHeight are kept
// because paintEvent draws from them.
void MoveItemGuide::applyVideoSize(QSize video) {
	const auto frame = _st.arrowOffset[0];
	const auto gap = st::defaultNewbieGuideLayer.margin;
	_video = video;
	if (_player) {
		_player->setFixedSize(video);
	}
	// The text panel keeps its width beside the video and below its top,
	// and is as tall as its text needs.
	_panelHeight = sizeForText(_st.size).height();
	setFixedSize(
		_st.size.width() + gap + video.width() + 2 * frame,
		std::max(
			video.height() + 2 * frame,
			_st.closeTop + _panelHeight));
	update();
}

void MoveItemGuide::fitRoom(QSize room) {
	// The video gives way, keeping its proportions, so that the text
	// panel with its Next, Back and close buttons stays in the window.
	const auto design = _st.anchorSize;
	const auto frame = _st.arrowOffset[0];
	// The width that does not shrink: the text panel, the gap and both sides of the frame.
	const auto others = _st.size.width()
		+ st::defaultNewbieGuideLayer.margin
		+ 2 * frame;
	const auto inner = QSize(
		room.width() - 2 * S(kRoomMargin),
		room.height() - 2 * S(kRoomMargin));
	const auto across = double(inner.width() - others) / design.width();
	const auto down = double(inner.height() - 2 * frame) / design.height();
	// The smaller ratio wins, so the video fits both ways. With a room 667 wide, margins of 16,
	// 335 taken by the rest and a design width of 400, it is 300 / 400 = 0.75. The upper bound
	// stops the video growing past its design, and the lower one keeps its size positive even when
	// the room is too small for the rest.
	const auto factor = std::clamp(std::min(across, down), 0.2, 1.);
	applyVideoSize(QSize(
		int(design.width() * factor),
		int(design.height() * factor)));
}

void MoveItemGuide::showEvent(QShowEvent *e) {
	// A literal, because ShowEditStep uses this panel for step 1 alone.
	_stepNumber->setText("2");
	GuideStepPanel::showEvent(e);
	playGuideVideo();
}

void MoveItemGuide::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setRenderHint(QPainter::SmoothPixmapTransform);
	const auto frameWidth = guideWidgetWidth();
	// The white frame around the video reaches arrowOffset[0] beyond it on all four sides.
	const auto frame = QRectF(
		0,
		0,
		frameWidth,
		_video.height() + 2 * _st.arrowOffset[0]);
	const auto radius = double(S(8));
	auto path = QPainterPath();
	path.addRoundedRect(frame, radius, radius);
	p.fillPath(path, Qt::white);
	const auto color = clipBorderColor();
	auto faded = color;
	// Alpha runs to 255, so this is about 30 percent. The faint line is drawn first, and the
	// full-colour line over it is clipped to the frame, which keeps that one inside the rounded
	// edge.
	faded.setAlpha(77);
	const auto pen = style::ConvertScale(1.5, style::Scale());
	p.setPen(QPen(faded, pen, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
	p.drawPath(path);
	p.setClipPath(path);
	p.setPen(QPen(color, pen, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
	p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
	// Clipping has to end here: the arrow and the text body lie to the right of the frame and
	// would otherwise be cut away.
	p.setClipping(false);
	p.setPen(Qt::NoPen);
	const auto textLeft = frameWidth + S(15);
	paintArrow(p, _st.leftArrow, QRect(
		textLeft,
		_st.closeTop + _st.arrowPosition.x(),
		_st.leftArrowSize.width(),
		_st.leftArrowSize.height()));
	// The height comes from _panelHeight, not height(), since the widget may be taller when the
	// video is. The arrow's 9 units are part of the design width and are taken off the body.
	const auto body = QRect(
		textLeft + S(9),
		_st.closeTop,
		_st.size.width() - S(9),
		_panelHeight);
	paintBody(p, body, false);
}

// The printing step.

PrintLabelGuide::PrintLabelGuide(QWidget *parent)
: GuideStepPanel(parent, st::defaultNewbiePrintLabelGuide) {
	// The texts, including the caption of Next, are set before initWidgets measures the panel.
	_title->setText(Text(lng_user_guidance_msg21));
	_text->setText(Text(lng_user_guidance_msg22));
	_nextButton->setText(Text(lng_user_guidance_msg25));
	initWidgets();
}

void PrintLabelGuide::initWidgets() {
	setFixedSize(sizeForText(_st.size));
	const auto layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	layout->addSpacing(S(20));
	const auto column = new QVBoxLayout();
	column->setContentsMargins(0, 0, 0, 0);
	column->setSpacing(0);
	column->addSpacing(S(20));
	AddStepTexts(
		column,
		this,
		_st,
		std::nullopt,
		Footer(this, 0, _st.closeLeft, 0));
	column->addSpacing(S(20));
	column->addStretch();
	layout->addLayout(column);
	// 20 of padding plus the 9 units on the right where the arrow is painted.
	layout->addSpacing(S(20) + S(9));

	connect(_backButton.data(), &QPushButton::clicked, this, [=, this] {
		closeGuideTip();
		ShowEditStep(3);
	});
	_nextButton->assignClickCallback([=, this] {
		closeGuideTip();
		// ShowEditLabelGuide starts the editing steps only while this state is 0, so storing 1
		// ends them for good once written.
		CurrentSettings().setViewGuideState(1);
		Core::WriteSettings();
		closeLayer();
	});
}

style::internal::Image PrintLabelGuide::closeButtonImage() const {
	return _st.closeImage;
}

QPoint PrintLabelGuide::closeButtonPos() const {
	return QPoint(width() - S(10) - closeButton()->width() - S(9), S(10));
}

void PrintLabelGuide::fitRoom(QSize room) {
	Q_UNUSED(room);
	setFixedSize(sizeForText(_st.size));
}

void PrintLabelGuide::showEvent(QShowEvent *e) {
	// ShowEditStep uses this panel for step 4, so the line reads 5 of "/5".
	_stepNumber->setText(QString::number(guideStep() + 1));
	GuideStepPanel::showEvent(e);
}

void PrintLabelGuide::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setRenderHint(QPainter::SmoothPixmapTransform);
	p.setPen(Qt::NoPen);
	const auto arrow = S(9);
	paintArrow(p, _st.rightArrow, QRect(
		width() - arrow,
		_st.arrowPosition.y(),
		_st.rightArrowSize.width(),
		_st.rightArrowSize.height()));
	// The top corners stay rounded because this panel has no video above its body.
	paintBody(p, QRect(0, 0, width() - arrow, height()), false);
}

// The label-length hint.

ContinueLabelGuide::ContinueLabelGuide(QWidget *parent, QString text)
: GuideStepPanel(parent, st::defaultNewbieContinueLabelGuide) {
	_title->setText(Text(lng_user_guidance_msg23));
	// An empty text from the caller falls back to the standard message.
	_text->setText(text.isEmpty() ? Text(lng_user_guidance_msg24) : text);
	_nextButton->setText(Text(lng_user_guidance_msg10));
	// A single hint has no steps to count or go back to, so only Next stays visible.
	_backButton->hide();
	_stepNumber->hide();
	_stepTotal->hide();
	initWidgets();
}

void ContinueLabelGuide::initWidgets() {
	// The design has room for two lines.
	const auto twoLines = S(40);
	// Passing the two-line height as room means the panel grows just for longer texts: unscaled, a
	// text 60 high adds 20, while one of 20 adds nothing.
	setFixedSize(sizeForText(_st.size, twoLines));
	const auto left = _st.stepWidth;
	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	layout->addSpacing(_st.titleSkip);
	AddStepTexts(layout, this, _st, left, nullptr);
	// One-line texts keep the button where two lines would put it.
	const auto textHeight = _text->height();
	// Fills a short text up to two lines. With a stepHeight of 24, a text 20 high gets a gap of 44
	// and one 40 high gets 24, so the button starts 64 below the top of the text in both cases. A
	// taller text keeps the plain gap and pushes the button down.
	_footerGap = _st.stepHeight
		+ ((textHeight <= twoLines) ? (twoLines - textHeight) : 0);
	layout->addSpacing(_footerGap);
	const auto row = new QHBoxLayout();
	row->setContentsMargins(0, 0, 0, 0);
	row->setSpacing(0);
	row->addSpacing(left);
	row->addStretch();
	row->addWidget(_nextButton.data());
	row->addSpacing(S(9) + left);
	layout->addLayout(row);
	layout->addStretch();

	_nextButton->assignClickCallback([] {
		CurrentSettings().setLabelGuideState(2);
		Core::WriteSettings();
		closeLayer();
	});
}

style::internal::Image ContinueLabelGuide::closeButtonImage() const {
	return _st.closeImage;
}

QPoint ContinueLabelGuide::closeButtonPos() const {
	return QPoint(width() - S(10) - closeButton()->width() - S(9), S(10));
}

int ContinueLabelGuide::guideWidgetWidth() const {
	return _st.size.width() + _st.closeInset;
}

// Sets the same state as the button and showEvent, so the hint counts as seen whichever way it
// ends.
void ContinueLabelGuide::leaveEarly() {
	CurrentSettings().setLabelGuideState(2);
}

void ContinueLabelGuide::showEvent(QShowEvent *e) {
	const auto effect = new QGraphicsOpacityEffect(this);
	// The widget takes ownership of the effect and deletes the one set before it, so a second show
	// during the fade starts with a fresh effect.
	setGraphicsEffect(effect);
	const auto animation = new QPropertyAnimation(effect, "opacity", this);
	animation->setDuration(kFadeDuration);
	animation->setStartValue(0.);
	animation->setEndValue(1.);
	animation->setEasingCurve(QEasingCurve::InOutQuad);
	// The effect can be gone before the animation ends, for instance when another one replaces it;
	// the guarded pointer is then null. Deleting the effect after the fade lets the panel paint
	// directly again.
	const auto guard = QPointer<QGraphicsOpacityEffect>(effect);
	connect(animation, &QPropertyAnimation::finished, this, [=] {
		if (guard) {
			guard->deleteLater();
		}
	});
	// The animation deletes itself when it stops, so do not keep a pointer to it.
	animation->start(QAbstractAnimation::DeleteWhenStopped);
	GuideStepPanel::showEvent(e);
	// Stored as soon as the hint appears, not when it is dismissed, so closing the program with
	// the hint still open also counts as seen.
	CurrentSettings().setLabelGuideState(2);
	Core::WriteSettings();
}

void ContinueLabelGuide::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setRenderHint(QPainter::SmoothPixmapTransform);
	p.setPen(Qt::NoPen);
	const auto arrow = S(9);
	paintArrow(p, _st.rightArrow, QRect(
		width() - arrow,
		_st.arrowPosition.y(),
		_st.rightArrowSize.width(),
		_st.rightArrowSize.height()));
	paintBody(p, QRect(0, 0, width() - arrow, height()), false);
}

// The welcome box.

HomePageGuide::HomePageGuide(QWidget *parent, QWidget *guideTarget)
: Content(parent)
, _font(CurrentSettings().defaultFont())
, _title(object_ptr<Ui::Label>(new Ui::Label(
	this,
	Text(lng_user_guidance_msg1),
	st::defaultHomePageGuide.titleLabel)))
, _subtitle(object_ptr<Ui::Label>(new Ui::Label(
	this,
	Text(lng_user_guidance_msg2),
	st::defaultHomePageGuide.textLabel)))
, _startButton(object_ptr<Ui::PushButton>(new Ui::PushButton(
	Text(lng_user_guidance_msg3),
	this,
	st::defaultHomePageGuide.startButton)))
, _skipButton(object_ptr<QPushButton>(new QPushButton(
	Text(lng_user_guidance_msg4),
	this)))
, _guideTarget(guideTarget) {
}

Ui::PushButton *HomePageGuide::startButton() const {
	return _startButton.data();
}

QPushButton *HomePageGuide::skipButton() const {
	return _skipButton.data();
}

// Builds the layout and connects the buttons. parentResized does nothing about the size until this
// has created _pictureSpace.
void HomePageGuide::prepare() {
	const auto &st = st::defaultHomePageGuide;
	setSize(st.size);
	setContentsMargins(0, 0, 0, 0);
	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	_pictureHeight = st.pictureSize.height();
	// The picture is painted by paintEvent, not held by a widget; this spacer keeps its area free
	// above the title. The layout owns the spacer, and the pointer is kept so that parentResized
	// can change its height.
	_pictureSpace = new QSpacerItem(
		0,
		_pictureHeight,
		QSizePolicy::Minimum,
		QSizePolicy::Fixed);
	layout->addSpacerItem(_pictureSpace);
	layout->addSpacing(st.titleSkip);
	layout->addWidget(_title.data());
	layout->addSpacing(st.buttonSkip);
	layout->addWidget(_subtitle.data());
	layout->addSpacing(st.linkSkip);
	const auto startRow = new QHBoxLayout();
	startRow->setContentsMargins(0, 0, 0, 0);
	startRow->addStretch();
	startRow->addWidget(_startButton.data());
	startRow->addStretch();
	layout->addLayout(startRow);
	layout->addSpacing(st.bottomSkip[0]);
	const auto skipRow = new QHBoxLayout();
	skipRow->setContentsMargins(0, 0, 0, 0);
	skipRow->addStretch();
	skipRow->addWidget(_skipButton.data());
	skipRow->addStretch();
	layout->addLayout(skipRow);
	layout->addStretch();

	_startButton->setCursor(Qt::PointingHandCursor);
	_skipButton->setCursor(Qt::PointingHandCursor);
	_skipButton->setFlat(true);
	_skipButton->setFixedSize(st.skipButton.width, st.skipButton.height);
	Ui::SetStyleSheet(_skipButton, QString(
		"QPushButton{border:none; background:transparent; color:%1;"
		" font-family:%2; font-size:%3px;}QPushButton:hover{color:%4;}"
	).arg(st.skipButton.textFg->c.name()
	).arg(_font.family()
	).arg(st.skipButton.font->size()
	).arg(st.skipButton.textFgHover->c.name()));

	_startButton->assignClickCallback([=, this] { start(); });
	connect(_skipButton.data(), &QPushButton::clicked, this, [=, this] {
		skip();
	});
}

// False on Qt's offscreen platform, where the card then keeps its design size whatever the height
// of the window.
bool HomePageGuide::fitsScreen() const {
	return QGuiApplication::platformName() != QLatin1String("offscreen");
}

// Lowers the card to fit the window by taking height from the picture alone. With a design of 500
// and a picture of 180, the least height is 500 - 180 + 60 = 380. A room of 460 gives a picture of
// 140, a room of 300 stops at 380 with a picture of 60, and a room of 600 keeps the full 500.
void HomePageGuide::parentResized() {
	const auto layer = parentWidget();
	const auto stack = layer ? layer->parentWidget() : nullptr;
	// The available height is taken from the parent's parent, so both must exist.
	if (!stack || !_pictureSpace || !fitsScreen()) {
		return;
	}
	const auto &st = st::defaultHomePageGuide;
	const auto design = st.size.height();
	const auto picture = st.pictureSize.height();
	// The picture keeps at least a third of its height.
	const auto least = design - picture + picture / 3;
	// No title or button row on the card: the body is the whole card.
	const auto room = stack->height() - 2 * S(kRoomMargin);
	const auto fitted = std::clamp(room, least, design);
	const auto pictureHeight = picture - (design - fitted);
	if (pictureHeight != _pictureHeight) {
		_pictureHeight = pictureHeight;
		_pictureSpace->changeSize(
			0,
			_pictureHeight,
			QSizePolicy::Minimum,
			QSizePolicy::Fixed);
		// A spacer already in a layout does not announce its new size, so without this the old
		// arrangement would stay.
		if (const auto box = this->layout()) {
			box->invalidate();
		}
		update();
	}
	setSize(st.size.width(), fitted);
}

void HomePageGuide::start() {
	// The target may have been destroyed while the box was open; with nothing to point at, the box
	// just closes.
	if (!_guideTarget) {
		closeDialog();
		return;
	}
	const auto connected = Guide::PrinterConnected();
	// The panel belongs to the box's parent, not to the box, because the box is closed at the end
	// of this method.
	const auto panel = new NewLabelGuide(parentWidget());
	showLayer(
		object_ptr<NewbieGuideLayerContent>(panel),
		NewbieGuideLayerOption{
			.guideWidget = _guideTarget.data(),
			.showClipArea = true,
			.useClipMargin = true,
			.placement = 4,
			.showMaskArea = true,
		},
		connected ? 1 : 0);
	Guide::AddUsageEvent("homeGuide_welcome_click", QString::fromUtf8("开始"));
	closeDialog();
}

void HomePageGuide::skip() {
	Guide::AddUsageEvent("homeGuide_welcome_click", QString::fromUtf8("跳过"));
	// Taken before the box closes; after closeDialog no member of the box is used.
	const auto settings = &CurrentSettings();
	closeDialog();
	settings->setHomePageGuideState(1);
	Core::WriteSettings();
}

void HomePageGuide::paintEvent(QPaintEvent *e) {
	// The base paints first so that the picture lies on top of it.
	Content::paintEvent(e);
	const auto &st = st::defaultHomePageGuide;
	if (st.picture.empty()) {
		return;
	}
	const auto image = st.picture.ensureImage();
	if (image.isNull()) {
		return;
	}
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setRenderHint(QPainter::SmoothPixmapTransform);
	// The picture keeps the box's rounded corners.
	auto frame = QPainterPath();
	frame.addRoundedRect(QRectF(rect()), st::boxRadius, st::boxRadius);
	p.setClipPath(frame);
	// A picture lower than the design keeps its proportions, centred.
	const auto size = st.pictureSize.scaled(
		st.pictureSize.width(),
		_pictureHeight,
		Qt::KeepAspectRatio);
	p.drawImage(
		QRect(
			QPoint((st.pictureSize.width() - size.width()) / 2, 0),
			size),
		image);
}

// Shows one editing step, counted from 0, in a new panel. Without a target widget it returns
// before changing anything, so an open welcome box stays.
void ShowEditStep(int step) {
	const auto widget = Guide::EditStepTarget(step);
	if (!widget) {
		return;
	}
	// The editor covers the home page the welcome box points at: the box
	// goes, never left behind the step.
	closeWelcomeBox();
	// Prefers the main widget as parent and falls back to the target's window when there is none.
	const auto parent = Guide::CurrentMainWidget()
		? static_cast<QWidget*>(Guide::CurrentMainWidget())
		: widget->window();
	auto option = NewbieGuideLayerOption{ .guideWidget = widget };
	auto panel = object_ptr<NewbieGuideLayerContent>(nullptr);
	// The placement has to suit the arrow the panel paints at that step: left for steps 0 and 1,
	// right for 2 and 4, top for 3. Change the two together.
	switch (step) {
	case 0:
		option.useClipMargin = false;
		option.placement = 4;
		panel = object_ptr<NewbieGuideLayerContent>(new EditLabelGuide(parent));
		break;
	case 1:
		option.showClipArea = false;
		option.placement = 4;
		panel = object_ptr<NewbieGuideLayerContent>(new MoveItemGuide(parent));
		break;
	case 2:
		option.useClipMargin = false;
		option.placement = 2;
		panel = object_ptr<NewbieGuideLayerContent>(new EditLabelGuide(parent));
		break;
	case 3:
		option.useClipMargin = false;
		option.placement = 1;
		panel = object_ptr<NewbieGuideLayerContent>(new EditLabelGuide(parent));
		break;
	case 4:
		option.placement = 3;
		panel = object_ptr<NewbieGuideLayerContent>(new PrintLabelGuide(parent));
		break;
	default:
		return;
	}
	// EditLabelGuide chooses its texts and builds its layout in showEvent from the step, so the
	// panel must not become visible before showLayer has been given that step.
	panel->hide();
	showLayer(std::move(panel), option, step);
}

void ShowEditLabelGuide() {
	// Starts nothing over an open guide, while another step is waiting, or once the editing guide
	// has been finished.
	if (isShowingLayer() || isStepWaiting() || CurrentSettings().viewGuideState() != 0) {
		return;
	}
	ShowEditStep(0);
}

// Does not look at the stored label guide state, so the caller decides when the hint is due;
// showing it sets that state to 2.
void ShowContinueLabelGuide(QWidget *field, const QString &text) {
	if (!field) {
		return;
	}
	const auto main = Guide::CurrentMainWidget();
	const auto parent = main ? static_cast<QWidget*>(main) : field->window();
	const auto panel = new ContinueLabelGuide(parent, text);
	panel->hide();
	showLayer(
		object_ptr<NewbieGuideLayerContent>(panel),
		NewbieGuideLayerOption{
			.guideWidget = field,
			.showClipArea = true,
			.useClipMargin = false,
			.placement = 3,
			.showMaskArea = false,
		},
		0);
}

void ShowHomePageGuide(QWidget *homePage, QWidget *printerIndicator) {
	if (isShowingLayer()) {
		return;
	}
	const auto box = new HomePageGuide(homePage, printerIndicator);
	// Registered before it is shown, so that ShowEditStep can close the box through
	// closeWelcomeBox.
	setWelcomeBox(box);
	Dialog::show(object_ptr<Content>(box), LayerOption(1));
}

} // namespace Dialog::NewbieGuide
