/*
 * Paints a simple start page and fulfils the HomePage interface around it. The page reads no data,
 * so a reload is only counted and the guide and printer calls do nothing.
 */
#include "main_widget/home_page_stand_in.h"

#include "lang/lang_instance.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>

namespace Main {

class HomePageStandIn::Page final : public Ui::RpWidget {
public:
	using RpWidget::RpWidget;

protected:
	void paintEvent(QPaintEvent *e) override {
		Q_UNUSED(e);
		auto p = QPainter(this);
		p.fillRect(rect(), QColor(255, 255, 255));
		auto title = font();
		title.setPixelSize(28);
		title.setBold(true);
		p.setFont(title);
		p.setPen(QColor(0x33, 0x33, 0x33));
		// Both texts hang from the vertical middle: at a height of 600 the title fills 240 to 280
		// and the hint 300 to 324.
		const auto middle = height() / 2;
		p.drawText(
			QRect(0, middle - 60, width(), 40),
			Qt::AlignCenter,
			QCoreApplication::applicationName());
		auto hint = font();
		hint.setPixelSize(14);
		p.setFont(hint);
		p.setPen(QColor(0x80, 0x80, 0x80));
		p.drawText(
			QRect(0, middle, width(), 24),
			Qt::AlignCenter,
			QString("%1: +  ·  %2: %3").arg(
				Lang::details::Current(lng_title_file_action_new),
				Lang::details::Current(lng_title_file_action_open),
				"Ctrl+O"));
	}
};

HomePageStandIn::HomePageStandIn(QWidget *parent)
: _page(new Page(parent)) {
}

// Defaulted here because Page is incomplete in the header.
HomePageStandIn::~HomePageStandIn() = default;

QWidget *HomePageStandIn::widget() {
	return _page.data();
}

void HomePageStandIn::reloadData() {
	++_reloads;
}

void HomePageStandIn::startGuide() {
}

void HomePageStandIn::updatePrinterIndicator() {
}

int HomePageStandIn::reloads() const {
	return _reloads;
}

} // namespace Main
