#pragma once
// Printing the worksheet and the pages beside it. The worksheet goes onto paper as a grid of
// cells scaled to the printable area: every cell through the page drawing routine the screen
// uses, grid lines where the screen shows them, and the boxes copied on top at their scaled
// places in their stacking passes. Program, script and data pages print their text through the
// editor's own printer with a page header and line numbers.
//
// Nothing here knows the main window: the caller hands in the page, its boxes, the screen's
// cell geometry and the settings kept for the run.

#include <QString>

#include "app/PageDraw.h"
#include "printing/PrintLayout.h"

class QPrinter;
class QWidget;

namespace quorbel {

class TBoxList;
class TPageView;
class TPreferences;
class TQBEditor;

// What printing the worksheet needs of the screen: its cell geometry (default column width and
// row height, grid lines) and the grid's selection.
struct TPrintView {
    TGridGeometry Grid;
    TRect Selection; // inclusive; one cell is no selection
};

// The print settings the window keeps for the whole run.
struct TPrintSetup {
    TPrintSettings Settings;
    // Takes the stored margins when the settings table marks them valid.
    void ApplyStoredMargins(const TPreferences& prefs);
};

struct TPrintOutcome {
    bool Printed = false;
    int Pages = 0;
    QString Error; // what went wrong, when nothing or not everything was printed
};

// The printer's paper and the worksheet as the layout step takes them.
TPaper PaperOf(const QPrinter& printer);
std::vector<TPrintBox> PrintBoxesOf(const TBoxList& boxes, const TEditText& page);
TPrintLayout WorksheetLayout(const QPrinter& printer, const TEditText& page, const TBoxList& boxes,
                             const TPrintView& view, const TPrintSettings& settings);

// Prints the pages the settings' range asks for (or the selected block). The view, when given,
// draws no cells of its own while the job runs. A job that cannot start or a page that fails to
// draw ends the job; the outcome then says why and is never reported as printed.
TPrintOutcome PrintWorksheet(QPrinter& printer, TEditText& page, const TBoxList& boxes,
                             const TPrintView& view, const TPrintSettings& settings,
                             TPageView* screen = nullptr);

// "Page Setup": the platform's page set-up with the stored margins, each at least the
// printer's physical offset. On OK the printer keeps the orientation and the settings the four
// margins, and prefs (when given) stores them. False when cancelled.
bool RunPageSetup(QWidget* parent, QPrinter& printer, TPrintSetup& setup,
                  TPreferences* prefs = nullptr);
// "Printer Setup": the platform's printer dialog; the printer keeps what was chosen.
bool RunPrinterSetup(QWidget* parent, QPrinter& printer);

// A page's text: header with the title and " Page n" on the right, line numbers in the margin.
// fromLine and toLine (from 0) limit it to a selection; -1 prints everything, and the
// printer's page range still applies.
TPrintOutcome PrintEditorPage(QPrinter& printer, TQBEditor& editor, const QString& title,
                              int fromLine = -1, int toLine = -1);
// The page menu's "Print": the platform's print dialog (one copy, collated, All, Pages or
// Selection), then PrintEditorPage; failures are shown in a message box.
void PrintPageWithDialog(QWidget* parent, QPrinter& printer, TQBEditor& editor,
                         const QString& title);

} // namespace quorbel
