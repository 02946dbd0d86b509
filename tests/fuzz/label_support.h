#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

namespace Graphics {
class Scene;
} // namespace Graphics

// Label documents for the targets of the editor's readers: the editor's
// element kinds and style, documents written by the editor itself, and the
// way the program opens a document.
namespace fuzz {

// Run once the application object exists: the style at 100 %, the fonts
// and the element kinds of the program.
void PrepareEditor();

// A document with one element of every kind the left bar adds, written
// as the editor saves it.
[[nodiscard]] QByteArray SampleDocument();

// The records of the sample document's elements, one JSON text each.
[[nodiscard]] QList<QByteArray> SampleRecords();

// Opens a document text as the main window does: the header, then an
// editor view that loads the records, writes the document back and paints
// it; then the print scene at 300 dpi. False when the text is refused.
bool OpenDocument(const QString &name, const QString &text);

// Pastes the clipboard into the scene, with the hooks pointing at it.
void PasteInto(Graphics::Scene *scene);

} // namespace fuzz
