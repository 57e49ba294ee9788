#pragma once
// Every command of the main window's menus, tool bar, panels and status-bar buttons, with its
// caption and shortcut exactly as the user sees them and what it needs of the program. The
// window shows a command only once what it needs is there, so that no menu item or button is
// there that does nothing; when what it needs arrives, its commands appear by themselves.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace quorbel {

enum class TFeature : uint8_t {
    Window,         // the window's own commands: modes, grid, font size, new page, dialogs
    Editing,        // page lock, unlocked cells, remarks, script flags
    Calculation,    // the calculation driver
    WorksheetFile,  // reading and writing worksheet files
    History,        // the history worksheet
    Undo,           // undo, redo and the cell clipboard
    Boxes,          // boxes over the page, result boxes
    PictureBoxes,   // picture boxes and text boxes (and pasting into them)
    ChartBoxes,     // chart boxes
    PlotBoxes,      // plot boxes
    Sliders,        // sliders
    ProgramPages,   // program, script and data pages
    Printing,       // printing and its set-up
    FunctionPanel,  // the function panel
    Keyboard,       // keyboard layouts
    Debugger,       // the program debugger
    Connections,    // database connections
    TouchStyle,     // the touch style bar
    OnlineServices, // the update check
    Inert,          // choices that change nothing on this platform (designs, double buffering)
    Modules,        // module files imported as pages
    VirtualKeys,    // the virtual keyboard
    Help,           // the guide, the key reference and the examples
    RecentFiles,    // the list of worksheets opened or saved last
    Zoom,           // the page's font size from the keyboard and the mouse wheel
};

using TFeatureSet = uint32_t;

constexpr TFeatureSet FeatureBit(TFeature f) {
    return TFeatureSet(1) << unsigned(f);
}
constexpr TFeatureSet Features(std::initializer_list<TFeature> list) {
    TFeatureSet set = 0;
    for (TFeature f : list)
        set |= FeatureBit(f);
    return set;
}

enum class TCommandId : uint8_t {
    FileOpen,
    FileOpenPageText,
    FileReopen,
    FileSave,
    FileSaveAs,
    FileNewProgram,
    FileNewScript,
    FileNewDataSheet,
    FileImportProgram,
    FileImportScript,
    FileImportDataSheet,
    FilePageSetup,
    FilePrinterSetup,
    FilePrint,
    FileExit,
    EditUndo,
    EditRedo,
    EditCut,
    EditCopy,
    EditPaste,
    EditPasteToBox,
    EditDelete,
    ViewGrid,
    ViewUndockFunctionPanel,
    ViewFunctionPanel,
    ViewProgramPanel,
    ViewVirtualKeyboard,
    ViewDesignClassic,
    ViewDesignCool,
    ViewDesignTrend,
    InsertImageFile,
    InsertTextFile,
    InsertTextBox,
    InsertResultBox,
    InsertChartBox,
    InsertPlotBox,
    InsertSlider,
    InsertTextBoxToImage,
    InsertShowTextBox,
    ConnectionOpen,
    ConnectionManager,
    ConnectionSetPreferences,
    DebugOpen,
    DebugClose,
    DebugStepInto,
    DebugStepOver,
    DebugRun,
    DebugIgnoreBreak,
    ExtrasLockPage,
    ExtrasUnlockCell,
    ExtrasRemark,
    OptionsAutoCalc,
    OptionsColumnSpace,
    OptionsLongTerm,
    OptionsDisplayBuffer,
    OptionsKeyboard,
    OptionsSettingsStorage,
    OptionsTouchStyle,
    OptionsSplitWorksheet,
    HelpAbout,
    HelpCheckForUpdates,
    PanelEnter,
    PanelReset,
    PanelClear,
    ButtonPrecision,
    FileRecentFiles,
    ViewZoomIn,
    ViewZoomOut,
    HelpQuickGuide,
    HelpExamples,
};

struct TCommand {
    TCommandId Id;
    std::string_view Menu;     // "File", "Edit", ...; empty for a panel or button alone
    std::string_view Submenu;  // "New Page", "Design", ...; empty when the item is on the menu
    std::string_view Caption;  // the menu item, leading blanks included
    std::string_view Shortcut; // in the portable key form ("Ctrl+Alt+O"); empty when none
    // The tool bar or panel button's caption; a status-bar button that shows a value is named
    // instead. Empty when the command has no button.
    std::string_view Button;
    std::string_view Hint;
    TFeature Needs;
    bool Checkable = false;
};

// The desktop's standard keys (open, save, undo, ...). They run their commands beside the
// Ctrl+Alt shortcuts above, which leave every Ctrl+letter to the page; a page would rather
// type the letter, but a desktop user reaches for Ctrl+S first.
enum class TStandardKey : uint8_t { None, Open, Save, Undo, Redo, New, Quit, Print };

struct TStandardKeys {
    TStandardKey Key = TStandardKey::None;
    // The keys that run the command where the platform names none, in the portable key form,
    // separated by "; ".
    std::string_view Usual;
};

TStandardKeys StandardKeysOf(TCommandId id);

// The commands in menu order.
std::span<const TCommand> Commands();
const TCommand& Command(TCommandId id);

inline bool CommandShown(const TCommand& c, TFeatureSet available) {
    return (available & FeatureBit(c.Needs)) != 0;
}

// The window's own commands, which need nothing but the window and the page.
constexpr TFeatureSet WindowFeatures = Features({TFeature::Window, TFeature::Editing});
// What the window brings along besides: undo and the cell clipboard, worksheet files, the
// history worksheet, program pages and keyboard layouts.
constexpr TFeatureSet WiredFeatures =
    Features({TFeature::Undo, TFeature::WorksheetFile, TFeature::History, TFeature::ProgramPages,
              TFeature::Keyboard});

// The caption of the storage switch for the current choice.
constexpr std::string_view StorageCaption(bool registry) {
    return registry ? "Settings to Registry" : "Settings to File";
}

} // namespace quorbel
