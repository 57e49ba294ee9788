#pragma once
// The pages of a document as the compiler and the calculation driver see them: by index in
// list order (the page created last first, which is the order the pages are compiled in),
// each with its tab name, kind and text.

#include <cstdint>
#include <string>
#include <string_view>

#include "calc/Errors.h"

namespace quorbel {

// Page kinds, stored as a byte in the page record and in worksheet files (which keep
// programs, data sheets and PHP scripts only).
namespace PageKind {
constexpr uint8_t Sheet = 0;     // the worksheet itself as the first tab
constexpr uint8_t Program = 1;   // program language
constexpr uint8_t Table = 2;     // a database query result
constexpr uint8_t DataSheet = 3; // plain text holding numbers
constexpr uint8_t Php = 4;       // PHP script
} // namespace PageKind

class IPageDirectory {
public:
    virtual ~IPageDirectory() = default;

    virtual int PageCount() const = 0;
    // The tab caption, which is the name formulas and other pages use for the page.
    virtual std::string PageName(int index) const = 0;
    virtual uint8_t PageKind(int index) const = 0;
    // Windows-1252 text, every line ended by CR LF; empty for the sheet and table pages.
    // Error positions in a page are character positions in this text, from 0.
    virtual std::string PageText(int index) const = 0;
    // The editor an error in the page is reported against; null for pages without one.
    virtual IErrorEditor* PageEditor(int index) const = 0;

    // Index of the page whose tab caption is name (compared exactly), -1 when none.
    int FindPage(std::string_view name) const {
        for (int i = 0; i < PageCount(); ++i)
            if (PageName(i) == name) return i;
        return -1;
    }
};

} // namespace quorbel
