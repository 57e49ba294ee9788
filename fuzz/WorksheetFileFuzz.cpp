// Arbitrary bytes through the worksheet file reader, the directory dump and, for what loads,
// the writer and the reader once more.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "calc/Errors.h"
#include "documents/WorksheetFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorbel;
    TErrorsScope errors;
    quorbel::TByteView bytes(data, size);
    auto model = std::make_unique<TWorksheetModel>();
    TFileIssue issue;
    bool ok = ReadWorksheet(bytes, *model, &issue);
    if (ok != (issue.Error == TFileError::None)) std::abort();
    DumpDirectory(bytes);
    if (!ok) return 0;
    TBytes written;
    if (!WriteWorksheet(*model, written)) return 0;
    auto again = std::make_unique<TWorksheetModel>();
    again->Settings = model->Settings;
    TErrorsScope second;
    if (!ReadWorksheet(written, *again, &issue)) std::abort();
    if (again->Cells != model->Cells || again->Overlay != model->Overlay) std::abort();
    return 0;
}
