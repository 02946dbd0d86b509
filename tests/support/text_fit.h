#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>

#include <functional>
#include <optional>

class QWidget;

namespace test {

// The nine languages of the program and their embedded files.
struct FitLanguage {
	const char *code = nullptr;
	const char *file = nullptr;
};

inline constexpr FitLanguage kFitLanguages[] = {
	{ "en", ":/langs/lang.strings" },
	{ "de", ":/langs/lang_de.strings" },
	{ "es", ":/langs/lang_es.strings" },
	{ "fr", ":/langs/lang_fr.strings" },
	{ "it", ":/langs/lang_it.strings" },
	{ "ja", ":/langs/lang_ja.strings" },
	{ "ko", ":/langs/lang_ko.strings" },
	{ "pt", ":/langs/lang_pt.strings" },
	{ "zh", ":/langs/lang_zh.strings" },
};

// What a widget shows of its text and where.
struct ShownText {
	QString full; // the text the widget stands for
	QString shown; // what it draws (elided or whole)
	QFont font;
	int width = 0; // room for one line
	int height = 0; // room for all lines; 0 for one line
	bool wrapped = false; // broken at words into lines
	bool anywhere = false; // broken between any two letters when wrapped
	QStringList lines; // the lines as the widget breaks them, if it knows
	bool prose = false; // running text, whose paragraphs may end on one word
	// Where a line lies across the widget's face, if the reader knows; the
	// whole face counts as drawn on where it does not.
	Qt::Alignment align = {};
};

// Reads the text of widget kinds the walk does not know; nullopt for
// widgets that show no text of their own.
using TextReader = std::function<std::optional<ShownText>(QWidget*)>;

// The smallest text of the design, in pixels at 100 %.
inline constexpr auto kSmallestTextPixels = 9;

// The checks a walk makes beyond the fit of each text, off by default:
// at an interface scale (in percent) no text is smaller than the smallest
// text of the design there; no text is drawn over a sibling's text; no
// text is drawn over a picture its parent paints or over a shown sibling
// that shows no text (a switch, an icon); a text of the program's own (one
// the predicate knows, such as those of the language file) is never
// elided, not even with a tool tip: only what the user or a peer named
// may give way.
struct FitChecks {
	int scale = 0;
	bool overlaps = false;
	bool covers = false;
	std::function<bool(const QString&)> ownText;
};
void SetFitChecks(FitChecks checks);

// The texts of the shown widgets under the root that do not fit their
// room: cut, broken inside a word, spilling out below, a lone word on the
// last line of a broken paragraph, elided without a tool tip with the
// whole text (or at all, for a text of the program's own), or smaller
// than the scale asks; the texts drawn over a sibling that shows a text
// too, over a sibling without text or over a picture of their parent (all
// as SetFitChecks asks); and the shown widgets
// holding no shown widgets of their own that lie partly or wholly outside
// one of their parents up to their window, the window included. Each
// entry names the widget and the text or the place.
[[nodiscard]] QStringList TextFitProblems(
	QWidget *root,
	const TextReader &custom = nullptr);

// Where a widget without shown children lies outside one of its parents
// up to its window; empty when it is inside them all, when it holds shown
// widgets, is a window, or lies in a scroll area the user can scroll.
[[nodiscard]] QString PlacementProblem(QWidget *widget);

// The problem of one text, empty when it fits.
[[nodiscard]] QString TextFitProblem(const ShownText &text, const QString &tip);

} // namespace test
