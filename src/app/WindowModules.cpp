// Modules and data sheets from files: File › Import Module › QB Program and Data Sheet. The
// module folder comes and goes with MODULPATH; data sheets start in the picture folder, which
// is the start folder until a file is chosen.

#include "app/MainWindow.h"
#include "app/WindowFeatures.h"
#include "app/pages/PageListControl.h"

namespace quorbel {

void WireModules(TMainWindow& w) {
    TPageListControl& pages = *w.PageList();
    pages.SetPictureFolder(QString::fromStdString(w.Preferences().StartFolder()));
    // A page that comes in is a change of the worksheet, which holds the pages.
    auto imported = [&w](bool added) {
        if (added) w.Page().Modified = true;
    };
    w.Handle(TCommandId::FileImportProgram, [&pages, imported] { imported(pages.ImportModule()); });
    w.Handle(TCommandId::FileImportDataSheet,
             [&pages, imported] { imported(pages.ImportDataSheet()); });
    w.EnableFeature(TFeature::Modules);
}

} // namespace quorbel
