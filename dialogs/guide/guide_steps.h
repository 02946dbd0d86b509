#pragma once

#include "dialogs/dialog_content.h"
#include "dialogs/guide/newbie_guide.h"
#include "styles/style_Dialog.h"
#include "ui/widgets/push_button.h"
#include "widgets_extra/media_player_widget.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QFont>

class QPushButton;
class QSpacerItem;

namespace Ui {
class Label;
class MediaPlayerWidget;
class PushButton;
} // namespace Ui

namespace Dialog::NewbieGuide {

// The tutorial clip of a number in the interface language (Chinese,
// Japanese, otherwise English).
[[nodiscard]] QUrl GuideVideoUrl(int number);

// A step panel with a title, a text, "n/total", Back and Next (or Done),
// and optionally a video.
class GuideStepPanel : public NewbieGuideLayerContent {
public:
	GuideStepPanel(QWidget *parent, const style::NewbieLabelGuide &st);

	[[nodiscard]] Ui::Label *title() const;
	[[nodiscard]] Ui::Label *text() const;
	[[nodiscard]] Ui::Label *stepNumber() const;
	[[nodiscard]] Ui::Label *stepTotal() const;
	[[nodiscard]] QPushButton *backButton() const;
	[[nodiscard]] Ui::PushButton *nextButton() const;
	[[nodiscard]] Ui::MediaPlayerWidget *player() const;
	// The clip asked for by the last show, empty without one.
	[[nodiscard]] QUrl playedVideo() const {
		return _playedVideo;
	}

protected:
	void hideEvent(QHideEvent *e) override;
	void playVideo(const QUrl &url);
	void makePlayer(QSize size, int radius, bool repaint);
	void paintArrow(QPainter &p, const style::internal::Image &image, QRect r);
	void paintBody(QPainter &p, QRect r, bool squareTop);
	// A design size, taller by what the text, broken at the font's real
	// metrics, needs beyond the design's room for it (by default the
	// text's least height).
	[[nodiscard]] QSize sizeForText(QSize design, int room = -1) const;

	const style::NewbieLabelGuide &_st;
	QFont _font;
	object_ptr<Ui::Label> _title;
	object_ptr<Ui::Label> _text;
	object_ptr<Ui::Label> _stepNumber;
	object_ptr<Ui::Label> _stepTotal;
	object_ptr<QPushButton> _backButton;
	object_ptr<Ui::PushButton> _nextButton;
	object_ptr<Ui::MediaPlayerWidget> _player = { nullptr };

private:
	QUrl _playedVideo;

};

// The printer step of the welcome guide: step 0 without a printer, 1 with.
class NewLabelGuide final : public GuideStepPanel {
public:
	explicit NewLabelGuide(QWidget *parent);

	void initWidgets();
	void playGuideVideo(int number);

	style::internal::Image closeButtonImage() const override;
	QColor clipBorderColor() const override;
	void leaveEarly() override;
	void fitRoom(QSize room) override;

protected:
	void showEvent(QShowEvent *e) override;
	void paintEvent(QPaintEvent *e) override;

};

// Steps 0, 2 and 3 of the editing guide.
class EditLabelGuide final : public GuideStepPanel {
public:
	explicit EditLabelGuide(QWidget *parent);

	void initWidgets();
	void playGuideVideo(int step);

	style::internal::Image closeButtonImage() const override;
	QPoint closeButtonPos() const override;
	void fitRoom(QSize room) override;

protected:
	void showEvent(QShowEvent *e) override;
	void paintEvent(QPaintEvent *e) override;

private:
	void applyStepTexts();
	void fitToText();

	bool _shaped = false;

};

// Step 1 of the editing guide: the video centred over the canvas.
class MoveItemGuide final : public GuideStepPanel {
public:
	explicit MoveItemGuide(QWidget *parent);

	void initWidgets();
	void playGuideVideo();

	style::internal::Image closeButtonImage() const override;
	QPoint closeButtonPos() const override;
	int guideWidgetWidth() const override;
	void fitRoom(QSize room) override;

	// The video as shown: its design size, or smaller in a small window.
	[[nodiscard]] QSize videoSize() const {
		return _video;
	}

protected:
	void showEvent(QShowEvent *e) override;
	void paintEvent(QPaintEvent *e) override;

private:
	void applyVideoSize(QSize video);

	QSize _video;
	// The text panel beside the video: the design's, or taller for a
	// longer text.
	int _panelHeight = 0;

};

// Step 4, the last of the editing guide.
class PrintLabelGuide final : public GuideStepPanel {
public:
	explicit PrintLabelGuide(QWidget *parent);

	void initWidgets();

	style::internal::Image closeButtonImage() const override;
	QPoint closeButtonPos() const override;
	void fitRoom(QSize room) override;

protected:
	void showEvent(QShowEvent *e) override;
	void paintEvent(QPaintEvent *e) override;

};

// The label-length hint beside the label settings page's length field.
class ContinueLabelGuide final : public GuideStepPanel {
public:
	ContinueLabelGuide(QWidget *parent, QString text);

	void initWidgets();

	style::internal::Image closeButtonImage() const override;
	QPoint closeButtonPos() const override;
	int guideWidgetWidth() const override;
	void leaveEarly() override;

	[[nodiscard]] Ui::PushButton *gotItButton() const {
		return _nextButton.data();
	}
	[[nodiscard]] int footerGap() const {
		return _footerGap;
	}

protected:
	void showEvent(QShowEvent *e) override;
	void paintEvent(QPaintEvent *e) override;

private:
	int _footerGap = 0;

};

// The welcome box of a new user over the home page.
class HomePageGuide : public Content {
public:
	HomePageGuide(QWidget *parent, QWidget *guideTarget);

	[[nodiscard]] Ui::PushButton *startButton() const;
	[[nodiscard]] QPushButton *skipButton() const;

	// Keeps the box within the window under it: the picture gives up
	// height, the texts and buttons stay in view.
	void parentResized() override;

protected:
	void prepare() override;
	void paintEvent(QPaintEvent *e) override;
	// Whether the box gives up height where the window is lower than the
	// design; off screen the design's size is kept.
	[[nodiscard]] virtual bool fitsScreen() const;

private:
	void start();
	void skip();

	QSpacerItem *_pictureSpace = nullptr;
	int _pictureHeight = 0;

	QFont _font;
	object_ptr<Ui::Label> _title;
	object_ptr<Ui::Label> _subtitle;
	object_ptr<Ui::PushButton> _startButton;
	object_ptr<QPushButton> _skipButton;
	QPointer<QWidget> _guideTarget;

};

// Shows step n of the editing guide (0 to 4) beside its widget.
void ShowEditStep(int step);
// The editing guide's first step, when the guide is due.
void ShowEditLabelGuide();
// The label-length hint over the field; an empty text gives the standard
// one.
void ShowContinueLabelGuide(QWidget *field, const QString &text);
// The welcome box over the home page, pointing at the printer indicator.
// Shown only while no guide overlay is shown.
void ShowHomePageGuide(QWidget *homePage, QWidget *printerIndicator);

} // namespace Dialog::NewbieGuide
