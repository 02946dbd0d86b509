#include "dialogs/about_app.h"

#include "core/core_settings.h"
#include "dialogs/dialog_hooks.h"
#include "lang/lang_instance.h"
#include "lang/lang_tag.h"
#include "styles/style_Dialog.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/toast.h"
#include "window/dialog_host.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QDesktopServices>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <cmath>

namespace Dialog {
namespace {

// The factor a picture is prepared at for the widget's screen.
[[nodiscard]] int PictureFactor(const QWidget *widget) {
	const auto ratio = widget->devicePixelRatioF();
	return (ratio > 2.5) ? 3 : (ratio > 1.5) ? 2 : 1;
}

} // namespace

QString AboutVersionText(const QString &version) {
	return Lang::ReplaceTag<QString>::Call(
		Lang::details::Current(lng_about_version),
		lngtag_version,
		version);
}

AboutApp::AboutApp(QWidget *parent)
: Content(parent)
, _logo(new QLabel(this))
, _name(new QLabel(this))
, _version(new QLabel(this))
, _close(new Ui::IconButtonOld(this, st::defaultAboutApp.closeButton))
, _website(new Ui::PushButton(
	Lang::details::Current(lng_msg_1_9_0_22),
	this,
	st::defaultAboutApp.linkButton))
, _agreement(new Ui::PushButton(
	Lang::details::Current(lng_AgreementView_title),
	this,
	st::defaultAboutApp.linkButton))
, _privacy(new Ui::PushButton(
	Lang::details::Current(lng_AgreementView_title2),
	this,
	st::defaultAboutApp.linkButton))
, _withdraw(new Ui::PushButton(
	Lang::details::Current(lng_msg_1_9_0_21),
	this,
	st::defaultAboutApp.linkButton2))
, _font(CurrentSettings().defaultFont()) {
}

void AboutApp::prepare() {
	const auto &st = st::defaultAboutApp;

	_close->setFixedSize(st.closeButton.width, st.closeButton.height);
	_close->assignClickCallback([=, this] { closeDialog(); });

	const auto top = new QHBoxLayout();
	top->setContentsMargins(0, 0, 0, 0);
	top->setSpacing(0);
	top->addStretch();
	top->addWidget(_close, 0, Qt::AlignRight | Qt::AlignTop);

	const auto logoSize = style::ConvertScale(52);
	const auto factor = PictureFactor(this);
	auto logo = QImage(Ui::imageName(QStringLiteral(":/App/logo")));
	if (!logo.isNull()) {
		logo = logo.scaled(
			logoSize * factor,
			logoSize * factor,
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation);
		logo.setDevicePixelRatio(factor);
		_logo->setPixmap(QPixmap::fromImage(std::move(logo)));
	}
	_logo->setFixedSize(logoSize, logoSize);

	_name->setFont(st.titleFont);
	_name->setWordWrap(true);
	_name->setText(QCoreApplication::applicationName());
	_name->setAlignment(Qt::AlignCenter);
	_name->setFixedWidth(int(st.size.width() * 0.8));
	_name->setFixedHeight(_name->heightForWidth(_name->width()));

	_version->setFont(st.textFont);
	_version->setWordWrap(true);
	_version->setText(AboutVersionText(QStringLiteral(KORVID_VERSION)));

	// A text wider than the dialog ends in an ellipsis, whole in its tip.
	const auto inner = st.size.width() - st.padding.left() - st.padding.right();
	if (_withdraw->width() > inner) {
		const auto &button = st.linkButton2;
		const auto room = inner - button.padding.left() - button.padding.right();
		const auto full = _withdraw->text();
		_withdraw->setText(QFontMetrics(_withdraw->font()).elidedText(
			full,
			Qt::ElideRight,
			room));
		_withdraw->setToolTip(full);
	}

	const auto links = new QHBoxLayout();
	links->setContentsMargins(0, 0, 0, 0);
	links->setSpacing(style::ConvertScale(16));
	links->addStretch();
	links->addWidget(_agreement);
	links->addWidget(_privacy);
	links->addStretch();

	const auto main = new QVBoxLayout(this);
	main->setContentsMargins(st.padding);
	main->setSpacing(0);
	main->addLayout(top);
	main->addWidget(_logo, 0, Qt::AlignHCenter);
	main->addSpacing(style::ConvertScale(10));
	main->addWidget(_name, 0, Qt::AlignHCenter);
	main->addSpacing(style::ConvertScale(5));
	main->addWidget(_version, 0, Qt::AlignHCenter);
	main->addSpacerItem(new QSpacerItem(
		1,
		style::ConvertScale(30),
		QSizePolicy::Minimum,
		QSizePolicy::Minimum));
	main->addWidget(_website, 0, Qt::AlignHCenter);
	main->addStretch();
	main->addLayout(links);
	main->addSpacerItem(new QSpacerItem(
		1,
		style::ConvertScale(12),
		QSizePolicy::Minimum,
		QSizePolicy::Minimum));
	main->addWidget(_withdraw, 0, Qt::AlignHCenter | Qt::AlignBottom);

	// No address, no button.
	_website->setVisible(!MakerWebsite().isEmpty());
	_website->assignClickCallback([=, this] {
		if (const auto url = MakerWebsite(); !url.isEmpty()) {
			QDesktopServices::openUrl(url);
		}
		closeDialog();
	});
	_agreement->assignClickCallback([=, this] {
		ShowAgreement(4, _font, Window::DialogWindow());
	});
	_privacy->assignClickCallback([=, this] {
		ShowAgreement(5, _font, Window::DialogWindow());
	});
	_withdraw->assignClickCallback([] {
		// Kept beneath the withdrawal view.
		Dialog::show(
			MakeUsagePolicy(1, Window::DialogWindow()),
			LayerOption::KeepShown);
	});

	setFixedSize(st.size);
}

void AboutApp::resizeEvent(QResizeEvent *e) {
	setSize(size());
	Content::resizeEvent(e);
}

} // namespace Dialog
