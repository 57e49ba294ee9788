/*
 * Owns one worksheet with its page, router, scanner, box list, side pages, undo ring and
 * calculation driver, and routes every command through Admit, which looks up the Rules table while
 * the program state's Busy flag is set. Opening a worksheet file or a page text reads and checks
 * it first, then clears pages and boxes, applies the settings and adds the pages newest-last.
 * TakeDocument then fixes the name and undo history. Saving goes the other way, through
 * BuildWorksheet or PageText. Dump routes, scans and compiles the page without evaluating it and
 * returns one of its intermediate forms.
 */
#include "session/Session.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "display/Format.h"
#include "documents/WorksheetFile.h"
#include "language/PageDirectory.h"
#include "language/SymbolList.h"
#include "values/ValueState.h"
#include "window/DialogFrame.h"
#include "window/Modes.h"
#include "worksheet/CharMap.h"
#include "worksheet/State.h"

namespace quorbel {

namespace {

using enum TSessionCommand;

// WhileBusy searches this table front to back; a command absent from it is treated as Refused.
// Calculate alone is Ignored, so a second calculation request is dropped without a beep. Save and
// block registration run alongside.
constexpr std::array Rules{
    TSessionRule{Calculate, "calculate", TWhileBusy::Ignored},
    TSessionRule{Reset, "reset results", TWhileBusy::Refused},
    TSessionRule{ClearBlock, "clear block", TWhileBusy::Refused},
    TSessionRule{NewPage, "new page", TWhileBusy::Refused},
    TSessionRule{Open, "open", TWhileBusy::Refused},
    TSessionRule{Save, "save", TWhileBusy::Runs},
    TSessionRule{Undo, "undo", TWhileBusy::Refused},
    TSessionRule{Redo, "redo", TWhileBusy::Refused},
    TSessionRule{RegisterBlock, "register block", TWhileBusy::Runs},
    TSessionRule{ForgetBlocks, "forget blocks", TWhileBusy::Runs},
    TSessionRule{DeleteSlider, "delete slider", TWhileBusy::Refused},
    TSessionRule{Dump, "dump", TWhileBusy::Refused},
};

// A page's text where no editor holds it: what the compiler reads and where an error in it is
// placed.
class TTextContent final : public IPageContent {
public:
    // text_ is declared before editor_, so the editor is built from the moved text rather than
    // from an empty string.
    explicit TTextContent(std::string text) : text_(std::move(text)), editor_(text_) {}
    std::string Text() const override { return text_; }
    void SetText(std::string_view text) override {
        text_ = text;
        // The editor is rebuilt so that it follows the new text.
        editor_ = TTextErrorEditor(text_);
    }
    IErrorEditor* ErrorEditor() override { return &editor_; }

private:
    std::string text_;
    TTextErrorEditor editor_;
};

// The kinds of pages a file keeps, by their page text section names.
constexpr std::array<std::pair<std::string_view, uint8_t>, 3> TextKinds{{
    {"program", PageKind::Program},
    {"data", PageKind::DataSheet},
    {"php", PageKind::Php},
}};

// A section name not in TextKinds is read as a program page.
uint8_t KindOfSection(std::string_view name) {
    for (const auto& [section, kind] : TextKinds)
        if (section == name) return kind;
    return PageKind::Program;
}

std::string_view SectionOfKind(uint8_t kind) {
    for (const auto& [section, k] : TextKinds)
        if (k == kind) return section;
    return "program";
}

// Only these three kinds are written to a worksheet file or a page text; BuildWorksheet and
// PageText skip every other page.
bool StoredKind(uint8_t kind) {
    return kind == PageKind::Program || kind == PageKind::DataSheet || kind == PageKind::Php;
}

// A page text's UTF-8 lines as an editor holds them: the cells' code page, CR LF line ends.
std::string EditorText(std::string_view utf8) {
    // Every CR is dropped and every LF becomes CR LF, so "a\nb" and "a\r\nb" both give
    // "a\r\nb\r\n". An empty text stays empty; any other text gets a closing line end.
    std::string out;
    for (char c : Utf8ToCells(utf8)) {
        if (c == '\r') continue;
        if (c == '\n') out += '\r';
        out += c;
    }
    if (!out.empty() && !out.ends_with("\r\n")) out += "\r\n";
    return out;
}

// Back to the page text form: UTF-8 and LF alone, the last line end being the section's.
std::string SectionText(std::string cells) {
    // The inverse of EditorText: "a\r\nb\r\n" gives "a\nb". Only one trailing LF is removed.
    std::erase(cells, '\r');
    if (cells.ends_with('\n')) cells.pop_back();
    return CellsToUtf8(cells);
}

} // namespace

std::span<const TSessionRule> SessionRules() {
    return Rules;
}

bool IsWorksheetFileName(std::string_view path) {
    // The last four characters are lowered and compared, so "X.QBR" matches and a path shorter
    // than four characters never does.
    if (path.size() < 4) return false;
    std::string ext(path.substr(path.size() - 4));
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".qbc" || ext == ".qbr";
}

TWhileBusy WhileBusy(TSessionCommand command) {
    for (const TSessionRule& r : Rules)
        if (r.Command == command) return r.WhileBusy;
    return TWhileBusy::Refused;
}

// driver_ is the last member, so everything handed to it here is already constructed.
TWorksheetSession::TWorksheetSession(IFeedback& feedback, ICalcHost& host)
    : page_(feedback), router_(page_), scanner_(page_, router_), boxes_(page_), undo_(page_, this),
      language_(LanguageState()), host_(host),
      driver_(page_, router_, scanner_, boxes_, host, &pages_, &language_) {
    page_.Blocks = &router_;
    page_.EditObserver = this;
    boxes_.Observer = this;
    driver_.Undo = &undo_;
    driver_.Sliders = &sliders_;
    // Each driver event forwards to the public callback, tested at call time, so a client may set
    // or clear it after construction.
    driver_.EvaluationStarted = [this] {
        if (EvaluationStarted) EvaluationStarted();
    };
    driver_.ProgressText = [this](const std::string& text) {
        if (ProgressText) ProgressText(text);
    };
    driver_.Finished = [this](const TCalculationOutcome& outcome) {
        if (Finished) Finished(outcome);
    };
    driver_.ModesChanged = [this] {
        if (ModesChanged) ModesChanged();
    };
    driver_.BlockRegistered = [this](const TRect& block) {
        if (BlockRegistered) BlockRegistered(block);
    };
    pages_.SetReservedCheck([](std::string_view name) { return IsReservedName(name); });
}

TWorksheetSession::~TWorksheetSession() {
    // A calculation still running ends before anything it works on goes.
    host_.Stop();
    // An error left pending must not point into this page or its pages' editors.
    const TError pending = Errors().Pending();
    bool ours = pending.Grid == &page_;
    for (const auto& content : textContents_)
        ours = ours || pending.Editor == content->ErrorEditor();
    if (ours) Errors().SetErrorGrid(nullptr);
    page_.EditObserver = nullptr;
    page_.Blocks = nullptr;
    boxes_.Observer = nullptr;
}

// ---- the rule for a running calculation -------------------------------------------------------

bool TWorksheetSession::Busy() const {
    return ProgramState().Busy.load();
}

bool TWorksheetSession::Admit(TSessionCommand command) {
    // When idle, every command is admitted. While busy, only Runs is admitted; Refused beeps and
    // Ignored returns false silently.
    if (!Busy()) return true;
    const TWhileBusy rule = WhileBusy(command);
    if (rule == TWhileBusy::Refused) page_.Feedback().Beep();
    return rule == TWhileBusy::Runs;
}

// ---- edits and box commands end in undo steps ------------------------------------------------

void TWorksheetSession::PageEdited(TEditEvent event) {
    // An insert or delete on the page after a calculation takes its automatic tables away.
    if (event == TEditEvent::CellsMoved) boxes_.PageInsertDelete();
    // Every edit reaches the undo ring; a CellsMoved event first lets the box list drop its
    // automatic tables.
    undo_.PageEdited(event);
}

void TWorksheetSession::BoxUndoStep() {
    undo_.RecordUndoStep();
}

// ---- settings --------------------------------------------------------------------------------

void TWorksheetSession::FillSettings(TPageSettings& s) const {
    // The look comes from the view when there is one, otherwise from look_, the look of the last
    // file opened.
    if (View)
        View->FillLook(s);
    else {
        s.GridLines = look_.GridLines;
        s.FontSize = look_.FontSize;
        s.ColWidth = look_.ColWidth;
        s.RowHeight = look_.RowHeight;
    }
    const TValueState& v = ValueState();
    s.PageLocked = page_.PageLocked;
    s.Radians = v.AngleRadians;
    s.ExpMode = v.Display.EngMode;
    s.CursorCol = page_.CursorCol;
    s.CursorRow = page_.CursorRow;
    s.FreeSpace = ProgramState().ColumnSpace;
    s.LongTermNames = ProgramState().LongTerm;
    s.FixMode = FixModeOn(v);
    s.FixPlaces = v.Display.FixPlaces;
    s.FloatPlaces = v.Display.FltPlaces;
}

// The display modes a page carries; a whole file also brings its look and its column space.
void TWorksheetSession::ApplySettings(const TPageSettings& s, bool wholeFile) {
    TValueState& values = ValueState();
    TDisplaySettings& display = values.Display;
    const int most = display.MaxPlaces;
    // Place counts are clamped to 0..MaxPlaces, so a value above the maximum becomes the maximum.
    display.FixPlaces = std::clamp(int(s.FixPlaces), 0, most);
    display.FltPlaces = std::clamp(int(s.FloatPlaces), 0, most);
    values.AngleRadians = s.Radians;
    // The hex mode in force is passed back unchanged; a file does not set it.
    SetDisplayMode(s.FixMode, s.ExpMode, display.HexMode);
    ProgramState().LongTerm = s.LongTermNames;
    if (wholeFile) {
        // A column space below MinColumnSpace is ignored and the current one kept. Only a whole
        // file replaces the stored look.
        if (s.FreeSpace >= MinColumnSpace) ProgramState().ColumnSpace = s.FreeSpace;
        look_ = s;
    }
    if (View) View->SettingsApplied(s, wholeFile);
}

void TWorksheetSession::ApplySettings(const TCalcSettings& settings) {
    settings.Apply();
    // TCalcSettings applies itself. The view is then handed the settings read back as a page would
    // carry them, never as a whole file.
    if (!View) return;
    TPageSettings s;
    FillSettings(s);
    View->SettingsApplied(s, false);
}

// ---- the document ----------------------------------------------------------------------------

void TWorksheetSession::ClearPages() {
    // Pages close before textContents_ is cleared, because a page's Content may point into it.
    if (View) View->PagesClosing();
    pages_.CloseAll();
    textContents_.clear();
}

TPage* TWorksheetSession::AddPage(std::string_view name, uint8_t kind, std::string text) {
    TPage* page = pages_.CreatePage(name, kind);
    // When CreatePage returns null, the user sees MsgModuleNameExists and nothing is added.
    if (!page) {
        page_.Feedback().Message(std::string(MsgModuleNameExists));
        return nullptr;
    }
    page->Text = std::move(text);
    // A view gives the page its own editor; without one the session keeps the text in a
    // TTextContent and points Content at it.
    if (View) {
        View->PageAdded(*page);
        return page;
    }
    textContents_.push_back(std::make_unique<TTextContent>(page->Text));
    page->Content = textContents_.back().get();
    return page;
}

void TWorksheetSession::LoadBoxes(const std::vector<TBoxRecord>& records, bool wholeFile) {
    RecordsToBoxes(records, boxes_, boxExtras_);
    // Box records just loaded are not followed by pending automatic boxes.
    boxes_.AutoBoxesPending = false;
    // Two sliders cannot set one variable: the later one gets a name of its own.
    if (!RegisterSliderNames(boxes_).empty()) page_.Feedback().Message(SliderNameErrorText);
    if (View) View->BoxesReplaced(wholeFile);
}

void TWorksheetSession::TakeDocument(const std::string& path, bool pageText) {
    page_.FileName = path;
    pageTextDocument_ = pageText;
    // Without undo history, the ring is emptied and suppressed so that it records no steps.
    if (UndoHistory) {
        undo_.StartHistory();
    } else {
        undo_.ResetUndo();
        undo_.SetSuppressed(true);
    }
    page_.Modified = false;
}

bool TWorksheetSession::OpenWorksheet(const std::string& path, std::string& problem) {
    if (!Admit(Open)) {
        problem = "a calculation is running";
        return false;
    }
    TWorksheetModel model;
    // Settings a file does not hold keep the values in force.
    FillSettings(model.Settings);
    TFileIssue issue;
    if (!LoadWorksheetFile(path, model, &issue)) {
        problem = std::string(FileErrorText(issue.Error));
        return false;
    }
    ClearPages();
    ModelToPage(model, page_);
    // A worksheet file carries no page-text settings; any left from an earlier page text are
    // dropped.
    textSettings_.clear();
    ApplySettings(model.Settings, true);
    LoadBoxes(model.Boxes, true);
    // The file holds the newest page first; created from the last record back, the pages keep
    // their order from one save to the next.
    for (auto it = model.Pages.rbegin(); it != model.Pages.rend(); ++it)
        AddPage(it->Name, uint8_t(it->Kind), it->Text);
    TakeDocument(path, false);
    return true;
}

bool TWorksheetSession::OpenPageText(std::string_view text, const std::string& fileName,
                                     TPageTextError& error) {
    if (!Admit(Open)) {
        error = {0, 0, "a calculation is running"};
        return false;
    }
    // The text is read whole, and its settings checked, before anything of the document goes:
    // a bad text leaves the document untouched.
    TCalcSettings settings;
    // Called by ReadPageText. A setting TCalcSettings cannot read refuses the text at position 0,0
    // before anything is cleared. settings is captured by reference and applied after the pages
    // are added.
    const auto replace = [&](const TPageExtras& read, TPageTextError& refused) {
        std::string problem;
        if (!settings.Read(read.Settings, problem)) {
            refused = {0, 0, "cannot use the setting " + problem};
            return false;
        }
        ClearPages();
        boxes_.DeleteAllBoxes(&page_);
        boxExtras_.clear();
        LoadBoxes({}, true);
        return true;
    };
    // The document keeps its own page lock: a text's lock is not taken over.
    const bool locked = page_.PageLocked;
    TPageExtras extras;
    if (!ReadPageText(text, page_, extras, error, replace)) return false;
    page_.PageLocked = locked;
    textSettings_ = std::move(extras.Settings);
    // The sections stand in the order the compiler takes the pages, the newest page first.
    for (auto it = extras.Pages.rbegin(); it != extras.Pages.rend(); ++it)
        AddPage(Utf8ToCells(it->Name), KindOfSection(it->Kind), EditorText(it->Text));
    ApplySettings(settings);
    TakeDocument(fileName, true);
    return true;
}

void TWorksheetSession::BuildWorksheet(TWorksheetModel& model) {
    model.Version = WorksheetVersion;
    FillSettings(model.Settings);
    PageToModel(page_, model);
    // The extents PageToModel found are exact; the page keeps them.
    page_.UsedCol = model.UsedCol;
    page_.UsedRow = model.UsedRow;
    model.Pages.clear();
    for (int i = 0; i < pages_.ListCount(); ++i) {
        const TPage& page = pages_.Page(i);
        if (!StoredKind(page.Kind)) continue;
        // The stored text is CurrentText, so a page open in an editor is saved as currently
        // edited.
        model.Pages.push_back({TPageKind(page.Kind), page.ShortName(), page.CurrentText()});
    }
    BoxesToRecords(boxes_, boxExtras_, model.Boxes);
    if (PictureForFile)
        for (TBoxRecord& rec : model.Boxes)
            if (rec.Kind == TBoxKind::Picture) PictureForFile(rec.Picture);
}

bool TWorksheetSession::WriteWorksheet(const std::string& path) {
    TWorksheetModel model;
    BuildWorksheet(model);
    // Cleared before every write so that a reason from an earlier failure is not reported again.
    writeProblem_.clear();
    return SaveWorksheetFile(path, model, &writeProblem_);
}

bool TWorksheetSession::SaveWorksheet(const std::string& path) {
    if (!WriteWorksheet(path)) return false;
    WorksheetSaved(path);
    return true;
}

void TWorksheetSession::WorksheetSaved(const std::string& path) {
    page_.FileName = path;
    // The document is now a worksheet file, so Save may overwrite it.
    pageTextDocument_ = false;
    page_.Modified = false;
}

std::string TWorksheetSession::PageText() {
    TPageExtras extras;
    if (pageTextDocument_) {
        // A page-text document writes its settings back exactly as read. Otherwise five settings
        // are built from those in force, and fixed mode takes precedence over engineering mode.
        extras.Settings = textSettings_;
    } else {
        TPageSettings s;
        FillSettings(s);
        extras.Settings.emplace_back("Angle Mode", s.Radians ? "RAD" : "DEG");
        extras.Settings.emplace_back("Number Form", s.FixMode   ? "fixed"
                                                    : s.ExpMode ? "eng"
                                                                : "float");
        extras.Settings.emplace_back("Places", std::to_string(ValueState().Display.Places.load()));
        extras.Settings.emplace_back("Long Term", s.LongTermNames ? "on" : "off");
        extras.Settings.emplace_back("Column Space", std::to_string(s.FreeSpace));
    }
    for (int i = 0; i < pages_.ListCount(); ++i) {
        const TPage& page = pages_.Page(i);
        if (!StoredKind(page.Kind)) continue;
        extras.Pages.push_back({CellsToUtf8(page.Name), std::string(SectionOfKind(page.Kind)),
                                SectionText(page.CurrentText())});
    }
    // What the routing leaves in the cells is no part of the page as written.
    ClearRoutingBytes(page_);
    return WritePageText(page_, &extras);
}

bool TWorksheetSession::NewPage() {
    if (!Admit(TSessionCommand::NewPage)) return false;
    ClearPages();
    // Boxes are deleted before the empty list is loaded, the page is reset before the undo ring,
    // and results are erased last.
    boxes_.DeleteAllBoxes(&page_);
    boxExtras_.clear();
    LoadBoxes({}, true);
    ProgramState().State = psIdle;
    page_.Reset();
    textSettings_.clear();
    pageTextDocument_ = false;
    undo_.ResetUndo();
    page_.PageLocked = false;
    page_.FileName.clear();
    page_.Modified = false;
    driver_.ResetResults();
    return true;
}

// ---- commands on the page --------------------------------------------------------------------

void TWorksheetSession::Calculate(bool sender) {
    if (Admit(TSessionCommand::Calculate)) driver_.Calculate(sender);
}

void TWorksheetSession::SliderCalculate() {
    // Busy is checked directly; Calculate is Ignored while busy in any case.
    if (Busy()) return;
    if (page_.BlockListBusy) {
        // With a block list pending, the router gets the previous list back and block-list mode is
        // switched on, so the calculation that follows uses that list.
        router_.BlockList = router_.PrevBlockList;
        page_.BlockListOn = true;
    }
    Calculate(false);
}

bool TWorksheetSession::DeleteSlider(TObjBox& slider) {
    if (!Admit(TSessionCommand::DeleteSlider)) return false;
    // The lock is read before DeleteBox, so the result reports a deletion only on an unlocked
    // page.
    const bool locked = page_.PageLocked; // the page lock refuses it with a beep
    boxes_.DeleteBox(slider);
    return !locked;
}

bool TWorksheetSession::Reset() {
    if (!Admit(TSessionCommand::Reset)) return false;
    // The debugger's lists are cleared before the results are erased.
    driver_.ProgramDebugger().ClearLists();
    driver_.ResetResults();
    return true;
}

bool TWorksheetSession::ClearBlock() {
    // The && short-circuits, so a refused command never reaches the driver or the undo ring.
    return Admit(TSessionCommand::ClearBlock) && driver_.ClearActualBlock();
}

void TWorksheetSession::RegisterBlock(int col, int row) {
    if (Admit(TSessionCommand::RegisterBlock)) driver_.RegisterBlock(col, row);
}

void TWorksheetSession::ForgetBlocks() {
    if (Admit(TSessionCommand::ForgetBlocks)) driver_.ForgetBlocks();
}

bool TWorksheetSession::Undo() {
    return Admit(TSessionCommand::Undo) && undo_.Undo();
}

bool TWorksheetSession::Redo() {
    return Admit(TSessionCommand::Redo) && undo_.Redo();
}

bool TWorksheetSession::Dump(TSessionDump what, std::string& out) {
    // out is cleared first, so a refused dump leaves it empty.
    out.clear();
    if (!Admit(TSessionCommand::Dump)) return false;
    Errors().ClearErrorAll();
    // Errors are cleared and bound to this page so that the report below describes this reading
    // alone.
    Errors().SetErrorGrid(&page_);
    // Compiled anew, as a calculation compiles: the lists of the last one go.
    language_.Global.ReleaseAll();
    // Each stage runs only when the previous one succeeded. A Blocks dump stops after routing and
    // scanning and does not compile.
    const bool read = router_.RouteAll() && scanner_.ScanPage() && !ErrorPending();
    const bool compiled =
        read && what != TSessionDump::Blocks &&
        TCompiler(language_, &pages_).ParsePages(scanner_.Items().data(), scanner_.Count());
    // On failure, out holds the error report with a line break, and the errors are cleared so that
    // none stays pending.
    if (!read || (what != TSessionDump::Blocks && !compiled) || ErrorPending()) {
        out = Errors().ErrorReport() + "\n";
        Errors().ClearErrorAll();
        return false;
    }
    switch (what) {
    case TSessionDump::Tokens:
        out = DumpTokenStream(scanner_);
        break;
    case TSessionDump::Blocks:
        out = DumpBlocks(router_) + "--- reading order\n" + DumpReadingOrder(router_);
        break;
    case TSessionDump::Symbols:
        out = DumpLanguageState(language_);
        break;
    case TSessionDump::Code:
        // One line per global token that has compiled code, in list order.
        for (const TToken* t = language_.Global.First(); t; t = t->Next)
            if (!t->Compiled.empty()) out += t->Name + ": " + DumpCode(t->Compiled) + "\n";
        break;
    }
    return true;
}

// ---- undo snapshots --------------------------------------------------------------------------

void TWorksheetSession::FillSnapshot(TWorksheetModel& model) {
    // A snapshot takes the settings in force and the boxes as records.
    FillSettings(model.Settings);
    BoxesToRecords(boxes_, boxExtras_, model.Boxes);
}

void TWorksheetSession::SnapshotRestored(const TWorksheetModel& model) {
    // Restoring is never treated as a whole file, so the look and the column space stay as they
    // are.
    ApplySettings(model.Settings, false);
    LoadBoxes(model.Boxes, false);
}

} // namespace quorbel
