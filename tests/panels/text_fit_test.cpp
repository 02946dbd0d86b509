// Every text of the property pages and of the position and size bar fits
// its room, or is elided with a tool tip, in each language. Run once at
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
#include "Graphics/widgets/item_base_info.h"
#include "panel_fixture.h"
#include "support/own_label_text.h"
#include "support/text_fit.h"
#include "ui/style/style_core_scale.h"

#include <QtWidgets/QApplication>


#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Graphics::Item;

void Settle() {
	for (auto i = 0; i != 3; ++i) {
		QApplication::processEvents();
	}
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
	}
	void TearDown() override {
		test::SetScopeLanguage(QString());
	}
};

TEST_P(TextFit, PropertyPages) {
	auto problems = QStringList();
	for (const auto &[name, make] : Selections()) {
		auto f = test::PanelFixture();
		f.select(make(f));
		Settle();
		for (const auto &problem : test::TextFitProblems(f.bar(), test::ReadOwnLabel)) {
			problems.push_back(QString::fromLatin1(name) + ": " + problem);
		}
	}
	EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

TEST_P(TextFit, SizeBar) {
	// The view as wide as the window gives it at the scale.
	auto f = test::PanelFixture();
	f.view()->parentWidget()->resize(style::ConvertScale(1000), 900);
	f.view()->resize(style::ConvertScale(700), 900);
	const auto bar = new Graphics::ItemBaseInfo(nullptr);
	f.view()->setTopBar(object_ptr<Graphics::ViewTopBar>(bar));
	const auto line = f.add(new Line(QLineF(0, 0, 50, 0), nullptr));
	line->setSelected(true);
	bar->onSelectedItemsChanged({ line });
	Settle();
	const auto problems = test::TextFitProblems(bar, test::ReadOwnLabel);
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

} // namespace
