// Every text of the property pages and of the position and size bar fits
// its room, or is elided with a tool tip where it is not one of the
// program's own, in each language, and runs into no control beside it. Run once at
// the usual scale and once at 200 % (KORVID_TEST_SCALE).
#include "Graphics/Item/item_address.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_image.h"
#include "Graphics/Item/item_line.h"
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/Item/item_rfid.h"
#include "Graphics/Item/item_serial_number.h"
#include "Graphics/Item/item_shape.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/Item/item_time.h"
#include "Graphics/widgets/info_custom_spin_box.h"
#include "Graphics/widgets/item_base_info.h"
#include "panel_fixture.h"
#include "support/own_label_text.h"
#include "support/own_language_texts.h"
#include "support/settle.h"
#include "support/text_fit.h"
#include "styles/style_GeneralLeftBar.h"
#include "styles/style_Graphics.h"
#include "styles/style_ToolBar.h"
#include "styles/style_window.h"
#include "ui/style/style_core_scale.h"

#include <QtWidgets/QApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

namespace {

using namespace Graphics::Item;

// The pages fit their content again a while after a resize: the layout
// has settled once that wait has passed with nothing moving.
void Settle(QWidget *window) {
	test::Settle(window, 250);
}

using Maker = std::function<QList<QGraphicsItem*>(test::PanelFixture&)>;

struct Selection {
	const char *name = nullptr;
	Maker make;
};

[[nodiscard]] std::vector<Selection> Selections() {
	return {
		{ "label", [](auto&) { return QList<QGraphicsItem*>(); } },
		{ "text", [](auto &f) {
			return QList<QGraphicsItem*>{ f.add(new Text(
				QPointF(), "abc", false, false, false, false, false)) };
		} },
		{ "bound text", [](auto &f) {
			return QList<QGraphicsItem*>{ f.add(new Text(
				QPointF(), "abc", true, false, false, false, false)) };
		} },
		{ "bar code", [](auto &f) {
			return QList<QGraphicsItem*>{
				f.add(new BarCode(QPointF(), false, false, false, nullptr)) };
		} },
		{ "2-D code", [](auto &f) {
			return QList<QGraphicsItem*>{
				f.add(new QrCode(QPointF(), false, false, false, nullptr)) };
		} },
		{ "RFID", [](auto &f) {
			return QList<QGraphicsItem*>{ f.add(new Rfid(false, false)) };
		} },
		{ "serial number", [](auto &f) {
			return QList<QGraphicsItem*>{
				f.add(new Graphics::Item::SerialNumber(QPointF())) };
		} },
		{ "image", [](auto &f) {
			return QList<QGraphicsItem*>{ f.add(new Image(
				QPointF(),
				f.scene()->Template(),
				nullptr)) };
		} },
		{ "address", [](auto &f) {
			return QList<QGraphicsItem*>{
				f.add(new Address(QPointF(), "Street")) };
		} },
		{ "time", [](auto &f) {
			return QList<QGraphicsItem*>{ f.add(new Time(QPointF())) };
		} },
		{ "line", [](auto &f) {
			return QList<QGraphicsItem*>{
				f.add(new Line(QLineF(0, 0, 50, 0), nullptr)) };
		} },
		{ "shape", [](auto &f) {
			return QList<QGraphicsItem*>{
				f.add(new Shape(QPointF(), QSize(40, 40), nullptr)) };
		} },
		{ "table", [](auto &f) {
			return QList<QGraphicsItem*>{ f.add(new Table(QPointF(), nullptr)) };
		} },
	};
}

class TextFit : public ::testing::TestWithParam<test::FitLanguage> {
protected:
	void SetUp() override {
		test::SetScopeLanguage(QString::fromLatin1(GetParam().file));
		test::SetFitChecks({
			.scale = style::Scale(),
			.covers = true,
			.ownText = test::OwnLanguageTexts(
				QString::fromLatin1(GetParam().file)),
		});
	}
	void TearDown() override {
		test::SetFitChecks({});
		test::SetScopeLanguage(QString());
	}
};

TEST_P(TextFit, PropertyPages) {
	auto problems = QStringList();
	for (const auto &[name, make] : Selections()) {
		auto f = test::PanelFixture();
		// The window as wide as the bar needs at the scale.
		const auto window = f.bar()->window();
		window->resize(
			std::max(window->width(), f.bar()->geometry().right() + 1),
			window->height());
		f.select(make(f));
		Settle(window);
		for (const auto &problem : test::TextFitProblems(f.bar(), test::ReadOwnLabel)) {
			problems.push_back(QString::fromLatin1(name) + ": " + problem);
		}
	}
	EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

TEST_P(TextFit, SizeBar) {
	// The view as wide as the window gives it at the scale: a wide one, one
	// a little narrower than the bar's strip, and the one of the smallest
	// main window (a wider palette in some languages left some room).
	const auto smallest = st::windowMinWidth
		- st::leftBar.width
		- st::RightBarWidth;
	const auto widths = {
		style::ConvertScale(700),
		style::ConvertScale(500),
		smallest,
		smallest - style::ConvertScale(24),
	};
	auto problems = QStringList();
	for (const auto width : widths) {
		auto f = test::PanelFixture();
		f.view()->parentWidget()->resize(style::ConvertScale(1000), 900);
		f.view()->resize(width, 900);
		const auto bar = new Graphics::ItemBaseInfo(nullptr);
		f.view()->setTopBar(object_ptr<Graphics::ViewTopBar>(bar));
		const auto line = f.add(new Line(QLineF(0, 0, 50, 0), nullptr));
		line->setSelected(true);
		bar->onSelectedItemsChanged({ line });
		Settle(bar->window());
		EXPECT_EQ(bar->width(), width);
		if (width >= st::baseInfo.spareWidth) {
			EXPECT_FALSE(bar->twoRows());
			EXPECT_EQ(bar->height(), st::baseInfo.height);
		} else if (width <= smallest) {
			EXPECT_TRUE(bar->twoRows()) << width;
		}
		// The canvas starts below the bar, whatever its height.
		EXPECT_GE(f.view()->getHorRulerBarBottom(), bar->height());
		for (const auto &problem : test::TextFitProblems(bar, test::ReadOwnLabel)) {
			problems.push_back(QString::number(width) + ": " + problem);
		}
		for (auto i = 0; i != 4; ++i) {
			const auto field = bar->field(Graphics::ItemBaseInfo::Field(i));
			const auto place = QRect(field->mapTo(bar, QPoint()), field->size());
			EXPECT_TRUE(bar->rect().contains(place)) << width << ", field " << i;
		}
	}
	EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
	Languages,
	TextFit,
	::testing::ValuesIn(test::kFitLanguages),
	[](const ::testing::TestParamInfo<test::FitLanguage> &info) {
		return std::string(info.param.code);
	});

// The walk itself: what it takes for cut, broken and elided texts.
TEST(TextFitWalk, FindsCutBrokenAndBareElidedTexts) {
	auto font = QFont();
	font.setPixelSize(12);
	const auto metrics = QFontMetrics(font);
	const auto wide = metrics.horizontalAdvance("Increment Value");
	const auto fits = test::ShownText{
		.full = "Increment Value",
		.shown = "Increment Value",
		.font = font,
		.width = wide + 1,
	};
	EXPECT_TRUE(test::TextFitProblem(fits, QString()).isEmpty());

	auto cut = fits;
	cut.width = wide - 10;
	EXPECT_FALSE(test::TextFitProblem(cut, QString()).isEmpty());

	auto elided = cut;
	elided.shown = metrics.elidedText(elided.full, Qt::ElideRight, cut.width);
	EXPECT_FALSE(test::TextFitProblem(elided, QString()).isEmpty());
	EXPECT_TRUE(test::TextFitProblem(elided, elided.full).isEmpty());

	// Broken before its last word, or with a word wider than the room.
	const auto sentence = QString("connect to computer using original cable.");
	auto broken = test::ShownText{
		.full = sentence,
		.shown = sentence,
		.font = font,
		.width = metrics.horizontalAdvance(sentence) - 5,
		.height = 100,
		.wrapped = true,
	};
	EXPECT_TRUE(test::TextFitProblem(broken, QString()).contains("lone word"));
	broken.width = metrics.horizontalAdvance("connect to computer") + 2;
	EXPECT_TRUE(test::TextFitProblem(broken, QString()).isEmpty());
	broken.height = metrics.height();
	EXPECT_TRUE(test::TextFitProblem(broken, QString()).contains("cut below"));
	broken.height = 100;
	broken.width = metrics.horizontalAdvance("computer") - 4;
	EXPECT_TRUE(test::TextFitProblem(broken, QString()).contains("word is cut"));
}

// The walk itself: texts of the program's own never elided, tool tip or
// not; texts running into a control beside them or drawn over a picture
// their parent paints.
TEST(TextFitWalk, FindsOwnTextsElidedAndTextsOverControlsAndPictures) {
	auto font = QFont();
	font.setPixelSize(14);
	const auto own = QString("Scale Proportionally");
	test::SetFitChecks({
		.covers = true,
		.ownText = [=](const QString &text) { return text == own; },
	});

	// A parent painting a picture on its right half.
	class Painted final : public QWidget {
	public:
		using QWidget::QWidget;
	protected:
		void paintEvent(QPaintEvent *e) override {
			Q_UNUSED(e);
			auto p = QPainter(this);
			p.fillRect(rect(), Qt::white);
			p.fillRect(width() / 2, 0, width() / 2, height(), Qt::black);
		}
	};
	auto window = Painted();
	window.resize(400, 200);
	const auto label = new QLabel(own, &window);
	label->setFont(font);
	label->move(10, 10);
	label->adjustSize();
	const auto name = new QLabel("Shelf price", &window);
	name->setFont(font);
	name->setGeometry(10, 60, 150, 30);
	window.show();
	QApplication::processEvents();
	EXPECT_TRUE(test::TextFitProblems(&window).isEmpty());

	// Elided by its owner with the whole text in the tool tip: fine for a
	// name, not for a text of the program's own.
	const auto metrics = QFontMetrics(font);
	name->setText(metrics.elidedText("Shelf price", Qt::ElideRight, 40));
	name->setToolTip("Shelf price");
	label->setText(metrics.elidedText(own, Qt::ElideRight, 60));
	label->setToolTip(own);
	auto problems = test::TextFitProblems(&window);
	ASSERT_EQ(problems.size(), 1) << problems.join('\n').toStdString();
	EXPECT_TRUE(problems[0].contains("program's own"));
	label->setText(own);
	label->setToolTip(QString());

	// Into a switch beside it.
	const auto control = new QWidget(&window);
	control->setGeometry(label->x() + label->width() - 10, 10, 40, 20);
	control->show();
	problems = test::TextFitProblems(&window);
	ASSERT_EQ(problems.size(), 1) << problems.join('\n').toStdString();
	EXPECT_TRUE(problems[0].contains("runs into"));
	control->move(label->x() + label->width() + 8, 10);
	EXPECT_TRUE(test::TextFitProblems(&window).isEmpty());

	// Over the parent's picture.
	name->setText("Shelf price");
	name->move(window.width() / 2 - 20, 60);
	problems = test::TextFitProblems(&window);
	ASSERT_EQ(problems.size(), 1) << problems.join('\n').toStdString();
	EXPECT_TRUE(problems[0].contains("over a picture"));
	test::SetFitChecks({});
}

// The walk itself: what it takes for widgets placed outside their window.
TEST(TextFitWalk, FindsWidgetsOutsideTheirWindow) {
	auto window = QWidget();
	window.resize(300, 200);
	const auto inside = new QWidget(&window);
	inside->setGeometry(10, 10, 100, 50);
	window.show();
	EXPECT_TRUE(test::PlacementProblem(inside).isEmpty());

	// Past the window's right edge, also through a parent.
	const auto past = new QWidget(&window);
	past->setGeometry(250, 10, 100, 50);
	past->show();
	EXPECT_TRUE(test::PlacementProblem(past).contains("right 50"));
	const auto holder = new QWidget(&window);
	holder->setGeometry(0, 100, 400, 50);
	const auto held = new QWidget(holder);
	held->setGeometry(280, 0, 40, 20);
	holder->show();
	EXPECT_TRUE(test::PlacementProblem(held).contains("its window"));
	// A container reaching past its parent with nothing shown there.
	EXPECT_TRUE(test::PlacementProblem(holder).isEmpty());
	held->move(10, 0);
	EXPECT_TRUE(test::PlacementProblem(held).isEmpty());

	// Cut by a scroll area that never scrolls; not by one that scrolls.
	const auto area = new QScrollArea(&window);
	area->setGeometry(0, 0, 100, 60);
	area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	const auto content = new QWidget();
	content->setFixedSize(200, 40);
	const auto button = new QWidget(content);
	button->setGeometry(150, 0, 40, 40);
	area->setWidget(content);
	area->show();
	QApplication::processEvents();
	EXPECT_FALSE(test::PlacementProblem(button).isEmpty());
	area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
	QApplication::processEvents();
	EXPECT_TRUE(test::PlacementProblem(button).isEmpty());

	// The walk reports it with the widget.
	const auto problems = test::TextFitProblems(holder);
	EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
	held->move(380, 0);
	EXPECT_EQ(test::TextFitProblems(holder).size(), 1);
}

} // namespace
