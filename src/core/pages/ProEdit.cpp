/*
 * Keeps the named pages beside the worksheet. TPageList owns each TPage in pages_, newest first,
 * and holds two pointer views of them: tabs_ in tab order, and compiled_ without Sheet-kind pages.
 * Insert and Remove bring both views up to date after each change. New names go through CheckName
 * and renames through Rename, and creating a page first runs EnsureShown, which adds the
 * worksheet's Sheet tab unless split mode keeps it out. The free functions check identifiers,
 * build module file names, pick rename messages and size the split-mode grid.
 */
#include "pages/ProEdit.h"

#include <algorithm>
#include <cmath>

namespace quorbel {

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

char ToUpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

} // namespace

std::string TabRedeclaredMessage(std::string_view name) {
    return "Tab name \"" + std::string(name) + "\" redeclared";
}

// Redeclared is the only case that quotes the name, and Renamed gives an empty string, so an empty
// result means there is nothing to show.
std::string RenameMessage(TRenameResult result, std::string_view name) {
    switch (result) {
    case TRenameResult::Renamed:
        return {};
    case TRenameResult::NoName:
        return std::string(MsgNoNameDeclared);
    case TRenameResult::Redeclared:
        return TabRedeclaredMessage(name);
    case TRenameResult::NotIdentifier:
        return std::string(MsgModuleNameExists);
    }
    return {};
}

bool IsPageIdentifier(std::string_view name) {
    if (name.empty() || !(IsAsciiLetter(name[0]) || name[0] == '_')) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_'; });
}

TSplitLayout SplitLayout(int windowWidth, double share, int dockedPanelWidth) {
    // A share read from a damaged settings file must not turn into a nonsense width.
    if (!std::isfinite(share)) share = 0;
    double wanted = std::clamp(double(windowWidth) * share, -1e9, 1e9);
    // The grid is at least 100 wide, then capped so that 50 pixels plus the docked panel stay
    // free, and never below 0. Example: window 1000, panel 200 and share 0.9 give 900, capped to
    // 750, so Share becomes 0.75; share 0.3 gives 300 and stays 0.3.
    int width = std::max(int(std::lround(wanted)), 100);
    width = std::max(std::min(width, windowWidth - 50 - std::max(dockedPanelWidth, 0)), 0);
    TSplitLayout layout;
    layout.GridWidth = width;
    // With a zero or negative window width the share cannot be recomputed, so the input is kept,
    // with NaN already turned into 0.
    layout.Share = windowWidth > 0 ? double(width) / windowWidth : share;
    return layout;
}

bool ModuleFilePath(std::string_view folder, std::string_view name, std::string& path) {
    if (!IsPageIdentifier(name)) return false;
    std::string p(folder);
    if (!p.empty() && p.back() != '/') p += '/';
    p += name;
    p += ModuleExtension;
    path = std::move(p);
    return true;
}

std::string WithModuleExtension(std::string_view fileName) {
    std::string s(fileName);
    // The ending is compared without regard to ASCII case, so "a.QBM" is kept as it is while
    // "a.txt" becomes "a.txt.qbm".
    bool has = s.size() >= ModuleExtension.size() &&
               std::equal(ModuleExtension.begin(), ModuleExtension.end(),
                          s.end() - std::ptrdiff_t(ModuleExtension.size()),
                          [](char a, char b) { return ToUpperAscii(a) == ToUpperAscii(b); });
    if (!has) s += ModuleExtension;
    return s;
}

TPageList::TPageList(TReservedCheck isReserved) : isReserved_(std::move(isReserved)) {}

void TPageList::EnsureShown() {
    if (shown_) return;
    shown_ = true;
    // The Sheet page enters pages_ like any other page but is kept out of compiled_ by its kind;
    // in split mode the worksheet gets no tab at all.
    if (!split_) Insert(SheetPageName, PageKind::Sheet);
}

void TPageList::SetSplitMode(bool on) {
    if (on == split_) return;
    split_ = on;
    if (!shown_) return;
    auto sheet = std::find_if(tabs_.begin(), tabs_.end(),
                              [](const TPage* p) { return p->Kind == PageKind::Sheet; });
    if (on) {
        if (sheet != tabs_.end()) Remove(**sheet);
        return;
    }
    if (sheet != tabs_.end()) return;
    // Insert appends to the tabs, so the new Sheet tab is moved from the end to the front to come
    // back as the first tab.
    TPage* page = Insert(SheetPageName, PageKind::Sheet);
    tabs_.pop_back();
    tabs_.insert(tabs_.begin(), page);
}

std::string TPageList::DefaultName() const {
    if (!shown_) return "M2";
    // Counts up from 2 to the first number no tab caption uses: tabs Sheet, M2 and M4 give M3.
    for (int n = 2;; ++n) {
        std::string name = "M" + std::to_string(n);
        bool taken = std::any_of(tabs_.begin(), tabs_.end(),
                                 [&](const TPage* p) { return p->Name == name; });
        if (!taken) return name;
    }
}

bool TPageList::NameInUse(std::string_view name) const {
    if (isReserved_ && isReserved_(name)) return true;
    return std::any_of(tabs_.begin(), tabs_.end(), [&](const TPage* p) { return p->Name == name; });
}

TPageNameCheck TPageList::CheckName(std::string_view name) const {
    if (name.empty()) return TPageNameCheck::Empty;
    if (!IsPageIdentifier(name)) return TPageNameCheck::NotIdentifier;
    // Reserved is tested before NameInUse, which would also report a reserved name as in use, so
    // such a name reports Reserved.
    if (isReserved_ && isReserved_(name)) return TPageNameCheck::Reserved;
    if (NameInUse(name)) return TPageNameCheck::InUse;
    return TPageNameCheck::Ok;
}

TPage* TPageList::CreatePage(std::string_view name, uint8_t kind) {
    // The name is checked before EnsureShown, so a refused name leaves a hidden page control
    // hidden.
    if (CheckName(name) != TPageNameCheck::Ok) return nullptr;
    EnsureShown();
    return Insert(name, kind);
}

TPage* TPageList::NewPage(uint8_t kind) {
    return CreatePage(DefaultName(), kind);
}

TRenameResult TPageList::Rename(TPage& page, std::string_view newName) {
    // Checks run in the order empty, in use, identifier, so a name that is both taken and
    // malformed reports Redeclared; only Name changes, and FullName keeps the module file's name.
    if (newName.empty()) return TRenameResult::NoName;
    if (NameInUse(newName)) return TRenameResult::Redeclared;
    if (!IsPageIdentifier(newName)) return TRenameResult::NotIdentifier;
    page.Name = std::string(newName);
    return TRenameResult::Renamed;
}

bool TPageList::ClosePage(TPage& page) {
    Remove(page);
    // Example without split: tabs Sheet and M2, closing M2 leaves one tab, so everything is closed
    // and true returned.
    if (TabCount() > (split_ ? 0 : 1)) return false;
    CloseAll();
    return true;
}

void TPageList::CloseAll() {
    tabs_.clear();
    pages_.clear();
    compiled_.clear();
    shown_ = false;
}

int TPageList::TabIndex(const TPage& page) const {
    auto it = std::find(tabs_.begin(), tabs_.end(), &page);
    return it == tabs_.end() ? -1 : int(it - tabs_.begin());
}

TPage* TPageList::Find(std::string_view name) const {
    for (const auto& p : pages_)
        if (p->Name == name) return p.get();
    return nullptr;
}

TPageKind TPageList::PageKind(int index) const {
    return TPageKind(compiled_[size_t(index)]->Kind);
}

IErrorEditor* TPageList::PageEditor(int index) {
    IPageContent* content = compiled_[size_t(index)]->Content;
    return content ? content->ErrorEditor() : nullptr;
}

int TPageList::FindPage(std::string_view name) const {
    for (size_t i = 0; i < compiled_.size(); ++i)
        if (compiled_[i]->Name == name) return int(i);
    return -1;
}

void TPageList::UpdateCompiled() {
    compiled_.clear();
    for (const auto& page : pages_)
        if (page->Kind != PageKind::Sheet) compiled_.push_back(page.get());
}

TPage* TPageList::Insert(std::string_view name, uint8_t kind) {
    auto page = std::make_unique<TPage>();
    page->Name = std::string(name);
    page->FullName = page->Name;
    page->Kind = kind;
    TPage* raw = page.get();
    // Newest first in the list and last in the tabs; the unique_ptr in pages_ owns the page and
    // both views hold raw pointers to it.
    pages_.insert(pages_.begin(), std::move(page));
    tabs_.push_back(raw);
    UpdateCompiled();
    return raw;
}

void TPageList::Remove(const TPage& page) {
    // The page leaves tabs_ before pages_ destroys it, and compiled_ is rebuilt afterwards, so no
    // view keeps a pointer to it.
    std::erase(tabs_, &page);
    std::erase_if(pages_, [&](const std::unique_ptr<TPage>& p) { return p.get() == &page; });
    UpdateCompiled();
}

} // namespace quorbel
