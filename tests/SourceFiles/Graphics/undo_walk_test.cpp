// A seeded walk of edits over every kind of element, with undo and redo
// among them: after each undo and each redo the label document must be the
// one that stood at that place of the undo stack, and every mirror copy
// must lie on its source. KORVID_UNDO_WALK_SEED picks the first seed,
// KORVID_UNDO_WALK_SEEDS how many seeds run and KORVID_UNDO_WALK_STEPS how
// long each walk is. A failing walk prints the shortest list of its steps
// that still fails, searched for KORVID_UNDO_WALK_SHRINK_SECONDS at most;
// KORVID_UNDO_WALK_TRACE prints every step, undo and redo with the document
// after it, and KORVID_UNDO_WALK_ONLY (numbers of the seed's steps, comma
// separated) replays only those steps of the first seed.
// KORVID_UNDO_WALK_KEEP_CLIPBOARD leaves the clipboard of one walk to the
// next. KORVID_UNDO_WALK_SECOND_SAVE=1 saves every reopened document again
// and wants the bytes of the first save; KORVID_UNDO_WALK_REOPEN_EVERY=N
// saves and reopens the document after every N steps besides.
#include "graphics_fixture.h"
#include "scene_excel_fixture.h"

#include "Graphics/Item/Command/command_content.h"
#include "Graphics/Item/Command/command_font.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_line.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/Item/item_time.h"
#include "Graphics/Item/table_delegate.h"
#include "Graphics/Item/table_widget.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/info_custom_spin_box.h"
#include "Graphics/widgets/item_base_info.h"
#include "gsl/gsl"

#include <QtCore/QElapsedTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QTransform>
#include <QtTest/QTest>
#include <QtWidgets/QTableWidgetSelectionRange>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Graphics;
using Type = Core::GraphicsType;
using test::graphics::Canvas;
namespace Command = Graphics::Item::Command;

enum class Act {
	Add,
	Select,
	Move,
	Resize,
	Rotate,
	Delete,
	Cut,
	CopyPaste,
	Lock,
	Unlock,
	Mirror,
	Align,
	Equidistant,
	Font,
	Content,
	Table,
	Drag,
	Undo,
	Redo,
	// Through the position bar's fields, as typed.
	BarMove,
	BarSize,
	// The canvas's arrow keys, which move through the position bar.
	Nudge,
	// Several elements at once.
	SelectSeveral,
	// The tool bar's buttons and the alignment popup, through the hooks
	// the main widget installs.
	Tool,
	AlignPopup,
	// Typed into a table cell; the editor is left open for the steps
	// that follow.
	CellType,
	// Cells merged or a row inserted while a cell's editor is open.
	CellEditAndMerge,
	// Bound elements from a spreadsheet (a text and a bar code).
	Bind,
	// Copied alone, with no paste.
	Copy,
	// The label's size changed (no undo step).
	LabelSize,
	// Many undos in a row, then some redos.
	FarUndo,
	// A text typed into in place: a double click on it, everything
	// selected, then a text typed, the text emptied or typed as it was;
	// the edit ends with a click on the canvas or stays open.
	TextEdit,
	// Ctrl+Z or Ctrl+Shift+Z on the canvas: an open editor takes the key
	// first, else the window undoes or redoes.
	UndoKey,
	// The label's printer switched between 203 and 300 dots per inch (no
	// undo step).
	Printer,
	// The spreadsheet taken off the label (the stack is cleared).
	RemoveBook,
	// The document saved and opened again in a tab of its own; or, for
	// one in four, the selection copied and pasted into a second tab,
	// whose own stack undoes and redoes the paste.
	SaveReopen,
	// The text page of the side panel: family, size, style, alignment,
	// spacings, direction or highlight, for every selected text of one
	// kind, mirror copies among them, as the panel builds its commands.
	PanelFont,
	// A bound label bound to another book: one of one column or one of
	// three, with the columns chosen for it or keeping the label's own.
	Rebind,
	// A kind placed by a click on the palette, at its initial place (the
	// address block is placed only so).
	Place,
	// An element of one kind chosen alone and its width or height typed
	// into the position bar.
	KindSize,
};

struct Step {
	Act act = Act::Undo;
	int a = 0;
	int b = 0;
	int c = 0;
	// Where the step stands in its seed's walk.
	int at = 0;
};

constexpr const auto &kKinds = test::graphics::kEveryKind;
constexpr auto kKindCount = int(sizeof(kKinds) / sizeof(kKinds[0]));

[[nodiscard]] const char *Name(Type type) {
	switch (type) {
	case Type::Text: return "text";
	case Type::Time: return "time";
	case Type::QrCode: return "two-dimensional code";
	case Type::BarCode: return "bar code";
	case Type::Line: return "line";
	case Type::Shape: return "shape";
	case Type::Address: return "address";
	case Type::SerialNumber: return "serial number";
	case Type::Table: return "table";
	case Type::Image: return "image";
	case Type::Rfid: return "RFID";
	default: return "element";
	}
}

// The tool bar's commands that reach the scene: undo, redo, rotations,
// mirror, lock, unlock, select all, the six alignments, the two spacings,
// delete, copy, cut and paste.
constexpr ToolBar::Index kTools[] = {
	ToolBar::Index::Undo,
	ToolBar::Index::Redo,
	ToolBar::Index::Clockwise,
	ToolBar::Index::Mirror,
	ToolBar::Index::Lock,
	ToolBar::Index::Unlock,
	ToolBar::Index::SelectAll,
	ToolBar::Index::AlignLeft,
	ToolBar::Index::AlignHorCenter,
	ToolBar::Index::AlignRight,
	ToolBar::Index::AlignTop,
	ToolBar::Index::AlignVerCenter,
	ToolBar::Index::AlignBottom,
	ToolBar::Index::HorizontalEquidistant,
	ToolBar::Index::VerticalEquidistant,
	ToolBar::Index::Anticlockwise,
	ToolBar::Index::Delete,
	ToolBar::Index::Copy,
	ToolBar::Index::Cut,
	ToolBar::Index::Paste,
};
constexpr auto kToolCount = int(sizeof(kTools) / sizeof(kTools[0]));

// The alignment popup's entries: the six alignments and the two spacings.
[[nodiscard]] ToolBar::Index PopupEntry(int value) {
	return ToolBar::Index(int(ToolBar::Index::AlignLeft) + value % 8);
}

[[nodiscard]] ToolBar::Index ToolOf(const Step &step) {
	return kTools[step.a % kToolCount];
}

// An undo or a redo, from the stack or from the tool bar.
[[nodiscard]] std::optional<bool> UndoOrRedo(const Step &step) {
	if (step.act == Act::Undo || step.act == Act::Redo) {
		return (step.act == Act::Undo);
	} else if (step.act == Act::Tool) {
		const auto index = ToolOf(step);
		if (index == ToolBar::Index::Undo || index == ToolBar::Index::Redo) {
			return (index == ToolBar::Index::Undo);
		}
	}
	return std::nullopt;
}

// How a typed value is committed, and where the focus is left.
[[nodiscard]] const char *How(const Step &step) {
	switch (step.c % 4) {
	case 0: return ", Enter, then the canvas";
	case 1: return ", Enter, the field keeps the focus";
	case 2: return ", the field keeps the focus";
	default: return ", committed by a click on the canvas";
	}
}

[[nodiscard]] std::string Describe(const Step &step) {
	auto out = std::ostringstream();
	switch (step.act) {
	case Act::Add:
		out << "add " << Name(kKinds[step.a % kKindCount])
			<< " at (" << step.b % 400 << ", " << step.c % 260 << ")";
		break;
	case Act::Select:
		out << "select element " << step.a << (step.b % 3 ? "" : " and element ")
			<< (step.b % 3 ? "" : std::to_string(step.c).c_str());
		break;
	case Act::Move:
		out << "position bar: move " << (step.a % 2 ? "down" : "right")
			<< " by " << (step.b % 61 - 30);
		break;
	case Act::Resize:
		out << "position bar: " << (step.a % 2 ? "height" : "width")
			<< " to " << 10 + step.b % 150;
		break;
	case Act::Rotate:
		out << (step.a % 2 ? "rotate anticlockwise" : "rotate clockwise");
		break;
	case Act::Delete: out << "delete"; break;
	case Act::Cut: out << "cut"; break;
	case Act::CopyPaste: out << "copy and paste"; break;
	case Act::Lock: out << "lock"; break;
	case Act::Unlock: out << "unlock"; break;
	case Act::Mirror: out << "mirror"; break;
	case Act::Align: out << "align " << step.a % 6; break;
	case Act::Equidistant:
		out << (step.a % 2 ? "vertical" : "horizontal") << " equidistant";
		break;
	case Act::Font: out << "font edit " << step.a % 7 << " value " << step.b; break;
	case Act::Content: out << "type text " << step.a % 5; break;
	case Act::Table: out << "table edit " << step.a % 7; break;
	case Act::Drag:
		out << "drag element " << step.a << " from point " << step.b % 9
			<< " by (" << step.c % 61 - 30 << ", " << (step.c / 61) % 61 - 30 << ")";
		break;
	case Act::Undo: out << "undo"; break;
	case Act::Redo: out << "redo"; break;
	case Act::BarMove:
		out << "position bar: " << (step.a % 2 ? "y" : "x");
		if (step.c % 4 == 2) {
			out << " stepped " << (step.b % 2 ? "up" : "down") << " " << 1 + step.b % 3 << " times";
		} else {
			out << " typed moved by " << (step.b % 61 - 30) / 10. << " mm";
		}
		out << How(step);
		break;
	case Act::BarSize:
		out << "position bar: " << (step.a % 2 ? "height" : "width");
		if (step.c % 4 == 2) {
			out << " stepped " << (step.b % 2 ? "up" : "down") << " " << 1 + step.b % 3 << " times";
		} else {
			out << " typed " << (20 + step.b % 300) / 10. << " mm";
		}
		out << How(step);
		break;
	case Act::Nudge:
		out << "arrow key " << step.a % 4;
		break;
	case Act::SelectSeveral:
		out << "select " << 2 + step.a % 4 << " elements from element " << step.b;
		break;
	case Act::Tool: out << "tool bar " << int(ToolOf(step)); break;
	case Act::AlignPopup:
		out << "alignment popup " << int(PopupEntry(step.a))
			<< (step.b % 2 ? " to the label" : " to the selection");
		break;
	case Act::CellType:
		out << "type text " << step.c % 5 << " into table cell " << step.a << "," << step.b
			<< " and leave its editor open";
		break;
	case Act::CellEditAndMerge:
		out << "type into table cell " << step.a << "," << step.b << ", then "
			<< (step.c % 2 ? "insert a row" : "merge it with the next cell")
			<< " with the editor open";
		break;
	case Act::Bind: out << "bind a spreadsheet (a text and a bar code)"; break;
	case Act::Copy: out << "copy"; break;
	case Act::LabelSize:
		out << "label size " << step.a % 4;
		break;
	case Act::FarUndo:
		out << "undo " << 1 + step.a % 60 << " times, then redo " << step.b % 8 << " times";
		break;
	case Act::TextEdit:
		out << "double click text " << step.a << ", ";
		switch (step.b % 7) {
		case 5: out << "empty it"; break;
		case 6: out << "type it as it was"; break;
		default: out << "type text " << step.b % 7; break;
		}
		out << (step.c % 2 ? ", leave its editor open" : ", click the canvas");
		break;
	case Act::UndoKey: out << (step.a % 2 ? "Ctrl+Shift+Z" : "Ctrl+Z"); break;
	case Act::Printer: out << "switch the printer"; break;
	case Act::RemoveBook: out << "remove the spreadsheet"; break;
	case Act::PanelFont:
		out << "panel font edit " << step.a % 10 << " value " << step.b;
		break;
	case Act::Rebind:
		out << "bind to the book of " << (step.b % 2 ? "three columns" : "one column")
			<< (step.a % 2 ? ", keeping the label's columns" : ", its columns chosen");
		break;
	case Act::Place:
		out << "place " << Name(kKinds[step.a % kKindCount]) << " from the palette";
		break;
	case Act::KindSize:
		out << "choose the " << Name(kKinds[step.a % kKindCount]) << ", type its "
			<< (step.b % 2 ? "height" : "width") << " "
			<< (20 + (step.b / 2) % 380) / 10. << " mm" << How(step);
		break;
	case Act::SaveReopen:
		out << ((step.a % 4 == 3)
			? "copy, paste into a second tab, undo and redo there"
			: "save and reopen");
		break;
	}
	return out.str();
}

// The first walks: the scene's operations called directly.
[[nodiscard]] Act FirstActOf(int p) {
	return (p < 8) ? Act::Add
		: (p < 20) ? Act::Select
		: (p < 25) ? Act::Move
		: (p < 29) ? Act::Resize
		: (p < 32) ? Act::Rotate
		: (p < 35) ? Act::Delete
		: (p < 37) ? Act::Cut
		: (p < 40) ? Act::CopyPaste
		: (p < 42) ? Act::Lock
		: (p < 44) ? Act::Unlock
		: (p < 48) ? Act::Mirror
		: (p < 51) ? Act::Align
		: (p < 52) ? Act::Equidistant
		: (p < 56) ? Act::Font
		: (p < 58) ? Act::Content
		: (p < 62) ? Act::Table
		: (p < 68) ? Act::Drag
		: (p < 86) ? Act::Undo
		: Act::Redo;
}

// The wide walks: the position bar typed into with one and with several
// elements selected, the tool bar and the alignment popup besides.
[[nodiscard]] Act WideActOf(int p) {
	return (p < 8) ? Act::Add
		: (p < 16) ? Act::Select
		: (p < 20) ? Act::SelectSeveral
		: (p < 23) ? Act::Move
		: (p < 25) ? Act::Resize
		: (p < 30) ? Act::BarMove
		: (p < 34) ? Act::BarSize
		: (p < 36) ? Act::Nudge
		: (p < 38) ? Act::Rotate
		: (p < 39) ? Act::Delete
		: (p < 40) ? Act::Cut
		: (p < 42) ? Act::CopyPaste
		: (p < 43) ? Act::Lock
		: (p < 44) ? Act::Unlock
		: (p < 47) ? Act::Mirror
		: (p < 49) ? Act::Align
		: (p < 50) ? Act::Equidistant
		: (p < 53) ? Act::Font
		: (p < 55) ? Act::Content
		: (p < 58) ? Act::Table
		: (p < 63) ? Act::Drag
		: (p < 68) ? Act::Tool
		: (p < 70) ? Act::AlignPopup
		: (p < 86) ? Act::Undo
		: Act::Redo;
}

// The full walks: the wide walks' steps with table cells typed and merged
// with the editor open, bound elements, copies alone, label sizes and far
// undo besides.
[[nodiscard]] Act FullActOf(int p) {
	return (p < 7) ? Act::Add
		: (p < 14) ? Act::Select
		: (p < 17) ? Act::SelectSeveral
		: (p < 19) ? Act::Move
		: (p < 20) ? Act::Resize
		: (p < 23) ? Act::BarMove
		: (p < 27) ? Act::BarSize
		: (p < 28) ? Act::Nudge
		: (p < 29) ? Act::Rotate
		: (p < 30) ? Act::Delete
		: (p < 32) ? Act::Cut
		: (p < 34) ? Act::CopyPaste
		: (p < 35) ? Act::Copy
		: (p < 37) ? Act::Lock
		: (p < 38) ? Act::Unlock
		: (p < 42) ? Act::Mirror
		: (p < 43) ? Act::Align
		: (p < 44) ? Act::Equidistant
		: (p < 46) ? Act::Font
		: (p < 47) ? Act::Content
		: (p < 49) ? Act::Table
		: (p < 52) ? Act::CellType
		: (p < 54) ? Act::CellEditAndMerge
		: (p < 56) ? Act::Bind
		: (p < 57) ? Act::LabelSize
		: (p < 61) ? Act::Drag
		: (p < 65) ? Act::Tool
		: (p < 66) ? Act::AlignPopup
		: (p < 68) ? Act::FarUndo
		: (p < 84) ? Act::Undo
		: Act::Redo;
}

// The user's walks: the full walks' steps with texts typed into in
// place, undo keys, printer switches, the spreadsheet removed and the
// document saved and reopened besides (on a scale of 112).
[[nodiscard]] Act UserActOf(int p) {
	return (p < 100) ? FullActOf(p)
		: (p < 105) ? Act::TextEdit
		: (p < 108) ? Act::UndoKey
		: (p < 109) ? Act::Printer
		: (p < 110) ? Act::RemoveBook
		: Act::SaveReopen;
}

// The user's walks, and the first walks, with the side panel's font
// steps besides (on a scale of 120 and of 110).
[[nodiscard]] Act UserPanelActOf(int p) {
	return (p < 112) ? UserActOf(p) : Act::PanelFont;
}

[[nodiscard]] Act FirstPanelActOf(int p) {
	return (p < 100) ? FirstActOf(p) : Act::PanelFont;
}

// The user's walks with bindings to other books besides (on a scale of
// 115).
[[nodiscard]] Act UserBooksActOf(int p) {
	return (p < 112) ? UserActOf(p) : Act::Rebind;
}

// Those with what the user reaches only: the position bar typed into (its
// enabled fields, its clamps) for moves and sizes, and the alignment popup
// for alignments and spacings.
[[nodiscard]] Act UsersOwnActOf(int p) {
	switch (const auto act = UserBooksActOf(p)) {
	case Act::Move: return Act::BarMove;
	case Act::Resize: return Act::BarSize;
	case Act::Align:
	case Act::Equidistant: return Act::AlignPopup;
	default: return act;
	}
}

// The project's walk: the user's own with kinds placed from the palette
// and the typed sizes of every kind besides (on a scale of 125).
[[nodiscard]] Act ProjectActOf(int p) {
	return (p < 115) ? UsersOwnActOf(p)
		: (p < 118) ? Act::Place
		: Act::KindSize;
}

// The project's walk kept on one stack, for undo to the bottom: no save
// and reopen, no spreadsheet taken off, texts typed into in place and
// bindings to other books in their stead.
[[nodiscard]] Act OneStackActOf(int p) {
	switch (const auto act = ProjectActOf(p)) {
	case Act::SaveReopen: return Act::Rebind;
	case Act::RemoveBook: return Act::TextEdit;
	default: return act;
	}
}

enum class Mix {
	First,
	Wide,
	Full,
	User,
	UserPanel,
	FirstPanel,
	UserBooks,
	// The user's walks with other books, the position bar's fields and the
	// alignment popup in place of the scene's own calls.
	UsersOwn,
	Project,
	OneStack,
};

[[nodiscard]] int MixScale(Mix mix) {
	switch (mix) {
	case Mix::User: return 112;
	case Mix::UserPanel: return 120;
	case Mix::FirstPanel: return 110;
	case Mix::UserBooks:
	case Mix::UsersOwn: return 115;
	case Mix::Project:
	case Mix::OneStack: return 125;
	default: return 100;
	}
}

[[nodiscard]] std::vector<Step> MakeSteps(unsigned seed, int count, Mix mix) {
	auto engine = std::mt19937(seed);
	auto pick = std::uniform_int_distribution<int>(0, MixScale(mix) - 1);
	auto value = std::uniform_int_distribution<int>(0, 1 << 20);
	auto result = std::vector<Step>();
	for (auto i = 0; i != count; ++i) {
		const auto p = pick(engine);
		const auto act = (mix == Mix::OneStack)
			? OneStackActOf(p)
			: (mix == Mix::Project)
			? ProjectActOf(p)
			: (mix == Mix::UsersOwn)
			? UsersOwnActOf(p)
			: (mix == Mix::UserBooks)
			? UserBooksActOf(p)
			: (mix == Mix::UserPanel)
			? UserPanelActOf(p)
			: (mix == Mix::FirstPanel)
			? FirstPanelActOf(p)
			: (mix == Mix::User)
			? UserActOf(p)
			: (mix == Mix::Full)
			? FullActOf(p)
			: (mix == Mix::Wide)
			? WideActOf(p)
			: FirstActOf(p);
		const auto a = value(engine);
		const auto b = value(engine);
		const auto c = value(engine);
		result.push_back({ act, a, b, c, i });
	}
	return result;
}

[[nodiscard]] std::vector<Step> MakeSteps(unsigned seed, int count, bool wide = false) {
	return MakeSteps(seed, count, wide ? Mix::Wide : Mix::First);
}

// To a hundredth, with no negative zero.
[[nodiscard]] double Rounded(double value) {
	return std::round(value * 100.) / 100. + 0.;
}

// Numbers to a hundredth of a unit, mirror ids to whether there is one, and
// the stacking value out: selecting raises an element, and a rebuilt copy
// gets a new id.
void Normalize(nlohmann::json &value) {
	if (value.is_object()) {
		if (const auto i = value.find("base64Data"); i != value.end() && i->is_string()) {
			*i = std::to_string(std::hash<std::string>()(i->get<std::string>()));
		}
		value.erase("zIndex");
		value.erase("zValue");
		if (const auto i = value.find("mirrorId"); i != value.end()) {
			*i = i->is_string() && !i->get<std::string>().empty();
		}
		for (auto &[key, entry] : value.items()) {
			(void)key;
			Normalize(entry);
		}
	} else if (value.is_array()) {
		for (auto &entry : value) {
			Normalize(entry);
		}
	} else if (value.is_number_float()) {
		value = Rounded(value.get<double>());
	}
}

// An element aligned to the label (a bound one, or one bound before its
// spreadsheet was removed) keeps its place through a new label size;
// opened again, it is aligned to the label. Its place on an aligned axis,
// and a mirror copy's, is left out.
void LeaveOutAlignedPlaces(nlohmann::json &record) {
	const auto copy = record.value("isMirrorSelected", false);
	if (copy || record.value("horizontalAlign", 0) != 0) {
		record.erase("x");
	}
	if (copy || record.value("verticalAlign", 0) != 0) {
		record.erase("y");
	}
}

// The layers of the document, normalized, in a fixed order.
[[nodiscard]] std::string Snapshot(Scene *scene, bool alignedPlaces = true) {
	auto document = scene->contentsJson(0, false);
	auto layers = std::vector<std::string>();
	if (const auto i = document.find("layers"); i != document.end() && i->is_array()) {
		for (auto layer : *i) {
			if (!alignedPlaces) {
				LeaveOutAlignedPlaces(layer);
			}
			Normalize(layer);
			layers.push_back(layer.dump());
		}
	}
	std::sort(layers.begin(), layers.end());
	auto result = std::string();
	for (const auto &layer : layers) {
		result += layer;
		result += '\n';
	}
	return result;
}

// Numbers within a hundredth and a little: a position moved there and
// back by single-precision offsets may round to the next hundredth.
[[nodiscard]] bool Close(const nlohmann::json &a, const nlohmann::json &b) {
	if (a.is_number() && b.is_number()) {
		return std::abs(a.get<double>() - b.get<double>()) < 0.015;
	} else if (a.type() != b.type() || a.size() != b.size()) {
		return false;
	} else if (a.is_object()) {
		for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
			if (i.key() != j.key() || !Close(*i, *j)) {
				return false;
			}
		}
		return true;
	} else if (a.is_array()) {
		for (auto i = std::size_t(); i != a.size(); ++i) {
			if (!Close(a[i], b[i])) {
				return false;
			}
		}
		return true;
	}
	return a == b;
}

// The same document in two snapshots.
[[nodiscard]] bool Same(const std::string &wanted, const std::string &got) {
	if (wanted == got) {
		return true;
	}
	const auto lines = [](const std::string &text) {
		auto result = std::vector<nlohmann::json>();
		auto in = std::istringstream(text);
		for (auto line = std::string(); std::getline(in, line);) {
			result.push_back(nlohmann::json::parse(line));
		}
		return result;
	};
	const auto a = lines(wanted);
	const auto b = lines(got);
	if (a.size() != b.size()) {
		return false;
	}
	// Records sorted by their text: two alike but for a place a hundredth
	// apart may sort the other way round, so each finds its own match.
	auto taken = std::vector<bool>(b.size(), false);
	for (const auto &record : a) {
		auto found = false;
		for (auto j = std::size_t(); j != b.size(); ++j) {
			if (!taken[j] && Close(record, b[j])) {
				taken[j] = found = true;
				break;
			}
		}
		if (!found) {
			return false;
		}
	}
	return true;
}

// The element records of one snapshot missing from the other.
[[nodiscard]] std::string Difference(const std::string &wanted, const std::string &got) {
	const auto lines = [](const std::string &text) {
		auto result = std::multiset<std::string>();
		auto in = std::istringstream(text);
		for (auto line = std::string(); std::getline(in, line);) {
			result.insert(line);
		}
		return result;
	};
	const auto a = lines(wanted);
	const auto b = lines(got);
	auto out = std::string();
	for (const auto &line : a) {
		if (!b.count(line)) {
			out += "wanted: " + line + '\n';
		}
	}
	for (const auto &line : b) {
		if (!a.count(line)) {
			out += "got:    " + line + '\n';
		}
	}
	return out;
}

// Every copy in the scene has its source in the scene and lies on the
// source turned by half a turn about the label's centre.
[[nodiscard]] std::optional<std::string> MirrorFault(Scene *scene) {
	const auto centre = scene->sceneRect().center();
	for (const auto item : scene->itemList(false)) {
		const auto copy = Graphics::Item::CovertBaseItem(item);
		if (!copy->getIsMirrorSelected()) {
			continue;
		}
		const auto source = copy->mirrorItem();
		if (!source || source->scene() != scene) {
			return "a mirror copy without its source";
		}
		const auto reflect = QTransform::fromTranslate(centre.x(), centre.y())
			.rotate(180.)
			.translate(-centre.x(), -centre.y());
		const auto wanted = reflect.mapRect(source->sceneBoundingRect());
		const auto got = copy->sceneBoundingRect();
		const auto off = std::max({
			std::abs(wanted.left() - got.left()),
			std::abs(wanted.top() - got.top()),
			std::abs(wanted.right() - got.right()),
			std::abs(wanted.bottom() - got.bottom()),
		});
		if (off > 0.05) {
			auto out = std::ostringstream();
			out << "a mirror copy off its source by " << off
				<< " (source " << source->ID() << ")";
			return out.str();
		}
		// A line's copy draws its source's segment, turned.
		const auto from = dynamic_cast<const Graphics::Item::Line*>(source);
		const auto to = dynamic_cast<const Graphics::Item::Line*>(copy);
		if (from && to) {
			const auto a = from->line();
			const auto b = to->line();
			const auto e1 = reflect.map(source->mapToScene(a.p1()));
			const auto e2 = reflect.map(source->mapToScene(a.p2()));
			const auto f1 = copy->mapToScene(b.p1());
			const auto f2 = copy->mapToScene(b.p2());
			const auto apart = [](QPointF p, QPointF q) {
				return std::max(std::abs(p.x() - q.x()), std::abs(p.y() - q.y()));
			};
			const auto ends = std::min(
				std::max(apart(e1, f1), apart(e2, f2)),
				std::max(apart(e1, f2), apart(e2, f1)));
			if (ends > 0.05) {
				auto out = std::ostringstream();
				out << "a line's copy draws a segment off its source's by " << ends;
				return out.str();
			}
		}
	}
	return std::nullopt;
}

// What the walks type into texts and cells.
const QString kTexts[] = {
	QStringLiteral("Korvid"),
	QStringLiteral("Label 42"),
	QStringLiteral("Two\nlines"),
	QStringLiteral("A longer line of text"),
	QStringLiteral("x"),
};

// The resolution of the label's printer in the walks that run now: codes
// lay their modules out in its whole dots.
int WalkDpi = 203;

// An element outside the selection is not part of a multiple one: a press
// on it would drag it as one (a mirror copy without its source).
[[nodiscard]] std::optional<std::string> MultipleFault(Scene *scene) {
	for (const auto item : scene->itemList(false)) {
		const auto element = Graphics::Item::CovertBaseItem(item);
		if (!element->isSelected() && element->isMultiSelection()) {
			return std::string("an element outside the selection marked as part of a multiple one (")
				+ Name(Type(element->ID())) + (element->getIsMirrorSelected() ? ", a mirror copy)" : ")");
		}
	}
	return std::nullopt;
}

// Whether a save and reopen also saves the reopened document again and
// wants the same bytes (mirror ids aside, they are made anew), with no
// step recorded by the opening; and every how many steps a walk saves and
// reopens besides its own steps (0 for never).
bool WalkSecondSave = false;
int WalkReopenEvery = 0;

// A written document with its mirror ids numbered in the order they come;
// without the spreadsheet's keys when the book is no file to open again.
[[nodiscard]] std::string WithoutMirrorIds(const std::string &text, bool book) {
	auto document = nlohmann::json::parse(text);
	if (!book) {
		for (auto i = document.begin(); i != document.end();) {
			i = i.key().starts_with("excel") ? document.erase(i) : std::next(i);
		}
	}
	auto ids = std::map<std::string, int>();
	if (const auto i = document.find("layers"); i != document.end() && i->is_array()) {
		for (auto &layer : *i) {
			const auto id = layer.find("mirrorId");
			if (id != layer.end() && id->is_string() && !id->get<std::string>().empty()) {
				const auto number = ids.emplace(id->get<std::string>(), int(ids.size())).first->second;
				*id = "mirror " + std::to_string(number);
			}
		}
	}
	return Graphics::Item::Json::Dump(document);
}

// Where two written documents part, record by record.
[[nodiscard]] std::string BytesApart(const std::string &first, const std::string &second) {
	const auto a = nlohmann::json::parse(first);
	const auto b = nlohmann::json::parse(second);
	auto out = std::string();
	const auto layers = [](const nlohmann::json &document) {
		const auto i = document.find("layers");
		return (i != document.end() && i->is_array()) ? *i : nlohmann::json::array();
	};
	const auto la = layers(a);
	const auto lb = layers(b);
	for (auto i = std::size_t(); i != std::max(la.size(), lb.size()); ++i) {
		const auto x = (i < la.size()) ? Graphics::Item::Json::Dump(la[i]) : std::string("none");
		const auto y = (i < lb.size()) ? Graphics::Item::Json::Dump(lb[i]) : std::string("none");
		if (x != y) {
			out += "record " + std::to_string(i) + " first:  " + x + "\n"
				+ "record " + std::to_string(i) + " second: " + y + "\n";
		}
	}
	auto ta = a;
	auto tb = b;
	ta.erase("layers");
	tb.erase("layers");
	if (ta != tb) {
		out += "first:  " + Graphics::Item::Json::Dump(ta) + "\n"
			+ "second: " + Graphics::Item::Json::Dump(tb) + "\n";
	}
	return out;
}

// Every bound element feeds on a column its book has.
[[nodiscard]] std::optional<std::string> ColumnFault(Scene *scene) {
	const auto book = scene->excelDoc();
	const auto selection = scene->excelSelected();
	for (const auto item : scene->itemList(false)) {
		const auto bound = dynamic_cast<Graphics::Item::Excel*>(item);
		if (!bound || !bound->isMatchExcel()) {
			continue;
		}
		const auto column = bound->excelTextColumn;
		const auto sheet = selection ? selection->selectedSheet : -1;
		const auto columns = (book && sheet >= 0 && sheet < book->sheetCount)
			? book->sheetData(sheet).colCount
			: 0;
		if (column < 0 || column >= columns) {
			return "a bound " + std::string(Name(Type(bound->ID())))
				+ " on column " + std::to_string(column)
				+ " of a book of " + std::to_string(columns);
		}
	}
	return std::nullopt;
}

struct Failure {
	int step = 0;
	std::string what;
};

class Walk final {
public:
	Walk() {
		// Every walk starts with an empty clipboard and at the same time;
		// KORVID_UNDO_WALK_KEEP_CLIPBOARD carries the clipboard over from
		// the walk before.
		if (!qEnvironmentVariableIsSet("KORVID_UNDO_WALK_KEEP_CLIPBOARD")) {
			QGuiApplication::clipboard()->clear();
		}
		Graphics::Item::Time::SetClock([] {
			return qint64(1767225600000); // 2026-01-01 00:00 UTC.
		});
		// The position bar of the editor's canvas, and the tool bar's
		// commands as the main widget routes them.
		_bar = new Graphics::ItemBaseInfo(nullptr);
		canvas.view()->setTopBar(object_ptr<Graphics::ViewTopBar>(_bar));
		auto hooks = Graphics::InstalledEditorHooks();
		hooks.labelPrinterDpi = [] { return WalkDpi; };
		hooks.runCanvasCommand = [](Scene *scene, int index) {
			if (scene) {
				scene->onToolBarClicked(ToolBar::Index(index));
			}
		};
		Graphics::SetEditorHooks(std::move(hooks));
		canvas.view()->activateWindow();
		(void)QTest::qWaitForWindowActive(canvas.view());
		canvas.scene()->clearSelection(nullptr);
		canvas.settle();
		states.push_back(Snapshot(scene()));
	}

	[[nodiscard]] Scene *scene() const {
		return canvas.scene();
	}
	[[nodiscard]] QUndoStack *stack() const {
		return canvas.view()->undoStack();
	}

	std::optional<std::string> run(const Step &step) {
		if (step.act != Act::UndoKey
			&& step.act != Act::FarUndo
			&& !UndoOrRedo(step)
			&& scene()->isTextEditing()) {
			// A text's editor left open ends with a click on the canvas,
			// away from the label.
			const auto index = stack()->index();
			const auto count = stack()->count();
			const auto topBefore = index ? stack()->command(index - 1) : nullptr;
			clickAway();
			if (auto fault = recorded(index, count, topBefore, Snapshot(scene()))) {
				return "a text's edit ended by a click: " + *fault;
			}
		}
		const auto index = stack()->index();
		const auto count = stack()->count();
		if (step.act == Act::UndoKey) {
			const auto undo = !(step.a % 2);
			if (inPlaceEditing() && key(undo)) {
				// The open editor took the key.
				return std::nullopt;
			} else if (undo ? !stack()->canUndo() : !stack()->canRedo()) {
				return std::nullopt;
			}
			return stepStack(undo, false);
		} else if (step.act == Act::Printer) {
			// No undo step: codes settle in the whole dots of the new
			// printer, for every document the stack gives back.
			WalkDpi = (WalkDpi == 203) ? 300 : 203;
			Graphics::NotifyLabelPrinterDpiChanged();
			canvas.settle();
			for (auto &state : states) {
				state = std::nullopt;
			}
			if (const auto fault = MirrorFault(scene())) {
				return "after the printer switch: " + *fault;
			}
			return std::nullopt;
		} else if (step.act == Act::RemoveBook) {
			if (!scene()->excelDoc()) {
				return std::nullopt;
			}
			scene()->removeExcel();
			canvas.settle();
			if (stack()->count()) {
				return "the spreadsheet removed with steps left to undo";
			}
			states.assign(1, Snapshot(scene()));
			if (const auto fault = MirrorFault(scene())) {
				return "after the spreadsheet's removal: " + *fault;
			}
			return std::nullopt;
		}
		if (const auto undo = UndoOrRedo(step)) {
			if (*undo ? !stack()->canUndo() : !stack()->canRedo()) {
				return std::nullopt;
			}
			return stepStack(*undo, step.act == Act::Tool);
		} else if (step.act == Act::FarUndo) {
			for (auto i = 0; i != 1 + step.a % 60 && stack()->canUndo(); ++i) {
				if (auto fault = stepStack(true, false)) {
					return fault;
				}
			}
			for (auto i = 0; i != step.b % 8 && stack()->canRedo(); ++i) {
				if (auto fault = stepStack(false, false)) {
					return fault;
				}
			}
			return std::nullopt;
		} else if (step.act == Act::LabelSize) {
			// No undo step: every document the stack gives back now has
			// its copies about the new centre, and texts and alignments
			// to the label laid out for its size, as first seen.
			edit(step);
			canvas.settle();
			_labelSized = true;
			for (auto &state : states) {
				state = std::nullopt;
			}
			if (const auto fault = MirrorFault(scene())) {
				return "after the label size: " + *fault;
			}
			return std::nullopt;
		}
		const auto topBefore = index ? stack()->command(index - 1) : nullptr;
		const auto before = (index < int(states.size())) ? states[index] : std::nullopt;
		const auto cellEditing = inPlaceEditing() && !scene()->isTextEditing();
		edit(step);
		canvas.settle();
		if (_reopened) {
			return std::exchange(_reopened, std::nullopt);
		}
		// Past here a save and reopen is checked as an edit: a cell's
		// editor left open ends as the new tab takes the focus.
		if (step.act == Act::TextEdit && scene()->isTextEditing()) {
			// Typed text stands in the element while its editor is open:
			// the step is known once the edit ends. A cell's editor the
			// double click closed recorded its own step before it, whose
			// document is not known while the text's editor is open.
			const auto newIndex = stack()->index();
			const auto topAfter = newIndex ? stack()->command(newIndex - 1) : nullptr;
			if (newIndex != index || topAfter != topBefore) {
				(void)recorded(index, count, topBefore, std::string());
				states.back() = std::nullopt;
			}
			return std::nullopt;
		}
		const auto now = Snapshot(scene());
		// Choosing what is selected edits nothing, whatever the bars show.
		const auto selecting = (step.act == Act::Select)
			|| (step.act == Act::SelectSeveral)
			|| (step.act == Act::Tool && ToolOf(step) == ToolBar::Index::SelectAll);
		// A tool bar button takes the focus from an open cell editor,
		// whose edit records a step of its own.
		const auto cellEnded = cellEditing
			&& stack()->index() == index + 1
			&& stack()->count() == index + 1
			&& stack()->command(index)->id() == Command::Id::TableContent;
		if (selecting
			&& !cellEnded
			&& (stack()->index() != index
				|| stack()->count() != count
				|| (before && !Same(*before, now)))) {
			return "selecting changed the document\n"
				+ (before ? Difference(*before, now) : std::string());
		}
		if (qEnvironmentVariableIsSet("KORVID_UNDO_WALK_TRACE")) {
			const auto top = stack()->count()
				? stack()->command(stack()->count() - 1)->id()
				: -1;
			std::cerr << step.at << ": " << Describe(step) << ": stack " << stack()->index()
				<< "/" << stack()->count() << ", top command " << top << " bar "
				<< _bar->field(Graphics::ItemBaseInfo::X)->value() << " "
				<< _bar->field(Graphics::ItemBaseInfo::Y)->value() << " "
				<< _bar->field(Graphics::ItemBaseInfo::Width)->value() << " "
				<< _bar->field(Graphics::ItemBaseInfo::Height)->value() << '\n'
				<< now;
		}
		if (auto fault = recorded(index, count, topBefore, now)) {
			return fault;
		} else if (const auto fault = MirrorFault(scene())) {
			return "after the edit: " + *fault;
		} else if (const auto fault = MultipleFault(scene())) {
			return "after the edit: " + *fault;
		} else if (const auto fault = ColumnFault(scene())) {
			return "after the edit: " + *fault;
		}
		return std::nullopt;
	}

	// One undo or redo, from the stack's owner or from the tool bar. A
	// cell editor it closes records its edit as a command after it.
	std::optional<std::string> stepStack(bool undo, bool fromToolBar) {
		if (inPlaceEditing()) {
			// The view ends an open edit as a step of its own before it
			// moves the stack.
			const auto index = stack()->index();
			const auto count = stack()->count();
			const auto topBefore = index ? stack()->command(index - 1) : nullptr;
			scene()->finishInPlaceEdits();
			canvas.settle();
			if (auto fault = recorded(index, count, topBefore, Snapshot(scene()))) {
				return "an edit ended by an undo or redo: " + *fault;
			} else if (undo ? !stack()->canUndo() : !stack()->canRedo()) {
				return std::nullopt;
			}
		}
		const auto index = stack()->index();
		const auto count = stack()->count();
		const auto expected = index + (undo ? -1 : 1);
		const auto topThen = (expected > 0) ? stack()->command(expected - 1) : nullptr;
		if (fromToolBar) {
			tool(undo ? ToolBar::Index::Undo : ToolBar::Index::Redo);
		} else {
			undo ? canvas.view()->undo() : canvas.view()->redo();
		}
		canvas.settle();
		if (qEnvironmentVariableIsSet("KORVID_UNDO_WALK_TRACE")) {
			std::cerr << (undo ? "undo" : "redo") << ": stack "
				<< stack()->index() << "/" << stack()->count() << '\n'
				<< Snapshot(scene());
		}
		const auto pushed = (stack()->count() != count)
			|| (stack()->index() != expected)
			|| (expected > 0 && stack()->command(expected - 1) != topThen);
		if (!pushed) {
			return check(expected);
		}
		const auto newIndex = stack()->index();
		const auto top = newIndex ? stack()->command(newIndex - 1) : nullptr;
		if (!top || top->id() != Command::Id::TableContent || top == topThen) {
			return std::string(undo ? "an undo" : "a redo")
				+ " that did not step the stack by one";
		}
		const auto now = Snapshot(scene());
		if (auto fault = recorded(expected, count, topThen, now)) {
			return fault;
		} else if (const auto fault = MirrorFault(scene())) {
			return "after a closed cell editor: " + *fault;
		}
		return std::nullopt;
	}

	// What an edit did to the stack, standing at the index with the top
	// command given before it: the documents known at each place follow.
	std::optional<std::string> recorded(
			int index,
			int count,
			const QUndoCommand *topBefore,
			const std::string &now) {
		const auto newIndex = stack()->index();
		const auto topAfter = newIndex ? stack()->command(newIndex - 1) : nullptr;
		// At the limit a push drops the oldest command and keeps the index.
		if (newIndex == index && topAfter == topBefore) {
			// Merged into the top command, or nothing recorded; a merge
			// still discards the undone commands. Only a move and the
			// alignments merge (a label size between two alignments of
			// one kind moves the second): any other edit that records
			// nothing leaves the document.
			const auto id = topAfter ? topAfter->id() : Command::Id::None;
			const auto merged = (id == Command::Id::Move)
				|| (id >= Command::Id::LeftAlignItem
					&& id <= Command::Id::VCenterAlignLabel);
			const auto known = (index < int(states.size())) ? states[index] : std::nullopt;
			if (!merged && known && !Same(*known, now)) {
				return "the edit changed the document without a command\n"
					+ Difference(*known, now);
			}
			if (stack()->count() < count || int(states.size()) <= index) {
				states.resize(index + 1);
			}
			states[index] = now;
		} else {
			// At the limit the stack drops one old command for each one
			// pushed: where the former top stands now tells how many.
			auto was = index - 1;
			if (topBefore) {
				for (auto i = std::min(index - 1, stack()->count() - 1); i >= 0; --i) {
					if (stack()->command(i) == topBefore) {
						was = i;
						break;
					}
				}
			}
			const auto dropped = (index - 1) - was;
			states.resize(index + 1);
			for (auto i = 0; i != dropped && !states.empty(); ++i) {
				states.pop_front();
			}
			// An edit of several steps (the position bar sizes each
			// element in a step of its own): the states between are not
			// known.
			for (auto i = index - dropped + 1; i < newIndex; ++i) {
				states.push_back(std::nullopt);
			}
			states.push_back(now);
			while (int(states.size()) > stack()->count() + 1) {
				states.pop_front();
			}
		}
		return std::nullopt;
	}

	// The document written as a save writes it, opened in a tab of its
	// own: it is the document saved.
	std::optional<std::string> reopen() {
		const auto saved = Snapshot(scene(), !_labelSized);
		const auto text = Graphics::Item::Json::Dump(
			canvas.view()->contentsJson(nullptr, QString(), false, 0));
		auto opened = std::optional<std::string>();
		auto again = std::string();
		auto recorded = 0;
		auto book = false;
		{
			const auto document = nlohmann::json::parse(text);
			auto tab = Canvas(scene()->sceneRect().size(), document);
			tab.settle();
			opened = Snapshot(tab.scene(), !_labelSized);
			recorded = tab.view()->undoStack()->count();
			book = (tab.scene()->excelDoc() != nullptr);
			again = Graphics::Item::Json::Dump(
				tab.view()->contentsJson(nullptr, QString(), false, 0));
		}
		canvas.view()->activateWindow();
		(void)QTest::qWaitForWindowActive(canvas.view());
		canvas.settle();
		if (!Same(saved, *opened)) {
			return "the document reopened is not the one saved\n"
				+ Difference(saved, *opened);
		} else if (!WalkSecondSave) {
			return std::nullopt;
		} else if (recorded) {
			return "the document reopened records steps";
		}
		const auto first = WithoutMirrorIds(text, book);
		const auto second = WithoutMirrorIds(again, book);
		if (first != second) {
			return "a second save of the document reopened writes other bytes\n"
				+ BytesApart(first, second);
		}
		return std::nullopt;
	}

	// The selection copied and pasted into a second tab: the paste is a
	// step of that tab alone, which its undo and redo walk.
	std::optional<std::string> secondTab() {
		if (scene()->selectedItemList(false).isEmpty()) {
			return std::nullopt;
		}
		scene()->copySelectedItem();
		auto fault = std::optional<std::string>();
		{
			auto tab = Canvas(scene()->sceneRect().size(), nlohmann::json::array());
			const auto empty = Snapshot(tab.scene());
			tab.scene()->paste();
			tab.settle();
			const auto pasted = Snapshot(tab.scene());
			const auto own = tab.view()->undoStack();
			// An RFID element is never copied: its paste brings nothing.
			const auto nothing = tab.scene()->itemList(false).isEmpty();
			if (own->count() != (nothing ? 0 : 1)) {
				fault = "a paste into a second tab that is not its one step";
			} else if (nothing) {
				// Nothing to undo there.
			} else if (const auto copy = MirrorFault(tab.scene())) {
				fault = "after a paste into a second tab: " + *copy;
			} else {
				tab.view()->undo();
				tab.settle();
				const auto undone = Snapshot(tab.scene());
				tab.view()->redo();
				tab.settle();
				const auto redone = Snapshot(tab.scene());
				if (!Same(empty, undone)) {
					fault = "the paste into a second tab undone leaves\n"
						+ Difference(empty, undone);
				} else if (!Same(pasted, redone)) {
					fault = "the paste into a second tab redone differs\n"
						+ Difference(pasted, redone);
				}
			}
		}
		canvas.view()->activateWindow();
		(void)QTest::qWaitForWindowActive(canvas.view());
		canvas.settle();
		return fault;
	}

	// Undo everything, then redo everything.
	std::optional<std::string> unwind() {
		while (stack()->canUndo()) {
			if (auto fault = stepStack(true, false)) {
				return "undoing all: " + *fault;
			}
		}
		while (stack()->canRedo()) {
			if (auto fault = stepStack(false, false)) {
				return "redoing all: " + *fault;
			}
		}
		return std::nullopt;
	}

private:
	[[nodiscard]] std::optional<std::string> check(int index) {
		canvas.settle();
		const auto base = stack()->count() + 1 - int(states.size());
		const auto at = index - base;
		if (at < 0 || at >= int(states.size())) {
			return std::nullopt;
		}
		const auto now = Snapshot(scene());
		if (!states[at]) {
			// A place inside an edit of several commands, reached for the
			// first time: whatever way the stack is walked later, it must
			// look the same.
			states[at] = now;
		} else if (!Same(*states[at], now)) {
			return "the document differs from the one at stack index "
				+ std::to_string(index) + "\n" + Difference(*states[at], now);
		}
		if (const auto fault = MirrorFault(scene())) {
			return *fault;
		} else if (const auto fault = MultipleFault(scene())) {
			return *fault;
		} else if (const auto fault = ColumnFault(scene())) {
			return *fault;
		}
		return std::nullopt;
	}

	[[nodiscard]] QList<QGraphicsItem*> elements() const {
		auto result = scene()->itemList(false);
		// A fixed order: by kind, then by place.
		std::sort(result.begin(), result.end(), [](QGraphicsItem *a, QGraphicsItem *b) {
			const auto ea = Graphics::Item::CovertBaseItem(a);
			const auto eb = Graphics::Item::CovertBaseItem(b);
			if (ea->ID() != eb->ID()) {
				return ea->ID() < eb->ID();
			} else if (ea->getIsMirrorSelected() != eb->getIsMirrorSelected()) {
				return eb->getIsMirrorSelected();
			}
			const auto pa = a->scenePos();
			const auto pb = b->scenePos();
			return (pa.x() != pb.x()) ? (pa.x() < pb.x()) : (pa.y() < pb.y());
		});
		return result;
	}

	[[nodiscard]] QList<Graphics::Item::Text*> selectedTexts() const {
		auto result = QList<Graphics::Item::Text*>();
		for (const auto item : scene()->selectedItemList(true)) {
			if (const auto text = qobject_cast<Graphics::Item::Text*>(
					Graphics::Item::CovertBaseItem(item))) {
				result.push_back(text);
			}
		}
		return result;
	}

	[[nodiscard]] bool inPlaceEditing() const {
		for (const auto item : scene()->itemList(true)) {
			const auto found = dynamic_cast<Graphics::Item::Table*>(item);
			if (found && found->isEditing()) {
				return true;
			}
		}
		return scene()->isTextEditing();
	}

	// A click on the canvas where no element is, inside the frame of a
	// multiple selection or not, or the view ending the edit when there is
	// no such place in sight.
	void clickAway() {
		const auto view = canvas.view();
		const auto size = view->viewport()->size();
		const auto empty = [&](QPointF point) {
			const auto under = scene()->items(
				point,
				Qt::IntersectsItemBoundingRect,
				Qt::DescendingOrder,
				view->transform());
			return std::none_of(under.begin(), under.end(), [](QGraphicsItem *item) {
				return Graphics::Item::CovertBaseItem(item) != nullptr
					|| item->parentItem() != nullptr;
			});
		};
		for (auto y = size.height() - 3; y > 0; y -= 17) {
			for (auto x = size.width() - 3; x > 0; x -= 17) {
				const auto point = view->mapToScene(QPoint(x, y));
				if (empty(point)) {
					canvas.click(point);
					canvas.settle();
					if (qEnvironmentVariableIsSet("KORVID_UNDO_WALK_TRACE")) {
						std::cerr << "click away at " << point.x() << "," << point.y()
							<< (scene()->isTextEditing() ? " still editing" : "") << '\n';
					}
					return;
				}
			}
		}
		scene()->finishInPlaceEdits();
		canvas.settle();
	}

	// Ctrl+Z or Ctrl+Shift+Z on the canvas; whether something took it.
	bool key(bool undo) {
		const auto viewport = canvas.view()->viewport();
		const auto modifiers = undo
			? Qt::KeyboardModifiers(Qt::ControlModifier)
			: Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
		auto press = QKeyEvent(QEvent::KeyPress, Qt::Key_Z, modifiers);
		press.setAccepted(false);
		QCoreApplication::sendEvent(viewport, &press);
		auto release = QKeyEvent(QEvent::KeyRelease, Qt::Key_Z, modifiers);
		QCoreApplication::sendEvent(viewport, &release);
		canvas.settle();
		return press.isAccepted();
	}

	// A text typed into in place, as the step says; whether its editor
	// is left open.
	bool textEdit(const Step &step) {
		auto texts = QList<Graphics::Item::Text*>();
		for (const auto item : elements()) {
			const auto text = qobject_cast<Graphics::Item::Text*>(
				Graphics::Item::CovertBaseItem(item));
			if (text
				&& text->ID() == int(Type::Text)
				&& !text->isMatchExcel()
				&& !text->isLocked()
				&& !text->getIsMirrorSelected()) {
				texts.push_back(text);
			}
		}
		if (texts.isEmpty()) {
			return false;
		}
		const auto text = texts[step.a % texts.size()];
		// Where the text shows in the view; only a text on top takes the
		// double click.
		const auto view = canvas.view();
		const auto shown = text->sceneContentRect().intersected(
			view->mapToScene(view->viewport()->rect()).boundingRect());
		if (shown.isEmpty()) {
			return false;
		}
		const auto point = shown.center();
		Graphics::Item::Base *top = nullptr;
		for (const auto item : scene()->items(
				point,
				Qt::IntersectsItemShape,
				Qt::DescendingOrder,
				view->transform())) {
			if (const auto element = Graphics::Item::CovertBaseItem(item)) {
				top = element;
				break;
			}
		}
		if (top != text) {
			return false;
		}
		const auto was = text->text();
		const auto viewport = view->viewport();
		QTest::mouseDClick(viewport, Qt::LeftButton, {}, canvas.at(point));
		QTest::mouseRelease(viewport, Qt::LeftButton, {}, canvas.at(point));
		canvas.settle();
		if (!text->isEditing()) {
			return false;
		}
		QTest::keyClick(viewport, Qt::Key_A, Qt::ControlModifier);
		const auto typed = (step.b % 7 == 6) ? was : kTexts[step.b % 7 % 5];
		if (step.b % 7 == 5 || typed.isEmpty()) {
			QTest::keyClick(viewport, Qt::Key_Backspace);
		} else {
			const auto lines = typed.split('\n');
			for (auto i = 0; i != lines.size(); ++i) {
				if (i) {
					QTest::keyClick(viewport, Qt::Key_Return);
				}
				QTest::keyClicks(viewport, lines[i]);
			}
		}
		canvas.settle();
		if (step.c % 2) {
			return true;
		}
		clickAway();
		return false;
	}

	[[nodiscard]] Graphics::Item::Table *table() const {
		for (const auto item : scene()->itemList(true)) {
			if (const auto found = dynamic_cast<Graphics::Item::Table*>(item)) {
				return found;
			}
		}
		return nullptr;
	}

	void push(QUndoCommand *command) {
		canvas.view()->push(command);
	}

	void edit(const Step &step) {
		const auto list = elements();
		const auto n = int(list.size());
		const auto s = scene();
		switch (step.act) {
		case Act::Add:
			s->clearSelection(nullptr);
			s->addByType(
				kKinds[step.a % kKindCount],
				QPointF(step.b % 400, step.c % 260));
			break;
		case Act::Select:
			s->clearSelection(nullptr);
			if (n) {
				list[step.a % n]->setSelected(true);
				if (!(step.b % 3)) {
					list[step.c % n]->setSelected(true);
				}
			}
			break;
		case Act::Move:
			// Only what the bar's fields let the user change: they are
			// disabled for locked elements, for example.
			if (barEnables(1 + step.a % 2)) {
				s->baseInfoChanged({ 1 + step.a % 2, 0., double(step.b % 61 - 30) });
			}
			break;
		case Act::Resize: {
			const auto selected = s->selectedItemList(false);
			if (!selected.isEmpty() && barEnables(3 + step.a % 2)) {
				const auto element = Graphics::Item::CovertBaseItem(selected.front());
				const auto size = element->boundingRect().size();
				const auto field = 3 + step.a % 2;
				// The position bar sends no size below the element's
				// minimum: it puts the minimum in the box instead.
				const auto least = (field == 3)
					? element->minimumSize().width()
					: element->minimumSize().height();
				s->baseInfoChanged({
					field,
					(field == 3) ? size.width() : size.height(),
					std::max(double(10 + step.b % 150), std::ceil(least) + 1.),
				});
			}
		} break;
		case Act::Rotate:
			(step.a % 2) ? s->anticlockwise() : s->clockwise();
			break;
		case Act::Delete: s->removeElem(true); break;
		case Act::Cut: s->cutSelectedItem(); break;
		case Act::CopyPaste:
			s->copySelectedItem();
			s->paste();
			break;
		case Act::Lock: s->lock(); break;
		case Act::Unlock: s->unlock(); break;
		case Act::Mirror: s->mirror(); break;
		case Act::Align:
			switch (step.a % 6) {
			case 0: s->moveLeft(); break;
			case 1: s->moveHorCenter(); break;
			case 2: s->moveRight(); break;
			case 3: s->moveTop(); break;
			case 4: s->moveVerCenter(); break;
			default: s->moveBottom(); break;
			}
			break;
		case Act::Equidistant:
			s->arrangeEquidistant(step.a % 2 == 0);
			break;
		case Act::Font: font(step); break;
		case Act::Content: content(step); break;
		case Act::Table: tableEdit(step); break;
		case Act::Drag: drag(list, step); break;
		case Act::BarMove: barMove(step); break;
		case Act::BarSize: barSize(step); break;
		case Act::Nudge: nudge(step); break;
		case Act::SelectSeveral:
			s->clearSelection(nullptr);
			for (auto i = 0; n && i != 2 + step.a % 4; ++i) {
				list[(step.b + i * (1 + step.c % 3)) % n]->setSelected(true);
			}
			break;
		case Act::Tool: tool(ToolOf(step)); break;
		case Act::AlignPopup:
			s->onToolBarAlignClicked({ PopupEntry(step.a), (step.b % 2) ? 1 : 2 });
			break;
		case Act::CellType: (void)cellType(step); break;
		case Act::CellEditAndMerge: cellEditAndMerge(step); break;
		case Act::Bind: bind(); break;
		case Act::Copy: s->copySelectedItem(); break;
		case Act::LabelSize: labelSize(step); break;
		case Act::TextEdit: (void)textEdit(step); break;
		case Act::PanelFont: panelFont(step); break;
		case Act::Rebind: rebind(step); break;
		case Act::Place:
			s->clearSelection(nullptr);
			s->onGraphicsApplies(kKinds[step.a % kKindCount], QString(), false);
			break;
		case Act::KindSize: kindSize(list, step); break;
		case Act::SaveReopen:
			_reopened = (step.a % 4 == 3) ? secondTab() : reopen();
			break;
		case Act::Undo:
		case Act::Redo:
		case Act::FarUndo:
		case Act::UndoKey:
		case Act::Printer:
		case Act::RemoveBook:
			break;
		}
	}

	// Opens the editor of a table cell as a click on it does and types
	// into it; the editor stays open.
	[[nodiscard]] std::optional<std::pair<int, int>> cellType(const Step &step) {
		const auto found = table();
		if (!found || found->isLocked() || found->getIsMirrorSelected()) {
			return std::nullopt;
		}
		const auto s = scene();
		if (!found->isSelected() || s->selectedItemList(false).size() != 1) {
			s->clearSelection(nullptr);
			found->setSelected(true);
			canvas.settle();
		}
		const auto row = step.a % std::max(found->rowCount(), 1);
		const auto column = step.b % std::max(found->columnCount(), 1);
		const auto item = found->item(row, column);
		if (!item || !(item->flags() & Qt::ItemIsEditable)) {
			return std::nullopt;
		}
		const auto widget = found->tableWidget();
		widget->setCurrentCell(row, column);
		widget->editItem(item);
		if (const auto editor = widget->currentCellEditor()) {
			editor->setPlainText(kTexts[step.c % 5]);
		}
		return std::make_pair(row, column);
	}

	void cellEditAndMerge(const Step &step) {
		const auto cell = cellType(step);
		const auto found = table();
		if (!cell || !found) {
			return;
		}
		const auto [row, column] = *cell;
		if (step.c % 2) {
			found->insertRow(row, 1, found->rowHeight(row));
		} else if (found->columnCount() > 1) {
			const auto left = std::min(column, found->columnCount() - 2);
			found->tableWidget()->setRangeSelected(
				QTableWidgetSelectionRange(row, left, row, left + 1),
				true);
			found->mergeCell();
		}
	}

	// A text and a bar code bound to the two columns of a sheet, once a
	// label has no spreadsheet.
	void bind() {
		const auto s = scene();
		if (s->excelDoc()) {
			return;
		}
		s->clearSelection(nullptr);
		auto selection = test::graphics::Binding(2, { 0, 1 }, { 1 });
		selection->columnTypes[1] = { test::graphics::Kind(Type::BarCode, 3) };
		s->bindExcelText(test::graphics::MemoryBook({
			{ "Name", "Code" },
			{ "Alice", "111" },
		}), std::move(selection));
	}

	// A bound label bound to another book, of one column or of three
	// (columns 0 and 2 bound, the last to a bar code), with the book's
	// own columns chosen or the label's kept.
	void rebind(const Step &step) {
		const auto s = scene();
		if (!s->excelDoc() || !s->excelSelected()) {
			return;
		}
		const auto three = (step.b % 2 != 0);
		auto book = three
			? test::graphics::MemoryBook({
				{ "Name", "Code", "Lot" },
				{ "Dora", "222", "333" },
			}, "three.xlsx")
			: test::graphics::MemoryBook({ { "Name" }, { "Gus" } }, "one.xlsx");
		auto selection = s->excelSelected()->copy();
		if (!(step.a % 2)) {
			selection = three
				? test::graphics::Binding(3, { 0, 2 }, { 1 })
				: test::graphics::Binding(1, { 0 }, { 1 });
			if (three) {
				selection->columnTypes[2] = { test::graphics::Kind(Type::BarCode, 3) };
			}
		}
		s->bindExcelText(std::move(book), std::move(selection));
	}

	// As the label header sets the scene for a new size.
	void labelSize(const Step &step) {
		constexpr QSizeF kSizes[] = {
			QSizeF(480., 320.),
			QSizeF(400., 300.),
			QSizeF(560., 280.),
			QSizeF(320., 320.),
		};
		scene()->setSceneRect(QRectF(QPointF(), kSizes[step.a % 4]));
	}

	// A click of the tool bar, which the main widget hands to the scene.
	void tool(ToolBar::Index index) {
		const auto &run = Graphics::InstalledEditorHooks().runCanvasCommand;
		ASSERT_TRUE(run != nullptr);
		run(scene(), int(index));
	}

	// Types the value into the bar's field, or steps it with the arrow
	// keys, and commits it as the step says. A read-only field takes
	// nothing. A field that keeps the focus stays focused through the
	// steps that follow, as it does while the tool bar is used.
	void type(const Step &step, Graphics::ItemBaseInfo::Field which, double millimetres) {
		const auto field = _bar->field(which);
		if (!field->isEnabled()) {
			return;
		}
		if (!field->hasFocus()) {
			field->setFocus(Qt::MouseFocusReason);
		}
		const auto how = step.c % 4;
		if (how == 2) {
			const auto key = (step.b % 2) ? Qt::Key_Up : Qt::Key_Down;
			for (auto i = 0; i != 1 + step.b % 3; ++i) {
				QTest::keyClick(field, key);
			}
			return;
		}
		field->selectAll();
		QTest::keyClicks(field, QString::number(millimetres, 'f', 1));
		if (how != 3) {
			QTest::keyClick(field, Qt::Key_Return);
		}
		if (how != 1) {
			canvas.view()->setFocus(Qt::MouseFocusReason);
		}
	}

	// Whether the bar's field of a change (1 to 4: x, y, width, height)
	// takes input for the selection.
	[[nodiscard]] bool barEnables(int field) const {
		return _bar->field(Graphics::ItemBaseInfo::Field(field - 1))->isEnabled();
	}

	void barMove(const Step &step) {
		const auto which = (step.a % 2)
			? Graphics::ItemBaseInfo::Y
			: Graphics::ItemBaseInfo::X;
		const auto shown = _bar->field(which)->value();
		type(step, which, shown + (step.b % 61 - 30) / 10.);
	}

	// The first element of the step's kind that is no mirror copy, chosen
	// alone, its width or height typed.
	void kindSize(const QList<QGraphicsItem*> &list, const Step &step) {
		const auto kind = int(kKinds[step.a % kKindCount]);
		const auto i = std::find_if(list.begin(), list.end(), [&](QGraphicsItem *item) {
			const auto element = Graphics::Item::CovertBaseItem(item);
			return element->ID() == kind && !element->getIsMirrorSelected();
		});
		if (i == list.end()) {
			return;
		}
		const auto s = scene();
		if (s->selectedItemList(false) != QList<QGraphicsItem*>{ *i }) {
			s->clearSelection(nullptr);
			(*i)->setSelected(true);
			canvas.settle();
		}
		type(
			step,
			(step.b % 2) ? Graphics::ItemBaseInfo::Height : Graphics::ItemBaseInfo::Width,
			(20 + (step.b / 2) % 380) / 10.);
	}

	void barSize(const Step &step) {
		type(
			step,
			(step.a % 2) ? Graphics::ItemBaseInfo::Height : Graphics::ItemBaseInfo::Width,
			(20 + step.b % 300) / 10.);
	}

	// An arrow key on the canvas.
	void nudge(const Step &step) {
		constexpr Qt::Key kKeys[] = {
			Qt::Key_Left,
			Qt::Key_Right,
			Qt::Key_Up,
			Qt::Key_Down,
		};
		QTest::keyClick(canvas.view(), kKeys[step.a % 4]);
	}

	void font(const Step &step) {
		const auto texts = selectedTexts();
		if (texts.isEmpty()) {
			return;
		}
		const auto s = scene();
		const auto callback = s->undoCallback();
		const auto flag = (step.b % 2) == 1;
		switch (step.a % 7) {
		case 0: {
			auto states = QList<Command::FontSize::FontSizeState>();
			for (const auto text : texts) {
				auto state = Command::FontSize::FontSizeState();
				state.item = text;
				state.oldSize = text->pixelSize();
				state.newSize = 12 + step.b % 40;
				state.oldAutoPixelSize = text->autoPixelSize();
				state.newAutoPixelSize = false;
				states.push_back(state);
			}
			push(new Command::TextFontSize(states, s, callback));
		} break;
		case 1: {
			auto states = QList<Command::FontBold::FontBoldState>();
			for (const auto text : texts) {
				states.push_back({ text, text->bold(), flag });
			}
			push(new Command::TextFontBold(states, s, callback));
		} break;
		case 2: {
			auto states = QList<Command::FontItalic::FontItalicState>();
			for (const auto text : texts) {
				states.push_back({ text, text->italic(), flag });
			}
			push(new Command::TextFontItalic(states, s, callback));
		} break;
		case 3: {
			auto states = QList<Command::FontUnderline::FontUnderlineState>();
			for (const auto text : texts) {
				states.push_back({ text, text->underline(), flag });
			}
			push(new Command::TextFontUnderline(states, s, callback));
		} break;
		case 4: {
			constexpr Qt::Alignment kAlignments[] = {
				Qt::AlignLeft,
				Qt::AlignHCenter,
				Qt::AlignRight,
			};
			auto states = QList<Command::FontAlign::FontAlignState>();
			for (const auto text : texts) {
				states.push_back({ text, text->alignment(), kAlignments[step.b % 3] });
			}
			push(new Command::TextFontAlign(states, s, callback));
		} break;
		case 5: {
			auto states = QList<Command::LetterSpacing::LetterSpacingState>();
			for (const auto text : texts) {
				states.push_back({ text, text->letterSpacing(), double(step.b % 5) });
			}
			push(new Command::LetterSpacing(states, s, callback));
		} break;
		default: {
			auto states = QList<Command::RowSpacing::RowSpacingState>();
			for (const auto text : texts) {
				states.push_back({ text, text->rowSpacing(), double(step.b % 4) / 2. });
			}
			push(new Command::RowSpacing(states, s, callback));
		} break;
		}
	}

	// A font edit on the side panel's text page. The panel shows the page
	// of a selection of texts of one kind, bound or not, mirror copies
	// among them, and edits the unlocked ones; its buttons show the first
	// text's state.
	void panelFont(const Step &step) {
		const auto selected = scene()->selectedItemList(false);
		if (selected.isEmpty()
			|| Graphics::Item::conflict(selected)
			|| selected.front()->type() != int(Type::Text)) {
			return;
		}
		auto texts = QList<Graphics::Item::Text*>();
		for (const auto item : selected) {
			const auto text = qobject_cast<Graphics::Item::Text*>(
				Graphics::Item::CovertBaseItem(item));
			if (text && !text->isLocked()) {
				texts.push_back(text);
			}
		}
		if (texts.isEmpty()) {
			return;
		}
		const auto first = qobject_cast<Graphics::Item::Text*>(
			Graphics::Item::CovertBaseItem(selected.front()));
		const auto items = QList<QGraphicsItem*>(texts.begin(), texts.end());
		const auto s = scene();
		const auto callback = s->undoCallback();
		const auto values = [&](auto get) {
			using Value = decltype(get(texts.front()));
			auto result = QList<Value>();
			for (const auto text : texts) {
				result.push_back(get(text));
			}
			return result;
		};
		const auto records = [&](auto state, auto olds, auto value) {
			auto result = QList<decltype(state)>();
			for (auto i = 0; i != items.size(); ++i) {
				result.push_back({ items[i], olds[i], value });
			}
			return result;
		};
		switch (step.a % 10) {
		case 0: {
			static const QString kFamilies[] = {
				QStringLiteral("Alibaba PuHuiTi 2.0"),
				QStringLiteral("DAOpenSansRegular"),
				QStringLiteral("Korvid Hangul"),
			};
			const auto olds = values([](auto *t) { return t->family(); });
			for (const auto text : texts) {
				text->setFontId(0);
				text->setFontUrl(QString());
			}
			push(new Command::TextFontFamily(
				records(Command::FontFamily::FontFamilyState(), olds, kFamilies[step.b % 3]),
				s,
				callback));
		} break;
		case 1: {
			auto states = QList<Command::FontSize::FontSizeState>();
			for (const auto text : texts) {
				states.push_back({
					.item = text,
					.oldSize = text->pixelSize(),
					.newSize = 8 + step.b % 60,
				});
			}
			push(new Command::TextFontSize(states, s, callback));
		} break;
		case 2:
			push(new Command::TextFontItalic(
				records(
					Command::FontItalic::FontItalicState(),
					values([](auto *t) { return t->italic(); }),
					!(first && first->italic())),
				s,
				callback));
			break;
		case 3:
			push(new Command::TextFontBold(
				records(
					Command::FontBold::FontBoldState(),
					values([](auto *t) { return t->bold(); }),
					!(first && first->bold())),
				s,
				callback));
			break;
		case 4:
			push(new Command::TextFontUnderline(
				records(
					Command::FontUnderline::FontUnderlineState(),
					values([](auto *t) { return t->underline(); }),
					!(first && first->underline())),
				s,
				callback));
			break;
		case 5: {
			constexpr Qt::Alignment kAlignments[] = {
				Qt::AlignLeft,
				Qt::AlignHCenter,
				Qt::AlignRight,
			};
			const auto alignment = kAlignments[step.b % 3];
			auto states = QList<Command::FontAlign::FontAlignState>();
			for (const auto text : texts) {
				if (text->alignment() != alignment) {
					states.push_back({ text, text->alignment(), alignment });
				}
			}
			if (!states.isEmpty()) {
				push(new Command::TextFontAlign(states, s, callback));
			}
		} break;
		case 6:
			push(new Command::LetterSpacing(
				records(
					Command::LetterSpacing::LetterSpacingState(),
					values([](auto *t) { return t->letterSpacing(); }),
					// Whole units from -5 to 20, as the panel's box takes.
					double(step.b % 26 - 5)),
				s,
				callback));
			break;
		case 7:
			push(new Command::RowSpacing(
				records(
					Command::RowSpacing::RowSpacingState(),
					values([](auto *t) { return t->rowSpacing(); }),
					// Tenths from 0 to 5.
					double(step.b % 51) / 10.),
				s,
				callback));
			break;
		case 8: {
			const auto direction = Graphics::Item::TextDirection(step.b % 2);
			if (first && first->direction() == direction) {
				break;
			}
			push(new Command::FontTextDirection(
				records(
					Command::FontTextDirection::FontTextDirectionState(),
					values([](auto *t) { return t->direction(); }),
					direction),
				s,
				callback));
		} break;
		default: {
			const auto on = (step.b % 2) == 1;
			auto states = QList<Command::TextHighlight::TextHighlightState>();
			for (const auto text : texts) {
				states.push_back({
					.item = text,
					.oldHighlight = text->isHighlightText() ? 1 : 0,
					.newHighlight = on ? 1 : 0,
					.oldEdited = text->isEdited() ? 1 : 0,
				});
				text->setHighlightText(on);
			}
			push(new Command::TextHighlight(states, s, callback));
		} break;
		}
	}

	// An in-place edit as the scene records it when the editing ends.
	void content(const Step &step) {
		const auto texts = selectedTexts();
		// A bound text is not edited in place: it shows its column.
		if (texts.size() != 1
			|| texts.front()->ID() != int(Type::Text)
			|| texts.front()->isMatchExcel()) {
			return;
		}
		const auto text = texts.front();
		const auto now = kTexts[step.a % 5];
		if (text->text() == now) {
			return;
		}
		auto state = Command::Content::ContentState();
		state.items = { text };
		state.oldTexts = { text->text() };
		state.oldEdited = { text->isEdited() };
		state.oldRects = { text->rect() };
		text->setText(now);
		text->setIsEdited(true);
		state.newText = now;
		state.newEdited = true;
		state.newRects = { text->rect() };
		push(new Command::TextContent(state, scene(), scene()->undoCallback()));
	}

	void tableEdit(const Step &step) {
		const auto found = table();
		if (!found) {
			return;
		}
		const auto rows = found->rowCount();
		const auto columns = found->columnCount();
		const auto row = step.b % std::max(rows, 1);
		const auto column = step.c % std::max(columns, 1);
		switch (step.a % 7) {
		case 0: found->insertRow(row, 1, found->rowHeight(row)); break;
		case 1: found->insertColumn(column, 1, found->columnWidth(column)); break;
		case 2:
			if (rows > 1) {
				found->deleteRow(row, 1);
			}
			break;
		case 3:
			if (columns > 1) {
				found->deleteColumn(column, 1);
			}
			break;
		case 4:
		case 5: {
			if (columns < 2 || rows < 1) {
				break;
			}
			const auto left = std::min(column, columns - 2);
			const auto widget = found->tableWidget();
			widget->clearSelection();
			widget->setRangeSelected(
				QTableWidgetSelectionRange(row, left, row, left + 1),
				true);
			(step.a % 7 == 4) ? found->mergeCell() : found->splitCell();
			widget->clearSelection();
		} break;
		default:
			scene()->clearSelection(nullptr);
			found->setSelected(true);
			scene()->baseInfoChanged({ 3, found->contentRect().width(), double(60 + step.b % 140) });
			break;
		}
	}

	// A press at one of nine points of the element's bounding rectangle
	// (corners, edge middles, centre), dragged by the offset.
	void drag(const QList<QGraphicsItem*> &list, const Step &step) {
		if (list.isEmpty()) {
			return;
		}
		const auto rect = list[step.a % list.size()]->sceneBoundingRect();
		const auto point = step.b % 9;
		const auto from = QPointF(
			rect.left() + rect.width() * (point % 3) / 2.,
			rect.top() + rect.height() * (point / 3) / 2.);
		const auto by = QPointF(step.c % 61 - 30, (step.c / 61) % 61 - 30);
		canvas.drag(from, from + by);
	}

	Canvas canvas = Canvas(QSizeF(480., 320.));
	// The system clock again once the walk is over.
	const std::shared_ptr<void> _clock = std::shared_ptr<void>(nullptr, [](void*) {
		Graphics::Item::Time::SetClock(nullptr);
	});
	std::deque<std::optional<std::string>> states;
	Graphics::ItemBaseInfo *_bar = nullptr;
	bool _labelSized = false;
	std::optional<std::string> _reopened;

};

[[nodiscard]] std::optional<Failure> Replay(const std::vector<Step> &steps, bool unwind) {
	// A printer switched in the walk is switched back for the next one.
	const auto dpi = WalkDpi;
	const auto restore = gsl::finally([&] {
		if (WalkDpi != dpi) {
			WalkDpi = dpi;
			Graphics::NotifyLabelPrinterDpiChanged();
		}
	});
	auto walk = Walk();
	for (auto i = 0; i != int(steps.size()); ++i) {
		if (auto fault = walk.run(steps[i])) {
			return Failure{ i, std::move(*fault) };
		} else if (WalkReopenEvery > 0 && (i + 1) % WalkReopenEvery == 0) {
			if (auto fault = walk.run(Step{ Act::SaveReopen, 0, 0, 0, steps[i].at })) {
				return Failure{ i, "saved and reopened after it: " + std::move(*fault) };
			}
		}
	}
	if (unwind) {
		if (auto fault = walk.unwind()) {
			return Failure{ int(steps.size()), std::move(*fault) };
		}
	}
	return std::nullopt;
}

[[nodiscard]] int EnvInt(const char *name, int fallback) {
	auto ok = false;
	const auto value = qEnvironmentVariableIntValue(name, &ok);
	return ok ? value : fallback;
}

// What a failure is, without its numbers: a shorter list must fail the
// same way, not on another fault it happens to meet.
[[nodiscard]] std::string KindOf(const std::string &what) {
	const auto end = what.find_first_of("0123456789\n");
	return what.substr(0, end);
}

// The shortest list found that still fails: the steps up to the failure,
// then pieces taken out as long as the rest fails, within a time budget.
[[nodiscard]] std::vector<Step> Shrink(std::vector<Step> steps, const Failure &failure) {
	const auto kind = KindOf(failure.what);
	if (failure.step < int(steps.size())) {
		steps.resize(failure.step + 1);
	}
	auto timer = QElapsedTimer();
	timer.start();
	const auto budget = qint64(EnvInt("KORVID_UNDO_WALK_SHRINK_SECONDS", 60)) * 1000;
	for (auto chunk = std::max(int(steps.size()) / 2, 1); chunk >= 1; chunk /= 2) {
		for (auto start = 0; start < int(steps.size()) && timer.elapsed() < budget;) {
			auto shorter = steps;
			shorter.erase(
				shorter.begin() + start,
				shorter.begin() + std::min(start + chunk, int(shorter.size())));
			if (!shorter.empty()) {
				if (const auto again = Replay(shorter, true); again && KindOf(again->what) == kind) {
					if (again->step < int(shorter.size())) {
						shorter.resize(again->step + 1);
					}
					steps = std::move(shorter);
					continue;
				}
			}
			start += chunk;
		}
		if (chunk == 1) {
			break;
		}
	}
	return steps;
}

// Walks the seeds and reports the first that fails with the shortest list
// of its steps that still fails.
void WalkSeeds(unsigned first, int seeds, int length, Mix mix) {
	const auto dpi = WalkDpi;
	const auto restore = gsl::finally([&] { WalkDpi = dpi; });
	const auto wide = (mix != Mix::First) && (mix != Mix::FirstPanel);
	for (auto seed = first; seed != first + unsigned(seeds); ++seed) {
		// Every other wide walk for a printer of 300 dots per inch.
		WalkDpi = (wide && seed % 2) ? 300 : 203;
		auto steps = MakeSteps(seed, length, mix);
		if (const auto only = qEnvironmentVariable("KORVID_UNDO_WALK_ONLY"); !only.isEmpty()) {
			auto kept = std::vector<Step>();
			for (const auto &number : only.split(',')) {
				const auto at = number.trimmed().toInt();
				if (at >= 0 && at < int(steps.size())) {
					kept.push_back(steps[at]);
				}
			}
			steps = std::move(kept);
		}
		const auto failure = Replay(steps, true);
		if (!failure) {
			continue;
		}
		const auto shortest = Shrink(steps, *failure);
		const auto last = Replay(shortest, true);
		auto out = std::ostringstream();
		constexpr const char *kNames[] = {
			"",
			"wide walk, ",
			"full walk, ",
			"user's walk, ",
			"user's walk with the panel, ",
			"walk with the panel, ",
			"user's walk with other books, ",
			"user's own walk, ",
			"project's walk, ",
			"project's walk on one stack, ",
		};
		out << kNames[int(mix)] << "seed " << seed
			<< " fails at step " << failure->step
			<< "; the shortest failing steps (" << shortest.size() << "):\n";
		for (auto i = 0; i != int(shortest.size()); ++i) {
			out << "  " << shortest[i].at << ": " << Describe(shortest[i]) << '\n';
		}
		out << "(at " << WalkDpi << " dpi; "
			<< (mix == Mix::First
				? std::string()
				: "KORVID_UNDO_WALK_WIDE=" + std::to_string(int(mix)) + " ")
			<< "KORVID_UNDO_WALK_SEED=" << seed << " KORVID_UNDO_WALK_STEPS=" << length
			<< " KORVID_UNDO_WALK_ONLY=";
		for (auto i = 0; i != int(shortest.size()); ++i) {
			out << (i ? "," : "") << shortest[i].at;
		}
		out << " replays them)\n";
		out << (last ? last->what : failure->what);
		ADD_FAILURE() << out.str();
		return;
	}
}

// KORVID_UNDO_WALK_WIDE=1 walks the wide steps instead, =2 the full ones,
// =3 the user's, =4 the user's with the side panel's font steps, =5
// the first ones with those, =6 the user's with other books, =7 those
// with the position bar and the alignment popup alone, =8 the
// project's walk and =9 that walk on one stack, undone to the bottom.
TEST(UndoWalk, EveryUndoAndRedoGivesTheDocumentBack) {
	const auto first = unsigned(EnvInt("KORVID_UNDO_WALK_SEED", 42));
	// Two seeds by default: the second walk starts in a process the first
	// one has used.
	const auto seeds = std::max(EnvInt("KORVID_UNDO_WALK_SEEDS", 2), 1);
	const auto length = std::max(EnvInt("KORVID_UNDO_WALK_STEPS", 150), 1);
	const auto mix = EnvInt("KORVID_UNDO_WALK_WIDE", 0);
	const auto strict = gsl::finally([
			second = std::exchange(WalkSecondSave, EnvInt("KORVID_UNDO_WALK_SECOND_SAVE", 0) != 0),
			every = std::exchange(WalkReopenEvery, EnvInt("KORVID_UNDO_WALK_REOPEN_EVERY", 0))] {
		WalkSecondSave = second;
		WalkReopenEvery = every;
	});
	WalkSeeds(
		first,
		seeds,
		length,
		(mix == 9) ? Mix::OneStack
		: (mix == 8) ? Mix::Project
		: (mix == 7) ? Mix::UsersOwn
		: (mix == 6) ? Mix::UserBooks
		: (mix == 5) ? Mix::FirstPanel
		: (mix == 4) ? Mix::UserPanel
		: (mix == 3) ? Mix::User
		: (mix == 2) ? Mix::Full
		: mix ? Mix::Wide
		: Mix::First);
}

// The editor's own ways of editing: values typed into the position bar
// with one and with several elements selected, the tool bar's buttons and
// the alignment popup, among the scene's operations; several seeds.
TEST(UndoWalk, TheEditorsOwnStepsGiveEveryDocumentBack) {
	WalkSeeds(1, 4, 200, Mix::Wide);
}

// The editor's steps with table cells typed and merged while a cell's
// editor is open, bound elements copied, cut and mirrored, copies alone,
// label sizes and far undo under the limit; several seeds.
TEST(UndoWalk, TheFullStepsGiveEveryDocumentBack) {
	WalkSeeds(1, 30, 250, Mix::Full);
}

// The full steps with the user's besides: texts typed into in place,
// undo and redo with their editors open, undo keys, printer switches,
// the spreadsheet removed, a paste into a second tab, save and reopen;
// several seeds.
TEST(UndoWalk, TheUsersStepsGiveEveryDocumentBack) {
	WalkSeeds(1, 20, 250, Mix::User);
}

// The user's steps with bindings to other books besides, and those with
// the position bar and the alignment popup alone, every save and reopen
// saving the reopened document again, and a save and reopen after every
// 250 steps: the document reopened is the one saved, to the bytes of a
// second save (mirror ids aside), and its opening records no step.
// Saved and reopened every 250 steps, each reopened document saved again
// to the bytes of the first save.
void ReopeningWalk(Mix mix) {
	const auto restore = gsl::finally([
			second = std::exchange(WalkSecondSave, true),
			every = std::exchange(WalkReopenEvery, 250)] {
		WalkSecondSave = second;
		WalkReopenEvery = every;
	});
	WalkSeeds(1, 4, 2000, mix);
}

TEST(UndoWalk, TheUsersStepsWithOtherBooksReopenToTheBytesSaved) {
	ReopeningWalk(Mix::UserBooks);
}

TEST(UndoWalk, TheUsersStepsReopenToTheBytesSaved) {
	ReopeningWalk(Mix::UsersOwn);
}

// The project's walk: the user's own steps with other books, kinds placed
// from the palette and the typed sizes of every kind besides, saved and
// reopened every 200 steps, every reopened document saved again to the
// bytes of the first save. KORVID_UNDO_WALK_PROJECT_SEEDS sets how many
// seeds of 2,000 steps run (60 for the whole walk; a dozen by default,
// a minute or two of processor time), in four tests of a quarter each so
// that a slow run's parts go side by side.
void ProjectsWalkQuarter(int quarter) {
	const auto restore = gsl::finally([
			second = std::exchange(WalkSecondSave, true),
			every = std::exchange(WalkReopenEvery, 200)] {
		WalkSecondSave = second;
		WalkReopenEvery = every;
	});
	const auto seeds = std::max(EnvInt("KORVID_UNDO_WALK_PROJECT_SEEDS", 12), 1);
	const auto first = unsigned(EnvInt("KORVID_UNDO_WALK_SEED", 1));
	const auto from = seeds * quarter / 4;
	const auto till = seeds * (quarter + 1) / 4;
	if (till > from) {
		WalkSeeds(first + unsigned(from), till - from, 2000, Mix::Project);
	}
}

TEST(UndoWalk, TheProjectsWalkHoldsItsFirstQuarter) {
	ProjectsWalkQuarter(0);
}

TEST(UndoWalk, TheProjectsWalkHoldsItsSecondQuarter) {
	ProjectsWalkQuarter(1);
}

TEST(UndoWalk, TheProjectsWalkHoldsItsThirdQuarter) {
	ProjectsWalkQuarter(2);
}

TEST(UndoWalk, TheProjectsWalkHoldsItsLastQuarter) {
	ProjectsWalkQuarter(3);
}

// The user's steps with the side panel's font steps besides: family,
// size, style, alignment, spacings, direction and highlight for every
// selected text, mirror copies among them; and the first steps with them.
TEST(UndoWalk, ThePanelsFontStepsGiveEveryDocumentBack) {
	WalkSeeds(1, 10, 250, Mix::UserPanel);
	WalkSeeds(1, 10, 250, Mix::FirstPanel);
}

// A walk that once snapped a mirror copy to the label's edge without its
// source: the press went through the copy's hollow middle to a table.
TEST(UndoWalk, ACopySnappedToTheLabelEdgeKeepsItsSource) {
	const auto failure = Replay(MakeSteps(3, 150), true);
	EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
}

// A walk whose handle drag of a turned mirrored text, its pivot off the
// centre after a typed height, came undone 8 units off.
TEST(UndoWalk, AHandleDragOfATurnedTextIsUndoneWhereItStood) {
	const auto failure = Replay(MakeSteps(66, 294), true);
	EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
}

// Long walks with mirror copies and width edits, one after the other in
// one process: nothing the first leaves behind (a cache, a static, a paste
// offset) changes what undo gives back in the next.
TEST(UndoWalk, LongWalksInOneProcessGiveEveryDocumentBack) {
	for (const auto seed : { 42u, 43u }) {
		const auto failure = Replay(MakeSteps(seed, 2000), true);
		EXPECT_FALSE(failure)
			<< "seed " << seed << ", step " << failure->step << ": " << failure->what;
	}
}

// A walk whose mirror copy kept the mark of a multiple selection after it
// had left it (a drag of two elements undone): a press on its frame then
// dragged the copy alone, away from its source and without an undo step.
TEST(UndoWalk, AnElementOutOfTheSelectionIsNotPartOfAMultipleOne) {
	const auto all = MakeSteps(43, 150);
	auto steps = std::vector<Step>();
	for (const auto at : { 4, 5, 6, 9, 10, 11, 14, 15, 16, 19, 22, 25 }) {
		steps.push_back(all[at]);
	}
	const auto failure = Replay(steps, true);
	EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
}

// A walk kept on one stack: a bound text and bar code chosen together, then
// bound to a book of one column, which takes the bar code off; the undo
// put the bar code back out of the selection with the mark of the multiple
// one it had left.
TEST(UndoWalk, ABarCodeARebindingsUndoPutsBackIsNotPartOfAMultipleSelection) {
	const auto dpi = WalkDpi;
	const auto restore = gsl::finally([&] { WalkDpi = dpi; });
	WalkDpi = 203;
	const auto all = MakeSteps(616, 420, Mix::OneStack);
	auto steps = std::vector<Step>();
	for (const auto at : { 46, 171, 211, 221, 222, 223, 279 }) {
		steps.push_back(all[at]);
	}
	const auto failure = Replay(steps, true);
	EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
}

// A walk kept on one stack: a bound text mirrored, then aligned to the
// label, its copy made again for a new label size: the copy took its
// source's alignment to the label, which redo gave back as it was.
TEST(UndoWalk, AMirrorCopyMadeAgainHasNoAlignmentToTheLabel) {
	const auto dpi = WalkDpi;
	const auto restore = gsl::finally([&] { WalkDpi = dpi; });
	WalkDpi = 300;
	const auto all = MakeSteps(797, 420, Mix::OneStack);
	auto steps = std::vector<Step>();
	for (const auto at : { 5, 8, 11, 334, 340, 341, 349, 353, 355, 364, 365, 367, 371, 372, 374 }) {
		steps.push_back(all[at]);
	}
	const auto failure = Replay(steps, true);
	EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
}

// A walk kept on one stack: a cell's text typed into with the editor left
// open after an undo and a move, then everything selected from the tool
// bar, whose button takes the editor's focus: the cell's edit is a step
// of its own, which undo gives back.
TEST(UndoWalk, ACellTypedIntoBeforeASelectAllIsAStepOfItsOwn) {
	const auto dpi = WalkDpi;
	const auto restore = gsl::finally([&] { WalkDpi = dpi; });
	WalkDpi = 300;
	const auto all = MakeSteps(1025, 379, Mix::OneStack);
	auto steps = std::vector<Step>();
	for (const auto at : { 26, 173, 178, 181, 184, 185 }) {
		steps.push_back(all[at]);
	}
	const auto failure = Replay(steps, true);
	EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
}

// A wide walk at 300 dots per inch after which a serial number's copy,
// dragged, left its source 0.07 off: after a font edit the two measured
// their text a fraction apart, and the drag placed them by their texts'
// centres where every other placing uses their corners.
TEST(UndoWalk, ADraggedCopyOfATextMeasuredApartKeepsItsSource) {
	const auto dpi = WalkDpi;
	const auto restore = gsl::finally([&] { WalkDpi = dpi; });
	WalkDpi = 300;
	const auto all = MakeSteps(3, 815, true);
	auto steps = std::vector<Step>();
	for (const auto at : {
		4, 5, 6, 8, 14, 33, 64, 68, 69, 81, 93, 100, 168, 172, 173, 175,
		176, 178, 179, 180, 181, 182, 185, 212, 214, 219, 220, 221, 223, 229, 232, 244,
		249, 250, 273, 274, 277, 278, 279, 280, 281, 291, 329, 330, 344, 345, 348, 349,
		365, 366, 369, 370, 375, 376, 377, 378, 388, 389, 394, 395, 396, 397, 404, 405,
		430, 431, 434, 435, 436, 437, 438, 439, 440, 441, 442, 443, 458, 459, 464, 465,
		466, 467, 480, 481, 482, 483, 484, 485, 486, 487, 499, 504, 505, 506, 522, 523,
		526, 583, 584, 585, 588, 593, 594, 600, 603, 604, 605, 606, 607, 608, 609, 610,
		611, 612, 615, 616, 619, 620, 621, 622, 625, 626, 788, 789, 790, 791, 792, 793,
		794, 795, 796, 797, 813, 814,
	}) {
		steps.push_back(all[at]);
	}
	const auto failure = Replay(steps, true);
	EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
}

// Long walks of the editor's own steps, one for a printer of 300 dots per
// inch and one for 203.
TEST(UndoWalk, LongWalksOfTheEditorsOwnStepsGiveEveryDocumentBack) {
	WalkSeeds(7, 2, 2000, Mix::Wide);
}

// A width stepped in the position bar, whose field keeps the focus, then
// Select All from the tool bar: the bar shows the box of the selection and
// disables its size fields, and that was once taken for a width typed
// for every element.
TEST(UndoWalk, ASelectionChangedUnderAFocusedFieldEditsNothing) {
	const std::vector<Step> walks[] = {
		{
			Step{ Act::Add, 2, 100, 100 },
			Step{ Act::Add, 4, 300, 60 },
			Step{ Act::Select, 0, 1 },
			Step{ Act::BarSize, 0, 1, 2 },
			Step{ Act::Tool, 6 },
		},
	};
	for (const auto &steps : walks) {
		const auto failure = Replay(steps, true);
		EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
	}
}

// Walks whose fixed-width flags once depended on the way the stack was
// walked: a text's width dragged and undone, a mirrored bar code whose width
// edit (a command for the copy, then one for the source) is undone and
// redone in parts, and a bar code's top edge dragged, which leaves its
// width free also once redone.
TEST(UndoWalk, WidthEditsGiveTheirFixedWidthFlagsBack) {
	const auto text = Step{ Act::Add, 0, 100, 100 };
	const auto code = Step{ Act::Add, 3, 100, 100 };
	const auto width = Step{ Act::Resize, 0, 50 };
	const auto mirror = Step{ Act::Mirror };
	const auto undo = Step{ Act::Undo };
	const auto redo = Step{ Act::Redo };
	const auto move = Step{ Act::Move, 0, 40 };
	// From the middle of the top edge, 10 up; of the left edge, 20 in.
	const auto top = Step{ Act::Drag, 0, 1, 20 * 61 + 30 };
	const auto left = Step{ Act::Drag, 0, 3, 30 * 61 + 50 };
	const auto select = Step{ Act::Select, 0, 1 };
	const std::vector<Step> walks[] = {
		{ text, select, left, undo, redo, undo },
		{ code, mirror, width, undo, undo, redo },
		{ code, mirror, width, undo, move },
		{ code, top, undo, redo },
	};
	for (const auto &steps : walks) {
		const auto failure = Replay(steps, true);
		EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
	}
}

// A bound text aligned to the label's bottom keeps its place when the
// label's size changes (no step), so it stands off the new label's bottom
// with its alignment kept. An alignment done then, undone, gave it back at
// the new label's bottom, and one along the other axis, redone, moved it
// there too: each step gives back where the element stood.
TEST(UndoWalk, AnAlignmentAfterALabelSizeGivesTheBoundElementItsPlaceBack) {
	const auto bind = Step{ Act::Bind };
	// The bound text, first of the two bound elements by kind.
	const auto text = Step{ Act::Select, 0, 1 };
	const auto bottom = Step{ Act::AlignPopup, 5, 1 };
	const auto label = Step{ Act::LabelSize, 1 };
	const auto centre = Step{ Act::AlignPopup, 4, 1 };
	const auto left = Step{ Act::AlignPopup, 0, 1 };
	const auto undo = Step{ Act::Undo };
	const auto redo = Step{ Act::Redo };
	const std::vector<Step> walks[] = {
		{ bind, text, bottom, label, text, centre, undo },
		{ bind, text, bottom, label, text, left, undo, redo },
	};
	for (const auto &steps : walks) {
		const auto failure = Replay(steps, true);
		EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
	}
}

// A full walk cut to the steps that showed a fault: its seed, its length
// and the steps kept.
struct CutWalk {
	unsigned seed = 0;
	int length = 0;
	std::vector<int> steps;
};

// Replays each cut walk as the full walk runs its seed.
template <std::size_t Size>
void ReplayCutWalks(const CutWalk (&walks)[Size], Mix mix = Mix::Full) {
	const auto dpi = WalkDpi;
	const auto restore = gsl::finally([&] { WalkDpi = dpi; });
	for (const auto &walk : walks) {
		SCOPED_TRACE(walk.seed);
		// The printer the seed's own walk has.
		const auto wide = (mix != Mix::First) && (mix != Mix::FirstPanel);
		WalkDpi = (wide && walk.seed % 2) ? 300 : 203;
		const auto all = MakeSteps(walk.seed, walk.length, mix);
		auto steps = std::vector<Step>();
		for (const auto at : walk.steps) {
			steps.push_back(all[at]);
		}
		const auto failure = Replay(steps, true);
		EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
	}
}

// Full walks that once failed, cut to the steps that showed it: an
// alignment of a bound element redone after a new label size aligned it
// to the new label (undo and redo then left another document); an
// alignment of locked elements, which moves nothing and records no step,
// still gave them the anchor; a mirror copy dragged lost its alignment
// for good, its source kept one it no longer stood at; a press that moved
// nothing cleared the alignments with no step to give them back, and so
// did one that found the flags of an earlier handle drag.
TEST(UndoWalk, BoundAlignmentsComeBackAfterALabelSizeAndADraggedCopy) {
	const CutWalk walks[] = {
		{ 2, 250, { 1, 2, 22, 40, 41 } },
		// A press that moved nothing (the drag's step is not recorded)
		// left a bound text without its alignment.
		{ 2, 250, { 1, 2, 4, 106, 107, 108, 110, 114, 115, 116, 196 } },
		{ 10, 250, { 194, 222, 233, 243 } },
		{ 23, 250, { 59, 60, 72, 73 } },
		{ 24, 250, { 9, 11, 22, 29, 130 } },
		{ 28, 250, { 125, 127, 193, 198 } },
		{ 3, 1000, { 0, 163, 168, 185, 186, 197, 202 } },
		{ 19, 250, { 6, 9, 10, 11, 12, 20, 25, 40, 41, 42, 47, 63, 80 } },
		// A handle drag of a bound bar code left its press's alignments
		// behind; a later press elsewhere gave them back over the bottom
		// alignment set since, with no step.
		{ 11, 1000, { 189, 202, 467, 471, 628, 642, 643, 653 } },
	};
	ReplayCutWalks(walks);
}

// Full walks that once failed, cut to the steps that showed it: a height
// typed for a bound text with its mirror copy (after the pair was deleted
// and brought back) left the copy 9 units off its source, and so did its
// undo; a handle of a turned bound text dragged while its copy follows;
// a copy brought back by the undo of a removal of the copies; a font edit
// redone.
TEST(UndoWalk, ABoundElementsMirrorCopyStaysOnItsSourceThroughSizes) {
	const CutWalk walks[] = {
		{ 3, 1000, { 0, 113, 988, 996, 997 } },
		{ 24, 250, { 9, 20, 21, 141, 142, 144, 148, 151, 197 } },
		{ 3, 1000, { 875, 876, 893, 894, 915 } },
		// Aligned after the mirroring (the copy keeps no alignment), the
		// copies removed and the removal undone: the copy made anew took
		// its source's alignment.
		{ 11, 1000, { 189, 474, 628, 638, 639 } },
		// A letter spacing redone for a bound text after a new label size
		// (the pair out of the scene then): the copy took its source's
		// frame and added the tab's room to it.
		{ 25, 1000, { 4, 5, 6, 23, 344, 384 } },
	};
	ReplayCutWalks(walks);
}

// Full walks that once failed, cut to the steps that showed it: a free
// text breaks its lines at the label's width, and a new label size is no
// step, so an undo or redo that laid the text out again (of typed text, of
// a turn, of a mirror copy made again) broke it for the new label instead
// of giving back the lines it had.
TEST(UndoWalk, TextsKeepTheirLinesThroughStepsAfterALabelSize) {
	const CutWalk walks[] = {
		{ 20, 250, { 2, 3, 11, 13, 14, 15 } },
		{ 20, 250, { 2, 3, 11, 80, 87, 88, 92, 94 } },
		{ 28, 250, { 138, 140, 141, 193 } },
	};
	ReplayCutWalks(walks);
}

// A full walk that once failed, cut to the steps that showed it: of two
// RFID elements (the second placed where no limit is checked) only one
// followed a new label size, and undoing the second's placement left the
// first at the old label's size.
TEST(UndoWalk, EveryRfidElementFollowsANewLabelSize) {
	const CutWalk walks[] = {
		{ 29, 1000, { 701, 737, 988 } },
	};
	ReplayCutWalks(walks);
}

// A full walk that once failed, cut to the steps that showed it: bar
// codes mirrored, pasted and cut among bound elements, whose cut and paste
// were undone, left a mirror copy without its source.
TEST(UndoWalk, AnUndoneCutAndPasteLeaveNoCopyWithoutItsSource) {
	const CutWalk walks[] = {
		{ 111, 250, {
			3, 23, 27, 28, 29, 30, 31, 32, 33, 37, 40, 41, 42, 47, 48, 55,
			147, 148, 149, 150, 152, 153, 177, 178, 179, 181, 189, 190, 191, 192, 196, 197,
			218, 219, 223, 225, 238, 245, 246, 247,
		} },
	};
	ReplayCutWalks(walks);
}

// A full walk that once crashed, cut to the steps that showed it: a table
// cut with a cell's editor open, the stack undone far below an earlier cut
// of it. The editor, closed by the removal, recorded its step then; that
// discarded the undone cut holding the table, which freed the table while
// it was being taken out.
TEST(UndoWalk, ATableCutWithItsCellEditorOpenIsNotFreed) {
	const CutWalk walks[] = {
		{ 186, 1000, {
			193, 341, 349, 356, 357, 358, 360, 368, 590, 591, 593, 594, 595, 599, 600, 601,
			608, 609, 616, 617, 619, 674, 676, 679, 681, 682, 683, 684, 687, 688, 689, 690,
			691, 697, 699, 700, 701, 702, 703, 704, 705, 706, 707, 709, 710, 715, 717, 722,
			725, 727, 734, 746, 748, 749, 751, 754, 757, 761, 762, 763, 765, 766, 770, 772,
			773,
		} },
	};
	ReplayCutWalks(walks);
}

// Full walks that once failed, cut to the steps that showed it: a handle
// drag of a mirrored two-dimensional code gave the copy the frame its
// source's symbol settled on, not the one the source was asked to fit,
// which undo and redo then gave it.
TEST(UndoWalk, AMirroredCodesCopyKeepsTheFrameItsSourceWasAsked) {
	const CutWalk walks[] = {
		{ 147, 1000, { 1, 3, 5, 17 } },
		{ 105, 1000, { 275, 490, 505, 572 } },
		// At the fewest dots a module the symbol is larger than asked.
		{ 120, 1000, { 137, 139, 140, 153, 156 } },
		{ 5, 1000, { 115, 131, 408, 517, 519, 539, 540, 541 } },
		{ 56, 1000, { 11, 12, 18, 35, 37, 49, 52, 54, 55, 57, 59, 709, 712, 719 } },
	};
	ReplayCutWalks(walks);
}

// A full walk that once failed, cut to the steps that showed it: an end of
// a mirrored line dragged so far that the line turned half a turn turned
// the copy to 360 degrees, where undo and redo turn it to 0.
TEST(UndoWalk, ALineTurnedByItsEndTurnsItsCopyWithinAFullTurn) {
	const CutWalk walks[] = {
		{ 12, 1000, { 2, 5, 15, 16, 19, 480, 481, 506 } },
	};
	ReplayCutWalks(walks);
}

// A mirror copy deleted alone (selected with a locked element, which
// stays), its source mirrored again, then both undone: the undone
// mirroring left the source without its mirror id while the deletion held
// the new copy, so undoing the deletion brought back a copy without its
// source. A bound text's copy came back with its source's alignment
// instead of its own.
TEST(UndoWalk, AMirrorCopyDeletedAloneComesBackWithItsSource) {
	const auto time = Step{ Act::Add, 1, 239, 124 };
	const auto paste = Step{ Act::CopyPaste };
	const auto lock = Step{ Act::Lock };
	const auto mirror = Step{ Act::Mirror };
	const auto remove = Step{ Act::Delete };
	const auto undo = Step{ Act::Undo };
	const auto bind = Step{ Act::Bind };
	const auto bottom = Step{ Act::AlignPopup, 5, 1 };
	const auto select = [](int element) { return Step{ Act::Select, element, 1 }; };
	// The first element, then the second with it.
	const auto both = [](int first, int second) {
		return Step{ Act::Select, first, 0, second };
	};
	const std::vector<Step> walks[] = {
		// A time, a locked one pasted beside it; the copy is the third.
		{
			time, paste, lock, select(0), mirror, both(2, 1), remove,
			select(0), mirror, undo, undo,
		},
		// The bound text, its copy and the locked bound bar code.
		{
			bind, select(0), mirror, select(0), bottom, select(2), lock,
			both(1, 2), remove, select(0), mirror, undo, undo,
		},
	};
	for (const auto &steps : walks) {
		const auto failure = Replay(steps, true);
		EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
	}
}

// Full walks that once failed, cut to the steps that showed it: an
// alignment done again after a new label size, also once a far undo and
// redo came back to the first, moves the elements and merges into the
// alignment of the same kind on top, as moves do; its undo and redo give
// back the merged step's documents.
TEST(UndoWalk, AnAlignmentDoneAgainAfterALabelSizeMergesIntoTheFirst) {
	const CutWalk walks[] = {
		{ 474, 1000, { 102, 140, 146, 148, 252, 276, 279 } },
		{ 797, 1000, { 312, 316, 409, 592, 593 } },
	};
	ReplayCutWalks(walks);
}

// A full walk that once failed, cut to the steps that showed it: a press
// on the corner of a shape selected with a table, off both contents,
// turned the shape's part of the multiple selection off; the shape took
// the press on its handle and resized itself, and the release recorded
// the table, the first element selected, which had not changed.
TEST(UndoWalk, AHandleDragOfAnElementSelectedWithATableIsRecorded) {
	const CutWalk walks[] = {
		{ 63, 1000, { 315, 317, 700, 701, 797, 798 } },
	};
	ReplayCutWalks(walks);
}

// A full walk that once failed, cut to the steps that showed it: a press
// on the frame of a serial number's mirror copy, selected with its source
// and a code, went to the RFID element's content below: the copy stayed
// selected alone but kept the mark of the multiple selection until the
// view's follow-up, so the drag moved it without its source and without
// an undo step.
TEST(UndoWalk, ACopyLeftAloneByAPressMovesWithItsSource) {
	const CutWalk walks[] = {
		{ 21, 1000, {
			212, 347, 352, 388, 392, 418, 420, 421, 425, 427, 436, 478, 482, 483, 782, 783,
			785, 800, 801, 802, 803,
		} },
	};
	ReplayCutWalks(walks);
}

// A full walk that once failed, cut to the steps that showed it: a turned
// bar code resized by a handle was given back a height of
// 74.99999999999997 read off its box in the scene, and its bars took one
// unit less than before the drag.
TEST(UndoWalk, AHandleDragOfATurnedCodeGivesItsHeightBack) {
	const CutWalk walks[] = {
		{ 112, 1000, { 439, 521, 538, 540, 542 } },
	};
	ReplayCutWalks(walks);
}

// A full walk that once failed, cut to the steps that showed it: a bar
// code asked a width below its minimum settles wider; its mirror copy,
// given its source's frame after a width step was undone, took the
// settled width as the one asked.
TEST(UndoWalk, ABarCodesCopyKeepsTheWidthItsSourceWasAsked) {
	const CutWalk walks[] = {
		{ 182, 1000, {
			168, 215, 313, 316, 324, 328, 594, 596, 598, 600, 601, 602, 609, 613, 614, 616,
			617, 624, 625, 631,
		} },
	};
	ReplayCutWalks(walks);
}

// A full walk that once failed, cut to the steps that showed it: a group
// move pressed on the selection's frame, off every element, let the scene
// clear its list of selected elements while the dragged ones refused to
// be deselected; a later press saw no selection, and a pasted text's
// mirror copy, still marked, moved alone without an undo step.
TEST(UndoWalk, AGroupMoveFromTheSelectionsFrameKeepsTheSelection) {
	const CutWalk walks[] = {
		{ 64, 1000, { 246, 247, 248, 273, 275, 280, 285, 287, 292 } },
	};
	ReplayCutWalks(walks);
}

// A full walk that once failed, cut to the steps that showed it: a bound
// text fits its tab by the outline it had before, so the rectangle a
// handle drag gave back on undo put the tab inside the text once and
// above it the other time: undo raised the text's top by the tab's room.
TEST(UndoWalk, AHandleDragOfABoundTextGivesItsTabBack) {
	const CutWalk walks[] = {
		{ 69, 1000, { 13, 58, 60, 134 } },
	};
	ReplayCutWalks(walks);
}

// Full walks that once failed, cut to the steps that showed it: an
// alignment of several elements clears the label alignments of the bound
// ones among them, and undo left them cleared: a bound text centred on
// the label, a bar code aligned to the selection.
TEST(UndoWalk, AGroupAlignmentGivesTheBoundElementsTheirAlignmentsBack) {
	const CutWalk walks[] = {
		{ 99, 1000, { 48, 196, 274, 279, 352 } },
		{ 73, 1000, { 117, 119, 151, 156, 157, 166 } },
		{ 249, 1000, { 19, 21, 23, 30, 52, 121, 142 } },
	};
	ReplayCutWalks(walks);
}

// A full walk that once failed, cut to the steps that showed it: the view
// gives a press to the items under the pointer's pixel, and a turned mirror
// copy whose corner lay inside it took the press that the scene, testing
// the point alone, gave to the bar code below: the copy, still marked as
// part of the selection it had left, moved alone without an undo step.
TEST(UndoWalk, APressOnACopysCornerMovesItWithItsSource) {
	const CutWalk walks[] = {
		{ 202, 1000, { 401, 416, 482, 485, 490, 493, 502 } },
	};
	ReplayCutWalks(walks);
}

// A full walk that once failed, cut to the steps that showed it: a mirror
// copy dragged in a selection holding a locked element moved the
// selection's movable elements and itself the way of the pointer, off its
// source, where a press on any other element of it moves nothing.
TEST(UndoWalk, ACopyDraggedInALockedSelectionMovesNothing) {
	const CutWalk walks[] = {
		{ 52, 1000, { 52, 327, 450, 466, 498, 501, 504, 512, 513, 520, 533, 534 } },
	};
	ReplayCutWalks(walks);
}

// A full walk that once failed, cut to the steps that showed it: a line
// turned over by a drag of its end was turned back about the centre of
// the dragged segment, and undo left it a unit off its place.
TEST(UndoWalk, AnEndDragOfALineGivesItsPlaceBack) {
	const CutWalk walks[] = {
		{ 368, 1000, { 4, 18, 133, 138, 148, 173, 175, 177, 179, 180, 181, 210, 218, 220, 224 } },
	};
	ReplayCutWalks(walks);
}

// A full walk that once failed, cut to the steps that showed it: a press
// on a handle of a pasted shape, over the hollow of its frame, started a
// resize of it while the shape below it rose through the hollow and took
// the press: that one moved without an undo step.
TEST(UndoWalk, APressOnAHandleOverAHollowResizesItsOwnShape) {
	const CutWalk walks[] = {
		{ 473, 1000, { 0, 6, 324, 328, 346, 347, 348, 352 } },
	};
	ReplayCutWalks(walks);
}

// A full walk that once failed, cut to the steps that showed it: a press
// on a mirror copy outside the selection selected it alone, but it kept
// the mark of the multiple selection it had been part of until the view's
// follow-up, and the drag moved it without its source.
TEST(UndoWalk, ACopySelectedAloneByAPressMovesWithItsSource) {
	const CutWalk walks[] = {
		{ 378, 1000, {
			623, 624, 625, 629, 630, 631, 635, 636, 637, 638, 639, 640, 644, 645, 646, 653, 654,
			655, 656, 657, 658, 659, 660, 661, 662, 663, 664, 665, 666, 667, 686, 687, 688, 689,
			690, 691, 692, 693, 694, 695, 696, 697, 732, 733, 734, 735, 736, 737, 738, 739, 740,
			759, 760, 761, 780, 781, 782, 783, 784, 785, 786, 787, 788, 789, 790, 791, 795, 796,
			797, 798, 799, 800,
		} },
	};
	ReplayCutWalks(walks);
}

// A full walk that once failed, cut to the steps that showed it: typed
// text redone after a new label size took its rectangle as a user's
// resize, which fixed its width, or, kept free, laid it out again for the
// new label on one line.
TEST(UndoWalk, TypedTextRedoneAfterALabelSizeKeepsItsFreeWidth) {
	const CutWalk walks[] = {
		{ 619, 1000, { 929, 933, 962, 963 } },
		{ 492, 1000, { 763, 823, 859, 863, 889, 989, 991 } },
	};
	ReplayCutWalks(walks);
}

// A full walk that once failed, cut to the steps that showed it: a drag
// of a text's left edge, redone, put the text where the drag had left it
// but with its own rectangle starting at another corner, and text typed
// after the drag, redone, gave back the rectangle it had recorded: the
// text stood off its place by the width the drag took.
TEST(UndoWalk, TextTypedAfterAnEdgeDragIsRedoneInPlace) {
	const CutWalk walks[] = {
		{ 448, 1000, { 799, 808, 942, 944, 947, 971, 983 } },
	};
	ReplayCutWalks(walks);
}



// The user's walks cut to the steps that showed a fault once.
const auto kReopen = Step{ Act::SaveReopen };

// A document saved and opened again is the one saved: a bound text kept
// the width shown, its lines' measure rounded up to the unit, where the
// reader took the measure itself (283 came back 282.52); a date laid out
// for a label made narrower after it broke its line for that label when
// opened; a text of one short line came back below the least height the
// editor gives it; a locked RFID element came back unlocked, and one an
// arrow key had moved off the label came back on it.
TEST(UndoWalk, ASavedDocumentReopensAsItWasSaved) {
	const std::vector<Step> walks[] = {
		{ Step{ Act::Bind }, kReopen },
		{ Step{ Act::Add, 1, 324, 237 }, Step{ Act::LabelSize, 1 }, kReopen },
		// A text of one short line came back below its least height.
		{
			Step{ Act::Add, 0, 294, 240 },
			Step{ Act::Add, 3, 176, 203 },
			Step{ Act::TextEdit, 0, 4, 0 },
			kReopen,
		},
		// A locked RFID element came back unlocked.
		{ Step{ Act::Add, 10, 140, 45 }, Step{ Act::Lock }, kReopen },
		// A bound text aligned to the label's left, then moved by the
		// position bar, was aligned again when opened.
		{
			Step{ Act::Bind },
			Step{ Act::Select, 0, 1 },
			Step{ Act::AlignPopup, 0, 1 },
			Step{ Act::BarMove, 0, 15, 0 },
			kReopen,
		},
		// A copy of it pasted beside it kept the alignment and was
		// aligned when opened.
		{
			Step{ Act::Bind },
			Step{ Act::Select, 0, 1 },
			Step{ Act::AlignPopup, 0, 1 },
			Step{ Act::CopyPaste },
			kReopen,
		},
		// An arrow key moved an RFID element off the label it spans,
		// which it spans again once opened.
		{ Step{ Act::Add, 10, 38, 2 }, Step{ Act::Nudge, 0 }, kReopen },
		// A serial number placed from the palette came back editable in
		// place, its number other than the one it showed.
		{ Step{ Act::Place, 7 }, kReopen },
		// An address block's typed height came back as its text's.
		{ Step{ Act::Place, 6 }, Step{ Act::KindSize, 6, 2 * 72 + 1, 0 }, kReopen },
	};
	for (const auto &steps : walks) {
		const auto failure = Replay(steps, true);
		EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
	}
}

// A text bound before its spreadsheet was removed is saved without its
// column: it kept column 0 and came back with none.
TEST(UndoWalk, ATextUnboundByTheSpreadsheetsRemovalReopensAsSaved) {
	const auto failure = Replay({ Step{ Act::Bind }, Step{ Act::RemoveBook }, kReopen }, true);
	EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
}

// An undo with a text's editor open ends the edit first, as a click
// elsewhere does: a placeholder emptied in place shows again. It stayed
// empty, with no step to give the placeholder back.
TEST(UndoWalk, AnUndoWithAnEmptiedTextsEditorOpenGivesThePlaceholderBack) {
	const auto text = Step{ Act::Add, 0, 328, 228 };
	const auto down = Step{ Act::Move, 1, 6 };
	const auto empty = Step{ Act::TextEdit, 0, 5, 1 };
	const std::vector<Step> walks[] = {
		{ text, down, empty, Step{ Act::Undo } },
		{ text, down, empty, Step{ Act::Tool, 1 }, Step{ Act::Undo } },
	};
	for (const auto &steps : walks) {
		const auto failure = Replay(steps, true);
		EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
	}
}

// An edit in place that ends with the text it began with changes
// nothing and records nothing: once the label was made narrower, the end
// of the edit laid the text out again for the new label. A placeholder
// typed as it reads becomes the user's text, which is a step; one emptied
// shows again as it stood.
TEST(UndoWalk, AnEditInPlaceEndingWithTheSameTextChangesNothing) {
	const auto text = Step{ Act::Add, 0, 40, 60 };
	const auto typed = Step{ Act::TextEdit, 0, 3, 0 };
	const auto same = Step{ Act::TextEdit, 0, 6, 0 };
	const std::vector<Step> walks[] = {
		{ text, typed, Step{ Act::LabelSize, 3 }, same },
		{ text, typed, Step{ Act::LabelSize, 3 }, Step{ Act::TextEdit, 0, 6, 1 }, Step{ Act::Undo } },
		{ text, same, Step{ Act::Undo }, Step{ Act::Redo } },
		// A placeholder emptied, then the edit ended by a click.
		{ text, Step{ Act::LabelSize, 1 }, Step{ Act::TextEdit, 0, 5, 0 } },
	};
	for (const auto &steps : walks) {
		const auto failure = Replay(steps, true);
		EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
	}
	// A mirrored text, turned: its copy was laid out again too.
	const CutWalk cut[] = {
		{ 19, 1000, {
			208, 318, 327, 336, 337, 338, 366, 371, 372, 373, 374, 377, 389, 391, 395, 398,
			399, 404, 415, 428, 514, 611, 612, 614,
		} },
	};
	ReplayCutWalks(cut, Mix::User);
}

// A text emptied in place shows the placeholder, and its step gives back
// the placeholder's size: the step recorded the empty text's, which a
// redo gave the placeholder.
TEST(UndoWalk, ATextEmptiedInPlaceIsRedoneWithThePlaceholdersSize) {
	const auto text = Step{ Act::Add, 0, 362, 8 };
	const auto typed = Step{ Act::TextEdit, 0, 3, 0 };
	const auto empty = Step{ Act::TextEdit, 0, 5, 0 };
	const std::vector<Step> walks[] = {
		{ text, typed, empty },
		{ text, Step{ Act::TextEdit, 0, 3, 1 }, Step{ Act::TextEdit, 0, 5, 1 } },
		{ text, typed, empty, Step{ Act::Undo }, Step{ Act::Redo } },
	};
	for (const auto &steps : walks) {
		const auto failure = Replay(steps, true);
		EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
	}
}

// A text of a fixed width narrower than the placeholder's words, mirrored,
// emptied in place: the placeholder breaks into many lines, and its redo
// gave it the height its document measured, not the one the edit kept.
TEST(UndoWalk, ANarrowTextEmptiedInPlaceIsRedoneAtItsHeight) {
	const std::vector<Step> steps = {
		Step{ Act::Add, 0, 334962, 25311 },
		Step{ Act::Mirror },
		Step{ Act::Undo },
		Step{ Act::TextEdit, 168586, 442789, 529784 },
		Step{ Act::Select, 695540, 772757, 529596 },
		Step{ Act::Drag, 482147, 857946, 370926 },
		Step{ Act::Mirror },
		Step{ Act::TextEdit, 562028, 9357, 217610 },
		Step{ Act::Undo },
		Step{ Act::Redo },
	};
	const auto failure = Replay(steps, true);
	EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
}

// A user's walk cut to the steps that showed it once: a bound text's
// mirror copy, aligned apart from its source, came back from its file
// with its source's label alignment.
TEST(UndoWalk, AMirrorCopyReopensWithItsOwnAlignment) {
	const CutWalk walks[] = {
		{ 2, 1000, { 721, 749, 752, 753, 789, 791 } },
	};
	ReplayCutWalks(walks, Mix::User);
}

namespace {

// The printer the walk lays out for, told to the editor.
void SetWalkDpi(int dpi) {
	WalkDpi = dpi;
	Graphics::NotifyLabelPrinterDpiChanged();
}

// Gives the walk's printer back at the end of a test.
[[nodiscard]] auto KeepWalkDpi() {
	return gsl::finally([dpi = WalkDpi] { SetWalkDpi(dpi); });
}

// One step of a walk, which must hold.
void ExpectStep(Walk &walk, Step step) {
	const auto fault = walk.run(step);
	EXPECT_FALSE(fault) << Describe(step) << ": " << *fault;
}

} // namespace

// A code turned for one printer, then the printer switched back: undo
// gives back the code as it stood for that printer before the turn, at
// the size it was asked.
TEST(UndoWalk, ACodeTurnedForAnotherPrinterComesBackAtItsAskedSize) {
	const auto restore = KeepWalkDpi();
	for (const auto kind : { 2, 3 }) {
		SCOPED_TRACE(kind);
		for (const auto first : { 203, 300 }) {
			SCOPED_TRACE(first);
			SetWalkDpi(first);
			auto walk = Walk();
			const auto run = [&](Step step) { ExpectStep(walk, step); };
			run(Step{ Act::Add, kind, 100, 60 });
			const auto unturned = Snapshot(walk.scene());
			run(Step{ Act::Printer });
			run(Step{ Act::Rotate, 0 });
			run(Step{ Act::Printer });
			run(Step{ Act::Undo });
			const auto now = Snapshot(walk.scene());
			EXPECT_TRUE(Same(unturned, now)) << Difference(unturned, now);
		}
	}
}

// A code copied at one printer and pasted at the other keeps the printer
// its frame was asked at; an alignment's undo gives it back at that size,
// not fitted to its frame at the printer of the paste.
TEST(UndoWalk, APastedCodeKeepsThePrinterItWasAskedAtThroughAnUndo) {
	const auto restore = KeepWalkDpi();
	// Paste and left alignment from the tool bar; the popup's left
	// alignment to the label.
	const auto paste = Step{ Act::Tool, 19 };
	const Step aligns[] = {
		Step{ Act::Tool, 7 },
		Step{ Act::AlignPopup, 0, 1 },
		Step{ Act::Align, 1 },
	};
	for (const auto first : { 203, 300 }) {
		for (const auto &align : aligns) {
			SCOPED_TRACE(::testing::Message() << first << " dpi, " << Describe(align));
			SetWalkDpi(first);
			auto walk = Walk();
			const auto run = [&](Step step) { ExpectStep(walk, step); };
			run(Step{ Act::Add, 2, 100, 60 });
			run(Step{ Act::Copy });
			run(Step{ Act::Printer });
			run(paste);
			const auto pasted = Snapshot(walk.scene());
			run(align);
			run(Step{ Act::Undo });
			const auto now = Snapshot(walk.scene());
			EXPECT_TRUE(Same(pasted, now)) << Difference(pasted, now);
		}
	}
}

// A mirrored code cut at one printer and pasted at the other keeps that
// printer in both halves: at its own printer, a new label size makes the
// copy again, and switching back gives the copy its source's size.
TEST(UndoWalk, APastedMirroredCodesCopyKeepsThePrinterThroughANewLabelSize) {
	const auto restore = KeepWalkDpi();
	for (const auto first : { 203, 300 }) {
		SCOPED_TRACE(first);
		SetWalkDpi(first);
		const auto failure = Replay({
			Step{ Act::Add, 2, 100, 60 },
			Step{ Act::Mirror },
			Step{ Act::Cut },
			Step{ Act::Printer },
			Step{ Act::Tool, 19 },
			Step{ Act::Printer },
			Step{ Act::LabelSize, 1 },
			Step{ Act::Printer },
		}, true);
		EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
	}
}

// Typing in place ended by an undo or a redo, from the tool bar or the
// keys, with a drag of the text before it: undoing it all gives the text
// back where it stood.
TEST(UndoWalk, TypingEndedByAnUndoOrRedoGivesTheTextBackInPlace) {
	const auto text = Step{ Act::Add, 0, 100, 60 };
	// From the middle, 20 right and 10 down.
	const auto drag = Step{ Act::Drag, 0, 4, 40 * 61 + 50 };
	const auto typed = Step{ Act::TextEdit, 0, 1, 1 };
	const auto undo = Step{ Act::Undo };
	const auto toolRedo = Step{ Act::Tool, 1 };
	const auto toolUndo = Step{ Act::Tool, 0 };
	const auto keyUndo = Step{ Act::UndoKey, 0 };
	const auto keyRedo = Step{ Act::UndoKey, 1 };
	const std::vector<Step> walks[] = {
		{ text, drag, typed, toolRedo, undo, undo },
		{ text, drag, undo, typed, toolRedo, undo, undo },
		{ text, drag, typed, toolUndo, undo },
		{ text, drag, undo, Step{ Act::Redo }, typed, toolRedo, undo, undo },
		{ text, drag, typed, keyUndo, undo, undo },
		{ text, drag, typed, keyUndo, keyUndo, undo, undo },
		{ text, drag, undo, typed, keyRedo, undo, undo },
		{ text, typed, keyUndo, drag, undo, undo },
	};
	for (const auto &steps : walks) {
		const auto failure = Replay(steps, true);
		EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
	}
}

// A user's walk cut to the steps that showed it once: a table cut with a
// cell's editor open, whose editor then closed as another tab took the
// focus: the editor's frame, still a child of the table out of the
// label, went later, and undoing the cut put the table back with it.
TEST(UndoWalk, ATableCutWithItsEditorOpenComesBackWithoutItsEditor) {
	const CutWalk walks[] = {
		{ 21, 1000, { 363, 378, 386, 387, 392, 528, 554, 577, 579, 649 } },
	};
	ReplayCutWalks(walks, Mix::User);
}

// A turned code aligned to the label, then settled to the other printer's
// dots: it grows about its turning point, which moves its content, and
// undoing the alignment put the content back at the left edge it had at
// the first printer's size, not where the element's place before the edit
// now puts it.
TEST(UndoWalk, ATurnedCodeSettledToAnotherPrinterUndoesItsAlignmentInPlace) {
	const auto restore = KeepWalkDpi();
	// A quarter and a half turn: both grow to the left.
	for (const auto turns : { 1, 2 }) {
		SCOPED_TRACE(turns);
		for (const auto first : { 203, 300 }) {
			SCOPED_TRACE(first);
			SetWalkDpi(first);
			auto walk = Walk();
			auto steps = std::vector<Step>{ Step{ Act::Add, 2, 100, 60 } };
			steps.insert(steps.end(), turns, Step{ Act::Rotate, 0 });
			for (const auto step : {
				Step{ Act::Align, 0 },
				Step{ Act::Undo },
				Step{ Act::Printer },
				Step{ Act::Undo },
				Step{ Act::Redo },
				Step{ Act::Redo },
				Step{ Act::Undo },
				Step{ Act::Undo },
				Step{ Act::Redo },
			}) {
				steps.push_back(step);
			}
			for (const auto &step : steps) {
				const auto fault = walk.run(step);
				EXPECT_FALSE(fault) << Describe(step) << ": " << *fault;
			}
		}
	}
}

// A full walk cut to the steps that showed it: a table moved on the
// position bar, a cell typed into with its editor left open, then the
// table moved again on the bar: the second move merged into the first,
// before the cell's step, and undoing the cell's edit left the table where
// the second move put it, a document that never stood there.
TEST(UndoWalk, AMoveTypedWhileACellIsEditedIsAStepAfterTheCells) {
	const CutWalk walks[] = {
		{ 100, 3000, { 1786, 1816, 1823, 2991, 2992, 2998 } },
	};
	ReplayCutWalks(walks, Mix::Full);
}

// A full walk cut to the steps that showed it: a source, its mirror copy
// and another element's locked copy selected, then a drag from a copy's
// corner: the source moved and its copy stayed where it was, off its
// source.
TEST(UndoWalk, ASourceDraggedWithTwoCopiesSelectedTakesItsCopyAlong) {
	const CutWalk walks[] = {
		{ 126, 3000, {
			1567, 1568, 1584, 1587, 1588, 1589, 1592, 1593, 1594, 1596, 1600,
			1602, 1605, 1607, 1609, 1610, 1611, 1622, 1636, 1638, 1639, 1641,
			1648, 1653, 1654, 1655, 1657, 1658, 1664, 1669, 1691, 1697, 1699,
			1702, 1705,
		} },
	};
	ReplayCutWalks(walks, Mix::Full);
}

// The user's walk with the side panel cut to the steps that showed it: a
// turned code dragged and aligned to the label's left, then the printer
// switched; the alignment's undo and the turn's redo left the code 8 units
// apart at the same place of the stack.
TEST(UndoWalk, ATurnedCodeKeepsItsPlaceThroughAnAlignmentAfterAPrinterSwitch) {
	const CutWalk walks[] = {
		{ 38, 1000, {
			36, 37, 163, 165, 170, 175, 183, 186, 206, 217, 219, 221, 224, 248,
			249, 302, 303, 306, 307, 308, 323, 324, 326, 328, 347, 348, 350, 351,
			354, 356, 360, 369, 376, 379, 380, 406, 413, 414, 415, 418, 419, 429,
			438, 444, 445, 448, 452, 456, 457, 483, 609, 610, 611, 614, 660, 675,
			677, 678, 684, 687, 691, 692, 693, 694, 695, 696, 697, 698, 699, 700,
			784, 785, 891, 902, 910, 934, 958, 974,
		} },
	};
	ReplayCutWalks(walks, Mix::UserPanel);
}

// Replays the steps for a printer of the resolution given; with a second
// save, every save and reopen saves the reopened document again and wants
// the bytes of the first save.
[[nodiscard]] std::optional<Failure> ReplayAt(
		const std::vector<Step> &steps,
		int dpi,
		bool secondSave) {
	const auto restore = gsl::finally([
			second = std::exchange(WalkSecondSave, secondSave),
			was = std::exchange(WalkDpi, dpi)] {
		WalkSecondSave = second;
		WalkDpi = was;
	});
	return Replay(steps, true);
}

// A bound label bound to another book is one step: the columns that book
// has stay bound and show its cells, those it has not go with their
// elements, and undo and redo give back each book's document. The step
// was left out when no element came or went (the text took the new cell
// with nothing to undo), the redo after a book of fewer columns showed the
// first book's cell, and a column the book has not stayed bound.
TEST(UndoWalk, BindingToAnotherBookIsOneStepThatUndoGivesBack) {
	const auto one = [](int keep) { return Step{ Act::Rebind, keep, 0 }; };
	const auto three = [](int keep) { return Step{ Act::Rebind, keep, 1 }; };
	const auto undo = Step{ Act::Undo };
	const auto redo = Step{ Act::Redo };
	struct Case {
		std::vector<Step> steps;
		int dpi = 203;
	};
	const Case walks[] = {
		{ { Step{ Act::Bind }, one(0), undo, redo } },
		{ { Step{ Act::Bind }, three(0), one(0), undo, redo } },
		{ { Step{ Act::Bind }, one(1), undo, redo } },
		{ { Step{ Act::Bind }, three(1), one(1), undo, undo, redo, redo } },
		{ { Step{ Act::Bind }, Step{ Act::Mirror }, three(0), one(1), kReopen, undo, redo } },
		// Both bound elements selected, the bar code goes with the book of
		// one column: undone, it comes back out of the selection, with no
		// mark of a multiple one.
		{ { Step{ Act::Bind }, Step{ Act::SelectSeveral, 0, 0, 0 }, one(0), undo, redo, undo } },
		{ { Step{ Act::Bind }, Step{ Act::Mirror }, Step{ Act::SelectSeveral, 1, 0, 0 }, one(1),
			undo, redo, undo } },
		{ { Step{ Act::Bind }, Step{ Act::SelectSeveral, 0, 0, 0 }, three(0), one(0),
			Step{ Act::Select, 0, 1 }, undo, undo } },
		// The bar code kept took the new cell and the width it settled on
		// for it; undo gave back the first cell at that width.
		{ { Step{ Act::LabelSize, 1 }, Step{ Act::Add, 5, 376, 63 }, Step{ Act::Bind },
			three(1), undo }, 300 },
	};
	for (const auto &entry : walks) {
		auto trace = std::to_string(entry.dpi) + " dpi: ";
		for (const auto &step : entry.steps) {
			trace += Describe(step) + "; ";
		}
		SCOPED_TRACE(trace);
		const auto failure = ReplayAt(entry.steps, entry.dpi, false);
		EXPECT_FALSE(failure) << (failure ? failure->what : std::string());
	}
}

// The book of one column bound with the label's columns 0 and 1 kept: the
// text shows the new book's cell, the bar code of column 1 goes, the user
// is told which column was not kept, and undo gives back the first book's
// text and the bar code.
TEST(UndoWalk, AColumnTheNewBookHasNotIsDroppedAndNamed) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	auto selection = test::graphics::Binding(2, { 0, 1 }, { 1 });
	selection->columnTypes[1] = { test::graphics::Kind(Type::BarCode, 3) };
	scene->bindExcelText(test::graphics::MemoryBook({
		{ "Name", "Code" },
		{ "Alice", "111" },
	}), selection);
	canvas.settle();
	const auto texts = [&] {
		auto result = QStringList();
		for (const auto item : scene->itemList(false)) {
			if (const auto bound = dynamic_cast<Graphics::Item::Excel*>(item)) {
				result.push_back(bound->text() + '@' + QString::number(bound->excelTextColumn));
			}
		}
		result.sort();
		return result;
	};
	ASSERT_EQ(texts(), (QStringList{ "111@1", "Name:Alice@0" }));
	const auto stack = canvas.view()->undoStack();
	const auto before = stack->count();
	scene->bindExcelText(
		test::graphics::MemoryBook({ { "Name" }, { "Gus" } }, "one.xlsx"),
		scene->excelSelected()->copy());
	canvas.settle();
	EXPECT_EQ(texts(), (QStringList{ "Name:Gus@0" }));
	EXPECT_EQ(stack->count(), before + 1);
	EXPECT_EQ(scene->excelSelected()->columnOrder, (std::vector<int>{ 0 }));
	const auto toasts = test::graphics::ToastTexts(canvas.mainWidget());
	EXPECT_TRUE(std::any_of(toasts.begin(), toasts.end(), [](const QString &text) {
		return text.contains("no column 2");
	})) << toasts.join(" | ").toStdString();
	canvas.view()->undo();
	canvas.settle();
	EXPECT_EQ(texts(), (QStringList{ "111@1", "Name:Alice@0" }));
	EXPECT_EQ(scene->excelDoc()->path, "memory.xlsx");
	canvas.view()->redo();
	canvas.settle();
	EXPECT_EQ(texts(), (QStringList{ "Name:Gus@0" }));
	EXPECT_EQ(scene->excelDoc()->path, "one.xlsx");
}

// A document opened and saved again writes the bytes it was opened from:
// a mirror copy, made anew from its source, stands on its source as
// written (a copy of a shape 144.7273 wide came back at x -59.727 from
// -59.7273); a bound text aligned to the label's bottom while turned, then
// turned back, opens where it stood, not aligned again, and so does a
// bound bar code aligned to the label's right and turned twice more.
TEST(UndoWalk, ASecondSaveWritesTheBytesOfTheFirst) {
	const auto right = Step{ Act::AlignPopup, 2, 1 };
	const auto bottom = Step{ Act::AlignPopup, 5, 1 };
	struct Case {
		std::vector<Step> steps;
		int dpi = 203;
	};
	const Case cases[] = {
		{ { Step{ Act::Add, 5, 391, 36 }, Step{ Act::Mirror }, kReopen }, 300 },
		{ { Step{ Act::Bind }, Step{ Act::Rotate, 0 }, bottom, Step{ Act::Rotate, 1 }, kReopen } },
		{ { Step{ Act::Bind }, Step{ Act::Select, 1, 1 }, Step{ Act::Rotate, 0 }, right,
			Step{ Act::Rotate, 0 }, Step{ Act::Rotate, 0 }, kReopen }, 300 },
	};
	for (const auto &entry : cases) {
		auto trace = std::to_string(entry.dpi) + " dpi: ";
		for (const auto &step : entry.steps) {
			trace += Describe(step) + "; ";
		}
		SCOPED_TRACE(trace);
		const auto failure = ReplayAt(entry.steps, entry.dpi, true);
		EXPECT_FALSE(failure) << (failure ? failure->what : std::string());
	}
}

// A bar code's mirror copy a millionth of a unit off the label's edge
// (its source at 263.999998917 is written 264) opens where it was written:
// it was written at 1.08337e-06 and, opened again, at 0 (with its source
// a fraction off a rounding, at -0.000448624). Two texts of one stacking
// value come back in the order they were written, and a line far off the
// label at its place and width.
TEST(UndoWalk, PlacesAndStackingReadBackAsWritten) {
	const auto layers = [](const nlohmann::json &document) {
		return document["layers"];
	};
	const auto isCopy = [](const nlohmann::json &record) {
		return record.value("isMirrorSelected", false);
	};
	for (const auto dpi : { 203, 300 }) {
		SCOPED_TRACE(dpi);
		const auto was = std::exchange(WalkDpi, dpi);
		const auto restore = gsl::finally([&] {
			WalkDpi = was;
			Graphics::NotifyLabelPrinterDpiChanged();
		});
		Graphics::NotifyLabelPrinterDpiChanged();
		auto document = nlohmann::json();
		{
			auto canvas = Canvas();
			const auto scene = canvas.scene();
			scene->addByType(Type::BarCode, QPointF(40., 40.));
			canvas.settle();
			scene->clearSelection(nullptr);
			scene->itemList(false).front()->setSelected(true);
			scene->mirror();
			canvas.settle();
			document = canvas.view()->contentsJson(nullptr, QString(), false, 0);
		}
		ASSERT_EQ(layers(document).size(), 2u);
		auto &list = document["layers"];
		auto &source = isCopy(list[0]) ? list[1] : list[0];
		const auto &copy = isCopy(list[0]) ? list[0] : list[1];
		source["x"] = source["x"].get<double>() + copy["x"].get<double>() - 1.08337e-06;
		auto written = std::vector<std::string>();
		for (auto i = 0; i != 3; ++i) {
			auto canvas = Canvas(QSizeF(400., 240.), document);
			canvas.settle();
			EXPECT_EQ(canvas.view()->undoStack()->count(), 0);
			document = nlohmann::json::parse(Graphics::Item::Json::Dump(
				canvas.view()->contentsJson(nullptr, QString(), false, 0)));
			for (const auto &record : layers(document)) {
				if (isCopy(record)) {
					written.push_back(Graphics::Item::Json::Dump(record["x"]));
				}
			}
		}
		EXPECT_EQ(written, std::vector<std::string>(3, "1.08337e-06"));
	}

	// A turned line far off the label, 80 wide, came back 80.0001 wide.
	{
		auto line = nlohmann::json();
		{
			auto canvas = Canvas();
			canvas.scene()->addByType(Type::Line, QPointF(40., 40.));
			canvas.settle();
			line = canvas.view()->contentsJson(nullptr, QString(), false, 0);
		}
		ASSERT_EQ(layers(line).size(), 1u);
		auto &record = line["layers"][0];
		record["x"] = 1007.41;
		record["width"] = 80.;
		record["rotationAngle"] = 270.;
		for (auto i = 0; i != 2; ++i) {
			auto canvas = Canvas(QSizeF(400., 240.), line);
			canvas.settle();
			line = nlohmann::json::parse(Graphics::Item::Json::Dump(
				canvas.view()->contentsJson(nullptr, QString(), false, 0)));
			EXPECT_EQ(Graphics::Item::Json::Dump(layers(line)[0]["width"]), "80");
			EXPECT_EQ(Graphics::Item::Json::Dump(layers(line)[0]["x"]), "1007.41");
		}
	}

	auto document = nlohmann::json();
	{
		auto canvas = Canvas();
		canvas.scene()->addByType(Type::Text, QPointF(40., 40.));
		canvas.scene()->addByType(Type::Text, QPointF(140., 100.));
		canvas.settle();
		document = canvas.view()->contentsJson(nullptr, QString(), false, 0);
	}
	ASSERT_EQ(layers(document).size(), 2u);
	for (auto &record : document["layers"]) {
		record["zIndex"] = 2005.;
	}
	const auto places = [&](const nlohmann::json &written) {
		auto result = std::vector<double>();
		for (const auto &record : layers(written)) {
			result.push_back(record["x"].get<double>());
		}
		return result;
	};
	const auto first = places(document);
	for (auto i = 0; i != 2; ++i) {
		auto canvas = Canvas(QSizeF(400., 240.), document);
		canvas.settle();
		document = canvas.view()->contentsJson(nullptr, QString(), false, 0);
		EXPECT_EQ(places(document), first);
	}
}

} // namespace

// A mirror copy chosen alone: the bar showed the element chosen before
// it until a later turn, its size fields enabled for that element, and a
// height stepped there gave the text and its copy a height below their
// lines, which came back as high as their lines when opened.
TEST(UndoWalk, ACopyChosenAloneShowsItsSourceInTheBar) {
	const auto shape = Step{ Act::Add, 5, 300, 200 };
	const auto text = Step{ Act::Add, 0, 60, 40 };
	const auto lines = Step{ Act::Content, 2 };
	// By kind: the text, its copy, the shape.
	const auto chooseShape = Step{ Act::Select, 2, 1 };
	const auto chooseCopy = Step{ Act::Select, 1, 1 };
	// The height field stepped up twice by its arrow key.
	const auto stepped = Step{ Act::BarSize, 1, 1, 2 };
	const auto failure = Replay({
		shape,
		text,
		lines,
		Step{ Act::Mirror },
		chooseShape,
		chooseCopy,
		stepped,
		kReopen,
	}, true);
	EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
}

// A mirror copy chosen with a locked text, without its source, and
// highlighted on the side panel: the copy took the highlight and its
// source did not, and after undo and redo the copy followed its source
// without it.
TEST(UndoWalk, AHighlightSetOnACopyWithoutItsSourceComesBackWithIt) {
	const auto failure = Replay({
		Step{ Act::Add, 0, 300, 200 },
		Step{ Act::Lock },
		Step{ Act::Add, 0, 60, 40 },
		Step{ Act::Mirror },
		// The copy and the locked text.
		Step{ Act::Select, 2, 0, 1 },
		Step{ Act::PanelFont, 9, 1 },
		Step{ Act::Undo },
		Step{ Act::Redo },
		kReopen,
	}, true);
	EXPECT_FALSE(failure) << "step " << failure->step << ": " << failure->what;
}

// A text typed into in place while two texts are selected, then a click
// on the empty canvas between them, inside the frame of the selection: the
// press begins a move of the selection there, and it left the text's
// editor open.
TEST(UndoWalk, AClickOnTheEmptyCanvasInsideTheSelectionEndsAnEdit) {
	auto canvas = Canvas(QSizeF(480., 320.));
	const auto s = canvas.scene();
	s->addByType(Type::Text, QPointF(20, 20));
	s->addByType(Type::Text, QPointF(250, 200));
	canvas.settle();
	auto texts = QList<Graphics::Item::Text*>();
	for (const auto item : s->itemList(false)) {
		texts.push_back(qobject_cast<Graphics::Item::Text*>(
			Graphics::Item::CovertBaseItem(item)));
	}
	ASSERT_EQ(texts.size(), 2);
	s->clearSelection(nullptr);
	texts[0]->setSelected(true);
	texts[1]->setSelected(true);
	canvas.settle();
	const auto point = texts[0]->sceneContentRect().center();
	const auto viewport = canvas.view()->viewport();
	QTest::mouseDClick(viewport, Qt::LeftButton, {}, canvas.at(point));
	QTest::mouseRelease(viewport, Qt::LeftButton, {}, canvas.at(point));
	canvas.settle();
	ASSERT_TRUE(texts[0]->isEditing());
	ASSERT_EQ(s->selectedItemList(false).size(), 2);
	QTest::keyClick(viewport, Qt::Key_A, Qt::ControlModifier);
	QTest::keyClicks(viewport, "Korvid");
	canvas.settle();
	const auto count = canvas.view()->undoStack()->count();
	const auto between = QPointF(200., 150.);
	for (const auto item : s->items(between)) {
		ASSERT_FALSE(Graphics::Item::CovertBaseItem(item));
	}
	canvas.click(between);
	canvas.settle();
	EXPECT_FALSE(texts[0]->isEditing());
	EXPECT_FALSE(s->isTextEditing());
	EXPECT_EQ(texts[0]->text(), QStringLiteral("Korvid"));
	EXPECT_EQ(canvas.view()->undoStack()->count(), count + 1);
	EXPECT_EQ(s->selectedItemList(false).size(), 2);
}

// A bound bar code with its mirror copy, cut and the cut undone, then the
// spreadsheet removed: the source was unbound before its copy and gave the
// still bound copy its frame with the tab's room, which the copy's own
// switch took off once more: the copy stood 5 units off its source.
TEST(UndoWalk, ACopyUnboundWithItsSourceStaysOnIt) {
	const CutWalk walks[] = {
		{ 141, 1000, { 250, 255, 256, 261, 273, 274 } },
	};
	ReplayCutWalks(walks, Mix::User);
}

// A user's walk cut to the steps that showed it: a double click on a
// turned text whose mirror copy lay over it went to the copy, which
// opened its own editor, and the edit changed the pair with no step to
// undo it.
TEST(UndoWalk, ADoubleClickOnATextUnderItsCopyOpensNoEditorOnTheCopy) {
	const CutWalk walks[] = {
		{ 132, 1000, {
			88, 117, 123, 141, 154, 156, 161, 168, 169, 170, 180, 210, 326, 350,
			361, 400, 415, 420, 424, 426, 436, 442, 483, 485, 486, 503, 504,
		} },
	};
	ReplayCutWalks(walks, Mix::User);
}

// A cell's editor closed by a double click on a text, whose editor stays
// open: the cell's step came between, and the walk took the document it
// had known at that place of the stack for the one after the cell's step.
TEST(UndoWalk, ACellEditEndedByADoubleClickOnATextIsAStepOfItsOwn) {
	const CutWalk walks[] = {
		{ 242, 1000, { 630, 631, 633, 634, 704, 705, 718, 719, 720 } },
	};
	ReplayCutWalks(walks, Mix::User);
}

// A bound text aligned to the label's right, given another family on the
// side panel: it kept its place at its new width, and opened again it
// stood at its alignment a unit away.
TEST(UndoWalk, ATextAlignedToTheLabelStaysAlignedThroughAFontStep) {
	const CutWalk walks[] = {
		{ 59, 1000, { 22, 73, 79, 82, 89, 93 } },
	};
	ReplayCutWalks(walks, Mix::UserPanel);
}

// A user's walk cut to the steps that showed it: a drag from the RFID
// element's corner moved it off the label, and opened again it stood at
// the label's origin. It stands there whatever is dragged.
TEST(UndoWalk, TheRfidElementStaysOnTheLabelThroughADrag) {
	const CutWalk walks[] = {
		{ 288, 1000, {
			311, 323, 327, 328, 334, 336, 337, 343, 346, 347, 420, 421, 428,
			431, 432, 437, 438, 439, 454, 465, 469, 471, 526, 546, 551, 681,
		} },
	};
	ReplayCutWalks(walks, Mix::User);
}

// A user's walk cut to the steps that showed it: two codes centred on the
// selection stood a hundredth apart across a rounding, and opened again
// their records sorted the other way round.
TEST(UndoWalk, CodesCentredAHundredthApartReopenAsSaved) {
	const CutWalk walks[] = {
		{ 147, 1000, { 1, 4, 31, 34, 37, 39, 42, 44, 45, 46, 71, 77, 82, 84 } },
	};
	ReplayCutWalks(walks, Mix::User);
}

// A walk cut to the steps that showed it: a serial number dragged narrower
// than a bound element's tab was mirrored, and its copy, laid out with the
// tab's corners beyond its right edge, came out as wide as the tab and
// stood off its source.
TEST(UndoWalk, AMirrorCopyOfASerialNumberNarrowerThanItsTextKeepsItsFrame) {
	const CutWalk walks[] = {
		{ 211, 1000, { 48, 67, 70, 71, 75, 76, 77, 79, 80, 81, 87, 91, 92, 166, 168 } },
	};
	ReplayCutWalks(walks, Mix::First);
}

// A user's walk cut to the steps that showed it: a bar code given a height
// of no whole unit settled to other bars at another printer and lost the
// fraction, which the height's redo gave back: the document at that place
// of the stack was another one.
TEST(UndoWalk, ABarCodeKeepsItsHeightThroughPrinterSwitches) {
	const CutWalk walks[] = {
		{ 114, 1000, {
			51, 211, 224, 227, 282, 320, 330, 331, 336, 379, 380, 737, 852, 854,
			855, 909, 911, 922,
		} },
	};
	ReplayCutWalks(walks, Mix::User);
}
