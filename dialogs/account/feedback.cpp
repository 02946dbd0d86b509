#include "dialogs/account/feedback.h"

#include "Data/data_util.h"
#include "core/core_settings.h"
#include "dialogs/dialog_hooks.h"
#include "lang/lang_instance.h"
#include "network/alibaba_oss.h"
#include "network/data_login.h"
#include "network/data_manager.h"
#include "network/data_print_log.h"
#include "network/net_rest_client.h"
#include "network/off_gui_work.h"
#include "printing/do_printing.h"
#include "printing/usb_printer.h"
#include "styles/style_Graphics.h"
#include "ui/image/image_gate.h"
#include "ui/image/image_prepare.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/custom_text_edit.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/toast.h"
#include "window/dialog_host.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtCore/QSysInfo>
#include <QtCore/QUuid>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <vector>

namespace Graphics {
namespace {

constexpr auto kLimit = 500;
constexpr auto kMaxImages = 3;
// The add-image button, a spacer and a stretch end the images row.
constexpr auto kRowTail = 3;
constexpr auto kSystemLimit = 49;
constexpr auto kToast = 3000;
constexpr auto kAppVersion = "1.9.0";

Feedback::Sources &SourcesInstance() {
	static auto result = Feedback::Sources();
	return result;
}

[[nodiscard]] int S(int value) {
	return style::ConvertScale(value);
}

[[nodiscard]] QString Tr(ushort key) {
	return Lang::details::Current(key);
}

// Why a chosen file was not attached, naming it.
[[nodiscard]] QString RefusalText(
		const QString &path,
		Images::PictureRefusal refusal) {
	using Refusal = Images::PictureRefusal;
	const auto info = QFileInfo(path);
	const auto name = info.fileName();
	const auto key = [&]() -> ushort {
		if (refusal == Refusal::TooLarge) {
			return lng_feedback_image_too_large;
		} else if (refusal == Refusal::TooCostly || refusal == Refusal::TookTooLong) {
			return lng_feedback_image_too_costly;
		} else if (refusal == Refusal::Damaged) {
			return lng_feedback_image_damaged;
		}
		return (info.isFile() && info.isReadable())
			? lng_feedback_image_not_picture
			: lng_feedback_image_unreadable;
	}();
	return Tr(key).arg(name);
}

[[nodiscard]] QByteArray JsonString(const QString &value) {
	return QByteArray::fromStdString(nlohmann::json(value.toStdString()).dump(
		-1,
		' ',
		false,
		nlohmann::json::error_handler_t::replace));
}

[[nodiscard]] Feedback::Sources FilledSources() {
	auto result = SourcesInstance();
	if (!result.chooseFiles) {
		result.chooseFiles = [](QString caption, QString folder, QString filter) {
			return QFileDialog::getOpenFileNames(
				Window::DialogWindow(),
				caption,
				folder,
				filter);
		};
	}
	if (!result.upload) {
		result.upload = [](QString key, QString path) {
			return Storage::alibabaOss::getInstance()->uploadFile(
				key.toStdString(),
				path.toStdString(),
				nullptr,
				nullptr);
		};
	}
	if (!result.storageDomain) {
		result.storageDomain = [] {
			return QString::fromStdString(
				Storage::alibabaOss::getInstance()->domainName());
		};
	}
	if (!result.printer) {
		result.printer = []() -> std::pair<bool, QString> {
			const auto info = Ui::Platform::UsbPrinter::getInstance()
				->connection().connectedPrinter();
			if (!info.connected) {
				return { false, QString() };
			}
			return { true, QString::fromLatin1(
				info.deviceName,
				int(qstrnlen(info.deviceName, sizeof(info.deviceName)))) };
		};
	}
	if (!result.machineType) {
		result.machineType = [](QString name) {
			return Data::Manager::instance()->getMachineTypeFromPrinterName(name);
		};
	}
	if (!result.system) {
		result.system = [] {
			return Feedback::SystemInfo{
				.productType = QSysInfo::productType(),
				.productVersion = QSysInfo::productVersion(),
				.kernelType = QSysInfo::kernelType(),
				.kernelVersion = QSysInfo::kernelVersion(),
				.hostName = QSysInfo::machineHostName(),
				.architecture = QSysInfo::currentCpuArchitecture(),
			};
		};
	}
	if (!result.today) {
		result.today = [] { return QDate::currentDate(); };
	}
	return result;
}

void Toast(QWidget *fallback, const QString &text, Ui::Toast::IconType icon) {
	const auto window = Window::DialogWindow();
	Ui::Toast::showToast(window ? window : fallback, text, icon, kToast);
}

} // namespace

void Feedback::SetSources(Sources sources) {
	SourcesInstance() = std::move(sources);
}

QByteArray Feedback::Body(const BodyValues &values) {
	auto result = QByteArray("{\"languageType\": ")
		+ QByteArray::number(values.languageType)
		+ ",  \"email\": " + JsonString(values.email)
		+ ",  \"nickname\": " + JsonString(values.nickname)
		+ ",  \"platform\": 2"
		+ ",  \"systemType\": " + QByteArray::number(values.systemType)
		+ ",  \"appVersion\": " + JsonString(kAppVersion)
		+ ",  \"systemVersion\": " + JsonString(values.systemVersion)
		+ ",  \"feedbackContent\": " + JsonString(values.content)
		+ ",  \"feedbackImage\": " + JsonString(values.images)
		+ ", \"machineSn\": " + JsonString(values.machineSn)
		+ " ";
	if (values.machineType > 0) {
		result += ", \"machineType\": " + QByteArray::number(values.machineType);
	}
	return result + "}";
}

QString Feedback::SystemText(const SystemInfo &info) {
	const auto text = info.productType + info.productVersion
		+ ',' + info.kernelType
		+ ',' + info.kernelVersion
		+ ',' + info.hostName
		+ ',' + info.architecture;
	return text.left(kSystemLimit);
}

int Feedback::SystemType(const QString &productType) {
	const auto lower = productType.toLower();
	return lower.startsWith("kylin") ? 6 : lower.startsWith("uos") ? 7 : 8;
}

Feedback::Feedback(QWidget *parent)
: QWidget(parent)
, _submit(new Ui::PushButton(
	Tr(lng_feedback_submit_btn),
	this,
	st::homePage.feedbackSubmitButton))
, _addImage(new Ui::IconButton(
	this,
	st::homePage.feedbackImageButton,
	QString(),
	Qt::AlignRight,
	Ui::RadiusPosition::All))
, _message(new Ui::CustomTextEdit(st::feedbackMsgEdit, this, kLimit))
, _contact(new CustomLineEdit(this)) {
	_font = Dialog::CurrentSettings().defaultFont();
	_font.setWeight(57);
	_font.setPixelSize(S(14));
	_palette.setColor(QPalette::WindowText, QColor(0x1F, 0x21, 0x24));
	_palette.setColor(QPalette::Text, QColor(0x1F, 0x21, 0x24));
	_submit->setEnableLoading();

	// The two captions are the program's own rich texts.
	_infoLabel = new Ui::PlainLabel(this);
	_infoLabel->setTextFormat(Qt::RichText);
	_infoLabel->setText(Tr(lng_feedback_info_lab));
	_contactLabel = new Ui::PlainLabel(this);
	_contactLabel->setTextFormat(Qt::RichText);
	_contactLabel->setText(Dialog::CurrentSettings().isChinese()
		? Tr(lng_feedback_contact_lab)
		: Tr(lng_feedback_contact_email_lab));
	_noticeLabel = new Ui::PlainLabel(Tr(lng_feedback_notice_lab), this);
	for (const auto label : { _infoLabel, _contactLabel, _noticeLabel }) {
		label->setFont(_font);
		label->setPalette(_palette);
		// As tall as its line, whose letters may come from a taller
		// fallback face (the umlauts of the German title).
		label->setFixedHeight(std::max(S(20), label->sizeHint().height()));
	}
	_message->setPlaceholderText(Tr(lng_feedback_info_placeholder));

	auto contactFont = _font;
	contactFont.setWeight(50);
	_contact->setFont(contactFont);
	_contact->setTextMargins(0, 0, 28, 0);
	_contact->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	_contact->setFixedHeight(S(40));
	_contact->setFixedWidth(S(540));
	Ui::SetStyleSheet(_contact, "QLineEdit{ background: #FFFFFF; border: 1px solid #EAEBEF; "
		"border-radius: 4px; padding-left: 12px; color: #CCCCCC;}");
	_contact->setPlaceholderText(Tr(lng_feedback_contact_placeholder));
	setUserText();

	_images = new QHBoxLayout();
	_images->setContentsMargins(0, 0, 0, 0);
	_images->setSpacing(S(15));
	_images->addWidget(_addImage, 0, Qt::AlignLeft | Qt::AlignBottom);
	_images->addSpacerItem(new QSpacerItem(
		1,
		S(96),
		QSizePolicy::Minimum,
		QSizePolicy::Minimum));
	_images->addStretch();

	// The form scrolls in a page lower or narrower than itself (at a high
	// interface scale its fixed fields are taller than the window).
	const auto scroll = new QScrollArea(this);
	_scroll = scroll;
	scroll->setFrameShape(QFrame::NoFrame);
	scroll->setWidgetResizable(true);
	// Bars of their own size: the page's white sheet would leave them a
	// few pixels wide.
	Ui::SetStyleSheet(scroll, QString(
		"QScrollBar:vertical{width: %1px; background: #FFFFFF; margin: 0;}"
		"QScrollBar:horizontal{height: %1px; background: #FFFFFF; margin: 0;}"
		"QScrollBar::handle:vertical{background: #D2D3D4; border-radius: %2px;"
		" min-height: %3px;}"
		"QScrollBar::handle:horizontal{background: #D2D3D4; border-radius: %2px;"
		" min-width: %3px;}"
		"QScrollBar::add-line, QScrollBar::sub-line{width: 0px; height: 0px;}"
		"QScrollBar::add-page, QScrollBar::sub-page{background: none;}"
	).arg(S(8)).arg(S(4)).arg(S(30)));
	const auto body = new QWidget();
	scroll->setWidget(body);
	const auto outer = new QVBoxLayout(this);
	outer->setContentsMargins(0, 0, 0, 0);
	outer->addWidget(scroll);

	_layout = new QVBoxLayout(body);
	_layout->setContentsMargins(S(40), S(35), 0, 0);
	_layout->setSpacing(0);
	const auto gap = [&](int height) {
		_layout->addSpacerItem(new QSpacerItem(
			1,
			S(height),
			QSizePolicy::Minimum,
			QSizePolicy::Minimum));
	};
	_layout->addWidget(_infoLabel, 0, Qt::AlignLeft);
	gap(10);
	_layout->addWidget(_message, 0, Qt::AlignLeft);
	gap(25);
	_layout->addWidget(_contactLabel, 0, Qt::AlignLeft);
	gap(10);
	_layout->addWidget(_contact, 0, Qt::AlignLeft);
	gap(25);
	_layout->addWidget(_noticeLabel, 0, Qt::AlignLeft);
	gap(10);
	_layout->addLayout(_images);
	gap(50);
	_layout->addWidget(_submit, 0, Qt::AlignLeft);
	_layout->addStretch();

	Ui::SetStyleSheet(this, "QWidget{background: #FFFFFF; border: 0px;}");
	_addImage->setFixedSize(
		st::homePage.feedbackImageButton.width,
		st::homePage.feedbackImageButton.height);
	_addImage->show();

	_submit->setDisabled(true);
	connect(_message.data(), &QTextEdit::textChanged, this, [=, this] {
		updateSubmit();
	});
	connect(_contact.data(), &QLineEdit::textChanged, this, [=, this] {
		updateSubmit();
	});
	_addImage->assignClickCallback([=, this] { addSelectedImage(); });
	_submit->assignClickCallback([=, this] { submit(); });
}

Feedback::~Feedback() = default;

Ui::CustomTextEdit *Feedback::messageEdit() const {
	return _message.data();
}

QLineEdit *Feedback::contactEdit() const {
	return _contact.data();
}

Ui::PushButton *Feedback::submitButton() const {
	return _submit.data();
}

Ui::IconButton *Feedback::addImageButton() const {
	return _addImage.data();
}

int Feedback::imageCount() const {
	return _images->count() - kRowTail;
}

void Feedback::updateSubmit() {
	_submit->setDisabled(_sending
		|| _contact->text().isEmpty()
		|| _message->toPlainText().isEmpty());
}

void Feedback::setUserText() {
	const auto login = Data::Login::instance();
	if (login->token().isEmpty()) {
		_contact->clear();
		return;
	}
	const auto info = login->userInfo();
	const auto chinese = Dialog::CurrentSettings().isChinese();
	_contact->setText(chinese ? info.phone : info.email);
	if (_contact->text().isEmpty()) {
		_contact->setText(chinese ? info.email : info.phone);
	}
}

void Feedback::addSelectedImage() {
	if (imageCount() >= kMaxImages) {
		return;
	}
	// The chooser runs its own event loop, in which the box may close.
	const auto alive = QPointer<Feedback>(this);
	const auto files = FilledSources().chooseFiles(
		Tr(lng_open_image_choose),
		QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
		"Image File(*.png *.jpg *.jpeg)");
	if (!alive) {
		return;
	} else if (files.isEmpty()) {
		Ui::Toast::showToast(
			this,
			Tr(lng_open_image_error),
			Ui::Toast::Warning,
			kToast);
		return;
	}
	const auto free = kMaxImages - imageCount();
	const auto count = std::min(free, int(files.size()));
	auto refusals = QStringList();
	for (auto i = 0; i != count; ++i) {
		// Read within the budget of any picture from outside, shrunk for
		// the tile; only a regular file is read.
		auto read = Images::Read({
			.path = files[i],
			.maxSize = QSize(S(80), S(80)),
		});
		auto image = std::move(read.image);
		if (image.isNull()) {
			const auto why = RefusalText(files[i], read.refusal);
			if (!refusals.contains(why)) {
				refusals.push_back(why);
			}
			continue;
		}
		// A tile of the form's row, beside the add button.
		const auto tile = new CustomImageView(
			&image,
			files[i],
			_addImage->parentWidget());
		_images->insertWidget(_images->count() - kRowTail, tile, 0, Qt::AlignVCenter);
		tile->show();
		const auto weak = QPointer<CustomImageView>(tile);
		tile->removEvent() | rpl::start_with_next([=, this](rpl::empty_value) {
			if (weak) {
				weak->deleteLater();
			}
			_addImage->show();
		}, _lifetime);
	}
	if (imageCount() >= kMaxImages) {
		_addImage->hide();
	}
	if (!refusals.isEmpty()) {
		Ui::Toast::showToast(
			this,
			refusals.join(' '),
			Ui::Toast::Warning,
			kToast);
	}
}

void Feedback::removeAllImages() {
	const auto tiles = _images->count() - kRowTail;
	for (auto i = 0; i < tiles; ++i) {
		const auto item = _images->takeAt(0);
		if (const auto widget = item->widget()) {
			widget->hide();
			widget->deleteLater();
		}
		delete item;
	}
	_addImage->show();
}

void Feedback::submit() {
	if (_sending) {
		return;
	}
	const auto sources = FilledSources();
	// The pictures go to the store off the GUI thread, under keys of today.
	struct Picture {
		QString key;
		QString path;
	};
	auto pictures = std::vector<Picture>();
	for (auto i = 0; i < _images->count(); ++i) {
		const auto widget = _images->itemAt(i)->widget();
		const auto tile = dynamic_cast<CustomImageView*>(widget);
		if (!tile
			|| tile->isHidden()
			|| tile->objectName() != "CustomImageView"
			|| tile->path().isEmpty()) {
			continue;
		}
		const auto name = QString("%1.png").arg(
			QUuid::createUuid().toString(QUuid::WithoutBraces));
		pictures.push_back({
			.key = QString("business/app/template/%1/%2").arg(
				sources.today().toString("yyyyMMdd"),
				name),
			.path = tile->path(),
		});
	}
	// The button rests, with its loading mark, until the answer.
	setSending(true);
	const auto upload = sources.upload;
	const auto domain = sources.storageDomain;
	Net::RunThenOnGuiThread(this, [=]() -> std::optional<QString> {
		if (pictures.empty()) {
			return QString();
		}
		auto images = QString();
		const auto prefix = domain();
		for (const auto &picture : pictures) {
			if (!upload(picture.key, picture.path)) {
				return std::nullopt;
			}
			images += prefix + picture.key + ',';
		}
		return images;
	}, [=, this](std::optional<QString> images) {
		if (!images) {
			// Nothing is posted without its pictures: the page keeps
			// everything for another try.
			setSending(false);
			Toast(this, Tr(lng_feedback_image_upload_fail), Ui::Toast::Fail);
			return;
		}
		post(*images);
	});
}

void Feedback::setSending(bool sending) {
	_sending = sending;
	if (!sending) {
		_submit->stopLoading();
		updateSubmit();
		return;
	}
	_submit->setDisabled(true);
	_submit->startLoading();
	// A click ends by stopping the mark: it shows again after it.
	const auto weak = QPointer<Feedback>(this);
	QMetaObject::invokeMethod(this, [=] {
		if (weak && weak->_sending) {
			weak->_submit->startLoading();
		}
	}, Qt::QueuedConnection);
}

void Feedback::post(const QString &images) {
	const auto sources = FilledSources();
	const auto login = Data::Login::instance();
	const auto system = sources.system();
	const auto [connected, printer] = sources.printer();
	auto values = BodyValues{
		.languageType = int(Dialog::CurrentSettings().language()),
		.email = _contact->text(),
		.nickname = login->token().isEmpty()
			? QString()
			: login->userInfo().nickname,
		.systemType = SystemType(system.productType),
		.systemVersion = SystemText(system),
		.content = _message->toPlainText(),
		.images = images,
		.machineSn = connected ? printer : QString(),
		.machineType = connected ? sources.machineType(printer) : 0,
	};
	const auto body = Data::PrintLog::EncryptBody(Body(values));

	const auto weak = QPointer<Feedback>(this);
	const auto sent = Net::RestClient::post(
		Data::Manager::feedbackV2Url(),
		body,
		false,
		{ { "Content-Type", "application/json" } },
		[=](QByteArray reply) {
			if (weak) {
				weak->submitted(Data::parse(reply, nullptr));
			}
		},
		[=](QNetworkReply::NetworkError) {
			if (weak) {
				weak->submitted(std::nullopt);
			}
		});
	if (!sent) {
		setSending(false);
		Toast(this, Tr(lng_feedback_submit_fail), Ui::Toast::Fail);
	}
}

void Feedback::submitted(std::optional<int> code) {
	setSending(false);
	if (code == 200) {
		Toast(this, Tr(lng_feedback_submit_success), Ui::Toast::Success);
		_message->clear();
		removeAllImages();
	} else if (code == 20002) {
		Toast(this, Tr(lng_homepae_login_message35), Ui::Toast::Fail);
		_message->clear();
		_contact->clear();
		removeAllImages();
	} else {
		Toast(this, Tr(lng_feedback_submit_fail), Ui::Toast::Fail);
	}
	updateSubmit();
}

void Feedback::paintEvent(QPaintEvent *e) {
	(void)e;
}

void Feedback::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	fitFieldsToWidth();
}

void Feedback::fitFieldsToWidth() {
	// The fields keep their design widths where the page has room and
	// give way in a narrower one (a high interface scale), down to a
	// least width under which the form scrolls across: the message box
	// stays whole, with its right border and its character count.
	const auto bar = (_scroll && _scroll->verticalScrollBar())
		? _scroll->verticalScrollBar()->sizeHint().width()
		: 0;
	const auto room = width() - S(40) - S(40) - bar;
	const auto least = S(240);
	const auto message = std::clamp(room, least, st::feedbackMsgEdit.width);
	if (_message->width() != message) {
		_message->setFixedWidth(message);
	}
	const auto contact = std::clamp(room, least, S(540));
	if (_contact->width() != contact) {
		_contact->setFixedWidth(contact);
	}
	// A placeholder that a narrow field cuts is there whole as a tip.
	const auto placeholder = _contact->placeholderText();
	const auto needed = QFontMetrics(_contact->font()).horizontalAdvance(placeholder)
		+ S(12) + 28 + S(4);
	_contact->setToolTip((needed > contact) ? placeholder : QString());
}

void Feedback::showEvent(QShowEvent *e) {
	(void)e;
}

// The contact field.

Feedback::CustomLineEdit::CustomLineEdit(QWidget *parent)
: QLineEdit(parent) {
	Ui::SetStyleSheet(this, QString("QLineEdit { color: #CCCCCC; background: #FFFFFF; "
		"border: 1px solid #EAEBEF; border-radius: 4px; padding-left: 12px;} "
		"QLineEdit:focus{border: 1px solid %1}").arg(st::themeColor->c.name()));
	connect(this, &QLineEdit::textChanged, this, [=, this] {
		applySheet(sheet((!text().isEmpty() && hasFocus())
			? st::themeColor->c.name()
			: st::stickerBg->c.name()));
	});
	connect(this, &QLineEdit::editingFinished, this, [=, this] {
		applySheet(QString("QLineEdit { color: %1; background: #FFFFFF; "
			"border: 1px solid #EAEBEF; border-radius: 4px; padding-left: 12px;}"
		).arg(text().isEmpty() ? "#CCCCCC" : "#1F2124"));
	});
}

Feedback::CustomLineEdit::~CustomLineEdit() = default;

QString Feedback::CustomLineEdit::sheet(const QString &border) const {
	return QString("QLineEdit { color: %1; background: #FFFFFF; "
		"border: 1px solid %2; border-radius: 4px; padding-left: 12px;}").arg(
			text().isEmpty()
				? st::deleteBtnBorderColor->c.name()
				: st::themeFontColor->c.name(),
			border);
}

void Feedback::CustomLineEdit::applySheet(const QString &sheet) {
	if (styleSheet() != sheet) {
		Ui::SetStyleSheet(this, sheet);
	}
}

void Feedback::CustomLineEdit::enterEvent(QEvent *e) {
	applySheet(sheet(st::themeColor->c.name()));
	QLineEdit::enterEvent(e);
}

void Feedback::CustomLineEdit::leaveEvent(QEvent *e) {
	applySheet(sheet(hasFocus()
		? st::themeColor->c.name()
		: st::stickerBg->c.name()));
	setPlaceholderText(Tr(lng_feedback_contact_placeholder));
	QLineEdit::leaveEvent(e);
}

// One attached picture.

Feedback::CustomImageView::CustomImageView(
	QImage *image,
	QString path,
	QWidget *parent)
: QWidget(parent)
, _path(std::move(path))
, _picture(new Ui::PlainLabel(this))
, _remove(new Ui::IconButton(
	this,
	st::homePage.feedbackRemoveButton,
	QString(),
	Qt::AlignRight,
	Ui::RadiusPosition::All)) {
	setObjectName("CustomImageView");
	setFixedSize(S(96), S(96));
	Ui::SetStyleSheet(this, "QWidget {background: transparent; border: 0px;}");
	_picture->setFixedSize(S(88), S(88));
	Ui::SetStyleSheet(_picture, "QLabel{background: #DDDDDD; border: 0px;}");
	_picture->setAlignment(Qt::AlignCenter);
	if (image && !image->isNull()) {
		_picture->setPixmap(QPixmap::fromImage(image->scaled(
			S(80),
			S(80),
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation)));
	}
	_remove->setFixedSize(
		st::homePage.feedbackRemoveButton.width,
		st::homePage.feedbackRemoveButton.height);
	_remove->assignClickCallback([=, this] {
		hide();
		_removed.fire({});
	});
}

Feedback::CustomImageView::~CustomImageView() = default;

Ui::IconButton *Feedback::CustomImageView::removeButton() const {
	return _remove.data();
}

void Feedback::CustomImageView::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	_remove->move(width() - _remove->width(), 0);
	_picture->move(0, _remove->height() / 2);
	_remove->raise();
}

} // namespace Graphics
