// Saving and loading a worksheet through bytes (WriteWorksheet; LoadWorksheet and the page
// taking the model) for a full page and a typical one (5 % of the cells used), an undo
// snapshot of the typical page, and the floor: zlib alone on the same cell list, at the level
// the writer uses. Goals: save and load
// within 1.2x of raw zlib on the same bytes; an undo snapshot under 1 ms.
//
// With QUORBEL_BENCH_DUMP=<folder> the cell lists are written there (full.cells,
// typical.cells) so that bench/compare can time another zlib on exactly these bytes.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "calc/Errors.h"
#include "documents/FileRecords.h"
#include "documents/Undo.h"
#include "documents/WorksheetFile.h"
#include "documents/WorksheetModel.h"
#include "worksheet/Feedback.h"
#include "worksheet/PageText.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

// Formulas and results, repeated: the mix of letters, digits and operators a page holds.
const std::string Pattern = "x1=2*a+b/3=7.25  y=sqrt(x1)+1=3.69  ";

// Every cell of every row used.
std::string FullPageText() {
    std::string text;
    for (int row = 0; row < PageRows; ++row) {
        std::string line;
        for (int col = 0; col < PageCols; ++col) {
            char c = Pattern[static_cast<size_t>(col + row * 7) % Pattern.size()];
            line += c == ' ' ? '.' : c;
        }
        text += line + '\n';
    }
    return text;
}

// About 5 % of the cells: 41 rows of 80 characters.
std::string TypicalPageText() {
    std::string text;
    for (int row = 0; row < 82; ++row) {
        if (row % 2) {
            text += '\n';
            continue;
        }
        std::string line;
        for (int col = 0; col < 80; ++col) {
            char c = Pattern[static_cast<size_t>(col + row * 7) % Pattern.size()];
            line += c == ' ' ? '.' : c;
        }
        text += line + '\n';
    }
    return text;
}

struct TFileBench {
    TErrorsScope errors;
    TProgramStateScope state;
    TSilentFeedback feedback;
    std::unique_ptr<TEditText> page = std::make_unique<TEditText>(feedback);
    TWorksheetModel model;
    TBytes bytes;

    explicit TFileBench(const std::string& text) {
        ReadPageText(text, *page, nullptr, nullptr);
        PageToModel(*page, model);
        WriteWorksheet(model, bytes);
    }

    // The cell list exactly as the writer builds it before compressing it.
    TBytes CellList() const {
        TBytes list;
        for (int row = 0; row < PageRows; ++row)
            for (int col = 0; col < PageCols; ++col) {
                if (page->Cell(col, row).IsZero() && page->Over(col, row).IsZero()) continue;
                uint8_t e[CellEntrySize];
                SetI32(e, col);
                SetI32(e + 4, row);
                SetCell(e + 8, page->Cell(col, row));
                SetOverlay(e + 16, page->Over(col, row));
                list.insert(list.end(), e, e + CellEntrySize);
            }
        return list;
    }
};

TFileBench& Page(bool full) {
    static TFileBench fullPage(FullPageText());
    static TFileBench typicalPage(TypicalPageText());
    return full ? fullPage : typicalPage;
}

void BM_Save(benchmark::State& s) {
    TFileBench& b = Page(s.range(0) != 0);
    TBytes out;
    for (auto _ : s) {
        out.clear();
        if (!WriteWorksheet(b.model, out)) s.SkipWithError("the page does not save");
        benchmark::DoNotOptimize(out.data());
    }
    s.counters["bytes"] = double(out.size());
}
BENCHMARK(BM_Save)->ArgName("full")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// What opening a worksheet does with the file's bytes, up to the page ready: the records read
// and checked, the cell list inflated straight into the model's list, the extents made exact,
// and the page taking the model (the rectangle of its extents cleared, the listed cells
// written), into a page that holds the previous load, as when one file is opened after another.
// Not included: reading the file from disk, and the settings, boxes and program pages (the
// pages measured have none). The peer, BM_ZlibInflate, is zlib inflating the same cell list
// into a buffer it already has.
void BM_Load(benchmark::State& s) {
    TFileBench& b = Page(s.range(0) != 0);
    TSilentFeedback feedback;
    auto page = std::make_unique<TEditText>(feedback);
    {
        TWorksheetModel previous;
        if (!LoadWorksheet(b.bytes, previous)) s.SkipWithError("the page does not load");
        ModelToPage(previous, *page);
    }
    for (auto _ : s) {
        TWorksheetModel model;
        if (!LoadWorksheet(b.bytes, model)) s.SkipWithError("the page does not load");
        ModelToPage(model, *page);
        benchmark::DoNotOptimize(page->Cells.data());
    }
    if (!(page->Cells == b.page->Cells && page->Overlay == b.page->Overlay))
        s.SkipWithError("the page loads differently");
}
BENCHMARK(BM_Load)->ArgName("full")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The read alone, bytes to a checked model, without making the extents exact or the page
// taking it: the part of BM_Load that the file's records and zlib decide.
void BM_Read(benchmark::State& s) {
    TFileBench& b = Page(s.range(0) != 0);
    TWorksheetModel model;
    for (auto _ : s) {
        if (!ReadWorksheet(b.bytes, model)) s.SkipWithError("the page does not load");
        benchmark::DoNotOptimize(model.CellList.data());
    }
    if (!(model.CellList == b.model.CellList)) s.SkipWithError("the page loads differently");
}
BENCHMARK(BM_Read)->ArgName("full")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The floor: zlib alone on the cell list, compressing at the writer's level and inflating.
void BM_ZlibDeflate(benchmark::State& s) {
    const TBytes list = Page(s.range(0) != 0).CellList();
    TBytes out(compressBound(uLong(list.size())));
    for (auto _ : s) {
        uLongf size = uLongf(out.size());
        compress2(out.data(), &size, list.data(), uLong(list.size()), Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ZlibDeflate)->ArgName("full")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_ZlibInflate(benchmark::State& s) {
    const TBytes list = Page(s.range(0) != 0).CellList();
    TBytes packed(compressBound(uLong(list.size())));
    uLongf packedSize = uLongf(packed.size());
    compress2(packed.data(), &packedSize, list.data(), uLong(list.size()), Z_DEFAULT_COMPRESSION);
    TBytes out(list.size());
    for (auto _ : s) {
        uLongf size = uLongf(out.size());
        uncompress(out.data(), &size, packed.data(), packedSize);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ZlibInflate)->ArgName("full")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A step of typing on the typical page: the whole page written into the next ring slot.
void BM_UndoSnapshot(benchmark::State& s) {
    TFileBench& b = Page(false);
    TUndoRing ring(*b.page);
    for (auto _ : s)
        ring.RecordUndoStep();
}
BENCHMARK(BM_UndoSnapshot)->Unit(benchmark::kMicrosecond);

void DumpCellLists(const char* folder) {
    for (bool full : {true, false}) {
        const TBytes list = Page(full).CellList();
        const std::string path = std::string(folder) + (full ? "/full.cells" : "/typical.cells");
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(list.data(), 1, list.size(), f);
            std::fclose(f);
        }
    }
}

} // namespace
} // namespace quorbel

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (const char* folder = std::getenv("QUORBEL_BENCH_DUMP")) quorbel::DumpCellLists(folder);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
