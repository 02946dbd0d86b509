#pragma once

#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "ui/object_ptr.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QDate>
#include <QtGui/QFont>
#include <QtGui/QPalette>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace Ui {
class CustomTextEdit;
class IconButton;
class PushButton;
} // namespace Ui

namespace Graphics {

// The feedback page of the home page: a message of at most 500
// characters, a contact, up to three pictures and Submit, which uploads
// the pictures and posts the encrypted feedback.
class Feedback final : public QWidget {
public:
	class CustomLineEdit;
	class CustomImageView;

	explicit Feedback(QWidget *parent);
	~Feedback();

	void setUserText();
	void addSelectedImage();
	void removeAllImages();
	void submit();

	// What the body holds besides the page's own fields.
	struct SystemInfo {
		QString productType;
		QString productVersion;
		QString kernelType;
		QString kernelVersion;
		QString hostName;
		QString architecture;
	};
	struct BodyValues {
		int languageType = 0;
		QString email;
		QString nickname;
		int systemType = 8;
		QString systemVersion;
		QString content;
		QString images;
		QString machineSn;
		int machineType = 0;
	};
	// The body as JSON text, each value written once as it stands.
	[[nodiscard]] static QByteArray Body(const BodyValues &values);
	// "%1%2,%4,%5,%6,%7" of the system, at most 49 characters.
	[[nodiscard]] static QString SystemText(const SystemInfo &info);
	// 6 Kylin, 7 UOS, 8 any other system.
	[[nodiscard]] static int SystemType(const QString &productType);

	// Where the page's outside data comes from; an empty one takes the
	// program's.
	struct Sources {
		std::function<QStringList(QString caption, QString folder, QString filter)>
			chooseFiles;
		// Uploads the file under the key; true when it was stored.
		std::function<bool(QString key, QString path)> upload;
		std::function<QString()> storageDomain;
		// Whether a printer is connected, and its device name.
		std::function<std::pair<bool, QString>()> printer;
		std::function<int(QString name)> machineType;
		std::function<SystemInfo()> system;
		std::function<QDate()> today;
	};
	static void SetSources(Sources sources);

	[[nodiscard]] Ui::CustomTextEdit *messageEdit() const;
	[[nodiscard]] QLineEdit *contactEdit() const;
	[[nodiscard]] Ui::PushButton *submitButton() const;
	// The feedback is on its way; the button rests until its answer.
	[[nodiscard]] bool sending() const {
		return _sending;
	}
	[[nodiscard]] Ui::IconButton *addImageButton() const;
	[[nodiscard]] int imageCount() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void showEvent(QShowEvent *e) override;

private:
	void updateSubmit();
	void fitFieldsToWidth();
	// The back end's answer: its code, none on a transfer error.
	void submitted(std::optional<int> code);
	// Posts the feedback with the stored pictures' addresses.
	void post(const QString &images);
	// The button rests with its loading mark while the feedback is sent.
	void setSending(bool sending);

	QFont _font;
	QPalette _palette;
	Ui::PlainLabel *_infoLabel = nullptr;
	Ui::PlainLabel *_contactLabel = nullptr;
	Ui::PlainLabel *_noticeLabel = nullptr;
	object_ptr<Ui::PushButton> _submit;
	object_ptr<Ui::IconButton> _addImage;
	object_ptr<Ui::CustomTextEdit> _message;
	object_ptr<CustomLineEdit> _contact;
	QHBoxLayout *_images = nullptr;
	QVBoxLayout *_layout = nullptr;
	QScrollArea *_scroll = nullptr;
	rpl::lifetime _lifetime;
	bool _sending = false;

};

class Feedback::CustomLineEdit final : public QLineEdit {
public:
	explicit CustomLineEdit(QWidget *parent);
	~CustomLineEdit();

protected:
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;

private:
	void applySheet(const QString &sheet);
	[[nodiscard]] QString sheet(const QString &border) const;

};

class Feedback::CustomImageView final : public QWidget {
public:
	CustomImageView(QImage *image, QString path, QWidget *parent);
	~CustomImageView();

	[[nodiscard]] rpl::producer<> removEvent() const {
		return _removed.events();
	}
	[[nodiscard]] const QString &path() const {
		return _path;
	}
	[[nodiscard]] Ui::IconButton *removeButton() const;

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	QString _path;
	Ui::PlainLabel *_picture = nullptr;
	object_ptr<Ui::IconButton> _remove;
	rpl::event_stream<> _removed;

};

} // namespace Graphics
