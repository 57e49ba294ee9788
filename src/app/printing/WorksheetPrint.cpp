/*
 * Prints the worksheet and the editor pages through Qt's printing classes. For the worksheet,
 * CollectBoxes gathers the boxes belonging to the page, and ComputePrintLayout turns the settings,
 * the paper size and the view's grid into a layout. PrintWorksheet then walks the chosen pages,
 * drawing grid lines, cells and boxes in that order under each page's clip. RunPageSetup and
 * RunPrinterSetup wrap Qt's setup dialogs, keeping margins in hundredths of a millimetre. Editor
 * pages go through a QsciPrinter subclass that adds a header line; PrintPageWithDialog estimates
 * the page count, runs the print dialog and passes its choices to PrintEditorPage.
 */
#include "app/printing/WorksheetPrint.h"

#include <Qsci/qsciprinter.h>

#include <QFontMetrics>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <exception>

#include "app/PageView.h"
#include "app/boxes/BoxPainter.h"
#include "app/pages/Editors.h"
#include "app/pages/HighLightLexer.h"
#include "boxes/ObjectBoxes.h"
#include "documents/Preferences.h"

namespace quorbel {

namespace {

// The page drawing routine measures its fonts in points of the 96-dpi screen grid.
constexpr int PageDrawDpi = 96;
// Grid lines on paper: light grey, two pixels.
const QColor PrintGridColor(0xBF, 0xBF, 0xBF);

QRect ToQRect(const TPrintRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

TCellBox ToCellBox(const TPrintRect& r) {
    return {r.Left, r.Top, r.Right, r.Bottom};
}

// The boxes of this worksheet and their printing records, index for index.
struct TPagedBoxes {
    std::vector<const TObjBox*> Boxes;
    std::vector<TPrintBox> Records;
};

// Boxes with no document, or with this page as their document, are kept; boxes of any other
// document are skipped.
TPagedBoxes CollectBoxes(const TBoxList& list, const TEditText& page) {
    TPagedBoxes out;
    for (const auto& b : list.Boxes()) {
        if (b->Document != nullptr && b->Document != &page) continue;
        // A box keeps one picture; nothing of it is a separate result image.
        out.Boxes.push_back(b.get());
        out.Records.push_back({b->AnchorCol, b->AnchorRow, b->AnchorDX, b->AnchorDY, b->Width,
                               b->Height, b->SentToBack, b->BroughtToFront, false});
    }
    return out;
}

TPrintSource SourceOf(const TEditText& page, const TPagedBoxes& boxes, const TPrintView& view) {
    TPrintSource source;
    source.UsedCol = page.UsedCol;
    source.UsedRow = page.UsedRow;
    source.Boxes = boxes.Records;
    source.Selection = view.Selection;
    return source;
}

TPrintGrid GridOf(const TPrintView& view) {
    return {view.Grid.ColWidth, view.Grid.RowHeight, view.Grid.GridLines};
}

void DrawGridLines(QPainter& p, const TPrintLayout& L, const TPrintPage& page) {
    // xs and ys are the pixel positions of the page's column and row lines; each vertical line
    // runs from the first row line to the last, and each horizontal line from the first column
    // line to the last.
    const std::vector<int> xs = PrintGridColumns(L, page);
    const std::vector<int> ys = PrintGridRows(L, page);
    p.setPen(QPen(PrintGridColor, 2));
    for (int x : xs)
        p.drawLine(x, ys.front(), x, ys.back());
    for (int y : ys)
        p.drawLine(xs.front(), y, xs.back(), y);
}

void DrawCells(QPainter& p, TEditText& sheet, const TPrintLayout& L, const TPrintPage& page) {
    TPageDrawContext ctx;
    // The font size follows the printed cell width, measured for the 96-dpi drawing routine.
    ctx.Size = PrintFontSize(L.CellWidth, PageDrawDpi);
    ctx.FromGrid = false;
    ctx.Printing = true;
    // The printed cells as a grid: root lines find the rows of their signs through it.
    const TPrintRect first = PrintCellRect(L, page, 0, 0);
    ctx.Grid.OriginX = first.Left;
    ctx.Grid.OriginY = first.Top;
    ctx.Grid.ColWidth = L.CellWidth - 1;
    ctx.Grid.RowHeight = L.CellHeight - 1;
    ctx.Grid.GridLines = true;
    // One cell more on every side: tall signs and root lines of a neighbour reach in.
    const int left = std::max(page.Cells.Left - 1, 0);
    // Clamped to 0 to PageCols - 1 and 0 to PageRows - 1; a page of columns 0 to 9 draws columns 0
    // to 10, and the page clip set in PrintOnePage trims the extra ring.
    const int right = std::min(page.Cells.Right + 1, PageCols - 1);
    const int top = std::max(page.Cells.Top - 1, 0);
    const int bottom = std::min(page.Cells.Bottom + 1, PageRows - 1);
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col)
            gridDrawCell(p, sheet, ctx, col, row, ToCellBox(PrintCellRect(L, page, col, row)));
}

// The box's picture stretched from its whole source rectangle onto the printed rectangle; a
// transparent box leaves its background out, so the cells under it show.
void DrawBox(QPainter& p, const TObjBox& box, const TPrintRect& r) {
    // An empty box or an empty printed rectangle draws nothing.
    if (box.Width <= 0 || box.Height <= 0 || r.Width() <= 0 || r.Height() <= 0) return;
    p.save();
    // Intersected with the content clip that DrawBoxes set, so a box cut by the page edge draws
    // only its visible part.
    p.setClipRect(ToQRect(r), Qt::IntersectClip);
    p.translate(r.Left, r.Top);
    // Scales box pixels to printed pixels, taking width - 1 and height - 1 as the source extent: a
    // 101-wide box printed 200 wide scales by 2.0. The max keeps a one-pixel box from dividing by
    // zero.
    p.scale(double(r.Width()) / std::max(box.Width - 1, 1),
            double(r.Height()) / std::max(box.Height - 1, 1));
    PaintBoxPicture(p, box.Picture, box.Transparent);
    p.restore();
}

void DrawBoxes(QPainter& p, const TPagedBoxes& boxes, const TPrintLayout& L,
               const TPrintPage& page) {
    // Replaces the page clip from PrintOnePage with the layout's content area; the restore in
    // PrintOnePage brings the old clip back.
    p.setClipRect(ToQRect(L.Content()));
    // Boxes are drawn in the index order PrintBoxOrder returns, so later boxes paint over earlier
    // ones.
    for (size_t i : PrintBoxOrder(boxes.Records))
        DrawBox(p, *boxes.Boxes[i], PrintBoxRect(L, page, boxes.Records[i]));
}

void PrintOnePage(QPainter& p, TEditText& sheet, const TPagedBoxes& boxes, bool gridLines,
                  const TPrintLayout& L, const TPrintPage& page) {
    // save and restore keep one page's clip and pen from reaching the next page.
    p.save();
    p.setClipRect(ToQRect(page.Clip));
    // Grid lines go first, cells are drawn over them, and boxes go on top.
    if (gridLines) DrawGridLines(p, L, page);
    DrawCells(p, sheet, L, page);
    DrawBoxes(p, boxes, L, page);
    p.restore();
}

} // namespace

void TPrintSetup::ApplyStoredMargins(const TPreferences& prefs) {
    // Stored margins are used only when the preferences mark them valid; otherwise the settings
    // keep their own margins.
    if (!prefs.MarginsValid()) return;
    const TPrefMargins& m = prefs.Margins();
    // In the order left, top, right, bottom, the same order RunPageSetup stores them in.
    Settings.Margins = {m[0], m[1], m[2], m[3]};
}

TPaper PaperOf(const QPrinter& printer) {
    const int dpi = printer.resolution();
    // The whole sheet in device pixels at the printer's resolution, not just the printable area;
    // margins come from the settings given to the layout.
    const QRect full = printer.pageLayout().fullRectPixels(dpi);
    return {full.width(), full.height(), dpi};
}

std::vector<TPrintBox> PrintBoxesOf(const TBoxList& boxes, const TEditText& page) {
    return CollectBoxes(boxes, page).Records;
}

// The same computation PrintWorksheet makes, so the dialog's page count matches what is printed.
TPrintLayout WorksheetLayout(const QPrinter& printer, const TEditText& page, const TBoxList& boxes,
                             const TPrintView& view, const TPrintSettings& settings) {
    const TPagedBoxes paged = CollectBoxes(boxes, page);
    return ComputePrintLayout(settings, PaperOf(printer), GridOf(view),
                              SourceOf(page, paged, view));
}

TPrintOutcome PrintWorksheet(QPrinter& printer, TEditText& page, const TBoxList& boxes,
                             const TPrintView& view, const TPrintSettings& settings,
                             TPageView* screen) {
    TPrintOutcome out;
    // Margins are the settings' own, measured from the paper's edge.
    printer.setFullPage(true);
    const TPagedBoxes paged = CollectBoxes(boxes, page);
    const TPrintLayout L =
        ComputePrintLayout(settings, PaperOf(printer), GridOf(view), SourceOf(page, paged, view));
    // Only the Pages range limits printing to FromPage to ToPage; every other range asks for pages
    // 1 to PageCount of the layout.
    const bool range = settings.Range == TPrintRange::Pages;
    const std::vector<TPrintPage> pages =
        PrintPages(L, range ? settings.FromPage : 1, range ? settings.ToPage : L.PageCount);
    // A range that yields no pages fails before the painter starts a job.
    if (pages.empty()) {
        out.Error = QStringLiteral("No page lies in the range %1 to %2.")
                        .arg(settings.FromPage)
                        .arg(settings.ToPage);
        return out;
    }

    QPainter p;
    // begin() opens the print job; if it fails, nothing has been sent.
    if (!p.begin(&printer)) {
        out.Error = QStringLiteral("The print job could not be started.");
        return out;
    }
    if (screen) screen->SetPrinting(true);
    // The guard clears the screen's printing flag on every return below, including the error
    // paths.
    const auto restore = qScopeGuard([screen] {
        if (screen) screen->SetPrinting(false);
    });

    try {
        for (size_t i = 0; i < pages.size(); ++i) {
            // newPage is called before every page after the first; a refusal stops the loop and
            // reports that page's number.
            if (i > 0 && !printer.newPage()) {
                out.Error = QStringLiteral("The printer refused page %1.").arg(pages[i].Number);
                break;
            }
            PrintOnePage(p, page, paged, view.Grid.GridLines, L, pages[i]);
            // out.Pages counts fully drawn pages, so after an exception it is the index of the
            // page that was being drawn.
            ++out.Pages;
        }
    } catch (const std::exception& e) {
        out.Error = QStringLiteral("Drawing page %1 failed: %2")
                        .arg(pages[size_t(out.Pages)].Number)
                        .arg(QString::fromLocal8Bit(e.what()));
    }
    if (!out.Error.isEmpty()) {
        // A half-drawn job is thrown away, not sent to the printer as if it were whole.
        printer.abort();
        // The painter is still ended after abort so that it is not left active.
        p.end();
        return out;
    }
    // end() finishes the job; a false result or an error state afterwards marks the print as
    // failed even though every page was drawn.
    if (!p.end() || printer.printerState() == QPrinter::Error) {
        out.Error = QStringLiteral("The printer reported an error.");
        return out;
    }
    out.Printed = true;
    return out;
}

bool RunPageSetup(QWidget* parent, QPrinter& printer, TPrintSetup& setup, TPreferences* prefs) {
    QPageLayout layout = printer.pageLayout();
    // The dialog works in millimetres while the settings hold hundredths of one: 1500 stands for
    // 15 mm.
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF least = layout.minimumMargins();
    const TPrintMargins& m = setup.Settings.Margins;
    // Each stored margin is raised to the printer's minimum before the dialog opens: 200 (2 mm)
    // against a 4.2 mm minimum shows as 4.2 mm.
    layout.setMargins(QMarginsF(
        std::max(m.Left / 100.0, least.left()), std::max(m.Top / 100.0, least.top()),
        std::max(m.Right / 100.0, least.right()), std::max(m.Bottom / 100.0, least.bottom())));
    printer.setPageLayout(layout);
    QPageSetupDialog dialog(&printer, parent);
    // On cancel neither the settings nor the preferences change, but the printer keeps the layout
    // set above.
    if (dialog.exec() != QDialog::Accepted) return false;

    const QMarginsF chosen = printer.pageLayout().margins(QPageLayout::Millimeter);
    // Rounds to the nearest hundredth: 12.3456 mm becomes 1235.
    auto hundredths = [](double mm) { return int32_t(std::lround(mm * 100)); };
    setup.Settings.Margins = {hundredths(chosen.left()), hundredths(chosen.top()),
                              hundredths(chosen.right()), hundredths(chosen.bottom())};
    // Preferences are optional; when given, they keep the chosen margins for ApplyStoredMargins.
    if (prefs) {
        const TPrintMargins& s = setup.Settings.Margins;
        prefs->SetMargins({s.Left, s.Top, s.Right, s.Bottom});
    }
    return true;
}

bool RunPrinterSetup(QWidget* parent, QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    // PrintToFile is the only option enabled in this dialog.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    return dialog.exec() == QDialog::Accepted;
}

// --- pages beside the worksheet --------------------------------------------------------------

namespace {

// The editor's printer with a header: the title on the left, " Page n" on the right.
class TPagePrinter final : public QsciPrinter {
public:
    TPagePrinter(QString title, int fontSize) : title_(std::move(title)), fontSize_(fontSize) {}

    // QsciPrinter calls this for each page; when drawing is false, only the area is adjusted.
    void formatPage(QPainter& painter, bool drawing, QRect& area, int pagenr) override {
        const QFont font = EditorFont(fontSize_);
        const QFontMetrics fm(font, painter.device());
        if (drawing) {
            painter.save();
            painter.setFont(font);
            painter.setPen(Qt::black);
            const QString page = QStringLiteral(" Page %1").arg(pagenr);
            const int base = area.top() + fm.ascent();
            painter.drawText(area.left(), base, title_);
            // The page label is right-aligned by subtracting its advance from the area's right
            // edge.
            painter.drawText(area.right() - fm.horizontalAdvance(page), base, page);
            painter.restore();
        }
        // Two header line heights are taken off the top whether or not the header is drawn, so the
        // text starts at the same height on every page.
        area.setTop(area.top() + fm.height() * 2);
    }

private:
    QString title_;
    int fontSize_;
};

} // namespace

TPrintOutcome PrintEditorPage(QPrinter& printer, TQBEditor& editor, const QString& title,
                              int fromLine, int toLine) {
    TPrintOutcome out;
    // The editor's own printer prints onto its own printer object; it takes over the
    // destination and the choices made for this one.
    TPagePrinter job(title, editor.FontSize());
    job.setOutputFormat(printer.outputFormat());
    job.setOutputFileName(printer.outputFileName());
    // The printer name is copied only for native output; for PDF the file name copied above
    // decides where the output goes.
    if (printer.outputFormat() == QPrinter::NativeFormat) job.setPrinterName(printer.printerName());
    job.setPageLayout(printer.pageLayout());
    job.setCopyCount(printer.copyCount());
    job.setCollateCopies(printer.collateCopies());
    // The page range comes from the caller's printer; PrintPageWithDialog sets it to 0, 0 for
    // anything but an explicit page range.
    job.setFromTo(printer.fromPage(), printer.toPage());
    job.setDocName(title);
    job.setWrapMode(QsciScintilla::WrapWord);
    // Line numbers of -1, as PrintPageWithDialog passes them without a selection, print the whole
    // text.
    if (!job.printRange(&editor, fromLine, toLine)) {
        out.Error = QStringLiteral("The page could not be printed.");
        return out;
    }
    if (job.printerState() == QPrinter::Error) {
        out.Error = QStringLiteral("The printer reported an error.");
        return out;
    }
    out.Printed = true;
    return out;
}

void PrintPageWithDialog(QWidget* parent, QPrinter& printer, TQBEditor& editor,
                         const QString& title) {
    // Pages from 1 to the count the text needs at one line per line; wrapped lines may add more.
    const QFontMetrics fm(EditorFont(editor.FontSize()), &printer);
    // Lines per page are the printable height divided by the line spacing, minus 2 for the header
    // formatPage reserves, and at least 1: 3000 pixels at 50 per line gives 58.
    const int perPage = std::max(
        1, printer.pageRect(QPrinter::DevicePixel).toRect().height() / fm.lineSpacing() - 2);
    // Ceiling division: 130 lines at 58 per page gives (130 + 57) / 58 = 3 pages, and an empty
    // text still gives 1.
    const int count = std::max(1, (editor.lines() + perPage - 1) / perPage);

    // The dialog opens with one collated copy and all pages.
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    printer.setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintSelection |
                      QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintToFile);
    dialog.setMinMax(1, count);
    printer.setFromTo(1, count);
    if (dialog.exec() != QDialog::Accepted) return;

    int fromLine = -1, toLine = -1;
    // A Selection print covers the lines from the selection's start to its end; without selected
    // text, the whole text is printed.
    if (printer.printRange() == QPrinter::Selection && editor.hasSelectedText()) {
        int fromIndex = 0, toIndex = 0;
        editor.getSelection(&fromLine, &fromIndex, &toLine, &toIndex);
    }
    // A range of 0 to 0 means no page limit to QPrinter, so only an explicit page range restricts
    // the pages.
    if (printer.printRange() != QPrinter::PageRange) printer.setFromTo(0, 0);
    const TPrintOutcome out = PrintEditorPage(printer, editor, title, fromLine, toLine);
    // A failure shows a warning; success shows nothing.
    if (!out.Printed) QMessageBox::warning(parent, QStringLiteral("Print"), out.Error);
}

} // namespace quorbel
