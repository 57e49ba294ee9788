#pragma once
// How the compiler reaches the pages beside the worksheet without knowing any widget: a
// directory of pages by index with their names, kinds and texts. The window implements it
// over its tabbed pages; the headless calculator and the tests over the page text form's
// program sections (TTextPageDirectory).
//
// Positions in a program page are character positions counted from 1 (0 means none), and
// lines count from 1; an error report reads "Error in " + page + "(" + line + "): " + text.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calc/Errors.h"
#include "worksheet/PageKind.h"
#include "worksheet/PageText.h"

namespace quorbel {


class IPageDirectory {
public:
    virtual ~IPageDirectory() = default;
    virtual int PageCount() const = 0;
    // The caption: the module name formulas and other pages use.
    virtual std::string PageName(int index) const = 0;
    virtual TPageKind PageKind(int index) const = 0;
    // The page's text in the 8-bit code page of cells (Windows-1252).
    virtual std::string PageText(int index) const = 0;
    // The page's editor as the error report and marker need it; null when there is none.
    virtual IErrorEditor* PageEditor(int index) = 0;
};

// The line (from 1) of a character position (from 1) of text; 1 for no position.
int LineOfPosition(std::string_view text, int position);

// An editor stand-in over a text: places the caret by counting lines.
class TTextErrorEditor final : public IErrorEditor {
public:
    explicit TTextErrorEditor(std::string text) : text_(std::move(text)) {}
    int PlaceCaret(int charPos) override {
        Caret = charPos;
        return LineOfPosition(text_, charPos);
    }
    void SetErrorLine(int line) override { errorLine_ = line; }
    int ErrorLine() const override { return errorLine_; }
    bool IsActivePage() const override { return true; }
    void BringToFront() override {}
    void TakeFocus() override {}
    void Repaint() override {}

    int Caret = 0;

private:
    std::string text_;
    int errorLine_ = 0;
};

// Pages given as text, in the page text form's sections (UTF-8 there; Windows-1252 here).
// Kinds: "program", "php", "data", "table"; any other kind is a program page.
class TTextPageDirectory final : public IPageDirectory {
public:
    TTextPageDirectory() = default;
    explicit TTextPageDirectory(const std::vector<TTextPage>& pages);
    void Add(std::string name, TPageKind kind, std::string text1252);

    int PageCount() const override { return int(pages_.size()); }
    std::string PageName(int index) const override { return pages_[size_t(index)].Name; }
    TPageKind PageKind(int index) const override { return pages_[size_t(index)].Kind; }
    std::string PageText(int index) const override { return pages_[size_t(index)].Text; }
    IErrorEditor* PageEditor(int index) override { return pages_[size_t(index)].Editor.get(); }

private:
    struct TEntry {
        std::string Name;
        TPageKind Kind;
        std::string Text;
        std::unique_ptr<TTextErrorEditor> Editor;
    };
    std::vector<TEntry> pages_;
};

// UTF-8 to the 8-bit code page of cells; a character without a Windows-1252 byte becomes "?".
std::string Utf8ToCells(std::string_view utf8);

} // namespace quorbel
