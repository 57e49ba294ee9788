#pragma once
// The kinds of pages beside the worksheet, with the byte values the page list and worksheet
// files store.

#include <cstdint>

namespace quorbel {

enum class TPageKind : uint8_t {
    Sheet = 0,     // the worksheet itself as the first tab
    Program = 1,   // a program page: a module of the program language
    Table = 2,     // a database table page, read whole as a two-dimensional field
    DataSheet = 3, // a data sheet, read whole as a field
    Php = 4,       // a PHP script page: m.f(...) posts to the script
};

} // namespace quorbel
