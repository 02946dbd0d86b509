/*
 * Shows a fixed-size survey banner and reports how the user leaves it. Closing and joining both go
 * through markDone() first, which hides the banner, sets the closed flag and has the settings
 * written. Writing, opening the page and counting usage are done by installed services, and each
 * is checked before use because it may be absent. The constructor derives the banner's size from
 * the measured text, the join button and the end slices, and painting and layout rely on the same
 * widths.
 */
#include "Graphics/widgets/research_view.h"

#include "Graphics/widgets/view_services.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"
#include "ui/plain_text.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QUrl>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>

#include <cmath>

namespace Graphics {
namespace {

[[nodiscard]] QString AppFontFamily() {
	return Core::IsAppLaunched()
		? Core::App().settings().defaultFont().family()
		: QFont().family();
}

// Gives the width in logical pixels: 64 pixels at ratio 2 are 32. The lower bound of 1 keeps the
// divisor from being zero.
[[nodiscard]] int SliceWidth(const QImage &image) {
	const auto ratio = std::max(1, int(image.devicePixelRatio()));
	return image.width() / ratio;
}

} // namespace

ResearchView::ResearchView(QWidget *parent)
: RpWidget(parent)
, _close(new Ui::IconButton(
	this,
	st::researchView.closeButton,
	QString(),
	Qt::AlignRight,
	Ui::RadiusPosition::All))
, _join(new Ui::PushButton(
	Lang::details::Current(lng_msg_1_8_0_10),
	this,
	st::researchView.joinButton)) {
	Ui::SetStyleSheet(this, QString("QWidget{border: 0px; border-radius: %1px;}")
		.arg(style::ConvertScale(4)));

	const auto family = AppFontFamily();
	const auto html = Lang::details::Current(lng_msg_1_8_0_11).arg(family);
	_label.setWordWrap(false);
	_label.setTextFormat(Qt::RichText);
	_label.setText(html);
	_label.setFixedHeight(style::ConvertScale(17));
	Ui::SetStyleSheet(&_label, "QLabel{background: transparent; border: 0px;}");
	// The label is a member as well as a child: it is destroyed before the base widget deletes its
	// children and leaves the parent's list then, so it is not deleted twice.
	_label.setParent(this);
	_label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	_label.setContentsMargins(0, 0, 0, 0);
	// Measures the rich text as the label shows it, with the same font and no margin. Rounding the
	// ideal width up keeps the last character from being cut.
	auto document = QTextDocument();
	document.setDefaultFont(_label.font());
	document.setDocumentMargin(0);
	document.setHtml(html);
	_label.setFixedWidth(int(std::ceil(document.idealWidth())));

	_joinFont = QFont(family);
	_joinFont.setWeight(QFont::Normal);
	_joinFont.setPixelSize(style::ConvertScale(9));
	_join->setOverrideFont(&_joinFont);
	_join->initButtonSize();

	_left = st::researchView.leftImage.ensureImage();
	_middle = st::researchView.middleImage.ensureImage();
	_right = st::researchView.rightImage.ensureImage();
	_leftWidth = SliceWidth(_left);

	setFixedSize(
		_leftWidth
			+ _label.width()
			+ _join->width()
			+ st::researchView.spacing
			+ SliceWidth(_right),
		style::ConvertScale(32));

	_close->assignClickCallback([=, this] { closeBanner(); });
	_join->assignClickCallback([=, this] { join(); });
	hide();
}

ResearchView::~ResearchView() = default;

QString ResearchView::SurveyLink(const QString &stored) {
	auto result = stored.trimmed();
	// An index of -1 (absent) or 0 leaves the text whole; a text that starts with "?version=" has
	// no scheme and is refused below.
	const auto cut = result.lastIndexOf("?version=");
	if (cut > 0) {
		result = result.left(cut);
	}
	// Strict parsing refuses a malformed address rather than mending it; compare() is non-zero for
	// a scheme other than https.
	const auto url = QUrl(result, QUrl::StrictMode);
	if (!url.isValid() || url.scheme().compare("https", Qt::CaseInsensitive)) {
		return QString();
	}
	return result;
}

void ResearchView::markDone() {
	hide();
	if (Core::IsAppLaunched()) {
		Core::App().settings().setSurveyEntryClosed(true);
	}
	if (const auto &write = InstalledViewServices().writeSettings) {
		write();
	}
}

void ResearchView::closeBanner() {
	markDone();
	if (const auto &track = InstalledViewServices().addUsageEvent) {
		track("user_survey_confirm", QString::fromUtf8("关闭"));
	}
}

void ResearchView::join() {
	// Comes before the link is looked at, so the banner is dismissed even when there is no page to
	// open.
	markDone();
	const auto stored = Core::IsAppLaunched()
		? Core::App().settings().surveyUrl()
		: QString();
	if (stored.isEmpty()) {
		return;
	}
	const auto link = SurveyLink(stored);
	const auto &services = InstalledViewServices();
	if (!link.isEmpty() && services.openUrl) {
		services.openUrl(link);
	}
	// Reached for a refused link too; only an empty stored one returns earlier.
	if (services.addUsageEvent) {
		services.addUsageEvent(
			"user_survey_confirm",
			QString::fromUtf8("进入调研"));
	}
}

Ui::IconButton *ResearchView::closeButton() const {
	return _close.data();
}

Ui::PushButton *ResearchView::joinButton() const {
	return _join.data();
}

void ResearchView::paintEvent(QPaintEvent*) {
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setRenderHint(QPainter::SmoothPixmapTransform);
	const auto rightWidth = SliceWidth(_right);
	p.drawImage(QRect(0, 0, _leftWidth, height()), _left);
	p.drawImage(
		QRect(_leftWidth, 0, width() - _leftWidth - rightWidth, height()),
		_middle);
	p.drawImage(
		QRect(width() - rightWidth, 0, rightWidth, height()),
		_right);
}

void ResearchView::resizeEvent(QResizeEvent *e) {
	RpWidget::resizeEvent(e);
	_label.move(_leftWidth, (height() - _label.height()) / 2);
	_join->move(
		_leftWidth + _label.width() + st::researchView.spacing,
		(height() - _join->height()) / 2);
	// Placed from the right edge; its width is not part of the sum in the constructor.
	_close->move(
		width() - style::ConvertScale(12) - _close->width(),
		(height() - _close->height()) / 2);
}

} // namespace Graphics
