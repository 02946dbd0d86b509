/*
 * Drives the label-switch prompt through the installed service, from opening it to the callback
 * its buttons run. The fixture replaces the editor hook for label details with one that records
 * the request and holds its completion callback, so a test decides when the lookup answers. show()
 * opens a prompt whose callbacks write into a Record, and the tests compare that record, the texts
 * and the button states. Checks on a closed prompt come after Flush(), because its deletion may
 * still be queued before that.
 */
#include "label_test_support.h"
#include "main_fixture.h"
#include "graphics_fixture.h"

#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "dialogs/label/label_dialogs.h"
#include "dialogs/label/switch_label.h"
#include "lang/lang_instance.h"
#include "main_widget/local_saver.h"
#include "main_widget/main_services.h"
#include "main_widget/main_widget.h"
#include "ui/widgets/checkbox.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

namespace {

using Dialog::SwitchLabel;
using test::label::Click;
using test::label::Flush;
using test::label::TopBody;

class SwitchLabelTest : public ::testing::Test {
protected:
	void SetUp() override {
		fixture = std::make_unique<test::main::Fixture>();
		Dialog::InstallLabelDialogs();
		// A copy of the current hooks is kept because only requestLabelDetail is replaced. The new
		// hook captures this, so TearDown has to put the copy back before the test object goes.
		saved = Graphics::InstalledEditorHooks();
		auto hooks = saved;
		hooks.requestLabelDetail = [this](
				std::optional<int> machine,
				const QString &name,
				crl::time timeout,
				std::function<void(std::optional<Graphics::LabelDetail>)> done) {
			EXPECT_FALSE(machine.has_value());
			lookups.push_back(name);
			timeouts.push_back(timeout);
			// Stored without being called, so the prompt keeps waiting until a test calls pending.
			// A newer lookup overwrites an older callback.
			pending = std::move(done);
		};
		Graphics::SetEditorHooks(hooks);
		fixture->open();
	}
	void TearDown() override {
		Graphics::SetEditorHooks(saved);
		Main::LocalTemplateSaver::SetSaveDialog(nullptr);
		Main::LocalTemplateSaver::SetCloudSave(nullptr);
		fixture = nullptr;
		Flush();
	}

	struct Record {
		std::vector<QString> calls;
		// Stays empty unless onSwitch ran, which tells an answer of false from no answer.
		std::optional<bool> all;
	};
	// The callbacks hold record by reference, so the caller's Record must outlive the prompt.
	SwitchLabel *show(bool cable, bool applyToAll, Record &record) {
		const auto prompt = Main::InstalledServices().showSwitchLabel({
			.text = "D50 labels detected",
			.showApplyToAll = applyToAll,
			.labelName = " D50*30 ",
			.cableMode = cable,
			.onSwitch = [&](bool all) {
				record.calls.push_back("switch");
				record.all = all;
				// The prompt is gone before its callback runs.
				EXPECT_EQ(TopBody<SwitchLabel>(), nullptr);
			},
			.onSecond = [&] { record.calls.push_back("keep"); },
			.onExit = [&] { record.calls.push_back("exit"); },
			.onOpenGeneral = [&] { record.calls.push_back("general"); },
		});
		Flush();
		EXPECT_EQ(prompt, TopBody<SwitchLabel>());
		return TopBody<SwitchLabel>();
	}

	std::unique_ptr<test::main::Fixture> fixture;
	Graphics::EditorHooks saved;
	std::vector<QString> lookups;
	std::vector<crl::time> timeouts;
	std::function<void(std::optional<Graphics::LabelDetail>)> pending;
};

TEST_F(SwitchLabelTest, EachButtonClosesThePromptAndAnswersOnce) {
	struct Case {
		const char *name;
		bool cable;
		bool applyToAll;
		bool uncheck;
		int button; // 0 main, 1 second, 2 continue, 3 close
		std::vector<QString> calls;
		std::optional<bool> all;
	};
	// Five of the nine rows have cable false, which gives the lookup count checked after the loop.
	// "keep" comes from the second button for a label, but from the continue button for a cable,
	// where the second button exits.
	for (const auto &c : {
			Case{ "switch one tab", false, false, false, 0, { "switch" }, false },
			Case{ "switch all", false, true, false, 0, { "switch" }, true },
			Case{ "switch unchecked", false, true, true, 0, { "switch" }, false },
			Case{ "ignore", false, true, false, 1, { "keep" }, std::nullopt },
			Case{ "close", false, false, false, 3, {}, std::nullopt },
			Case{ "general", true, false, false, 0, { "general" }, std::nullopt },
			Case{ "exit", true, false, false, 1, { "exit" }, std::nullopt },
			Case{ "continue", true, false, false, 2, { "keep" }, std::nullopt },
			Case{ "cable close", true, false, false, 3, {}, std::nullopt },
	}) {
		SCOPED_TRACE(c.name);
		auto record = Record();
		const auto box = show(c.cable, c.applyToAll, record);
		ASSERT_NE(box, nullptr);
		// isVisibleTo() asks whether the box itself hides the child, whatever the state of the
		// windows above it.
		EXPECT_EQ(box->checkBox()->isVisibleTo(box), !c.cable && c.applyToAll);
		EXPECT_EQ(box->checkBox()->isChecked(), !c.cable && c.applyToAll);
		EXPECT_EQ(box->continueButton()->isVisibleTo(box), c.cable);
		EXPECT_EQ(
			box->titleText(),
			c.cable
				? Lang::details::Current(lng_cable_label_mismatch_title)
				: QString("D50 labels detected"));
		if (c.uncheck) {
			box->checkBox()->setChecked(false);
		}
		// QPointer resets itself on deletion, so an empty guard proves the prompt was destroyed
		// and not just hidden.
		const auto guard = QPointer<SwitchLabel>(box);
		switch (c.button) {
		case 0: Click(box->mainButton()); break;
		case 1: Click(box->secondButton()); break;
		case 2: Click(box->continueButton()); break;
		case 3: Click(box->closeButton()); break;
		}
		Flush();
		EXPECT_FALSE(guard);
		EXPECT_EQ(record.calls, c.calls);
		EXPECT_EQ(record.all, c.all);
	}
	// Only the label switch looks the label up, by its trimmed name.
	EXPECT_EQ(lookups.size(), 5u);
	for (const auto &name : lookups) {
		EXPECT_EQ(name, "D50*30");
	}
	for (const auto timeout : timeouts) {
		EXPECT_EQ(timeout, SwitchLabel::kLookupTimeout);
	}
}

// The warning needs both labelType 1 and a mirror copy in the scene. The first two prompts each
// lack one of these, the third has both.
TEST_F(SwitchLabelTest, ContinuousLabelWarnsOnlyAboutMirrorCopies) {
	auto record = Record();
	const auto advice = Lang::details::Current(lng_label_switch_advice);
	const auto warning = Lang::details::Current(lng_label_switch_label);

	// No mirror copies: the advice stays.
	auto box = show(false, false, record);
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(box->messageText(), advice);
	ASSERT_TRUE(pending != nullptr);
	pending(Graphics::LabelDetail{ .labelType = 1 });
	EXPECT_EQ(box->messageText(), advice);
	box->closeDialog();
	Flush();

	const auto scene = fixture->view(0)->Scene();
	scene->addItem(new test::graphics::PlainElement({}, true));
	ASSERT_TRUE(scene->isExistMirrorItem());
	box = show(false, false, record);
	ASSERT_NE(box, nullptr);
	// Measured while the advice is shown, to check that the prompt with the warning is no shorter.
	const auto height = box->height();
	pending(Graphics::LabelDetail{ .labelType = 2 });
	EXPECT_EQ(box->messageText(), advice);
	box->closeDialog();
	Flush();

	box = show(false, false, record);
	ASSERT_NE(box, nullptr);
	pending(Graphics::LabelDetail{ .labelType = 1 });
	EXPECT_EQ(box->messageText(), warning);
	EXPECT_GE(box->height(), height);

	// A lookup that answers after the prompt is gone changes nothing.
	box->closeDialog();
	Flush();
	box = show(false, false, record);
	// Taken out of the fixture so that it can be called once the prompt is destroyed, with a
	// detail and with none.
	const auto late = std::move(pending);
	box->closeDialog();
	Flush();
	ASSERT_EQ(TopBody<SwitchLabel>(), nullptr);
	late(Graphics::LabelDetail{ .labelType = 1 });
	late(std::nullopt);
	// One record serves all four prompts, so this also shows that closeDialog() runs none of the
	// answer callbacks.
	EXPECT_TRUE(record.calls.empty());
}

} // namespace
