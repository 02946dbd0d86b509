/*
 * Checks what happens between asking for a print and the preview opening. The first two tests call
 * the deciding functions directly: which stop comes first, and which label name is compared with
 * the document's. The last one runs the main widget's print() on an open document, with the
 * printer state supplied per row and the preview and printer list replaced by counters. Ready() is
 * the common start: rows copy it and change only the fields they are about.
 */
#include "main_fixture.h"

#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/global.h"
#include "main_widget/main_widget.h"
#include "main_widget/print_entry.h"

#include <gtest/gtest.h>

namespace {

using Main::PrintStop;

[[nodiscard]] Main::PrinterState Ready() {
	return {
		.connected = true,
		.labelName = "K24-94",
		.type = 1,
		.model = "K24",
	};
}

TEST(PrintEntryTest, ChecksRunInTheirOrder) {
	struct Case {
		const char *name;
		Main::PrinterState printer;
		Main::PrintDocument document;
		PrintStop expected;
	};
	// The name "unknown" stops a print only while checksLabel is set; the unlisted row differs in
	// that one flag and passes.
	auto unknown = Ready();
	unknown.labelName = "unknown";
	unknown.checksLabel = true;
	auto unlisted = unknown;
	unlisted.checksLabel = false;
	// Two stops apply here, the label name and the lost connection, so expecting UnrecognisedLabel
	// pins the label check before the connection check.
	auto marked = Ready();
	marked.labelName = "@#12";
	marked.checksLabel = true;
	marked.connected = false;
	auto off = Ready();
	off.connected = false;
	// Both flags are set, so the expected result shows which one is asked first.
	auto updating = Ready();
	updating.updateRunning = true;
	updating.jobBusy = true;
	auto busy = Ready();
	busy.jobBusy = true;
	auto rfid = Ready();
	rfid.rfidCapable = true;
	const auto doc = Main::PrintDocument{ .open = true };
	const auto badRfid = Main::PrintDocument{
		.open = true,
		.hasRfid = true,
		.rfidContentError = true,
	};
	const auto goodRfid = Main::PrintDocument{ .open = true, .hasRfid = true };
	const auto cases = std::vector<Case>{
		{ "unrecognised", unknown, doc, PrintStop::UnrecognisedLabel },
		{ "unlisted model", unlisted, doc, PrintStop::None },
		{ "marked before disconnected", marked, doc, PrintStop::UnrecognisedLabel },
		{ "no printer before rfid", off, badRfid, PrintStop::NoPrinter },
		{ "update before busy", updating, doc, PrintStop::UpdateRunning },
		{ "busy", busy, doc, PrintStop::Busy },
		{ "bad rfid", rfid, badRfid, PrintStop::RfidContentError },
		{ "good rfid", rfid, goodRfid, PrintStop::None },
		{ "rfid unsupported", Ready(), goodRfid, PrintStop::RfidUnsupported },
		{ "no document", Ready(), {}, PrintStop::NoDocument },
		{ "ready", Ready(), doc, PrintStop::None },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Main::FirstPrintStop(c.printer, c.document), c.expected)
			<< c.name;
	}
}

TEST(PrintEntryTest, ComparisonByTypeAndName) {
	EXPECT_TRUE(Main::ComparesLabelStock(1, "K24"));
	EXPECT_FALSE(Main::ComparesLabelStock(4, "K27"));
	EXPECT_TRUE(Main::ComparesLabelStock(4, "K27U"));
	// 15 is left out of this run because it is expected to compare, as the check after the loop
	// states.
	for (const auto type : { 10, 11, 12, 13, 14, 16, 17, 18 }) {
		EXPECT_FALSE(Main::ComparesLabelStock(type, "K24")) << type;
	}
	EXPECT_TRUE(Main::ComparesLabelStock(15, "K24"));

	auto printer = Ready();
	EXPECT_EQ(Main::InstalledLabelName(printer, nullptr), "K24-94");
	// A given callback's answer replaces the reported name; with nullptr the reported name stands.
	EXPECT_EQ(
		Main::InstalledLabelName(printer, [](QString) { return "Own"; }),
		"Own");
	// An error code empties the name even though labelName still holds "K24-94". It goes back to 0
	// below so that "unknown-1" alone causes the next empty result.
	printer.errorCode = 3;
	EXPECT_TRUE(Main::InstalledLabelName(printer, nullptr).isEmpty());
	printer.errorCode = 0;
	printer.labelName = "unknown-1";
	EXPECT_TRUE(Main::InstalledLabelName(printer, nullptr).isEmpty());
}

TEST(PrintEntryTest, PrintOpensThePreviewOrOffersTheSwitch) {
	struct Case {
		const char *name;
		Main::PrinterState printer;
		QString documentLabel;
		bool previewOpen = false;
		int previews = 0;
		int printerLists = 0;
		int tipBoxes = 0;
	};
	auto off = Ready();
	off.connected = false;
	// The label differs from the document's, yet the row expects a preview and no prompt, because
	// a printer with an error has no installed label name to compare.
	auto failing = Ready();
	failing.errorCode = 2;
	failing.labelName = "Other";
	auto other = Ready();
	other.labelName = "Other";
	auto k27 = other;
	k27.type = 4;
	k27.model = "K27";
	const auto cases = std::vector<Case>{
		{ "same stock", Ready(), "K24-94", false, 1, 0, 0 },
		{ "no printer", off, "K24-94", false, 0, 1, 0 },
		{ "printer error", failing, "K24-94", false, 1, 0, 0 },
		{ "other stock", other, "K24-94", false, 0, 0, 1 },
		{ "K27 does not compare", k27, "K24-94", false, 1, 0, 0 },
		{ "preview already open", Ready(), "K24-94", true, 0, 0, 0 },
	};
	for (const auto &c : cases) {
		auto fixture = test::main::Fixture();
		auto previews = 0;
		auto lists = 0;
		auto services = Main::InstalledServices();
		services.printerState = [&] { return c.printer; };
		services.showPrintPreview = [&](Graphics::Scene*) { ++previews; };
		services.printPreviewOpen = [&] { return c.previewOpen; };
		services.showPrinterList = [&] { ++lists; };
		Main::SetServices(std::move(services));
		fixture.open();
		// This is a copy, so the new name reaches the document only through bindLabel().
		auto label = fixture.view(0)->Template()->label();
		label.labelName = c.documentLabel;
		fixture.view(0)->Template()->bindLabel(label);
		fixture.main()->print();
		EXPECT_EQ(previews, c.previews) << c.name;
		EXPECT_EQ(lists, c.printerLists) << c.name;
		EXPECT_EQ(int(fixture.tipBoxes.size()), c.tipBoxes) << c.name;
		// Only the "other stock" row gets here; its preview count goes from 0 to 1 with the
		// answer.
		if (!fixture.tipBoxes.empty()) {
			// Continue printing opens the preview all the same.
			fixture.tipBoxes[0].answer(false);
			EXPECT_EQ(previews, 1) << c.name;
		}
	}
}

} // namespace
