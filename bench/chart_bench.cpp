// Drawing a chart box: a line chart of 10^4 and 10^5 points built from the bound field and
// drawn into the box's 360 x 240 picture (the model, the chart, its axes, legend and caption),
// beside the floor: the same points as one QPainter polyline in a picture of the same size.
// The figure to watch is the chart's time over the floor for each size (printed at the end of
// the run; goal: 3 or less).

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "app/charts/ChartBox.h"
#include "values/Numbers.h"

namespace quorbel {
namespace {

constexpr int PictureWidth = 360;
constexpr int PictureHeight = 240;

double Sample(int j) {
    return std::sin(j * 0.001) * 100 + (j % 17) - 8;
}

std::unique_ptr<TNumber> Field(int n) {
    auto v = std::make_unique<TNumber>();
    v->SetLength(n);
    for (int j = 0; j < n; ++j)
        v->Element(j)->SetReal(Sample(j));
    return v;
}

void BM_ChartPicture(benchmark::State& state) {
    const auto field = Field(int(state.range(0)));
    const TChartSettings settings = NewChartSettings({"Arial", 0, 8, 0, 0});
    TReference reference{};
    reference[0].Ch = 'y';
    for (auto _ : state) {
        const TChartModel model = BuildChartModel(field.get(), NewChartOptions, settings, nullptr);
        std::unique_ptr<QChart> chart(BuildQtChart(model, TChartLook{}));
        const QImage image = RenderChart(*chart, model, PictureWidth, PictureHeight, reference);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The floor: every point mapped into the picture and drawn as one polyline.
void BM_PolylineFloor(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        QImage image(PictureWidth, PictureHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPolygonF line;
        line.reserve(n);
        for (int j = 0; j < n; ++j)
            line << QPointF(double(j) * PictureWidth / n, PictureHeight / 2 - Sample(j));
        QPainter p(&image);
        p.setPen(QPen(Qt::red, 2));
        p.drawPolyline(line);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(BM_ChartPicture)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PolylineFloor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Remembers each run's time per iteration for the ratios printed at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* n : {"10000", "100000"}) {
            const double chart = times_[std::string("BM_ChartPicture/") + n + "/min_time:2.000"];
            const double floor = times_[std::string("BM_PolylineFloor/") + n + "/min_time:2.000"];
            if (chart > 0 && floor > 0)
                std::printf(
                    "%s points: chart %.2f ms, floor %.2f ms, ratio %.2f (goal: 3 or less)\n", n,
                    chart, floor, chart / floor);
        }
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
