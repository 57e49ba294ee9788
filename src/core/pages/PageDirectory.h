#pragma once
// Page kinds as the page list keeps them (a byte, the values of TPageKind). The compiler sees
// the pages through IPageDirectory (language/PageDirectory.h), which the page list implements.

#include <cstdint>

#include "language/PageDirectory.h"
#include "worksheet/PageKind.h"

namespace quorbel {

namespace PageKind {
constexpr uint8_t Sheet = uint8_t(TPageKind::Sheet);
constexpr uint8_t Program = uint8_t(TPageKind::Program);
constexpr uint8_t Table = uint8_t(TPageKind::Table);
constexpr uint8_t DataSheet = uint8_t(TPageKind::DataSheet);
constexpr uint8_t Php = uint8_t(TPageKind::Php);
} // namespace PageKind

} // namespace quorbel
