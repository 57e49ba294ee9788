// Every input the fuzzer kept (crashers once, and inputs that reach odd corners) goes through
// the reader again: none may crash, and each must load or fail with a clear error.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>

#include "calc/Errors.h"
#include "documents/WorksheetFile.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;

TEST(RegressTest, KeptInputsLoadOrFailCleanly) {
    TProgramStateScope state;
    const fs::path folder = QUORBEL_TEST_DATA "/documents/regress";
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        TBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

        TErrorsScope errors;
        auto model = std::make_unique<TWorksheetModel>();
        TFileIssue issue;
        bool ok = ReadWorksheet(bytes, *model, &issue);
        EXPECT_FALSE(DumpDirectory(bytes).empty());
        if (!ok) {
            EXPECT_NE(issue.Error, TFileError::None);
            EXPECT_EQ(errors.Get().ErrorText(ErrFreeText), FileErrorText(issue.Error));
            continue;
        }
        // What loads must save and load again to the same model.
        TBytes written;
        ASSERT_TRUE(WriteWorksheet(*model, written));
        auto again = std::make_unique<TWorksheetModel>();
        again->Settings = model->Settings;
        ASSERT_TRUE(ReadWorksheet(written, *again, &issue)) << FileErrorText(issue.Error);
        EXPECT_TRUE(again->CellList == model->CellList);
        EXPECT_TRUE(again->Pages == model->Pages);
        size_t kept = 0;
        for (const TBoxRecord& box : model->Boxes)
            kept +=
                (box.Kind == TBoxKind::Rendered && (box.Options & BoxOption::Automatic)) ? 0 : 1;
        EXPECT_EQ(again->Boxes.size(), kept);
    }
    EXPECT_GT(files, 0);
}

} // namespace
} // namespace quorbel
