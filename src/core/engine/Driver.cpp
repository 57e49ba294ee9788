#include "engine/Driver.h"

#include <algorithm>
#include <bit>
#include <exception>

#include "boxes/ResultFormat.h"
#include "display/Format.h"
#include "engine/SymbolSource.h"
#include "language/PageDirectory.h"
#include "worksheet/CharMap.h"
#include "worksheet/State.h"

namespace quorbel {

namespace {

bool StartsName(uint16_t k) {
    return k == '@' || k == '!' || (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z') ||
           (k >= 321 && k <= 346) || (k >= 353 && k <= 378);
}

} // namespace

void ClearRoutingBytes(TEditText& page) {
    const TRect used = page.UsedExtent();
    const int cols = used.Right + 1, rows = used.Bottom + 1;
    for (int col = 0; col < cols; ++col) {
        for (int row = 0; row < rows; ++row) {
            TXChar& c = page.Cell(col, row);
            c.SetSourcePos(0);
            c.Clear(XF::BlockStart);
        }
    }
}

std::unordered_map<std::string, TCellPos> ResultCells(const TXChar* items, int count) {
    struct TPiece {
        int First, End;
        uint16_t Code;
    };
    std::unordered_map<std::string, TCellPos> marks;
    // A formula of the stream holds some ten items or more.
    marks.reserve(size_t(count) / 16);
    // name "=" expression "=": the result goes behind the last "=". Only the first two pieces
    // of a formula, its last one and their count matter.
    TPiece first{}, second{}, last{};
    int pieces = 0;
    auto finish = [&] {
        if (pieces >= 4 && StartsName(first.Code) && second.Code == '=' && last.Code == '=') {
            const TXChar& eq = items[last.First];
            marks[NameFromCells(items + first.First, first.End - first.First)] = {eq.SourceCol,
                                                                                  eq.SourceRow};
        }
        pieces = 0;
    };
    int i = 0;
    while (i < count) {
        if (ItemCode(items[i]) == TS::Separator) {
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < count && ItemCode(items[end]) != TS::Separator)
            ++end;
        const uint16_t k = ItemCode(items[i]);
        if (k == ':' && items[i].Has(XF::BlockStart))
            finish();
        else if (k != 0 && k != ' ') {
            last = {i, end, k};
            if (pieces == 0) first = last;
            if (pieces == 1) second = last;
            ++pieces;
        }
        i = end;
    }
    finish();
    return marks;
}

TCalcDriver::TCalcDriver(TEditText& page, TRouter& router, TScanner& scanner, TBoxList& boxes,
                         ICalcHost& host, IPageDirectory* pages, TLanguageState* language)
    : page_(page), router_(router), scanner_(scanner), boxes_(boxes), host_(host), pages_(pages),
      language_(language ? language : &LanguageState()) {
    Clock = [] { return std::chrono::steady_clock::now(); };
}

// The evaluation must not outlive the driver whose symbols and calculator it uses.
TCalcDriver::~TCalcDriver() {
    if (threadRunning_) host_.Stop();
}

bool TCalcDriver::Busy() const {
    return ProgramState().Busy.load();
}

void TCalcDriver::Beep() {
    page_.Feedback().Beep();
}

// ---- the calculation ------------------------------------------------------------------------

void TCalcDriver::Calculate(bool sender) {
    TProgramState& state = ProgramState();
    if (state.Busy.exchange(true)) return;
    retrying_ = false;
    state.Silent = !sender;
    try {
        if (state.State != psIdle) {
            state.Silent = false;
            state.Busy = false;
            return;
        }
        page_.SaveCursor();
        Errors().ClearErrorAll();
        Errors().SetErrorGrid(&page_);
        undoWasSuppressed_ = Undo && Undo->Suppressed();
        if (Undo) Undo->SetSuppressed(true);
        startTime_ = Clock();
        const EPrepared prepared = Prepare();
        if (prepared == EPrepared::Ok) {
            StartThread();
            return;
        }
        if (prepared == EPrepared::Failed && StartRetry()) return;
    } catch (const std::exception& e) {
        SetRuntimeError(e);
    } catch (...) {
        SetErrorTextKeep("Runtime error < unknown exception >");
    }
    if (!threadRunning_) EndCalculation();
}

// Routing, scanning, erasing the old results and compiling: always on this thread.
TCalcDriver::EPrepared TCalcDriver::Prepare() {
    if (!router_.RouteAll()) return EPrepared::RouteFailed;
    if (!scanner_.ScanPage()) return EPrepared::Failed;
    // Typing goes back to the normal font and script, as the toolbar buttons would set it.
    page_.ScriptMode = 0;
    ProgramState().SymbolFontActive = false;
    if (ModesChanged) ModesChanged();
    if (ErrorPending()) return EPrepared::Failed;
    EraseResults(&router_.Extent);
    if (!Compile() || ErrorPending()) return EPrepared::Failed;
    resultCells_ = ResultCells(scanner_.Items().data(), scanner_.Count());
    return EPrepared::Ok;
}

bool TCalcDriver::Compile() {
    TCompiler compiler(*language_, pages_);
    if (!compiler.ConvertPages()) return false;
    if (Sliders && !Sliders->DeclareSliderVariables(language_->Global)) return false;
    if (!compiler.ParsePrograms()) return false;
    Errors().ClearErrorSource();
    return compiler.ParseWorksheet(scanner_.Items().data(), scanner_.Count());
}

void TCalcDriver::StartThread() {
    if (EvaluationStarted) EvaluationStarted();
    ProgramState().BreakRequested = false;
    ICalcServices* services = this;
    calculator_ = std::make_unique<TQBCalculator>(*language_, services);
    calculator_->Calc().SetStackBudget(host_.StackBudget());
    calculator_->Calc().SetPollBudget(PollBudget);
    const bool blockListOn = page_.BlockListOn;
    threadRunning_ = true;
    host_.Run([this, blockListOn] { ThreadBody(blockListOn); }, [this] { ThreadEnded(); });
}

// On the calculation thread.
void TCalcDriver::ThreadBody(bool blockListOn) {
    debugger_.BeginCalculation();
    try {
        if (!Sliders || Sliders->SetSliderValues(calculator_->Calc()))
            calculator_->Execute(blockListOn);
    } catch (const std::exception& e) {
        SetRuntimeError(e);
    } catch (...) {
        SetErrorTextKeep("Runtime error < unknown exception >");
    }
    // The trace lines keep the values as they are now: after this they are released.
    debugger_.EndCalculation();
}

// On the user-interface thread, once the body has ended.
void TCalcDriver::ThreadEnded() {
    threadRunning_ = false;
    try {
        if (!ErrorPending()) {
            if (ProgressText) ProgressText("Create Result Tables");
            if (!retrying_) WriteResults();
            if (Sliders) Sliders->RefreshSliders();
        } else if (!retrying_ && StartRetry()) {
            return; // the retry's own end comes back here
        }
    } catch (const std::exception& e) {
        SetRuntimeError(e);
    } catch (...) {
        SetErrorTextKeep("Runtime error < unknown exception >");
    }
    EndCalculation();
}

// The Long Term retry: the same calculation once more with the setting flipped, when the
// first attempt failed quickly. True when its evaluation was started.
bool TCalcDriver::StartRetry() {
    TProgramState& state = ProgramState();
    if (state.Silent) return false;
    if (Clock() - startTime_ > RetryWindow) return false;
    // A cancelled calculation stays cancelled.
    if (Errors().Pending().Code == ErrUserBreak) return false;
    savedLongTerm_ = state.LongTerm;
    state.LongTerm = !savedLongTerm_;
    Errors().SaveError();
    retrying_ = true;
    calculator_.reset();
    page_.SaveCursor();
    Errors().ClearErrorAll();
    if (Prepare() != EPrepared::Ok || ErrorPending()) {
        FinishRetry();
        return false;
    }
    StartThread();
    return true;
}

// The first error stands when the retry failed too; when only the other setting works the
// user is told so (500). Either way the setting is put back.
void TCalcDriver::FinishRetry() {
    if (!retrying_) return;
    retrying_ = false;
    TErrors& errors = Errors();
    const bool failedToo = errors.ErrorPending();
    errors.RestoreError();
    if (!failedToo) errors.ForceErrorCode(ErrLongTerm);
    ProgramState().LongTerm = savedLongTerm_;
}

void TCalcDriver::EndCalculation() {
    TProgramState& state = ProgramState();
    try {
        FinishRetry();
        if (ProgressText) ProgressText("Free Memory");
        if (Undo) Undo->SetSuppressed(undoWasSuppressed_);
        page_.RestoreCursor();
        outcome_ = TCalculationOutcome{};
        if (ErrorPending() && !state.Silent) {
            outcome_.StatusText = Errors().ErrorReport() + "\r";
            outcome_.Error = true;
            Beep();
            outcome_.Marker = Errors().MarkError(&router_);
        } else if (ErrorPending()) {
            // Silent: no beep, no marker, and the cursor stays where the user types on; only
            // the status line says why the results went.
            const TError e = Errors().Pending();
            outcome_.StatusText = (e.Editor ? "Error in " + e.PageName + ": " : "Error : ") +
                                  Errors().ErrorText(e.Code) + "\r";
        } else if (!state.Silent) {
            outcome_.StatusText = "  ready";
        }
        language_->Global.ReleaseTransient();
    } catch (const std::exception& e) {
        SetRuntimeError(e);
    } catch (...) {
    }
    calculator_.reset();
    state.State = psIdle;
    retrying_ = false;
    router_.PrevBlockList = std::move(router_.BlockList);
    router_.BlockList.clear();
    page_.BlockListBusy = !router_.PrevBlockList.empty();
    page_.BlockListOn = false;
    state.Silent = false;
    state.Busy = false;
    if (Finished) Finished(outcome_);
}

// ---- results --------------------------------------------------------------------------------

void TCalcDriver::WriteResults() {
    TProgramState& state = ProgramState();
    std::vector<TResultItem> items;
    for (TToken* t = language_->Global.First(); t; t = t->Next) {
        if (!t->HasFlag(TF::ShowResult)) continue;
        const auto mark = resultCells_.find(t->Name);
        if (mark == resultCells_.end()) continue;
        TResultItem item;
        item.Variable.Value = t->Kind != 0 ? t : nullptr;
        item.Variable.Col = mark->second.Col;
        item.Variable.Row = mark->second.Row;
        item.Variable.Handle = t;
        items.push_back(item);
    }
    state.DrawSuspended = true;
    TSymbolSource source(language_->Global);
    boxes_.AfterCalculation(source, items);
    state.DrawSuspended = false;
}

void TCalcDriver::EraseResults(const TRect* extent) {
    // Results lie inside the used extent of the page; so does whatever is left after them.
    const TRect used = extent ? *extent : page_.UsedExtent();
    const int cols = used.Right + 1, rows = used.Bottom + 1;
    // The result flag tested in the cell as one word (the flags are its bytes 1 to 3).
    constexpr uint64_t resultBit = uint64_t(XF::Result) << 8;
    for (int col = 0; col < cols; ++col) {
        const TXChar* column = &page_.Cells[size_t(TEditText::Index(col, 0))];
        for (int row = 0; row < rows; ++row) {
            // Results are few: step over four cells without one at a time.
            while (row + 4 <= rows && ((std::bit_cast<uint64_t>(column[row]) |
                                        std::bit_cast<uint64_t>(column[row + 1]) |
                                        std::bit_cast<uint64_t>(column[row + 2]) |
                                        std::bit_cast<uint64_t>(column[row + 3])) &
                                       resultBit) == 0)
                row += 4;
            if (row == rows) break;
            TXChar& c = page_.Cell(col, row);
            if (!(std::bit_cast<uint64_t>(c) & resultBit)) continue;
            if (c.Ch == RootChar && c.Has(XF::SymbolFont)) {
                const TXOverlay o = page_.Over(col, row);
                for (int r = o.RootTop; r <= o.RootBottom && r < PageRows; ++r)
                    page_.Over(col, r) = TXOverlay{};
            }
            c = TXChar{};
            page_.Over(col, row) = TXOverlay{};
        }
    }
    // The extents of what is left: each column from its bottom up to its last used cell.
    int usedCol = 0, usedRow = 0;
    for (int col = 0; col < cols; ++col)
        for (int row = rows - 1; row >= 0; --row)
            if ((std::bit_cast<uint64_t>(page_.Cell(col, row)) |
                 std::bit_cast<uint64_t>(page_.Over(col, row))) != 0) {
                usedCol = col;
                usedRow = std::max(usedRow, row);
                break;
            }
    language_->Global.ReleaseAll();
    boxes_.ResetBoxes();
    page_.UsedCol = usedCol;
    page_.UsedRow = usedRow;
    page_.Feedback().CellsChanged(0, 0, page_.MaxCol, page_.MaxRow);
}

void TCalcDriver::ResetResults() {
    EraseResults();
}

bool TCalcDriver::ClearActualBlock() {
    if (page_.CheckPageLock()) return false;
    TRect r;
    if (!router_.BlockRect(page_.CursorCol, page_.CursorRow, r)) return false;
    for (int row = r.Top; row <= r.Bottom; ++row) {
        // The next colon formula on the same row survives.
        const bool colonRow = page_.Cell(r.Left, row).Ch == ':';
        for (int col = r.Left; col <= r.Right; ++col) {
            if (colonRow && col > r.Left && page_.Cell(col, row).Ch == ':') break;
            page_.Cell(col, row) = TXChar{};
            page_.Over(col, row) = TXOverlay{};
        }
    }
    page_.ComputeUsedCol();
    page_.ComputeUsedRow();
    page_.Modified = true;
    page_.Feedback().CellsChanged(r.Left, r.Top, r.Right, r.Bottom);
    if (Undo) Undo->RecordUndoStep();
    return true;
}

void TCalcDriver::RegisterBlock(int col, int row) {
    TRect r;
    if (!router_.BlockRect(col, row, r)) return;
    if (page_.BlockListBusy) {
        router_.PrevBlockList.clear();
        page_.BlockListBusy = false;
    }
    router_.BlockList.push_back(r);
    page_.BlockListOn = true;
    if (BlockRegistered) BlockRegistered(r);
}

void TCalcDriver::ForgetBlocks() {
    router_.BlockList.clear();
    router_.PrevBlockList.clear();
    page_.BlockListOn = false;
    page_.BlockListBusy = false;
}

// ---- what the calculation thread asks of the user-interface side -----------------------------

// A table page read by a formula: the names as compiled, so nothing of the page list is touched
// on this thread.
bool TCalcDriver::ReadPage(int pageIndex, TNumber& value) {
    for (const auto& m : language_->Modules)
        if (Tables && m->PageIndex == pageIndex && m->Kind == TPageKind::Table)
            return ReadTableField(*Tables, m->Name, value);
    return ICalcServices::ReadPage(pageIndex, value);
}

// A function of a PHP page: the page's text and editor as compiled.
bool TCalcDriver::CallScript(int pageIndex, const std::string& function,
                             const std::vector<const TNumber*>& arguments, TNumber& result) {
    for (const auto& m : language_->Modules)
        if (Php && m->PageIndex == pageIndex && m->Kind == TPageKind::Php)
            return CallPhpFunction(*Php, {m->Name, m->Text, m->Editor}, function, arguments,
                                   result);
    return ICalcServices::CallScript(pageIndex, function, arguments, result);
}

void TCalcDriver::Display(const TNumber& value, const std::string& format, bool hasFormat) {
    if (hasFormat) {
        host_.ShowDisplay(CellsToUtf8(FormatValue(value, format, ValueState().Display.Load())));
        return;
    }
    const TResultText r = ResultText(value);
    std::string text = CellsToUtf8(r.Text, r.SymbolFont);
    if (!r.Exponent.empty()) text.append(1, '^').append(CellsToUtf8(r.Exponent));
    host_.ShowDisplay(text);
}

bool TCalcDriver::Input(const std::string& prompt, const std::string& preset, std::string& answer) {
    std::string typed;
    if (!host_.AskInput(CellsToUtf8(prompt), CellsToUtf8(preset), typed)) return false;
    answer = Utf8ToCells(typed);
    return true;
}

int TCalcDriver::Menu(const std::string& title, const std::vector<std::string>& captions) {
    std::vector<std::string> texts;
    texts.reserve(captions.size());
    for (const std::string& c : captions)
        texts.push_back(CellsToUtf8(c));
    return host_.ChooseMenu(CellsToUtf8(title), texts);
}

} // namespace quorbel
