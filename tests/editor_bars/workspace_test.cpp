/*
 * Checks how an editor window is assembled: where the panels go for each editor kind, which bars a
 * chrome creates, and what scenes and views the canvas factories produce. The layout tests use
 * plain widgets of known size, so each expected rectangle can be worked out by hand. The chrome
 * tests build real bars inside a host and need the services registered before the first chrome is
 * made. A canvas factory is used in the order createScene, createView, afterSceneInit, and the
 * last step decides whether a cable document receives its default texts.
 */
#include "Graphics/Item/item_text.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "chrome_fixture.h"
#include "editor_bars/cable_left_bar.h"
#include "editor_bars/editor_chromes.h"
#include "editor_bars/left_bar.h"
#include "editor_bars/tool_bar.h"
#include "editor_bars/workspace.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

namespace {

using Workspace::EditorKind;
using Text = Graphics::Item::Text;

// These sizes explain the expected rectangles on a 1000 by 700 host: the bars start at 40 + 90 =
// 130, leaving a height of 570, and the canvas gets 1000 - 248 - 300 = 452 in width.
constexpr auto kTabHeight = 40;
constexpr auto kToolHeight = 90;
constexpr auto kLeftWidth = 248;
constexpr auto kRightWidth = 300;

std::shared_ptr<Graphics::Template> MakeHeader() {
	auto label = Core::Label();
	label.labelId = "1";
	label.labelName = "Test";
	label.width = 38.f;
	label.height = 25.f;
	return std::make_shared<Graphics::Template>("Test", label);
}

// The root widget comes first because the other members are created as its children, and it
// deletes them. They hold its address, so a Host must stay where it was constructed.
struct Host {
	QWidget widget;
	QWidget *tabBar = new QWidget(&widget);
	QWidget *toolBar = new QWidget(&widget);
	QWidget *leftBar = new QWidget(&widget);
	QWidget *rightBar = new QWidget(&widget);
	QWidget *canvas = new QWidget(&widget);
	QWidget *homePage = new QWidget(&widget);

	Host() {
		widget.resize(1000, 700);
		// The width of 10 is wrong on purpose: it lets a test see the layout stretch the strip to
		// the full 1000.
		tabBar->resize(10, kTabHeight);
		// The layout takes a bar's thickness from the bar itself, so one dimension is fixed here
		// and the other is left for the layout to set.
		toolBar->setFixedHeight(kToolHeight);
		leftBar->setFixedWidth(kLeftWidth);
		rightBar->setFixedWidth(kRightWidth);
	}
	Workspace::Panels panels() const {
		// Filled by position, so the order must match the fields of Panels; all of them are widget
		// pointers and a swap would still compile.
		return { tabBar, toolBar, leftBar, rightBar, canvas, homePage };
	}
};

// An empty rectangle marks a bar that the case leaves out; it is never compared.
struct GeometryCase {
	const char *name;
	EditorKind kind;
	bool withToolBar;
	bool withLeftBar;
	bool withRightBar;
	QRect toolBar;
	QRect leftBar;
	QRect rightBar;
	QRect canvas;
};

TEST(WorkspaceLayout, GeometryPerKindAndMissingBars) {
	const auto cases = std::vector<GeometryCase>{
		{ "general", EditorKind::General, true, true, true,
			{ 0, 40, 1000, 90 }, { 0, 130, 248, 570 },
			{ 700, 130, 300, 570 }, { 248, 130, 452, 570 } },
		{ "cable", EditorKind::Cable, true, true, true,
			{ 0, 40, 1000, 90 }, { 0, 130, 248, 570 },
			{ 700, 130, 300, 570 }, { 248, 130, 452, 570 } },
		{ "home: hidden but placed", EditorKind::Home, true, true, true,
			{ 0, 40, 1000, 90 }, { 0, 130, 248, 570 },
			{ 700, 130, 300, 570 }, { 248, 130, 452, 570 } },
		{ "no tool bar", EditorKind::General, false, true, true,
			{}, { 0, 40, 248, 660 }, { 700, 40, 300, 660 },
			{ 248, 40, 452, 660 } },
		{ "no right bar", EditorKind::General, true, true, false,
			{ 0, 40, 1000, 90 }, { 0, 130, 248, 570 }, {},
			{ 248, 130, 752, 570 } },
		{ "no left bar", EditorKind::General, true, false, true,
			{ 0, 40, 1000, 90 }, {}, { 700, 130, 300, 570 },
			{ 0, 130, 700, 570 } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Constructed in place for each case, so no geometry or visibility carries over from the
		// previous one.
		auto host = Host();
		auto panels = host.panels();
		if (!c.withToolBar) {
			// The widget still exists in the host; only the layout is not told of it. Without the
			// tool bar the side bars start at 40 and are 660 high, and without the right bar the
			// canvas widens to 1000 - 248 = 752.
			panels.toolBar = nullptr;
		}
		if (!c.withLeftBar) {
			panels.leftBar = nullptr;
		}
		if (!c.withRightBar) {
			panels.rightBar = nullptr;
		}
		// A child counts as visible only when its parents are shown, so the host is shown before
		// visibility is checked.
		host.widget.show();
		// Hidden beforehand to show that the layout sizes the home page but does not show it, not
		// even for the Home kind.
		host.homePage->hide();
		Workspace::applyLayout(&host.widget, panels, c.kind);

		const auto editor = (c.kind != EditorKind::Home);
		const auto check = [&](QWidget *widget, QRect expected) {
			if (widget) {
				EXPECT_EQ(widget->geometry(), expected);
				// For Home the editor panels are hidden yet still get the same geometry as in an
				// editor.
				EXPECT_EQ(widget->isVisible(), editor);
			}
		};
		check(panels.toolBar, c.toolBar);
		check(panels.leftBar, c.leftBar);
		check(panels.rightBar, c.rightBar);
		check(panels.canvas, c.canvas);
		// The home page fills everything under the tab strip, 700 - 40 = 660 high, whichever bars
		// are present.
		EXPECT_EQ(host.homePage->geometry(), QRect(0, 40, 1000, 660));
		EXPECT_EQ(host.tabBar->size(), QSize(1000, kTabHeight));
		// The tab strip and the home page keep their visibility.
		EXPECT_TRUE(host.tabBar->isVisible());
		EXPECT_FALSE(host.homePage->isVisible());
	}
}

TEST(WorkspaceLayout, LayoutTableAndNullHost) {
	// Flags left out of the initialiser keep their defaults, so Home is expected to have the tab
	// strip and the home page and no editor panel.
	EXPECT_EQ(Workspace::layoutFor(EditorKind::Home),
		(Workspace::Layout{ .tabBar = true, .homePage = true }));
	const auto editor = Workspace::Layout{
		.tabBar = true,
		.toolBar = true,
		.leftBar = true,
		.rightBar = true,
		.canvas = true,
	};
	EXPECT_EQ(Workspace::layoutFor(EditorKind::General), editor);
	EXPECT_EQ(Workspace::layoutFor(EditorKind::Cable), editor);

	auto host = Host();
	const auto before = host.canvas->geometry();
	// A null host must leave the panels alone, which the unchanged canvas geometry shows.
	Workspace::applyLayout(nullptr, host.panels(), EditorKind::General);
	EXPECT_EQ(host.canvas->geometry(), before);
}

// Supplies registered services and a host widget for chromes. Bars belong to the host and not to
// the chrome, so they are destroyed with the host, after TearDown has already cleared the
// services.
class ChromeFixture : public ::testing::Test {
protected:
	void SetUp() override {
		host.resize(1200, 800);
		services.widget = &host;
		services.window = &host;
		Chrome::SetServices(&services);
	}
	void TearDown() override {
		Chrome::SetServices(nullptr);
	}

	ChromeTest::RecordingServices services;
	QWidget host;
};

TEST_F(ChromeFixture, GeneralAndCableChromes) {
	// The order of construction matters: the recorded right bar requests are read below by index,
	// general first and cable second.
	auto general = Editors::General::Chrome(&host);
	auto cable = Editors::Cable::Chrome(&host);
	// Showing the host also shows children that were not explicitly hidden, so the cable bars stay
	// invisible only because their chrome hid them.
	host.show();

	EXPECT_EQ(general.kind(), EditorKind::General);
	EXPECT_EQ(cable.kind(), EditorKind::Cable);
	// A chrome provides just its three bars; the tab strip, canvas and home page stay null in its
	// panels.
	for (const auto panels : { general.panels(), cable.panels() }) {
		EXPECT_EQ(panels.tabBar, nullptr);
		EXPECT_EQ(panels.canvas, nullptr);
		EXPECT_EQ(panels.homePage, nullptr);
		for (const auto bar : { panels.toolBar, panels.leftBar, panels.rightBar }) {
			ASSERT_NE(bar, nullptr);
			EXPECT_EQ(bar->parentWidget(), &host);
		}
	}
	EXPECT_EQ(general.panels().toolBar, general.toolBar());
	EXPECT_EQ(cable.panels().leftBar, cable.leftBar());

	// The panels asked for: every page up to 1000, then label and text to 150.
	ASSERT_EQ(services.rightBarConfigs.size(), 2u);
	const auto &full = services.rightBarConfigs[0];
	EXPECT_TRUE(full.image && full.rfid && full.table && full.excel);
	EXPECT_EQ(full.maxFontSize, 1000);
	const auto &small = services.rightBarConfigs[1];
	EXPECT_TRUE(small.labelInfo && small.text);
	EXPECT_FALSE(small.address || small.image || small.shape || small.line
		|| small.barCode || small.qrCode || small.time || small.serialNumber
		|| small.excel || small.table || small.rfid);
	EXPECT_EQ(small.maxFontSize, 150);

	const auto generalTools = general.toolBar()->config();
	EXPECT_TRUE(generalTools.save && generalTools.align && generalTools.rotate
		&& generalTools.mirror && generalTools.lock);
	const auto cableTools = cable.toolBar()->config();
	EXPECT_FALSE(cableTools.save || cableTools.align || cableTools.rotate
		|| cableTools.mirror || cableTools.lock);

	// The general bars start shown, the cable ones hidden.
	EXPECT_TRUE(general.toolBar()->isVisible());
	EXPECT_TRUE(general.leftBar()->isVisible());
	EXPECT_FALSE(cable.toolBar()->isVisible());
	EXPECT_FALSE(cable.leftBar()->isVisible());
	EXPECT_FALSE(cable.rightBar()->isVisible());

	// The two chromes are switched separately; activating one does not by itself hide the other.
	general.setActive(false);
	cable.setActive(true);
	EXPECT_FALSE(general.rightBar()->isVisible());
	EXPECT_TRUE(cable.leftBar()->isVisible());
	EXPECT_TRUE(cable.rightBar()->isVisible());

	// Raising: the last raised is on top of its siblings.
	const auto topThree = [&] {
		// Raising a widget moves it to the end of its parent's child list, so the last three
		// entries give the stacking order with the topmost last.
		const auto children = host.children();
		return children.mid(children.size() - 3);
	};
	general.raiseBars();
	// The general chrome ends with the left bar on top, the cable one with the right bar.
	EXPECT_EQ(topThree(), (QObjectList{
		general.toolBar(), general.rightBar(), general.leftBar() }));
	cable.raiseBars();
	EXPECT_EQ(topThree(), (QObjectList{
		cable.toolBar(), cable.leftBar(), cable.rightBar() }));

	// Each factory is made once and shared.
	EXPECT_EQ(general.canvasFactory(), general.canvasFactory());
	EXPECT_NE(
		std::dynamic_pointer_cast<Editors::Cable::CableCanvasFactory>(
			cable.canvasFactory()),
		nullptr);
}

TEST_F(ChromeFixture, BarsOutliveTheChromeWithTheirHost) {
	// Guarded pointers become null when a widget is deleted, so the check after the inner scope
	// can tell whether the chrome took its bars along.
	auto bars = std::vector<QPointer<QWidget>>();
	{
		auto general = Editors::General::Chrome(&host);
		const auto panels = general.panels();
		bars = { panels.toolBar, panels.leftBar, panels.rightBar };
	}
	for (const auto &bar : bars) {
		EXPECT_FALSE(bar.isNull());
	}
}

TEST_F(ChromeFixture, HostLayoutTakesTheChromesBars) {
	auto general = Editors::General::Chrome(&host);
	auto own = Host();
	auto panels = own.panels();
	// The canvas has to be a child of the laid out host, and with no tab strip the tool bar starts
	// at 0 instead of 40.
	panels.canvas = new QWidget(&host);
	panels.tabBar = nullptr;

	Workspace::applyHostLayout(&host, panels, &general, EditorKind::General);
	EXPECT_EQ(general.toolBar()->geometry(),
		QRect(0, 0, 1200, general.toolBar()->height()));
	EXPECT_EQ(panels.canvas->x(), general.leftBar()->width());
	// Untouched, it still has Qt's default child width of 100 along with its fixed height of 90.
	EXPECT_EQ(own.toolBar->geometry(), QRect(0, 0, 100, kToolHeight));

	// Without a chrome the host's own bars are placed.
	Workspace::applyHostLayout(&host, panels, nullptr, EditorKind::General);
	EXPECT_EQ(own.toolBar->geometry(), QRect(0, 0, 1200, kToolHeight));
	EXPECT_EQ(panels.canvas->x(), kLeftWidth);
}

TEST_F(ChromeFixture, CanvasFactoriesDressTheirViews) {
	const auto general = std::make_shared<Editors::General::GeneralCanvasFactory>();
	const auto cable = std::make_shared<Editors::Cable::CableCanvasFactory>();
	for (const auto &[factory, kind] : {
			// The pair type is written out once because the loop deduces its element type from
			// this entry; the braces after it convert to the same type.
			std::pair<std::shared_ptr<Workspace::CanvasFactory>, int>{ general, 1 },
			{ cable, 2 } }) {
		SCOPED_TRACE(kind);
		const auto scene = factory->createScene(MakeHeader());
		ASSERT_NE(scene, nullptr);
		// The scene has no parent, so the host does not own it.
		EXPECT_EQ(scene->parent(), nullptr);
		// The view is also a child of the host, but deleting it first removes it from there, so it
		// is not deleted twice.
		const auto view = std::unique_ptr<Graphics::View>(
			factory->createView(&host, scene));
		EXPECT_EQ(view->parentWidget(), &host);
		EXPECT_EQ(view->editorKind, kind);
		// Kind 1, the general editor, has the top bar, rulers and direct view; kind 2, the cable
		// editor, has none of them.
		EXPECT_EQ(view->topBar() != nullptr, kind == 1);
		EXPECT_EQ(view->rulersVisible(), kind == 1);
		EXPECT_EQ(view->directViewVisible(), kind == 1);
	}
}

[[nodiscard]] std::vector<Text*> Texts(Graphics::Scene *scene) {
	auto result = std::vector<Text*>();
	for (const auto item : scene->itemList(false)) {
		if (const auto text = dynamic_cast<Text*>(item)) {
			result.push_back(text);
		}
	}
	// In the order they were placed: each new one stacks above.
	std::stable_sort(result.begin(), result.end(), [](Text *a, Text *b) {
		return a->zValue() < b->zValue();
	});
	return result;
}

[[nodiscard]] Text *AddText(Graphics::Scene *scene, const QString &content) {
	// Adds the text directly at the origin, without the scene's own placement in addText. The
	// scene owns it afterwards.
	const auto text = new Text(QPointF(), content, false, false, false, false, false);
	scene->addItem(text);
	return text;
}

TEST_F(ChromeFixture, CableDocumentWithElementsKeepsThem) {
	auto cable = Editors::Cable::CableCanvasFactory();
	const auto make = [&] {
		const auto scene = cable.createScene(MakeHeader());
		return std::unique_ptr<Graphics::View>(cable.createView(&host, scene));
	};

	// Bound texts are placed again, nothing is added.
	{
		const auto view = make();
		const auto scene = view->scene();
		// Set before the text is bound, so the captured rectangle and the one restored later are
		// computed for the same scene size.
		scene->setSceneRect(QRectF(0., 0., 400., 240.));
		const auto second = AddText(scene, QStringLiteral("two"));
		second->setBoundSlot(Text::SecondSlot);
		second->setBoundLayoutEnabled(true);
		const auto placed = second->rect();
		// Spoils the placement on purpose; otherwise the comparison below would hold even if
		// afterSceneInit did nothing.
		second->setRect(QRectF(0., 0., 5., 5.), false);
		cable.afterSceneInit(scene);
		// Only the second slot is occupied, and still no text is added for the first one.
		EXPECT_EQ(Texts(scene).size(), 1u);
		EXPECT_EQ(second->rect(), placed);
	}
	// Other elements and no bound text: left as they are.
	{
		const auto view = make();
		const auto scene = view->scene();
		[[maybe_unused]] const auto free = AddText(scene, QStringLiteral("free"));
		cable.afterSceneInit(scene);
		const auto texts = Texts(scene);
		ASSERT_EQ(texts.size(), 1u);
		// A free text stays free: it is not turned into a bound one, and its presence keeps the
		// defaults out.
		EXPECT_FALSE(texts[0]->isBoundLayoutEnabled());
	}
	// Null scene: nothing.
	cable.afterSceneInit(nullptr);
}

TEST_F(ChromeFixture, EmptyCableDocumentGetsTwoBoundTexts) {
	auto cable = Editors::Cable::CableCanvasFactory();
	const auto scene = cable.createScene(MakeHeader());
	const auto view = std::unique_ptr<Graphics::View>(
		cable.createView(&host, scene));
	scene->setSceneRect(QRectF(0., 0., 400., 240.));
	{
		// The scene's placement of new elements.
		const auto probe = scene->addText(QStringLiteral("probe"), QPointF());
		if (!probe) {
			GTEST_SKIP() << "the scene places no new texts";
		}
		// The probe has to go before afterSceneInit, or the document would not count as empty.
		// Removing it hands ownership back, hence the explicit delete.
		scene->removeItem(probe);
		delete probe;
	}
	cable.afterSceneInit(scene);
	const auto texts = Texts(scene);
	ASSERT_EQ(texts.size(), 2u);
	for (const auto text : texts) {
		EXPECT_TRUE(text->isBoundLayoutEnabled());
		// Both texts show the first slot's default, because the second one mirrors the first
		// instead of having a default of its own.
		EXPECT_EQ(text->text(), Text::boundDefaultPlainText(Text::FirstSlot));
		EXPECT_FALSE(text->isSelected());
		EXPECT_EQ(text->rotation(), 0.);
	}
	// The texts are sorted by stacking order, so this also checks that the first slot is placed
	// before the second.
	EXPECT_EQ(texts[0]->boundSlot(), Text::FirstSlot);
	EXPECT_TRUE(texts[0]->isEditable());
	EXPECT_EQ(texts[1]->boundSlot(), Text::SecondSlot);
	// The second slot follows the first one's text (and so reports itself
	// editable through it).
	EXPECT_TRUE(texts[1]->isBoundTextFollower());
	EXPECT_TRUE(scene->selectedItems().isEmpty());
}

} // namespace
