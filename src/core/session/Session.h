#pragma once
// One worksheet as the program works on it: the page with its router and scanner, the program,
// data and script pages beside it, the boxes over it, the undo ring, the symbol lists and the
// settings in force, together with the calculation driver and the host it runs on. Every
// command on the document is here, once; the window and quorbel-calc are clients that show
// what it holds and ask it to act.
//
// What must wait for a running calculation is decided by one table (SessionRules): a second
// calculation is ignored without a word, the commands that would change the page, the boxes or
// the symbol lists under the running evaluation are refused with a beep.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "boxes/ObjectBoxes.h"
#include "documents/BoxRecords.h"
#include "documents/Undo.h"
#include "documents/WorksheetModel.h"
#include "engine/CalcHost.h"
#include "engine/CalcSettings.h"
#include "engine/Driver.h"
#include "language/ProCalc.h"
#include "pages/ProEdit.h"
#include "recognition/Router.h"
#include "recognition/Scanner.h"
#include "session/SliderHooks.h"
#include "worksheet/Edit.h"
#include "worksheet/PageText.h"

namespace quorbel {

enum class TSessionCommand : uint8_t {
    Calculate,
    Reset,
    ClearBlock,
    NewPage,
    Open,
    Save,
    Undo,
    Redo,
    RegisterBlock,
    ForgetBlocks,
    DeleteSlider,
    Dump,
};

// The intermediate forms a page goes through on its way to results.
enum class TSessionDump : uint8_t {
    Tokens,  // the token stream the scanner writes
    Blocks,  // the formula blocks and their reading order
    Symbols, // the symbol lists of the worksheet and the program pages, with their code
    Code,    // the compiled code of every formula of the worksheet
};

// What a command does while a calculation runs.
enum class TWhileBusy : uint8_t {
    Runs,    // it touches nothing the calculation works on
    Ignored, // it is dropped without a word
    Refused, // it is dropped with a beep
};

struct TSessionRule {
    TSessionCommand Command;
    std::string_view Name;
    TWhileBusy WhileBusy;
};

std::span<const TSessionRule> SessionRules();
// True for the names of worksheet files (".qbc", ".qbr", in any case); anything else is read
// as a page text.
bool IsWorksheetFileName(std::string_view path);
TWhileBusy WhileBusy(TSessionCommand command);

// What a client shows of the document and must follow when the session replaces part of it.
class ISessionView {
public:
    virtual ~ISessionView() = default;
    // What a worksheet file keeps of the view: font size, grid lines, cell size.
    virtual void FillLook(TPageSettings& settings) const = 0;
    // The modes (and, for a whole file, the look) of a file, a snapshot or a page text are in
    // force now: the panels follow.
    virtual void SettingsApplied(const TPageSettings& settings, bool wholeFile) = 0;
    // Every box was replaced; a whole file lays its boxes out on the cells anew.
    virtual void BoxesReplaced(bool wholeFile) = 0;
    // Every page beside the worksheet is about to go.
    virtual void PagesClosing() = 0;
    // A page came from a file; its text is in page.Text until the view gives it an editor.
    virtual void PageAdded(TPage& page) = 0;
};

class TWorksheetSession final : private IUndoClient, private IEditObserver, private IBoxObserver {
public:
    TWorksheetSession(IFeedback& feedback, ICalcHost& host);
    ~TWorksheetSession() override;
    TWorksheetSession(const TWorksheetSession&) = delete;
    TWorksheetSession& operator=(const TWorksheetSession&) = delete;

    TEditText& Page() { return page_; }
    const TEditText& Page() const { return page_; }
    TRouter& Router() { return router_; }
    TScanner& Scanner() { return scanner_; }
    TBoxList& Boxes() { return boxes_; }
    TPageList& Pages() { return pages_; }
    TUndoRing& UndoRing() { return undo_; }
    TCalcDriver& Driver() { return driver_; }
    TLanguageState& Language() { return language_; }
    TDebugger& Debugger() { return driver_.ProgramDebugger(); }

    // Set by a client that shows the document; null for none.
    ISessionView* View = nullptr;
    // Off for a client that never undoes (quorbel-calc): an opened document then takes no
    // snapshot of itself, and the undo ring records no steps.
    bool UndoHistory = true;

    // ---- what a client hears of the calculation, on the user-interface thread ----

    std::function<void()> EvaluationStarted; // compiled: the progress bar takes its place
    std::function<void(const std::string&)> ProgressText;
    std::function<void(const TCalculationOutcome&)> Finished;
    // The typing modes went back to normal before compiling: the panels follow.
    std::function<void()> ModesChanged;
    // A block was registered for partial recalculation: the client frames it.
    std::function<void(const TRect&)> BlockRegistered;
    // The outcome of the last calculation that ended.
    const TCalculationOutcome& Outcome() const { return driver_.Outcome(); }
    // Where formulas reach PHP pages and table pages; null: they cannot.
    void SetPhpGateway(IPhpGateway* gateway) { driver_.Php = gateway; }
    void SetTableSource(ITableSource* tables) { driver_.Tables = tables; }
    // A picture as a worksheet file keeps it: the window encodes it in the form its settings
    // ask for. None: as it was loaded.
    std::function<void(TPicture&)> PictureForFile;

    // ---- the rule for a running calculation ----

    bool Busy() const;
    // True when the command may run now; a refused command beeps.
    bool Admit(TSessionCommand command);

    // ---- the document ----

    // Reads the file whole before anything changes; false with the reason in problem, the
    // document untouched. The document becomes the file: nothing to undo, unmodified.
    bool OpenWorksheet(const std::string& path, std::string& problem);
    // A page in the page text form, its settings and its pages. False with where and why in
    // error, the document untouched. fileName names the document; it is no worksheet file, so
    // Save must ask for one.
    bool OpenPageText(std::string_view text, const std::string& fileName, TPageTextError& error);
    // Writes the whole worksheet to path without touching the document's name. On failure
    // WriteProblem says why (permission, disk full, missing folder, too large).
    bool WriteWorksheet(const std::string& path);
    const std::string& WriteProblem() const { return writeProblem_; }
    // Writes the worksheet and makes path the document.
    bool SaveWorksheet(const std::string& path);
    // The worksheet was written to path: the document is that file now, unmodified.
    void WorksheetSaved(const std::string& path);
    // The worksheet as a file keeps it: page, settings in force, pages and boxes.
    void BuildWorksheet(TWorksheetModel& model);
    // The page in the page text form, with its settings as read (or, for a worksheet file,
    // as in force) and its pages.
    std::string PageText();
    // A new, empty page: no pages, no boxes, nothing to undo, no name.
    bool NewPage();
    // The document came from a page text, which Save must never overwrite with a worksheet.
    bool PageTextDocument() const { return pageTextDocument_; }

    // The settings in force as a worksheet keeps them, and back.
    void FillSettings(TPageSettings& settings) const;
    void ApplySettings(const TPageSettings& settings, bool wholeFile);
    // Settings given by name (a page text's section, quorbel-calc's options) come into force.
    void ApplySettings(const TCalcSettings& settings);

    // ---- commands on the page ----

    // One full calculation; sender is false when the program started it (silent).
    void Calculate(bool sender);
    // Erases every result and releases the symbol lists.
    bool Reset();
    // Erases the formula block under the cursor.
    bool ClearBlock();
    void RegisterBlock(int col, int row);
    void ForgetBlocks();
    bool Undo();
    bool Redo();
    // A slider was released after a move, or Enter was pressed on its track: a silent
    // calculation, of the registered formulas alone when the last one had some.
    void SliderCalculate();
    // A running calculation reads the slider's name and track: it is refused (with a beep) then.
    bool DeleteSlider(TObjBox& slider);
    // Reads the page as a calculation would, without evaluating it, and writes the form asked
    // for to out. False with the error report in out when the page cannot be read.
    bool Dump(TSessionDump what, std::string& out);
    // Links every formula block of the page (Ctrl+F9); false with the error recorded.
    bool RouteAll() { return router_.RouteAll(); }
    // The cells of the page in the order the last routing reads them.
    std::vector<TCellPos> ReadingOrder() const { return router_.ReadingOrder(); }
    // The frame of the pending error's block, as the last routing found it.
    TErrorMarker MarkError() { return Errors().MarkError(&router_); }

private:
    void PageEdited(TEditEvent event) override;
    void BoxUndoStep() override;
    void FillSnapshot(TWorksheetModel& model) override;
    void SnapshotRestored(const TWorksheetModel& model) override;
    void LoadBoxes(const std::vector<TBoxRecord>& records, bool wholeFile);
    void ClearPages();
    TPage* AddPage(std::string_view name, uint8_t kind, std::string text);
    void TakeDocument(const std::string& path, bool pageText);

    TEditText page_;
    TRouter router_;
    TScanner scanner_;
    TBoxList boxes_;
    TBoxExtrasStore boxExtras_;
    TSliderHooks sliders_{boxes_};
    TPageList pages_;
    // The texts of pages no view holds in an editor.
    std::vector<std::unique_ptr<IPageContent>> textContents_;
    TUndoRing undo_;
    TLanguageState& language_;
    ICalcHost& host_;
    // A page text's settings as it gave them, written back with it.
    std::vector<std::pair<std::string, std::string>> textSettings_;
    bool pageTextDocument_ = false;
    std::string writeProblem_;
    // The look of the file last opened, for a client without a view.
    TPageSettings look_;
    TCalcDriver driver_;
};

} // namespace quorbel
