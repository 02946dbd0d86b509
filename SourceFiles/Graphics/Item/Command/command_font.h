#pragma once

#include "Graphics/Item/Command/command_records.h"
#include "Graphics/Item/item_font.h"

#include <QtCore/QString>

namespace Graphics::Item::Command {
namespace details {

struct FontFamilyState {
	QGraphicsItem *item = nullptr;
	QString oldFamily;
	QString newFamily;
};

struct FontSizeState {
	QGraphicsItem *item = nullptr;
	int oldSize = 0;
	int newSize = 0;
	// The element's automatic sizing before the edit.
	bool oldAutoPixelSize = false;
	// Set only for a bound-layout text in a cable-label editor.
	bool autoPixelSizeApplies = false;
	// The automatic sizing the element keeps after the edit.
	bool newAutoPixelSize = false;
};

struct FontFlagState {
	QGraphicsItem *item = nullptr;
	bool oldValue = false;
	bool newValue = false;
};

struct FontAlignState {
	QGraphicsItem *item = nullptr;
	Qt::Alignment oldAlignment;
	Qt::Alignment newAlignment;
};

struct FontTextDirectionState {
	QGraphicsItem *item = nullptr;
	TextDirection oldDirection = HorizontalText;
	TextDirection newDirection = HorizontalText;
};

struct SpacingState {
	QGraphicsItem *item = nullptr;
	double oldSpacing = 0.;
	double newSpacing = 0.;
};

struct TextHighlightState {
	QGraphicsItem *item = nullptr;
	int oldHighlight = 0; // Non-zero: on.
	int newHighlight = 0;
	// The text's edited flag before the panel applied the highlight, which
	// marks a placeholder as edited; -1 when not known. Undo gives it back.
	int oldEdited = -1;
};

struct AutoPixelSizeState {
	QGraphicsItem *item = nullptr;
	bool oldAutoPixelSize = false;
	bool newAutoPixelSize = false;
	// The element's pixel size when the command was built.
	int pixelSize = 0;
};

// The source of a mirror copy among the items when the source itself is
// not among them; else null.
[[nodiscard]] QGraphicsItem *SourceLeftOut(
	QGraphicsItem *item,
	const QList<QGraphicsItem*> &items);

// A copy follows its source's style: a record for a copy chosen without
// its source gets one beside it for the source, with the copy's values.
template <typename State>
[[nodiscard]] QList<State> WithSources(const QList<State> &states) {
	auto items = QList<QGraphicsItem*>();
	items.reserve(states.size());
	for (const auto &state : states) {
		items.push_back(state.item);
	}
	auto result = states;
	for (const auto &state : states) {
		if (const auto source = SourceLeftOut(state.item, items)) {
			items.push_back(source);
			auto added = state;
			added.item = source;
			result.push_back(added);
		}
	}
	return result;
}

// A text style command: a copy chosen alone changes with its source, in
// one step.
template <typename State, int kId>
class StyleCommand : public PropertyCommand<State, kId> {
public:
	StyleCommand(
		const QList<State> &states,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr)
	: PropertyCommand<State, kId>(
		WithSources(states),
		text,
		scene,
		std::move(callback),
		parent) {
	}
	StyleCommand(
		const QList<State> &states,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr)
	: PropertyCommand<State, kId>(
		WithSources(states),
		scene,
		std::move(callback),
		parent) {
	}
};

} // namespace details

// The family bases hold the records; their two subclasses, one for text
// elements and one for bar codes, make the calls. A family base is never
// pushed by itself.
class FontFamily : public details::StyleCommand<details::FontFamilyState, Id::FontFamily> {
public:
	using FontFamilyState = details::FontFamilyState;
	using StyleCommand::StyleCommand;
};

class FontSize : public details::StyleCommand<details::FontSizeState, Id::FontSize> {
public:
	using FontSizeState = details::FontSizeState;
	using StyleCommand::StyleCommand;
};

class FontItalic : public details::StyleCommand<details::FontFlagState, Id::FontItalic> {
public:
	using FontItalicState = details::FontFlagState;
	using StyleCommand::StyleCommand;
};

class FontBold : public details::StyleCommand<details::FontFlagState, Id::FontBold> {
public:
	using FontBoldState = details::FontFlagState;
	using StyleCommand::StyleCommand;
};

class FontUnderline : public details::StyleCommand<details::FontFlagState, Id::FontUnderline> {
public:
	using FontUnderlineState = details::FontFlagState;
	using StyleCommand::StyleCommand;
};

class FontAlign : public details::StyleCommand<details::FontAlignState, Id::FontAlign> {
public:
	using FontAlignState = details::FontAlignState;
	using StyleCommand::StyleCommand;
};

// The edited flag of each text before the first redo: a font edit marks
// a placeholder text as edited, and undo gives each text its own flag
// back.
class EditedFlags final {
public:
	void capture(const QList<QGraphicsItem*> &items);
	void restore(const QList<QGraphicsItem*> &items) const;

private:
	QList<bool> _edited;
	bool _captured = false;

};

#define KORVID_COMMAND_VARIANT(Name, FamilyBase) \
class Name final : public FamilyBase { \
public: \
	using FamilyBase::FamilyBase; \
	void undo() override; \
	void redo() override; \
private: \
	EditedFlags _edited; \
	TextGeometry _geometry; \
}

KORVID_COMMAND_VARIANT(TextFontFamily, FontFamily);
KORVID_COMMAND_VARIANT(BarCodeFontFamily, FontFamily);
// The text variant also sets the automatic sizing of a bound text in a
// cable-label editor, after the size.
KORVID_COMMAND_VARIANT(TextFontSize, FontSize);
KORVID_COMMAND_VARIANT(BarCodeFontSize, FontSize);
KORVID_COMMAND_VARIANT(TextFontItalic, FontItalic);
KORVID_COMMAND_VARIANT(BarCodeFontItalic, FontItalic);
KORVID_COMMAND_VARIANT(TextFontBold, FontBold);
KORVID_COMMAND_VARIANT(BarCodeFontBold, FontBold);
KORVID_COMMAND_VARIANT(TextFontUnderline, FontUnderline);
KORVID_COMMAND_VARIANT(BarCodeFontUnderline, FontUnderline);
KORVID_COMMAND_VARIANT(TextFontAlign, FontAlign);
// The alignment of the human-readable text.
KORVID_COMMAND_VARIANT(BarCodeFontAlign, FontAlign);

#undef KORVID_COMMAND_VARIANT

// The commands of text elements alone.
class FontTextDirection final
	: public details::StyleCommand<details::FontTextDirectionState, Id::FontTextDirection> {
public:
	using FontTextDirectionState = details::FontTextDirectionState;
	using StyleCommand::StyleCommand;

	void undo() override;
	void redo() override;

private:
	EditedFlags _edited;
	TextGeometry _geometry;

};

class LetterSpacing final
	: public details::StyleCommand<details::SpacingState, Id::LetterSpacing> {
public:
	using LetterSpacingState = details::SpacingState;
	using StyleCommand::StyleCommand;

	void undo() override;
	void redo() override;

private:
	TextGeometry _geometry;

};

// The line spacing; it carries the text of LetterSpacing.
class RowSpacing final
	: public details::StyleCommand<details::SpacingState, Id::RowSpacing> {
public:
	using RowSpacingState = details::SpacingState;
	using StyleCommand::StyleCommand;

	void undo() override;
	void redo() override;

private:
	TextGeometry _geometry;

};

// The push changes nothing: the panel has applied the highlight.
class TextHighlight final
	: public details::StyleCommand<details::TextHighlightState, Id::TextHighlight> {
public:
	using TextHighlightState = details::TextHighlightState;
	using StyleCommand::StyleCommand;

	void undo() override;
	void redo() override;

private:
	void apply(bool redo);

	bool _firstRedo = false;

};

class AutoPixelSize final
	: public PropertyCommand<details::AutoPixelSizeState, Id::AutoPixelSize> {
public:
	using AutoPixelSizeState = details::AutoPixelSizeState;
	using PropertyCommand::PropertyCommand;

	void undo() override;
	void redo() override;

	// Sets the automatic sizing; switching it off gives the text back the
	// size (the bound follower comes along).
	void apply(bool automatic, int size, QGraphicsItem *element) const;

private:
	EditedFlags _edited;

};

} // namespace Graphics::Item::Command
