#include "dialogs/about_app.h"

#include "core/core_settings.h"
#include "dialogs/dialog_hooks.h"
#include "lang/lang_instance.h"
#include "lang/lang_tag.h"
#include "styles/style_Dialog.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/toast.h"
#include "window/dialog_host.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QDesktopServices>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QTextLayout>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <cmath>

namespace Dialog {
namespace {

// The factor a picture is prepared at for the widget's screen.
[[nodiscard]] int PictureFactor(const QWidget *widget) {
	const auto ratio = widget->devicePixelRatioF();
	return (ratio > 2.5) ? 3 : (ratio > 1.5) ? 2 : 1;
}

// A text link that breaks its text at words where it is wider than the
// room it is given: the button paints its background, a label its lines.
class WrappedLink final : public Ui::PushButton {
public:
	WrappedLink(
		const QString &text,
		QWidget *parent,
		const style::PushButton &st)
	: PushButton(QString(), parent, st)
	, _st(st)
	, _label(new Ui::PlainLabel(text, this)) {
		_label->setFont(shownFont());
		_label->setWordWrap(true);
		_label->setAlignment(Qt::AlignCenter);
		_label->setAttribute(Qt::WA_TransparentForMouseEvents);
		_label->ensurePolished();
		recolor();
		resizeToRoom(QWIDGETSIZE_MAX);
	}

	// The width of the text on one line, with a pixel or two for a layout
	// rounding otherwise.
	[[nodiscard]] int naturalWidth() const override {
		return int(std::ceil(QFontMetricsF(_label->font()).horizontalAdvance(
			_label->text())))
			+ style::ConvertScale(2)
			+ _st.padding.left()
			+ _st.padding.right();
	}

	// At most the room wide, as high as the lines the text takes there.
	void resizeToRoom(int room) {
		_room = room;
		const auto sides = _st.padding.left() + _st.padding.right();
		const auto inner = BalancedLineWidth(
			_label,
			std::min(naturalWidth(), room) - sides);
		const auto width = inner + sides;
		const auto lines = _label->heightForWidth(inner);
		const auto height = std::max(
			int(_st.height),
			lines + _st.padding.top() + _st.padding.bottom());
		setFixedSize(width, height);
		_label->setGeometry(
			_st.padding.left(),
			(height - lines) / 2,
			inner,
			lines);
	}

protected:
	void showEvent(QShowEvent *e) override {
		// The button sizes itself to its own (empty) text when shown.
		PushButton::showEvent(e);
		resizeToRoom(_room);
	}
	void onStateChanged(State was, StateChangeSource source) override {
		PushButton::onStateChanged(was, source);
		recolor();
	}

private:
	void recolor() {
		auto palette = _label->palette();
		const auto &color = isOver() ? _st.textFgHover : _st.textFg;
		palette.setColor(QPalette::WindowText, color->c);
		_label->setPalette(palette);
	}

	const style::PushButton &_st;
	Ui::PlainLabel *_label = nullptr;
	int _room = QWIDGETSIZE_MAX;

};

} // namespace

int BalancedLineWidth(const Ui::PlainLabel *label, int widest) {
	const auto font = label->font();
	const auto text = label->text();
	const auto lines = [&](int width) {
		auto layout = QTextLayout(text, font);
		auto option = QTextOption();
		option.setWrapMode(QTextOption::WordWrap);
		layout.setTextOption(option);
		auto result = 0;
		layout.beginLayout();
		for (auto line = layout.createLine(); line.isValid(); line = layout.createLine()) {
			line.setLineWidth(width);
			if (line.naturalTextWidth() > width) {
				// A word wider than the room: too narrow.
				result += 1000;
			}
			++result;
		}
		layout.endLayout();
		return result;
	};
	const auto count = lines(widest);
	if (count < 2) {
		return widest;
	}
	auto low = 1;
	auto high = widest;
	while (low < high) {
		const auto middle = (low + high) / 2;
		if (lines(middle) > count) {
			low = middle + 1;
		} else {
			high = middle;
		}
	}
	// A little room over the narrowest, for layouts rounding otherwise.
	return std::min(widest, high + style::ConvertScale(2));
}

QString AboutVersionText(const QString &version) {
	return Lang::ReplaceTag<QString>::Call(
		Lang::details::Current(lng_about_version),
		lngtag_version,
		version);
}

AboutApp::AboutApp(QWidget *parent)
: Content(parent)
, _logo(new Ui::PlainLabel(this))
, _name(new Ui::PlainLabel(this))
, _version(new Ui::PlainLabel(this))
, _close(new Ui::IconButtonOld(this, st::defaultAboutApp.closeButton))
, _website(new WrappedLink(
	Lang::details::Current(lng_msg_1_9_0_22),
	this,
	st::defaultAboutApp.linkButton))
, _agreement(new WrappedLink(
	Lang::details::Current(lng_AgreementView_title),
	this,
	st::defaultAboutApp.linkButton))
, _privacy(new WrappedLink(
	Lang::details::Current(lng_AgreementView_title2),
	this,
	st::defaultAboutApp.linkButton))
, _withdraw(new WrappedLink(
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

	// Every link is whole: a text wider than the dialog breaks at words,
	// and the two agreement links stand one above the other where they do
	// not fit side by side.
	const auto inner = st.size.width() - st.padding.left() - st.padding.right();
	const auto gap = style::ConvertScale(16);
	const auto link = [](Ui::PushButton *button) {
		return static_cast<WrappedLink*>(button);
	};
	for (const auto button : { _website, _agreement, _privacy, _withdraw }) {
		link(button)->resizeToRoom(inner);
	}
	const auto sideBySide = (link(_agreement)->naturalWidth()
		+ gap
		+ link(_privacy)->naturalWidth()) <= inner;
	const auto links = sideBySide
		? static_cast<QBoxLayout*>(new QHBoxLayout())
		: static_cast<QBoxLayout*>(new QVBoxLayout());
	links->setContentsMargins(0, 0, 0, 0);
	links->setSpacing(sideBySide ? gap : style::ConvertScale(6));
	if (sideBySide) {
		links->addStretch();
		links->addWidget(_agreement);
		links->addWidget(_privacy);
		links->addStretch();
	} else {
		links->addWidget(_agreement, 0, Qt::AlignHCenter);
		links->addWidget(_privacy, 0, Qt::AlignHCenter);
	}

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
	// The web-site link stands apart from the links below it also where
	// the dialog grows to hold them and the stretch has nothing left.
	main->addSpacing(style::ConvertScale(12));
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

	// Links broken into more lines than the design's height holds make
	// the dialog taller rather than cut.
	main->activate();
	setFixedSize(
		st.size.width(),
		std::max(st.size.height(), main->minimumSize().height()));
}

void AboutApp::resizeEvent(QResizeEvent *e) {
	setSize(size());
	Content::resizeEvent(e);
}

} // namespace Dialog
