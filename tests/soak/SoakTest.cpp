// A long session: 10 000 calculations of a mixed page (formulas, a fraction, a root, a field
// and a program page function), with edits, undo and redo in between, as the window makes
// them. Every calculation must give the same results, and the memory must stay flat: the
// resident size may grow by a small bound only between calculation 1 000 and 10 000, and
// LeakSanitizer (the ASan build) finds nothing at exit.
//
// Not part of ./test's run (a few minutes with the sanitizers); README.md gives the command.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "documents/Undo.h"

// The soak runs thousands of allocations through AddressSanitizer's quarantine of freed
// blocks; a smaller quarantine lets the resident size settle within the first thousand
// calculations, so that growth after them is growth of the program.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16:thread_local_quarantine_size_kb=256";
}

namespace quorbel::test {
namespace {

// Resident pages of this process, in bytes.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

const char* const SoakPage = "a=3+4=\n"
                             "   1\n"
                             "y=───+√(4)=\n"
                             "   2\n"
                             "v=[1..5]\n"
                             "w=sum(v)=\n"
                             "x=m.f(a)=\n"
                             "@@ settings\n"
                             "Long Term = on\n"
                             "@@ program m\n"
                             "program m\n"
                             "function f(n)\n"
                             "  define s = 0\n"
                             "  define i = 1\n"
                             "  while i <= n do\n"
                             "    let s = s + i\n"
                             "    let i = i + 1\n"
                             "  end\n"
                             "  result = s\n"
                             "end\n";

// The results of the page as loaded, the edits being undone or overwritten each round.
const char* const Results[] = {"a=3+4=7", "y=───+√(4)=2.5", "w=sum(v)=15", "x=m.f(a)=28"};

TEST(Soak, TenThousandCalculationsWithEditsUndoAndRedoKeepMemoryFlat) {
    TEngineRun run;
    ASSERT_TRUE(run.Load(SoakPage));
    run.Page->Blocks = &run.Router;
    TUndoRing ring(*run.Page);
    run.Page->EditObserver = &ring;
    run.Driver.Undo = &ring;
    TEditText& page = *run.Page;

    // QUORBEL_SOAK_CALCULATIONS shortens a trial run; the measurement starts at a tenth.
    const char* count = std::getenv("QUORBEL_SOAK_CALCULATIONS");
    const int Calculations = count ? std::max(10, std::atoi(count)) : 10000;
    const int Warm = Calculations / 10;
    // Generous for allocator noise, far below what a leak of a page backup (1 MiB), a symbol
    // list or a token stream per calculation would add over 9 000 calculations.
    constexpr long Bound = 16L << 20;
    long residentWarm = 0;
    for (int i = 1; i <= Calculations; ++i) {
        // An edit a round as the window makes it, its own undo step: the rows below the
        // page's formulas cleared and a formula typed there, a gap opened in it and closed
        // again, a row opened above it and closed again; every third round an undo, every
        // sixth a redo after it. Whatever the order, the rows hold one valid formula or none.
        constexpr int Row = 12;
        page.CursorCol = 2;
        page.CursorRow = Row;
        switch (i % 5) {
        case 0:
            for (int r = Row; r <= Row + 4; ++r)
                for (int col = 0; col < 20; ++col)
                    page.EraseCell(col, r);
            page.CursorCol = 0;
            for (const char c : std::string("z=") + char('0' + i % 10) + "*2=")
                page.WriteChar(uint8_t(c), page.CursorCol++, Row);
            break;
        case 1:
            ASSERT_TRUE(page.InsertCell());
            break;
        case 2:
            // Only the gap: after an undo of the insertion the digit stands there.
            if (page.Cell(2, Row).Ch == 0 || page.Cell(2, Row).Ch == ' ') {
                ASSERT_TRUE(page.DeleteCell());
            }
            break;
        case 3:
            ASSERT_TRUE(page.InsertRow());
            break;
        case 4:
            ASSERT_TRUE(page.DeleteRow());
            break;
        }
        ring.RecordUndoStep();
        if (i % 3 == 0) {
            ASSERT_TRUE(ring.Undo()) << "calculation " << i;
            if (i % 2 == 0) {
                ASSERT_TRUE(ring.Redo()) << "calculation " << i;
            }
        }

        const TCalculationOutcome& outcome = run.Calculate();
        ASSERT_EQ(outcome.StatusText, "  ready") << "calculation " << i << "\n" << run.PageText();
        if (i % 500 == 0 || i == 1) {
            const std::string text = run.PageText();
            for (const char* result : Results) {
                ASSERT_NE(text.find(result), std::string::npos)
                    << "calculation " << i << " lost " << result << " in\n"
                    << text;
            }
        }
        if (i == Warm) residentWarm = ResidentBytes();
    }
    const long residentEnd = ResidentBytes();
    std::printf("resident: %ld KiB after %d calculations, %ld KiB after %d\n", residentWarm >> 10,
                Warm, residentEnd >> 10, Calculations);
    EXPECT_LT(residentEnd - residentWarm, Bound)
        << "resident size grew from " << residentWarm << " to " << residentEnd << " bytes";
    EXPECT_FALSE(run.State().Busy);
}

} // namespace
} // namespace quorbel::test
