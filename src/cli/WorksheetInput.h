#pragma once
// quorbel-calc's input files: a page in the page text form, or a worksheet file, which is
// turned into the same page, settings and program pages the page text form carries.

#include <string>

#include "worksheet/Edit.h"
#include "worksheet/PageText.h"

namespace quorbel {

// True for the names of worksheet files (".qbc", ".qbr", in any case).
bool IsWorksheetFileName(const std::string& path);

// Reads a worksheet file into the page and, as page text sections, its settings and its
// program pages. False with the reason in problem.
bool LoadWorksheetAsText(const std::string& path, TEditText& page, TPageExtras& extras,
                         std::string& problem);

// Writes bytes beside path and renames them over it only once they are complete.
bool WriteTextAtomically(const std::string& path, const std::string& text);

} // namespace quorbel
