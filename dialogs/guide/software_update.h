#pragma once

#include "dialogs/dialog_content.h"
#include "dialogs/guide/update_package.h"
#include "styles/style_Dialog.h"

#include "ui/widgets/combo_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include <functional>
#include <memory>

namespace Dialog {

// Set by Retry now, cleared when an attempt starts.
extern bool isRedo;

// The box that follows one download attempt of the update.
class SoftwareUpdate final : public Content {
public:
	SoftwareUpdate(
		std::function<void()> onInstall,
		std::function<void()> onCancel,
		const style::SoftwareUpdate &st,
		QWidget *parent = nullptr);

	void setProgress(qint64 received, qint64 total);
	void downlaodComplate();
	void setNetError();
	// The error state for a package that failed its checks.
	void setCheckError();
	// The error state for an offer whose address leads to no package the
	// program may fetch: no retry, nothing downloaded to count. The text
	// names why when it is given.
	void setUnavailable(const QString &text = QString());
	// The state a failed attempt ends in, naming its cause; without a
	// retry when another attempt would fail the same way.
	void setFailure(UpdatePackage::Failure failure, bool again = true);
	// Another instance holds the update folder: the attempt tries again.
	void setFolderWait();
	void setDownloading();

	[[nodiscard]] Ui::PlainLabel *sizeLabel() const;
	[[nodiscard]] Ui::PlainLabel *percentLabel() const;
	[[nodiscard]] Ui::PlainLabel *infoLabel() const;
	[[nodiscard]] Ui::PlainLabel *errorLabel() const;
	[[nodiscard]] Ui::ProgressBar *progressBar() const;
	[[nodiscard]] Ui::PushButton *installButton() const;
	[[nodiscard]] Ui::PushButton *retryButton() const;
	[[nodiscard]] Ui::PushButton *laterButton() const;
	[[nodiscard]] Ui::IconButton *closeButton() const;

protected:
	void prepare() override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void showErrorState(const QString &text);
	void wrapText(Ui::PlainLabel *label, const QString &text);
	void placeLater();

	std::function<void()> _onCancel;
	std::function<void()> _onInstall;
	const style::SoftwareUpdate &_st;
	QFont _font;
	object_ptr<Ui::ProgressBar> _progress;
	object_ptr<Ui::IconButton> _close;
	object_ptr<Ui::PlainLabel> _icon;
	object_ptr<Ui::PlainLabel> _title;
	object_ptr<Ui::PlainLabel> _info;
	object_ptr<Ui::PlainLabel> _errorIcon;
	object_ptr<Ui::PlainLabel> _error;
	object_ptr<Ui::PlainLabel> _size;
	object_ptr<Ui::PlainLabel> _percent;
	object_ptr<Ui::PushButton> _install;
	object_ptr<Ui::PushButton> _later;
	object_ptr<Ui::PushButton> _retry;
	qint64 _total = 0;
	QString _totalText = "0.0M";

};

[[nodiscard]] QPointer<SoftwareUpdate> showSoftwareUpdate(
	std::function<void()> onInstall,
	std::function<void()> onCancel,
	const style::SoftwareUpdate &st);

// The box that offers a newer version.
class Update final : public Content {
public:
	Update(
		QWidget *parent,
		const QString &releaseNotes,
		const QString &newVersion,
		const QString &installerUrl);
	~Update();

	// Set when the user dismissed the progress box of the attempt.
	static bool isExitDialog;

	// Starts one attempt; its steps follow from the event loop.
	void downloadFile();
	// An attempt has begun and not ended yet.
	[[nodiscard]] bool busy() const;
	// The longest wait for another instance's hold of the update folder.
	static void SetFolderWaitForTests(int ms);
	// Update now: attempts until one succeeds, the user stops retrying or
	// five were made.
	void startAttempts();

	[[nodiscard]] QString notesHtml() const {
		return _notesHtml;
	}
	[[nodiscard]] QString versionText() const;
	[[nodiscard]] int attempts() const {
		return _attempts;
	}
	[[nodiscard]] QPointer<SoftwareUpdate> progressBox() const {
		return _progress;
	}
	// Why the last attempt failed; None when it did not.
	[[nodiscard]] UpdatePackage::Failure lastFailure() const {
		return _failure;
	}
	[[nodiscard]] Ui::PushButton *updateNowButton() const;
	[[nodiscard]] Ui::PushButton *updateLaterButton() const;

	// The package path of an address in the update folder; empty when the
	// address offers no package.
	[[nodiscard]] static QString PackagePath(const QString &url);
	// The install hand-off of a checked package: its path and the SHA-256
	// (hex) of the bytes the check passed, which root compares again.
	static void Install(const QString &path, const QByteArray &sha256);

	// Notes as rich text: escaped, line breaks kept.
	[[nodiscard]] static QString NotesHtml(
		const QString &notes,
		const QString &version,
		const QString &family);

protected:
	void prepare() override;

private:
	struct Attempt;
	struct Checked;

	void runAttempt();
	void takeFolder();
	void downloaded(UpdatePackage::Failure failure);
	void checked(const Checked &checked);
	// The attempt ends with this failure; `again` false when another
	// attempt would fail the same way (no retry is offered).
	void refuse(UpdatePackage::Failure failure, bool again = true);

	QString _releaseNotes;
	QString _notesHtml;
	QString _installerUrl;
	QString _newVersion;
	QPointer<SoftwareUpdate> _progress;
	QFont _font;
	int _attempts = 0;
	UpdatePackage::Failure _failure = UpdatePackage::Failure::None;
	std::unique_ptr<Attempt> _attempt;
	object_ptr<Ui::PlainLabel> _icon;
	object_ptr<Ui::PlainLabel> _title;
	object_ptr<Ui::PlainLabel> _version;
	object_ptr<Ui::PlainLabel> _updateLabel;
	object_ptr<Ui::PlainLabel> _notes;
	object_ptr<QScrollArea> _notesArea;
	object_ptr<Ui::PushButton> _later;
	object_ptr<Ui::PushButton> _now;

};

} // namespace Dialog
