#pragma once

#include "dialogs/dialog_content.h"
#include "dialogs/identify/decoder_thread.h"
#include "rpl/lifetime.h"
#include "ui/object_ptr.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;

namespace Ui {
class IconButton;
class Label;
class ProgressWidget;
class PushButton;
} // namespace Ui

namespace Dialog {

class IdentifyImages;

// The files the user gave, as a batch for the decoder: checked here (name,
// header, size), read later on the decoder's thread.
struct IdentifyBatch {
	QMap<QString, DecoderSource> images;
	// Files given, files taken.
	int given = 0;
	int taken = 0;
	// More than the limit was given: the first ones were taken.
	bool limitReached = false;
};

// The drop area of the recognition dialog: collects pictures, runs the
// decoder over them with a progress ring and a Cancel button, and hands
// the codes to the dialog.
class IdentifyRegion final : public QWidget {
	Q_OBJECT

public:
	explicit IdentifyRegion(IdentifyImages *owner);
	~IdentifyRegion();

	static constexpr auto kMaxImages = 1000;
	static constexpr auto kToastDuration = 3000;

	// Whether the file could be a picture we read: a known suffix, a PNG or
	// JPEG header and a size within the reading limits (read from the
	// header, the picture is not decoded).
	[[nodiscard]] static bool AcceptableImageFile(const QString &path);
	// The files in order, at most the limit; a later file of a name already
	// taken replaces it.
	[[nodiscard]] static IdentifyBatch CollectFiles(const QStringList &paths);
	// The toast about files that were not taken: text and icon type, none
	// when all were taken or more than the limit were given.
	[[nodiscard]] static std::optional<std::pair<QString, int>> InvalidImageToast(
		int loaded,
		int given);
	// The suffix list in the pattern of the interface language.
	[[nodiscard]] static QString SuffixList();

	// Replaces the file chooser (tests, or a window without controller).
	static void SetFilesChooser(
		std::function<QStringList(QString, QString, QString)> chooser);

	void openImageFile();
	// Collects and starts, as a choice or a drop of files does.
	void takeFiles(const QStringList &paths);
	void refreshChildWidgetStyle(bool dragOver, bool hovered);
	void showIntroWidget(bool show);

	[[nodiscard]] bool busy() const {
		return _busy;
	}
	[[nodiscard]] DecoderThread *thread() const {
		return _thread;
	}
	[[nodiscard]] QWidget *cancelButton() const;
	[[nodiscard]] QPushButton *uploadButton() const;
	[[nodiscard]] Ui::Label *dragLabel() const;
	[[nodiscard]] Ui::ProgressWidget *progress() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void mousePressEvent(QMouseEvent *e) override;
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;
	void dragEnterEvent(QDragEnterEvent *e) override;
	void dragLeaveEvent(QDragLeaveEvent *e) override;
	void dropEvent(QDropEvent *e) override;

private:
	// Collects the files, tells what was refused and starts a run over
	// the rest; false when nothing was left to read.
	bool runFiles(const QStringList &paths);
	void startRun(QMap<QString, DecoderSource> images);
	void showToast(const QString &text, int icon);
	void onIdentifyProgress(int current, int total);
	void onIdentifyFinish(std::vector<Dialog::BarcodeResult> results);
	void onIdentifyCancel();

	IdentifyImages *_owner = nullptr;
	object_ptr<Ui::IconButton> _uploadIcon;
	object_ptr<QPushButton> _uploadButton;
	object_ptr<QWidget> _orRow;
	object_ptr<QWidget> _leftRule;
	object_ptr<QWidget> _rightRule;
	object_ptr<Ui::Label> _orLabel;
	object_ptr<Ui::Label> _dragLabel;
	object_ptr<Ui::Label> _formatsLabel;
	object_ptr<Ui::ProgressWidget> _progress;
	object_ptr<Ui::PushButton> _cancel;
	bool _dragOver = false;
	bool _hovered = false;
	bool _busy = false;
	DecoderThread *_thread = nullptr;
	rpl::lifetime _lifetime;

};

// The recognition dialog: the drop area and two tips below it.
class IdentifyImages final : public Content {
public:
	explicit IdentifyImages(QWidget *parent = nullptr);

	void showSingleResult(BarcodeResult *result);
	void showMultipleResult(std::vector<BarcodeResult> *results);

	[[nodiscard]] IdentifyRegion *region() const;

	// Replaces what happens with the results (tests).
	struct ResultSinks {
		std::function<void(BarcodeResult)> single;
		std::function<void(std::vector<BarcodeResult>)> multiple;
	};
	static void SetResultSinks(ResultSinks sinks);

	// Shows a fresh dialog over the main window.
	static void Show();

protected:
	void prepare() override;

private:
	object_ptr<IdentifyRegion> _region;
	object_ptr<Ui::IconButton> _qrTip;
	object_ptr<Ui::PlainLabel> _tipSeparator;
	object_ptr<Ui::IconButton> _barcodeTip;

};

} // namespace Dialog
