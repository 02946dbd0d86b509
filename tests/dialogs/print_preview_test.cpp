#include "device_fixture.h"
#include "Graphics/Item/item_serial_number.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "dialogs/print_preview.h"
#include "dialogs/print_progress.h"
#include "dialogs/tip_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"
#include "widgets_extra/custom_double_spin_box.h"

#include <QtWidgets/QLabel>

namespace test::dialogs {
namespace {

using Dialog::PrintPreview;

Core::Label Stock(float width, float height) {
	auto result = Core::Label();
	result.labelName = "50x30";
	result.width = width;
	result.height = height;
	return result;
}

class PrintPreviewTest : public DeviceTest {
public:
	void SetUp() override {
		DeviceTest::SetUp();
		header = std::make_shared<Graphics::Template>("label", Stock(50.f, 30.f));
		scene = std::make_unique<Graphics::Scene>(header);
		scene->setCurrentLabel(Stock(50.f, 30.f));
	}
	void TearDown() override {
		if (preview) {
			delete preview.data();
		}
		Flush();
		scene = nullptr;
		DeviceTest::TearDown();
	}

	QPointer<PrintPreview> show() {
		const auto body = new PrintPreview(scene.get());
		preview = body;
		EXPECT_EQ(Dialog::show(object_ptr<Dialog::Content>(body), Dialog::LayerOption::KeepShown), 0);
		Flush();
		return preview;
	}

	std::shared_ptr<Graphics::Template> header;
	std::unique_ptr<Graphics::Scene> scene;
	QPointer<PrintPreview> preview;
};

TEST_F(PrintPreviewTest, OpenFlagFollowsTheDialog) {
	EXPECT_FALSE(PrintPreview::isInitPrintView);
	show();
	EXPECT_TRUE(PrintPreview::isInitPrintView);
	EXPECT_EQ(preview->labelSizeLabel()->text(), "50mm*30mm");
	EXPECT_EQ(preview->pageCount(), 1);
	EXPECT_FALSE(preview->hasRows());
	EXPECT_FALSE(preview->hasSerialNumbers());
	delete preview.data();
	EXPECT_FALSE(PrintPreview::isInitPrintView);
}

TEST_F(PrintPreviewTest, PrintWithoutPrinterShowsTipAndStartsNoRun) {
	show();
	ASSERT_TRUE(preview);
	EXPECT_TRUE(preview->printButton()->isEnabled());
	preview->printClicked();
	Flush();
	EXPECT_FALSE(preview->loop()->running());
	EXPECT_FALSE(preview->loop()->progress());
	const auto tip = dynamic_cast<Dialog::TipBox*>(top());
	ASSERT_NE(tip, nullptr);
	EXPECT_EQ(settings->printCount(), 1);
	EXPECT_TRUE(preview);
}

TEST_F(PrintPreviewTest, PrintOnConnectedPrinterCountsToTheEnd) {
	auto &printer = simulator();
	ASSERT_TRUE(connect("K57-0001", printer));
	show();
	ASSERT_TRUE(preview);
	preview->copiesBox()->setValue(2);
	preview->printClicked();
	ASSERT_TRUE(preview->loop()->running());
	ASSERT_TRUE(WaitLong([&] { return !preview; }));
	EXPECT_EQ(printer.pages().size(), 2u);
}

} // namespace
} // namespace test::dialogs

namespace test::dialogs {
namespace {

class SerialPreviewTest : public PrintPreviewTest {
public:
	void SetUp() override {
		PrintPreviewTest::SetUp();
		scene->addItem(new Graphics::Item::SerialNumber(QPointF(40., 40.)));
	}

	// The preview renders its pages on a scene of its own, read from the
	// label's document.
	[[nodiscard]] bool documentReadable() {
		return !scene->contentsJson(0, false).is_null();
	}

	void leave(QLineEdit *field) {
		auto e = QFocusEvent(QEvent::FocusOut);
		QCoreApplication::sendEvent(field, &e);
	}
};

TEST_F(SerialPreviewTest, OpensOnTheFirstFivePages) {
	if (!documentReadable()) {
		GTEST_SKIP() << "the scene writes no document";
	}
	show();
	ASSERT_TRUE(preview);
	EXPECT_TRUE(preview->hasSerialNumbers());
	EXPECT_EQ(preview->pageCount(), 999);
	EXPECT_TRUE(preview->customButton()->isChecked());
	EXPECT_EQ(preview->fromField()->text(), "1");
	EXPECT_EQ(preview->toField()->text(), "5");
	EXPECT_EQ(preview->pageCounterText(), "1/5");
	EXPECT_FALSE(preview->allButton()->isVisible());
}

TEST_F(SerialPreviewTest, RangeFields) {
	if (!documentReadable()) {
		GTEST_SKIP() << "the scene writes no document";
	}
	show();
	ASSERT_TRUE(preview);
	const auto from = preview->fromField();
	const auto to = preview->toField();
	to->setText("9");
	EXPECT_EQ(to->text(), "9");
	to->setText("1200");
	EXPECT_EQ(to->text(), "999");
	to->setText("3");
	from->setText("7");
	leave(from);
	EXPECT_EQ(from->text(), "3");
	EXPECT_EQ(to->text(), "3");
	to->setText("");
	leave(to);
	EXPECT_EQ(to->text(), "3");

	to->setText("6");
	leave(to);
	EXPECT_EQ(preview->pageCounterText(), "1/4");
	for (const auto counter : { "2/4", "3/4", "4/4" }) {
		preview->stepPage(true);
		EXPECT_EQ(preview->pageCounterText(), counter);
	}
	EXPECT_EQ(preview->shownPage(), 6);
	EXPECT_TRUE(preview->nextButton()->isHidden());
}

TEST_F(SerialPreviewTest, PrintsTheFivePages) {
	auto &printer = simulator();
	ASSERT_TRUE(connect("K57-0001", printer));
	show();
	ASSERT_TRUE(preview);
	preview->printClicked();
	ASSERT_TRUE(preview->loop()->running());
	auto counter = QString();
	ASSERT_TRUE(WaitLong([&] {
		if (preview && preview->loop()->progress()) {
			counter = preview->loop()->progress()->counterLabel()->text();
		}
		return !preview;
	}));
	EXPECT_EQ(printer.pages().size(), 5u);
	EXPECT_TRUE(counter.contains("5/5")) << counter.toStdString();
}

} // namespace
} // namespace test::dialogs
