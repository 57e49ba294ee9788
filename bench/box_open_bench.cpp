// Opening a worksheet with many result boxes in the main window: the file read, the boxes made
// live, a widget each on the page view, stacked and placed, and the page painted. The figure to
// watch is 10 000 boxes, spread over the page or piled on one cell (all of them on screen at
// once), which should open in well under a second in the optimised build.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/MainWindow.h"
#include "calc/Errors.h"
#include "documents/SettingsStore.h"
#include "documents/WorksheetFile.h"
#include "language/ProCalc.h"
#include "values/ValueState.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

// A worksheet of n result boxes spread over the page, each anchored on a cell of its own
// (opening lays boxes out on their anchor cells), or all piled on one cell.
std::string WriteBoxes(const QTemporaryDir& dir, int n, bool piled) {
    TWorksheetModel model;
    for (int i = 0; i < n; ++i) {
        TBoxRecord b;
        b.Kind = TBoxKind::Rendered;
        b.AnchorCol = piled ? 0 : (i % 50) * 5;
        b.AnchorRow = piled ? 0 : (i / 50) % 256;
        b.Left = 20 + (i % 200) * 60;
        b.Top = 20 + (i / 200) * 30;
        b.Width = 50;
        b.Height = 20;
        b.Text = "x = " + std::to_string(i);
        b.Id = i + 2;
        b.BroughtToFront = true;
        model.Boxes.push_back(b);
    }
    const std::string path = dir.filePath(QStringLiteral("boxes.qbc")).toStdString();
    SaveWorksheetFile(path, model);
    return path;
}

void OpenBoxes(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = WriteBoxes(dir, int(state.range(0)), state.range(1) != 0);
    TErrorsScope errors;
    TProgramStateScope program;
    TValueStateScope values;
    TLanguageStateScope language;
    TMemorySettingsStore store;
    TStartOptions options;
    options.Store = &store;
    options.StartFolder = dir.path().toStdString();
    options.StartMessage = false;
    TMainWindow window(options);
    window.resize(1600, 1000);
    window.show();
    for (auto _ : state) {
        if (!window.OpenWorksheet(QString::fromStdString(path))) state.SkipWithError("no open");
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(OpenBoxes)
    ->ArgsProduct({{1000, 4000, 10000}, {0, 1}})
    ->ArgNames({"boxes", "piled"})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorbel

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
