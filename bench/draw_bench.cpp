// Painting the page: a full-HD viewport of formulas (fractions, roots, exponents, tall
// brackets, integrals, results) through the page view, and the whole dense 256 x 256 page
// through the cell painter, beside the floor: the same page drawn with one drawText call per
// row. The figures to watch are the viewport time (a frame is 16 ms) and the whole-page time
// over the floor (printed at the end of the run).

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/PageDraw.h"
#include "app/PageView.h"
#include "calc/Errors.h"
#include "worksheet/CharMap.h"
#include "worksheet/Edit.h"
#include "worksheet/PageText.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

constexpr int TileWidth = 32;
constexpr int TileHeight = 4;

// One tile of formulas; the page is 8 x 64 of them.
const char* const Tile[TileHeight] = {
    " x+1    ⎛ a ⎞²  ⌠b          π ",
    "─────=2 ⎜───⎟ + ⎮ x²dx=3.5 αβ=1",
    "  3     ⎝ 2 ⎠   ⌡a   ∞        ",
    " √y+1=4.25  e²ᵏ+k₁=7.389 z³=8 ",
};
constexpr int RootCol = 1, RootRow = 3, RootRight = 4;

// Every number after an "=" is a result.
QString ResultMask(const QString& row) {
    QString mask(row.size(), u' ');
    for (qsizetype i = 1; i < row.size(); ++i) {
        if (row[i - 1] != u'=' || !row[i].isDigit()) continue;
        for (qsizetype j = i; j < row.size() && row[j] != u' '; ++j)
            mask[j] = u'#';
    }
    return mask;
}

std::string DensePageText() {
    QString rows, results, roots;
    for (int band = 0; band < PageRows / TileHeight; ++band) {
        for (int r = 0; r < TileHeight; ++r) {
            const QString row = QString::fromUtf8(Tile[r]).leftJustified(TileWidth);
            rows += row.repeated(PageCols / TileWidth) + u'\n';
            results += ResultMask(row).repeated(PageCols / TileWidth) + u'\n';
        }
        for (int t = 0; t < PageCols / TileWidth; ++t) {
            const int col = t * TileWidth + RootCol, row = band * TileHeight + RootRow;
            roots += QStringLiteral("%1,%2 level=1 rows=%2-%2 right=%3\n")
                         .arg(col)
                         .arg(row)
                         .arg(t * TileWidth + RootRight);
        }
    }
    return (rows + QStringLiteral("@@ result\n") + results + QStringLiteral("@@ roots\n") + roots)
        .toStdString();
}

struct TBenchPage {
    TErrorsScope errors;
    TProgramStateScope state;
    TSilentFeedback feedback;
    std::unique_ptr<TEditText> page = std::make_unique<TEditText>(feedback);

    TBenchPage() {
        TPageTextError error;
        if (!ReadPageText(DensePageText(), *page, nullptr, &error)) {
            std::fprintf(stderr, "bench page: %d:%d %s\n", error.Line, error.Column,
                         error.Message.c_str());
            std::exit(1);
        }
        page->CursorCol = 0;
        page->CursorRow = 0;
    }
};

TBenchPage& BenchPage() {
    static TBenchPage page;
    return page;
}

constexpr int Size = 16;

// The page view's own paint, as the screen sees it: a full-HD viewport.
void BM_Viewport(benchmark::State& state) {
    TBenchPage& b = BenchPage();
    TPageView view(*b.page);
    view.SetFontSize(Size);
    view.SetGridLines(true);
    view.resize(1920 + 20, 1080 + 20); // the scroll bars take the rest
    view.viewport()->resize(1920, 1080);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    if (const char* out = std::getenv("QUORBEL_BENCH_PNG")) image.save(QString::fromLocal8Bit(out));
}

TPageDrawContext WholePageContext() {
    TPageDrawContext ctx;
    ctx.Size = Size;
    ctx.Grid = TGridGeometry::ForFontSize(Size, false);
    return ctx;
}

QImage WholePageImage(const TGridGeometry& g) {
    return QImage(PageCols * g.PitchX(), PageRows * g.PitchY(), QImage::Format_RGB32);
}

// Every cell of the page through the cell painter.
void BM_WholePage(benchmark::State& state) {
    TBenchPage& b = BenchPage();
    TPageDrawContext ctx = WholePageContext();
    TQBPlotter plotter(nullptr);
    ctx.Plotter = &plotter;
    TGlyphCache glyphs;
    ctx.Cache = &glyphs;
    QImage image = WholePageImage(ctx.Grid);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        DrawPageCells(p, *b.page, ctx, 0, PageCols - 1, 0, PageRows - 1);
    }
}

// The floor: the same characters, one drawText per row in the page's ANSI font.
void BM_WholePageFloor(benchmark::State& state) {
    TBenchPage& b = BenchPage();
    const TGridGeometry g = WholePageContext().Grid;
    std::vector<QString> rows(PageRows);
    for (int r = 0; r < PageRows; ++r) {
        for (int c = 0; c < PageCols; ++c) {
            const TXChar& cell = b.page->Cell(c, r);
            rows[size_t(r)] +=
                cell.Ch ? QChar(char16_t(CellToUnicode(cell.Ch, cell.Has(XF::SymbolFont))))
                        : QChar(u' ');
        }
    }
    QImage image = WholePageImage(g);
    const QFont font = PageFont(false, Size);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        const int ascent = p.fontMetrics().ascent();
        for (int r = 0; r < PageRows; ++r)
            p.drawText(0, g.Cell(0, r).Top + ascent, rows[size_t(r)]);
    }
}

BENCHMARK(BM_Viewport)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WholePage)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_WholePageFloor)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Remembers each run's time per iteration for the ratio printed at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            times_[run.run_name.function_name] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double view = times_["BM_Viewport"];
        const double page = times_["BM_WholePage"];
        const double floor = times_["BM_WholePageFloor"];
        if (view > 0) std::printf("viewport 1920x1080: %.2f ms (goal: under 16 ms)\n", view);
        if (page > 0 && floor > 0)
            std::printf("whole page: %.2f ms, floor %.2f ms, ratio %.2f (goal: 1.5 or less)\n",
                        page, floor, page / floor);
    }

private:
    std::map<std::string, double> times_;
};

} // namespace
} // namespace quorbel

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    quorbel::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
