#pragma once
// The page text form: a worksheet page as UTF-8 text, one line per page row and one
// character per cell, followed by optional sections (cell attributes, roots, settings,
// program pages, data sheets, PHP scripts). docs/page-text-form.md describes it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "worksheet/Edit.h"

namespace quorbel {

struct TTextPage {
    std::string Name;
    std::string Kind; // "program", "data" (a data sheet) or "php" (a PHP script)
    std::string Text;
    friend bool operator==(const TTextPage&, const TTextPage&) = default;
};

// Everything a page text file holds besides the cells.
struct TPageExtras {
    std::vector<std::pair<std::string, std::string>> Settings; // key, value, in file order
    std::vector<TTextPage> Pages;
    friend bool operator==(const TPageExtras&, const TPageExtras&) = default;
};

struct TPageTextError {
    int Line = 0;   // 1-based
    int Column = 0; // 1-based, in characters
    std::string Message;
};

// Reads text into page (after Reset). On failure the page is left reset-empty and error
// says where and why; a file never half-loads.
bool ReadPageText(std::string_view text, TEditText& page, TPageExtras* extras,
                  TPageTextError* error);

// Reads text whole before the page is touched, then asks accept, which sees the extras and may
// make its own checks and clear what the caller replaces with the page; only then is the page
// reset and laid as ReadPageText lays it. False with the page untouched and extras empty when
// the text cannot be read (error says where and why) or accept refuses (error as it set it).
bool ReadPageText(std::string_view text, TEditText& page, TPageExtras& extras,
                  TPageTextError& error,
                  const std::function<bool(const TPageExtras&, TPageTextError&)>& accept);

// Writes the used part of the page, then the sections that are not empty.
std::string WritePageText(const TEditText& page, const TPageExtras* extras = nullptr);

// The readable dump of a region: the page text of the cells inside the region, spelled as in
// the whole page's text (rows and columns keep their page numbers; cells outside are blank).
std::string DumpPageRegion(const TEditText& page, const TRect& region);

} // namespace quorbel
