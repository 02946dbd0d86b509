#include "dialogs/label/login_notice.h"

#include "lang/lang_instance.h"
#include "styles/style_Dialog.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "window/dialog_host.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace Dialog {
namespace {

[[nodiscard]] QFont LabelFont(QFont font, int pixelSize, int weight) {
	font.setPixelSize(style::ConvertScale(pixelSize));
	font.setWeight(weight);
	return font;
}

} // namespace

LoginNotice::LoginNotice(QFont font, QWidget *parent)
: QDialog(parent)
, _title(new Ui::PlainLabel(
	Lang::details::Current(lng_savetemplate_dialog_title),
	this))
, _message(new Ui::PlainLabel(
	Lang::details::Current(lng_savetemplate_login_message2),
	this))
, _login(new Ui::PushButton(
	Lang::details::Current(lng_savetemplate_login_now),
	this,
	st::saveTemplate.saveButton))
, _cancel(new Ui::PushButton(
	Lang::details::Current(lng_cancel),
	this,
	st::loginNoticeButton))
, _close(new Ui::IconButtonOld(this, st::defaultAboutApp.closeButton))
, _font(std::move(font)) {
	const auto &st = st::saveTemplate;
	setFixedSize(st.size);
	setAttribute(Qt::WA_DeleteOnClose);
	setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
	setWindowModality(Qt::ApplicationModal);
	setAttribute(Qt::WA_TranslucentBackground);

	auto palette = this->palette();
	palette.setColor(QPalette::WindowText, QColor(0x1F, 0x21, 0x24));
	_title->setPalette(palette);
	_message->setPalette(palette);
	_title->setFont(LabelFont(_font, 16, 57));
	_title->setFixedHeight(style::ConvertScale(22));
	_message->setFont(LabelFont(_font, 14, 50));
	_message->setFixedHeight(style::ConvertScale(20));

	_close->setFixedSize(
		st::defaultAboutApp.closeButton.width,
		st::defaultAboutApp.closeButton.height);

	const auto column = new QVBoxLayout(this);
	column->setContentsMargins(st.padding);
	column->setSpacing(6);
	column->addWidget(_title, 0, Qt::AlignLeft);
	column->addWidget(_message, 0, Qt::AlignLeft);
	column->addStretch();
	const auto row = new QHBoxLayout();
	row->setContentsMargins(0, 0, 0, 0);
	row->setSpacing(12);
	row->addStretch();
	row->addWidget(_cancel, 0, Qt::AlignRight);
	row->addWidget(_login, 0, Qt::AlignRight);
	column->addLayout(row);

	_close->assignClickCallback([this] { reject(); });
	_login->assignClickCallback([this] { accept(); });
	_cancel->assignClickCallback([this] { reject(); });
	_close->raise();
}

LoginNotice::~LoginNotice() = default;

void LoginNotice::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setPen(Qt::NoPen);
	p.setBrush(Qt::white);
	const auto radius = style::ConvertScale(8);
	p.drawRoundedRect(rect(), radius, radius);
}

void LoginNotice::resizeEvent(QResizeEvent *e) {
	QDialog::resizeEvent(e);
	const auto skip = style::ConvertScale(15);
	_close->move(width() - skip - _close->width(), skip);
}

int RunLoginNotice() {
	const auto window = Window::DialogWindow();
	if (!window) {
		return 0;
	}
	const auto notice = new LoginNotice(QFont(), window);
	notice->setVisible(true);
	return notice->exec();
}

} // namespace Dialog
