/*
 * Turns the page directory into modules and parses them in a fixed order: ConvertPages rebuilds
 * the module list and converts program text, ParsePrograms parses and links every program module,
 * and ParseWorksheet parses the worksheet items. All three work on one TLanguageState. That state
 * is the innermost TLanguageStateScope's when a scope exists, and otherwise a process-wide one
 * made on first use.
 */
#include <algorithm>

#include "language/Parser.h"

namespace quorbel {

namespace {

TLanguageState* currentState = nullptr;
std::unique_ptr<TLanguageState> processState;

} // namespace

int TModule::Line(int position) const {
    const auto it = std::upper_bound(LineStarts.begin(), LineStarts.end(), position);
    return std::max(1, int(it - LineStarts.begin()));
}

TLanguageState::TLanguageState() = default;

TModule* TLanguageState::FindModule(std::string_view name) const {
    for (const auto& m : Modules)
        if (m->Name == name) return m.get();
    return nullptr;
}

// The process's state is made on first use, so its built-ins read the value settings (high
// precision) in force by then rather than those of static initialisation.
TLanguageState& LanguageState() {
    if (currentState) return *currentState;
    if (!processState) processState = std::make_unique<TLanguageState>();
    return *processState;
}

// Scopes nest: each one saves the state in force and its destructor restores it, so scopes must
// end in the reverse order of their creation.
TLanguageStateScope::TLanguageStateScope()
    : own_(std::make_unique<TLanguageState>()), previous_(currentState) {
    currentState = own_.get();
}

TLanguageStateScope::~TLanguageStateScope() {
    currentState = previous_;
}

TCompiler::TCompiler(TLanguageState& state, IPageDirectory* pages) : state_(state), pages_(pages) {}

TCompiler::~TCompiler() = default;

bool TCompiler::ConvertPages() {
    // A page that is still there keeps its module list object (the debugger and boxes may
    // hold it); its tokens are released when the page is parsed again.
    std::vector<std::unique_ptr<TModule>> previous = std::move(state_.Modules);
    // A moved-from vector is valid but not promised to be empty; clearing it makes the new list
    // start from nothing.
    state_.Modules.clear();
    const int count = pages_ ? pages_->PageCount() : 0;
    for (int i = 0; i < count; ++i) {
        const std::string name = pages_->PageName(i);
        const TPageKind kind = pages_->PageKind(i);
        std::unique_ptr<TModule> m;
        // Reuse needs both name and kind to match. A taken entry becomes null, which the check
        // skips, and old modules that nothing matched are destroyed when previous goes out of
        // scope.
        for (auto& old : previous)
            if (old && old->Name == name && old->Kind == kind) {
                m = std::move(old);
                break;
            }
        if (!m) m = std::make_unique<TModule>();
        m->Name = name;
        m->Kind = kind;
        m->PageIndex = i;
        m->Editor = pages_->PageEditor(i);
        m->Text = pages_->PageText(i);
        m->LineStarts.assign(1, 1);
        for (size_t k = 0; k < m->Text.size(); ++k)
            if (m->Text[k] == '\n') m->LineStarts.push_back(int32_t(k + 2));
        m->Cells.clear();
        if (kind == TPageKind::Program) {
            if (!m->List) m->List = std::make_unique<TRList>(m.get(), &state_.Global, true);
            Errors().SetErrorSource(m->Editor, m->Name);
            if (!ConvertProgramText(m->Text, m->Cells)) {
                // The failing module is still stored, but the pages after it are neither converted
                // nor added.
                state_.Modules.push_back(std::move(m));
                return false;
            }
        }
        state_.Modules.push_back(std::move(m));
    }
    // While an error is pending the source stays set, so the error keeps its editor and page name.
    if (!ErrorPending()) Errors().ClearErrorSource();
    return true;
}

bool TCompiler::ParsePrograms() {
    TParser parser(state_);
    for (auto& m : state_.Modules) {
        if (m->Kind != TPageKind::Program) continue;
        m->List->ReleaseAll();
        m->ProgramName.clear();
        Errors().SetErrorSource(m->Editor, m->Name);
        if (!parser.ParseProgram(*m)) return false;
    }
    if (!parser.LinkPrograms()) return false;
    if (!ErrorPending()) Errors().ClearErrorSource();
    return true;
}

bool TCompiler::ParseWorksheet(const TXChar* items, int count) {
    TParser parser(state_);
    return parser.ParseWorksheet(items, count);
}

bool TCompiler::ParsePages(const TXChar* items, int count) {
    // Short-circuits, so the worksheet is parsed only after every program has been converted,
    // parsed and linked.
    return ConvertPages() && ParsePrograms() && ParseWorksheet(items, count);
}

bool ParsePages(IPageDirectory* pages, const TXChar* items, int count) {
    return TCompiler(LanguageState(), pages).ParsePages(items, count);
}

} // namespace quorbel
