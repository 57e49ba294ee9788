#pragma once
// How the program starts and how a page is given up: the command-line parameter, the texts of
// the start-up messages, and the save question asked before a modified page is cleared or the
// window closes.

#include <string>
#include <string_view>

namespace quorbel {

constexpr std::string_view ProgramTitle = "Quorbel";
// The version text the worksheet format's VERSION record carries.
constexpr std::string_view ProgramVersion = "04.46.00";
constexpr std::string_view HistoryFileName = "quorbel.his";
// The document name of a cleared page.
constexpr std::string_view NewPageName = "Page.qbr";
constexpr std::string_view WorksheetExtension = ".qbc";

constexpr std::string_view StatusHello = "  Hello";
constexpr std::string_view StatusReady = "  ready";
constexpr std::string_view CalculationInProgress = "\n\nCalculation in progress";
constexpr std::string_view ProgressCancelCaption = "calulation in progress - click here to cancel";

// "Quorbel Version 04.46.00"
std::string AboutText();

// ---- the window's place ------------------------------------------------------------------

struct TWindowBox {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const TWindowBox&, const TWindowBox&) = default;
};

// The smallest main window.
constexpr int MinimumWindowWidth = 728;
constexpr int MinimumWindowHeight = 480;

// Until the user's own size is stored the window takes two thirds of the screen's free area
// (never less than the smallest window), centred on it.
TWindowBox FirstWindowBox(const TWindowBox& screen);
// A stored place and size brought onto the screen's free area: no larger than the area (nor
// smaller than the smallest window), moved just far enough to lie on it.
TWindowBox FitWindowBox(const TWindowBox& stored, const TWindowBox& screen);

// ---- the command line ---------------------------------------------------------------------

enum class TParamKind {
    None,           // no parameter
    Worksheet,      // an existing worksheet file, loaded once the window is set up
    NewWorksheet,   // a worksheet file that does not exist yet: the path of a new document
    PageText,       // an existing file of another kind: read as a page in the page text form
    DeleteSettings, // "/d": the stored settings are removed before they are loaded
    UnknownOption,  // any other "/" parameter
    CannotLoad,     // anything else
};

struct TParamAction {
    TParamKind Kind = TParamKind::None;
    std::string Path;    // the document path the parameter leaves behind
    std::string Message; // the message box to show, empty when none
};

// Only the first parameter counts. A name counts as a worksheet when its first ".qbc" ends it.
// Paths start with "/" on this platform, so of the options only exactly "/d" is known, an
// existing file is always a file, and only a single word behind the "/" is an unknown option.
TParamAction ExamineParameter(std::string_view parameter);

// The message when the file named on the command line cannot be loaded.
std::string LoadFailedText(std::string_view path);

// ---- giving up a page ---------------------------------------------------------------------

// The save question for a document's short name.
std::string AskToSaveText(std::string_view shortName);

// What clearing or closing needs from the window. Answers are modal results: 1 Yes, 3 No,
// 4 Cancel; any other answer (the close box) counts as Cancel.
class IDocumentSteps {
public:
    virtual ~IDocumentSteps() = default;
    virtual bool Modified() const = 0;
    virtual std::string ShortName() const = 0;
    // Keeps the page as the history worksheet; false when it could not be written.
    virtual bool StoreHistory() = 0;
    // Saves the document; afterwards Modified tells whether it worked.
    virtual void Save() = 0;
    virtual int Ask(const std::string& question) = 0;
};

// New page: a modified page is first kept as the history worksheet; only when that fails is
// the user asked. True when the page may be cleared.
bool MayClearPage(IDocumentSteps& steps);

// Closing the window (not while a calculation runs). True when the window may close.
bool MayCloseWindow(IDocumentSteps& steps);

} // namespace quorbel
