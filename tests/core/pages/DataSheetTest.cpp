// Data sheets read as fields, on their own and from a calculated worksheet; data sheet files,
// plain or compressed; data sheets and PHP pages in the page text form.

#include "pages/DataSheet.h"

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "../engine/EngineFixture.h"
#include "pages/ModuleText.h"
#include "values/Simple.h"

namespace quorbel::test {
namespace {

std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(QUORBEL_TEST_DATA) + "/pages/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TSheetCase {
    const char* Text;
    const char* Field; // as TEngineRun::Show writes it
    uint16_t Error;    // 0 for none
};

TEST(DataSheetTest, TextBecomesField) {
    const TSheetCase cases[] = {
        {"1\n2\n3", "[1, 2, 3]", 0},
        {"1 2\n3 4", "[[1, 2], [3, 4]]", 0},
        {"1 2;3 4", "[[1, 2], [3, 4]]", 0},
        {"1,2\t3\r\n4 , 5,6\r\n", "[[1, 2, 3], [4, 5, 6]]", 0},
        // Rows without numbers are no rows.
        {"\n1\n\n\n2\n;;\n", "[1, 2]", 0},
        // Short rows keep empty elements; a second column turns every row into a field.
        {"1 2\n3", "[[1, 2], [3, none]]", 0},
        {"1\n2\n3 4", "[[1, none], [2, none], [3, 4]]", 0},
        // One trailing E is dropped.
        {"2E", "[2]", 0},
        {"1.5e2 1e5e", "[[150, 100000]]", 0},
        {"", "[none]", 0},
        {" ,\t;\r\n", "[none]", 0},
        // A bad character is skipped and reading goes on; the sheet still fails.
        {"-1", "[1]", 479},
        {"1 x 2\n3 4", "[[1, 2], [3, 4]]", 479},
        {".5", "[5]", 479},
        // A run of number characters that is no number leaves its element empty.
        {"1.2.3 4", "[[none, 4]]", 479},
        {"3EE", "[none]", 479},
    };
    for (const TSheetCase& c : cases) {
        TErrorsScope errors;
        TSimple value;
        EXPECT_EQ(ReadDataSheet(c.Text, value), c.Error == 0) << c.Text;
        EXPECT_EQ(TEngineRun::Show(value), c.Field) << c.Text;
        EXPECT_EQ(errors.Get().Pending().Code, c.Error) << c.Text;
    }
}

TEST(DataSheetTest, FieldFromASecondReadStartsAfresh) {
    TErrorsScope errors;
    TSimple value;
    ASSERT_TRUE(ReadDataSheet("1 2 3\n4", value));
    ASSERT_TRUE(ReadDataSheet("7", value));
    EXPECT_EQ(TEngineRun::Show(value), "[7]");
}

TEST(DataSheetTest, SheetTooLargeStopsBeforeItIsMade) {
    // 1025 rows of one number, then a row of 1025: more than a million elements once widened.
    std::string text;
    for (int r = 0; r < 1025; ++r)
        text += "1\n";
    for (int k = 0; k < 1025; ++k)
        text += "2 ";
    TErrorsScope errors;
    TSimple value;
    EXPECT_FALSE(ReadDataSheet(text, value));
    EXPECT_EQ(errors.Get().Pending().Code, ErrDataSheetSize);
    EXPECT_LE(int64_t(value.Count()) * value.Items[0]->Count(), MaxDataSheetElements);
}

TEST(DataSheetTest, SheetFilesArePlainOrCompressed) {
    const std::string text = "1 2\r\n3 4\r\n";
    EXPECT_EQ(DataSheetFileText(CompressPageText(text)), text);
    // "x^" opens like a zlib stream but is none.
    for (const char* plain : {"1 2\n3 4", "x^1 2", "", "x"})
        EXPECT_EQ(DataSheetFileText(plain), plain);
}

struct TSumCase {
    const char* Page;
    const char* Name;
    const char* Value;
    const char* Error;
};

TEST(DataSheetTest, WorksheetReadsSheetsByName) {
    const TSumCase cases[] = {
        {"s=sum(D)\n@@ settings\nLong Term = on\n@@ data D\n1 2\n3 4\n", "s", "10", "none"},
        {"x=D\n@@ data D\n1\n2\n3", "x", "[1, 2, 3]", "none"},
        {"x=D[2]\n@@ data D\n5;6;7", "x", "6", "none"},
        // A program page reads a data sheet the same way.
        {"x=m.f()\n@@ program m\nprogram m\nfunction f()\n  result = sum(D)\nend\n@@ data D\n1 2 3",
         "x", "6", "none"},
        // The error of a bad sheet lies at the name that read it.
        {"\n  x=D\n@@ data D\n1 -2", "x", "missing", "479 at 4,1"},
    };
    for (const TSumCase& c : cases) {
        TEngineRun run;
        ASSERT_TRUE(run.Load(c.Page)) << c.Page;
        const bool ok = run.Evaluate();
        EXPECT_EQ(ok, std::string(c.Error) == "none") << c.Page;
        EXPECT_EQ(run.ErrorText(), c.Error) << c.Page;
        if (ok) {
            EXPECT_EQ(run.Value(c.Name), c.Value) << c.Page;
        }
    }
}

TEST(DataSheetTest, DriverWritesTheSumIntoThePage) {
    TEngineRun run;
    // quorbel-calc prints the same for the same file.
    ASSERT_TRUE(run.Load(ReadFixture("sheet_sum.txt"), true));
    run.Calculate();
    EXPECT_EQ(run.Output(), ReadFixture("sheet_sum.expected"));
}

TEST(DataSheetTest, PageTextCarriesEveryKindOfPage) {
    TPageExtras extras;
    extras.Pages = {{"m", "program", "function f\n  f := 1\nend"},
                    {"D", "data", "1 2\n\n@@ 3\n"},
                    {"web", "php", "<?PHP\n\n?>"}};
    TErrorsScope errors;
    TCountingFeedback feedback;
    TEditText page(feedback);
    const std::string text = WritePageText(page, &extras);
    EXPECT_NE(text.find("@@ data D\n1 2\n\n@@@ 3\n\n@@ php web\n"), std::string::npos) << text;
    TPageExtras back;
    TPageTextError error;
    ASSERT_TRUE(ReadPageText(text, page, &back, &error)) << error.Message;
    EXPECT_EQ(back, extras);

    TTextPageDirectory directory(back.Pages);
    ASSERT_EQ(directory.PageCount(), 3);
    EXPECT_EQ(directory.PageKind(1), TPageKind::DataSheet);
    EXPECT_EQ(directory.PageKind(2), TPageKind::Php);

    // A page name stands once, whatever the kinds of its sections.
    EXPECT_FALSE(ReadPageText("x=1\n@@ program P\n@@ data P\n1\n", page, &back, &error));
    EXPECT_EQ(error.Line, 3);
    EXPECT_NE(error.Message.find("\"P\" appears twice"), std::string::npos) << error.Message;
}

} // namespace
} // namespace quorbel::test
