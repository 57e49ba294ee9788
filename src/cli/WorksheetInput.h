#pragma once
// quorbel-calc's input and output files: a page in the page text form, or a worksheet file,
// which is turned into the same page, settings and program pages the page text form carries,
// its boxes going into the calculation's box list; and the calculated page written back as a
// worksheet file.

#include <string>

#include "documents/BoxRecords.h"
#include "documents/WorksheetModel.h"
#include "worksheet/Edit.h"
#include "worksheet/PageText.h"

namespace quorbel {

// True for the names of worksheet files (".qbc", ".qbr", in any case).
bool IsWorksheetFileName(const std::string& path);

// Reads a worksheet file into the page and, as page text sections, its settings and its
// program pages. False with the reason in problem. With whole, the file's model is kept
// there too (its look, its program pages and its boxes as read).
bool LoadWorksheetAsText(const std::string& path, TEditText& page, TPageExtras& extras,
                         std::string& problem, TWorksheetModel* whole = nullptr);

// The calculated page as a worksheet: its cells, the settings in force, the program pages and
// the boxes. source is the worksheet file the page came from, if any: what the calculation
// does not touch (font size, cell size, grid lines, the program pages as stored) comes from
// there; a page text brings its program pages in its sections.
void BuildWorksheet(const TEditText& page, const TPageExtras& extras, const TWorksheetModel* source,
                    TBoxList& boxes, const TBoxExtrasStore& boxExtras, TWorksheetModel& out);

// Writes bytes beside path and renames them over it only once they are complete.
bool WriteTextAtomically(const std::string& path, const std::string& text);

} // namespace quorbel
