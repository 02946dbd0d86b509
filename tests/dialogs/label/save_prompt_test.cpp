/*
 * Opens the save prompt four times through Dialog::showSave, checks its texts and presses one of
 * its three buttons, then compares the callbacks that ran with those expected. Opening and closing
 * are finished by Flush, so it runs before the box is looked up and again after the click.
 */
#include "label_test_support.h"
#include "main_fixture.h"

#include "dialogs/dialog_layer_widget.h"
#include "dialogs/label/save_prompt.h"
#include "lang/lang_instance.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

namespace {

using test::label::Flush;
using test::label::TopBody;

[[nodiscard]] Dialog::DialogLayerWidget *Frame() {
	const auto stack = Dialog::WindowLayers::Instance().stack();
	return stack
		? dynamic_cast<Dialog::DialogLayerWidget*>(stack->currentLayer())
		: nullptr;
}

TEST(SavePromptTest, ShortFormTextsAndEachButtonClosesFirst) {
	auto fixture = test::main::Fixture();
	struct Case {
		int button;
		std::vector<QString> calls;
		bool withCallbacks;
	};
	// The last case passes null for both callbacks: button 1 must still close the box, with
	// nothing recorded.
	for (const auto &[button, calls, withCallbacks] : {
			Case{ 0, { "save" }, true },
			Case{ 1, { "not" }, true },
			Case{ 2, {}, true },
			Case{ 1, {}, false },
	}) {
		SCOPED_TRACE(button);
		auto record = std::vector<QString>();
		Dialog::showSave(
			withCallbacks ? std::function<void()>([&] {
				// Checked from inside the callback, because the prompt must already be off the
				// layers when it runs.
				EXPECT_EQ(TopBody<Dialog::Save>(), nullptr);
				record.push_back("save");
			}) : nullptr,
			withCallbacks ? std::function<void()>([&] {
				record.push_back("not");
			}) : nullptr);
		Flush();
		const auto box = TopBody<Dialog::Save>();
		ASSERT_NE(box, nullptr);
		EXPECT_EQ(box->titleText(), Lang::details::Current(lng_default_title));
		EXPECT_EQ(
			box->questionText(),
			Lang::details::Current(lng_whether_save_desc));
		EXPECT_EQ(box->buttonText(0), Lang::details::Current(lng_save_title));
		EXPECT_EQ(box->buttonText(1), Lang::details::Current(lng_save_not));
		EXPECT_EQ(box->buttonText(2), Lang::details::Current(lng_cancel));
		const auto frame = Frame();
		ASSERT_NE(frame, nullptr);
		ASSERT_NE(frame->button(button), nullptr);
		// Closing deletes the box, so `box` is not read after the click.
		const auto guard = QPointer<Dialog::Save>(box);
		test::label::Click(frame->button(button));
		Flush();
		EXPECT_TRUE(test::label::WaitUntil([&] { return !guard; }));
		EXPECT_EQ(record, calls);
	}
}

} // namespace
