#pragma once

class QPoint;
class QWidget;

namespace Dialog {

// Installs the spreadsheet dialogs into the canvas scene's services: the
// data selection on a document or a file, and the binding dialog. Run
// before the main window is made; the main widget keeps these members
// when it adds its own.
void InstallExcelSceneServices();

// The element palette's one import list, and its showing at a position.
[[nodiscard]] QWidget *CreatePaletteImportList();
void ShowPaletteImportList(QWidget *list, QPoint position);

} // namespace Dialog
