/*
 * Keeps every main-window command in one compile-time table, in the order of the menus, and offers
 * three reads of it: the whole span for building menus and buttons, one row looked up by id, and
 * the desktop standard key that runs a command beside its Ctrl+Alt shortcut. The table follows
 * menu order, not the order of TCommandId, so a row is found by searching and never by using the
 * id as an index. The table is constant, so these functions share no changing state and need no
 * call order.
 */
#include "window/Commands.h"

#include <array>
#include <cassert>

namespace quorbel {

namespace {

using enum TCommandId;
using F = TFeature;

// clang-format off
constexpr std::array CommandTable{
    TCommand{FileOpen, "File", "", "Open", "Ctrl+Alt+O", "Open", "", F::WorksheetFile},
    // Pages in the page text form: the form of test fixtures and bug reports.
    TCommand{FileOpenPageText, "File", "", "Open Page Text...", "", "", "", F::Window},
    TCommand{FileReopen, "File", "", " Reopen", "Ctrl+Alt+R", "", "", F::History},
    // A submenu of the last worksheets, filled when the list changes.
    TCommand{FileRecentFiles, "File", "", "Recent Files", "", "", "", F::RecentFiles},
    TCommand{FileSave, "File", "", "Save", "Ctrl+Alt+S", "Save", "", F::WorksheetFile},
    TCommand{FileSaveAs, "File", "", " Save As", "", "", "", F::WorksheetFile},
    TCommand{FileNewProgram, "File", "New Page", "QB Program", "", "", "", F::ProgramPages},
    TCommand{FileNewScript, "File", "New Page", "PHP Script", "", "", "", F::ProgramPages},
    TCommand{FileNewDataSheet, "File", "New Page", "Data Sheet", "", "", "", F::ProgramPages},
    TCommand{FileImportProgram, "File", "Import Module", "QB Program", "", "", "", F::Modules},
    TCommand{FileImportScript, "File", "Import Module", "PHP Script", "", "", "", F::Modules},
    TCommand{FileImportDataSheet, "File", "Import Module", "Data Sheet", "", "", "", F::Modules},
    TCommand{FilePageSetup, "File", "", "Page Setup", "", "Page Setup", "", F::Printing},
    TCommand{FilePrinterSetup, "File", "", "Printer Setup", "", "Printer Setup", "", F::Printing},
    TCommand{FilePrint, "File", "", "Print ", "Ctrl+Alt+P", "Print ", "", F::Printing},
    TCommand{FileExit, "File", "", "Exit", "", "", "", F::Window},

    TCommand{EditUndo, "Edit", "", "Undo", "Ctrl+Alt+Z", "Undo", "", F::Undo},
    TCommand{EditRedo, "Edit", "", "Redo", "Ctrl+Alt+Y", "Redo", "", F::Undo},
    TCommand{EditCut, "Edit", "", "Cut", "Ctrl+Alt+X", "Cut", "", F::Undo},
    TCommand{EditCopy, "Edit", "", "Copy", "Ctrl+Alt+C", "Copy", "", F::Undo},
    TCommand{EditPaste, "Edit", "", "Paste", "Ctrl+Alt+V", "Paste", "", F::Undo},
    TCommand{EditPasteToBox, "Edit", "", "Paste to Box", "", "Paste to Box", "", F::PictureBoxes},
    TCommand{EditDelete, "Edit", "", "Delete", "Ctrl+Del", "Delete", "", F::Undo},

    TCommand{ViewGrid, "View", "", "Grid", "Ctrl+Alt+G", "View Grid", "", F::Window, true},
    TCommand{ViewUndockFunctionPanel, "View", "", "Undock Function Panel", "Ctrl+Alt+U", "", "",
             F::FunctionPanel},
    TCommand{ViewFunctionPanel, "View", "", "Function Panel", "", "", "", F::FunctionPanel, true},
    TCommand{ViewProgramPanel, "View", "", "Program Panel", "", "", "", F::ProgramPages, true},
    TCommand{ViewVirtualKeyboard, "View", "", "Virtual Keyboard", "Ctrl+Alt+K", "", "",
             F::VirtualKeys, true},
    TCommand{ViewZoomIn, "View", "", "Zoom In", "Ctrl++", "", "", F::Zoom},
    // Ctrl+"-" is the page's subscript key: zooming out takes the wheel or the menu.
    TCommand{ViewZoomOut, "View", "", "Zoom Out", "", "", "", F::Zoom},
    TCommand{ViewDesignClassic, "View", "Design", "Classic", "", "", "", F::Inert, true},
    TCommand{ViewDesignCool, "View", "Design", "Cool", "", "", "", F::Inert, true},
    TCommand{ViewDesignTrend, "View", "Design", "Trend", "", "", "", F::Inert, true},

    TCommand{InsertImageFile, "Insert", "", "Image File", "", "Image File", "", F::PictureBoxes},
    TCommand{InsertTextFile, "Insert", "", "Text File", "", "Text File", "", F::PictureBoxes},
    TCommand{InsertTextBox, "Insert", "", "Text Box", "", "Text Box", "", F::PictureBoxes},
    TCommand{InsertResultBox, "Insert", "", "Result Box", "", "Result Box", "", F::Boxes},
    TCommand{InsertChartBox, "Insert", "", "Chart Box", "", "Chart Box", "", F::ChartBoxes},
    TCommand{InsertPlotBox, "Insert", "", "Plot Box", "", "Plot Box", "", F::PlotBoxes},
    TCommand{InsertSlider, "Insert", "", "Slider", "", "Slider", "", F::Sliders},
    TCommand{InsertTextBoxToImage, "Insert", "", "Text Box to Image", "", "", "", F::PictureBoxes},
    TCommand{InsertShowTextBox, "Insert", "", "Show Text Box", "", "Show Text Box", "", F::PictureBoxes},

    TCommand{ConnectionOpen, "Connection", "", "Open", "", "", "", F::Connections},
    TCommand{ConnectionManager, "Connection", "", "Manager", "", "", "", F::Connections},
    TCommand{ConnectionSetPreferences, "Connection", "", "Set Preferences", "", "", "",
             F::Connections},

    TCommand{DebugOpen, "Debug", "", "Open", "", "", "", F::Debugger},
    TCommand{DebugClose, "Debug", "", "Close", "", "", "", F::Debugger},
    TCommand{DebugStepInto, "Debug", "", "Step Into", "F10", "", "", F::Debugger},
    TCommand{DebugStepOver, "Debug", "", "Step Over", "F11", "", "", F::Debugger},
    TCommand{DebugRun, "Debug", "", "Run", "F12", "", "", F::Debugger},
    TCommand{DebugIgnoreBreak, "Debug", "", "Ignore Break", "Shift+F12", "", "", F::Debugger},

    TCommand{ExtrasLockPage, "Extras", "", " Lock Page", "", "Lock Page", "", F::Editing, true},
    TCommand{ExtrasUnlockCell, "Extras", "", "Unlock Cell", "", "Unlock Cell", "", F::Editing},
    TCommand{ExtrasRemark, "Extras", "", " Remark", "F2", "", "", F::Editing},

    TCommand{OptionsAutoCalc, "Options", "", "Auto Calc", "", "", "sign <=> starts calculation",
             F::Calculation, true},
    TCommand{OptionsColumnSpace, "Options", "", "Column Space", "", "SpeedColSpace", "",
             F::Window},
    TCommand{OptionsLongTerm, "Options", "", "Long Term", "", "", "", F::Window, true},
    TCommand{OptionsDisplayBuffer, "Options", "", "Display Buffer", "", "", "", F::Inert, true},
    TCommand{OptionsKeyboard, "Options", "", "Keyboard", "", "SpeedKeyboard", "", F::Keyboard},
    TCommand{OptionsSettingsStorage, "Options", "", "Settings to Registry", "", "", "", F::Window,
             true},
    TCommand{OptionsTouchStyle, "Options", "", "Touch Style", "", "", "", F::TouchStyle, true},
    TCommand{OptionsSplitWorksheet, "Options", "", "Split Worksheet", "", "", "",
             F::ProgramPages, true},

    TCommand{HelpQuickGuide, "Help", "", "Quick Guide", "F1", "", "", F::Help},
    // A submenu of the example worksheets shipped with the program.
    TCommand{HelpExamples, "Help", "", "Examples", "", "", "", F::Help},
    TCommand{HelpAbout, "Help", "", "About Quorbel", "", "", "", F::Window},
    TCommand{HelpCheckForUpdates, "Help", "", "Check for Updates", "", "", "",
             F::OnlineServices},

    TCommand{PanelEnter, "", "", "", "F8", "Enter", "", F::Calculation},
    TCommand{PanelReset, "", "", "", "", "Reset", "", F::Calculation},
    TCommand{PanelClear, "", "", "", "F6", "Clear", "", F::Window},
    TCommand{ButtonPrecision, "", "", "", "", "SpeedButtonPrecision", "", F::Window},
};
// clang-format on

} // namespace

// The span views the constant table itself, so it stays valid for the whole run; a caller walks it
// in menu order and leaves out rows whose Needs is not available, as CommandShown decides.
std::span<const TCommand> Commands() {
    return CommandTable;
}

// Only seven ids have a standard key. Every other id, including those with a Ctrl+Alt shortcut in
// the table such as FileSaveAs or EditCut, falls to the default and gets TStandardKey::None with
// an empty Usual.
TStandardKeys StandardKeysOf(TCommandId id) {
    switch (id) {
    case FileOpen:
        return {TStandardKey::Open, "Ctrl+O"};
    case FileSave:
        return {TStandardKey::Save, "Ctrl+S"};
    case FilePrint:
        return {TStandardKey::Print, "Ctrl+P"};
    case FileExit:
        return {TStandardKey::Quit, "Ctrl+Q"};
    case EditUndo:
        return {TStandardKey::Undo, "Ctrl+Z"};
    case EditRedo:
        // This is the only entry with two usual keys, written in the "; "-separated form the Usual
        // field describes.
        return {TStandardKey::Redo, "Ctrl+Y; Ctrl+Shift+Z"};
    // The panel's Clear command answers the New key. No File menu row does, even though Clear's
    // table shortcut is F6.
    case PanelClear:
        return {TStandardKey::New, "Ctrl+N"};
    default:
        return {};
    }
}

// The search is linear because row position and enum value differ. For example, FileRecentFiles is
// enum value 65 but row 3 of the table, so indexing by id would return the wrong command. The
// table has one row for each of the 70 ids, so the loop always ends in a return for a valid id.
const TCommand& Command(TCommandId id) {
    for (const TCommand& c : CommandTable)
        if (c.Id == id) return c;
    // This is reached only for an id without a row. With assertions compiled out, the first row
    // (FileOpen) is returned, so the caller still gets a reference into the table.
    assert(false && "every command id has a row");
    return CommandTable.front();
}

} // namespace quorbel
