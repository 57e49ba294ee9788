// Printing from the main window: Page Setup, Printer Setup and Print for the worksheet, and the
// page menu's Print for the pages beside it. One printer and one set of print settings serve
// the whole run.

#include <QAction>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QToolButton>

#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/WindowFeatures.h"
#include "app/pages/Editors.h"
#include "app/pages/PageListControl.h"
#include "app/printing/PrinterDlg.h"
#include "app/printing/WorksheetPrint.h"

namespace quorbel {

namespace {

// The window's printer and print settings; a child of the window, so they go with it.
class TWindowPrinting final : public QObject {
public:
    explicit TWindowPrinting(TMainWindow& window) : QObject(&window), window_(window) {}

    void PageSetup() {
        if (RunPageSetup(&window_, printer_, Setup(), &window_.Preferences()))
            window_.Preferences().MarkMarginsValid();
    }

    void PrinterSetup() { RunPrinterSetup(&window_, printer_); }

    void Print() {
        TPageInput& input = *window_.PageInput();
        TPrinterDlg::TJob job{
            &printer_,          &window_.Page(),
            &window_.BoxList(), TPrintView{window_.View()->Geometry(), Selection(input)},
            &Setup(),           window_.View()};
        (new TPrinterDlg(&window_, job))->show();
    }

    void PrintPage(TQBEditor& editor) {
        PrintPageWithDialog(&window_, printer_, editor, TitleOf(editor));
    }

private:
    // The margins last stored (by Page Setup, or in an earlier run); the preferences are read
    // after the window is wired, so they are taken as a command runs.
    TPrintSetup& Setup() {
        setup_.ApplyStoredMargins(window_.Preferences());
        return setup_;
    }

    // The selected block; the cursor's cell alone (no selection) otherwise.
    TRect Selection(const TPageInput& input) const {
        if (input.BlockSelected()) return input.Selection;
        const TEditText& page = window_.Page();
        return {page.CursorCol, page.CursorRow, page.CursorCol, page.CursorRow};
    }

    // The page's module file name, or its caption when it was never given one.
    QString TitleOf(const TQBEditor& editor) const {
        TPageList& pages = window_.PageList()->Pages();
        for (int i = 0; i < pages.ListCount(); ++i) {
            const TPage& page = pages.Page(i);
            if (page.Content != &editor) continue;
            return QString::fromStdString(page.FullName.empty() ? page.Name : page.FullName);
        }
        return {};
    }

    TMainWindow& window_;
    QPrinter printer_;
    TPrintSetup setup_;
};

// The tool bar's printing buttons: a sheet of paper, with its margins for Page Setup and a
// printer in front of it for the other two. The bar stays short: they say what they are in
// their hints.
QIcon PrintIcon(TCommandId id) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    if (id == TCommandId::FilePageSetup) {
        p.drawRect(5, 2, 14, 19);
        p.setPen(QPen(Qt::blue, 1, Qt::DotLine));
        p.drawRect(8, 5, 8, 13);
        return QIcon(pm);
    }
    p.drawRect(7, 2, 10, 9);
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    p.drawRect(2, 10, 20, 9);
    p.setBrush(Qt::white);
    p.drawRect(6, 16, 12, 6);
    if (id == TCommandId::FilePrinterSetup) {
        p.setBrush(Qt::blue);
        p.drawEllipse(QPoint(18, 13), 2, 2);
    }
    return QIcon(pm);
}

void ShowIconOnly(TMainWindow& w, TCommandId id, const char* button) {
    w.Action(id)->setIcon(PrintIcon(id));
    if (auto* b = w.findChild<QToolButton*>(QLatin1String(button))) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setToolTip(w.Action(id)->text());
    }
}

} // namespace

void WirePrinting(TMainWindow& w) {
    auto* printing = new TWindowPrinting(w);
    w.Handle(TCommandId::FilePageSetup, [printing] { printing->PageSetup(); });
    w.Handle(TCommandId::FilePrinterSetup, [printing] { printing->PrinterSetup(); });
    w.Handle(TCommandId::FilePrint, [printing] { printing->Print(); });
    w.PageList()->PrintPage = [printing](TQBEditor& editor) { printing->PrintPage(editor); };
    ShowIconOnly(w, TCommandId::FilePageSetup, "ToolPageSetup");
    ShowIconOnly(w, TCommandId::FilePrinterSetup, "ToolPrinterSetup");
    ShowIconOnly(w, TCommandId::FilePrint, "ToolPrint");
    w.EnableFeature(TFeature::Printing);
}

} // namespace quorbel
