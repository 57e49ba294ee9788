/*
 * Prints a worksheet with result boxes, and a program page, to PDF at 300 dpi on A4, then inspects
 * the files with the poppler tools. pdfinfo gives the page count, pdftoppm renders one page at 150
 * dpi, and pdftotext extracts text. The positions of cells, grid lines and boxes come from the
 * layout functions the printer uses: WorksheetLayout, PrintPages, PrintCellRect and PrintBoxRect.
 * These are scaled by ToImage into image pixels, which are then classed as yellow, ink or grid
 * grey. The fixture reads Sheet into a page and gives each test its own printer, print view,
 * settings and temporary folder.
 */
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/boxes/BoxPainter.h"
#include "app/pages/Editors.h"
#include "app/printing/PrinterDlg.h"
#include "app/printing/WorksheetPrint.h"
#include "boxes/ObjectBoxes.h"
#include "calc/Errors.h"
#include "values/ValueState.h"
#include "worksheet/PageText.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

class TTestFeedback final : public IFeedback {
public:
    void Beep() override {}
    void Message(const std::string&) override {}
    void CellsChanged(int, int, int, int) override {}
};

// A fraction under a root with its result, and a formula far to the right, so that 20 columns
// a page make two pages across.
constexpr const char* Sheet = R"(Printing

     1+x
y = √───=0.866
      2
                           k=3
@@ roots
4,3 level=1 rows=2-4 right=7
)";

constexpr int PrintDpi = 300;
constexpr int RenderDpi = 150;
// This converts printer pixels to image pixels at a factor of 0.5, so a printer coordinate of 600
// lands at image pixel 300.
constexpr double ToImage = double(RenderDpi) / PrintDpi;
constexpr uint32_t Yellow = 0x00FFFF; // 0x00BBGGRR

// The tool gets up to 60 seconds. If it does not start, times out or exits nonzero, a failure is
// added and an empty string returned; otherwise the result is its standard output read as UTF-8.
QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PdfPages(const QString& pdf) {
    // No match, as with the empty output of a failed run, gives -1, which no expected page count
    // equals.
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const QRegularExpressionMatch m = pages.match(RunTool(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QImage RenderPage(const QString& pdf, int number, const QString& prefix) {
    // -f and -l get the same number, so only one page is rendered, and -singlefile names the
    // output prefix.png without a page suffix. Conversion to RGB32 makes every pixel() an opaque
    // value. A missing file gives a null image.
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(RenderDpi), QStringLiteral("-f"),
             QString::number(number), QStringLiteral("-l"), QString::number(number),
             QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The thresholds leave room for antialiasing and colour conversion in the rendering.
bool IsYellow(QRgb c) {
    return qRed(c) > 230 && qGreen(c) > 230 && qBlue(c) < 60;
}
bool IsInk(QRgb c) {
    return qGray(c) < 110;
}
// This matches a light neutral grey. Red between 150 and 235 excludes white and dark ink, and red
// close to blue excludes the yellow box background.
bool IsGridGrey(QRgb c) {
    return qRed(c) > 150 && qRed(c) < 235 && std::abs(qRed(c) - qBlue(c)) < 12;
}

// Pixels of a kind in a printer-pixel rectangle of a rendered page.
int Count(const QImage& image, const TPrintRect& r, bool (*kind)(QRgb), int inset = 0) {
    int n = 0;
    // The rectangle is scaled to image pixels, shrunk by inset on each side and clipped to the
    // image. For example, with Left 600 and inset 2, counting starts at column 302.
    const int left = int(r.Left * ToImage) + inset, right = int(r.Right * ToImage) - inset;
    const int top = int(r.Top * ToImage) + inset, bottom = int(r.Bottom * ToImage) - inset;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
        for (int x = std::max(left, 0); x < std::min(right, image.width()); ++x)
            n += kind(image.pixel(x, y)) ? 1 : 0;
    return n;
}

class PrintTest : public ::testing::Test {
protected:
    // The boxes take their column width and row height from the print view's grid, so a box
    // anchored to a cell prints over that cell. Twenty columns per page split the sheet into two
    // pages across, because k=3 lies at column 27.
    PrintTest() {
        page->Reset();
        TPageTextError error;
        EXPECT_TRUE(ReadPageText(Sheet, *page, nullptr, &error)) << error.Message;
        boxes.View.ColWidth = view.Grid.ColWidth;
        boxes.View.RowHeight = view.Grid.RowHeight;
        boxes.View.LineWidth = 1;
        boxes.View.GridLines = true;
        boxes.Measure = &measure;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(PrintDpi);
        printer.setPageSize(QPageSize(QPageSize::A4));
        settings.Columns = 20;
        // To look at the printed pages: QUORBEL_KEEP_PRINTS=1 keeps the folder.
        if (qEnvironmentVariableIsSet("QUORBEL_KEEP_PRINTS")) {
            dir.setAutoRemove(false);
            std::printf("prints kept in %s\n", qPrintable(dir.path()));
        }
    }

    // A yellow result box anchored to a cell, a few pixels up and left of it.
    TObjBox& Box(int col, int row, const std::string& text, bool transparent) {
        TObjBox* box = boxes.InsertResultBox();
        EXPECT_NE(box, nullptr);
        box->Width = 120;
        box->Height = 40;
        box->AnchorCol = col;
        box->AnchorRow = row;
        box->AnchorDX = 3;
        box->AnchorDY = 2;
        box->BackColor = Yellow;
        boxes.SetText(*box, text, false);
        box->Transparent = transparent;
        return *box;
    }

    QString Pdf(const QString& name) { return dir.filePath(name); }

    TErrorsScope errors;
    TProgramStateScope state;
    TValueStateScope values;
    TTestFeedback feedback;
    std::unique_ptr<TEditText> page = std::make_unique<TEditText>(feedback);
    TBoxList boxes{*page};
    TQtTextMeasure measure;
    TPrintView view{TGridGeometry::ForFontSize(16, true), {}};
    TPrintSettings settings;
    QPrinter printer{QPrinter::HighResolution};
    QTemporaryDir dir;
};

TEST_F(PrintTest, WorksheetWithBoxesToPdf) {
    // Both boxes anchor on row 7: one at column 2 with its background, one at column 12
    // transparent.
    const TObjBox& opaque = Box(2, 7, "area=12", false);
    const TObjBox& clear = Box(12, 7, "k=3", true);
    const QString pdf = Pdf(QStringLiteral("sheet.pdf"));
    printer.setOutputFileName(pdf);

    const TPrintOutcome out = PrintWorksheet(printer, *page, boxes, view, settings);
    ASSERT_TRUE(out.Printed) << out.Error.toStdString();
    // The layout is computed again from the same inputs, so the test knows where the printer
    // placed pages, cells and boxes. SCOPED_TRACE adds its dump to every failure below.
    const TPrintLayout L = WorksheetLayout(printer, *page, boxes, view, settings);
    SCOPED_TRACE(DumpPrintLayout(L));
    ASSERT_EQ(L.PagesAcross, 2);
    EXPECT_EQ(out.Pages, L.PageCount);
    EXPECT_EQ(PdfPages(pdf), L.PageCount);

    const QImage image = RenderPage(pdf, 1, dir.filePath(QStringLiteral("page1")));
    ASSERT_FALSE(image.isNull());
    const TPrintPage first = PrintPages(L).front();

    // Grid lines at the column and row boundaries, white inside an empty cell.
    const std::vector<int> xs = PrintGridColumns(L, first);
    const std::vector<int> ys = PrintGridRows(L, first);
    // This is the height halfway between the boundaries of rows 10 and 11, in image pixels, where
    // the vertical grid lines are checked.
    const int midY = int((ys[10] + ys[11]) / 2 * ToImage);
    for (int i : {0, 5, 19}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(IsGridGrey(image.pixel(int(xs[size_t(i)] * ToImage), midY)));
    }
    const TPrintRect empty = PrintCellRect(L, first, 15, 10);
    // Inset 2 keeps the cell's own grid lines out of the count, so an empty cell must be white
    // inside.
    EXPECT_EQ(Count(image, empty, IsGridGrey, 2), 0);
    EXPECT_EQ(Count(image, empty, IsInk, 2), 0);

    // The fraction bar and the root's radical print as ink in their cells.
    EXPECT_GT(Count(image, PrintCellRect(L, first, 6, 3), IsInk), 10);
    EXPECT_GT(Count(image, PrintCellRect(L, first, 4, 3), IsInk), 10);
    EXPECT_GT(Count(image, PrintCellRect(L, first, 0, 3), IsInk), 10); // "y"

    // The opaque box covers its printed rectangle with its background.
    const TPrintRect r = PrintBoxRect(L, first, PrintBoxesOf(boxes, *page)[0]);
    // These are the bounds of all yellow pixels on the page. Only the opaque box prints yellow, so
    // the bounds must match its rectangle within 2 pixels. Adding 1 to right and bottom makes
    // those edges exclusive.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsYellow(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_NEAR(left, r.Left * ToImage, 2);
    EXPECT_NEAR(top, r.Top * ToImage, 2);
    EXPECT_NEAR(right + 1, r.Right * ToImage, 2);
    EXPECT_NEAR(bottom + 1, r.Bottom * ToImage, 2);
    EXPECT_GT(Count(image, r, IsInk), 20); // its text

    // The transparent box shows its text without its background.
    const TPrintRect t = PrintBoxRect(L, first, PrintBoxesOf(boxes, *page)[1]);
    // Index 1 is the second box made, the transparent one, so its rectangle holds ink but no
    // yellow.
    EXPECT_EQ(Count(image, t, IsYellow), 0);
    EXPECT_GT(Count(image, t, IsInk), 20);
    (void)opaque;
    (void)clear;

    // The second page holds the formula on the right and no yellow.
    const QImage second = RenderPage(pdf, 2, dir.filePath(QStringLiteral("page2")));
    const TPrintPage right2 = PrintPages(L)[1];
    // Row 5 holds k=3 from column 27, which falls on the second page across.
    EXPECT_GT(Count(second, PrintCellRect(L, right2, 27, 5), IsInk), 5); // "k"
    EXPECT_EQ(Count(second, L.Content(), IsYellow), 0);
}

TEST_F(PrintTest, RangesAndSelection) {
    // Each case sets a range and page bounds, then expects a page count. A Pages range of 0 to 9
    // goes beyond the two pages and still prints both. The selection fits on one page.
    struct Case {
        const char* Name;
        TPrintRange Range;
        int From, To;
        int Pages;
    } cases[] = {
        {"all", TPrintRange::All, 1, 1, 2},
        {"second page", TPrintRange::Pages, 2, 2, 1},
        {"out of range", TPrintRange::Pages, 0, 9, 2},
        {"selection", TPrintRange::Selection, 1, 1, 1},
    };
    view.Selection = {0, 2, 8, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        settings.Range = c.Range;
        settings.FromPage = c.From;
        settings.ToPage = c.To;
        // Each case prints to its own file, named after the case, so page counts cannot mix.
        const QString pdf = Pdf(QString::fromLatin1(c.Name) + QStringLiteral(".pdf"));
        printer.setOutputFileName(pdf);
        const TPrintOutcome out = PrintWorksheet(printer, *page, boxes, view, settings);
        ASSERT_TRUE(out.Printed) << out.Error.toStdString();
        EXPECT_EQ(PdfPages(pdf), c.Pages);
    }
}

TEST_F(PrintTest, AJobThatCannotStartIsNotReportedAsPrinted) {
    // The folder does not exist, so the PDF cannot be opened and the job never starts.
    printer.setOutputFileName(dir.filePath(QStringLiteral("no/such/folder/out.pdf")));
    const TPrintOutcome out = PrintWorksheet(printer, *page, boxes, view, settings);
    EXPECT_FALSE(out.Printed);
    EXPECT_FALSE(out.Error.isEmpty());
}

// Constructing the dialog clears FitToPage. At 64 columns the sheet fits on one page and the page
// bounds are disabled; at 20 columns it takes two pages and they are enabled. Bounds are corrected
// when editing finishes: 7 falls back to the page count 2, and a non-number falls back to 1. OK
// prints to the stubbed PDF name, stores the columns back in the setup and leaves the dialog for
// deferred deletion.
TEST_F(PrintTest, DialogCountsPagesAndPrintsToPdf) {
    TPrintSetup setup;
    setup.Settings.Columns = 64;
    setup.Settings.FitToPage = true; // off again with every print command
    TPrinterDlg::TJob job{&printer, page.get(), &boxes, view, &setup, nullptr};
    QPointer<TPrinterDlg> dlg = new TPrinterDlg(nullptr, job);
    EXPECT_FALSE(setup.Settings.FitToPage);
    // No printer is installed here: the PDF file is chosen and says so.
    if (dlg->NameBox()->count() == 1) {
        EXPECT_EQ(dlg->CommentLabel()->text(), QStringLiteral("Printer not available"));
    }
    EXPECT_EQ(dlg->NameBox()->currentText(), TPrinterDlg::PdfEntry());
    EXPECT_FALSE(dlg->SelectionButton()->isEnabled()); // no selection in the grid

    EXPECT_EQ(dlg->PageCount(), 1);
    EXPECT_FALSE(dlg->FromEdit()->isEnabled());
    dlg->ColumnsBox()->setValue(20);
    EXPECT_EQ(dlg->PageCount(), 2);
    EXPECT_TRUE(dlg->FromEdit()->isEnabled());
    EXPECT_EQ(dlg->ToEdit()->text(), QStringLiteral("2"));
    dlg->ToEdit()->setText(QStringLiteral("7"));
    emit dlg->ToEdit()->editingFinished();
    EXPECT_EQ(dlg->ToEdit()->text(), QStringLiteral("2"));
    dlg->FromEdit()->setText(QStringLiteral("x"));
    emit dlg->FromEdit()->editingFinished();
    EXPECT_EQ(dlg->FromEdit()->text(), QStringLiteral("1"));

    const QString pdf = Pdf(QStringLiteral("dialog.pdf"));
    dlg->AskPdfFileName = [&] { return pdf; };
    QString shown;
    // Errors are captured instead of shown, so an empty text means the print ran without one.
    dlg->ShowError = [&](const QString& text) { shown = text; };
    dlg->OkButton()->click();
    EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
    EXPECT_EQ(PdfPages(pdf), 2);
    EXPECT_EQ(setup.Settings.Columns, 20);
    // Delivering the deferred deletions destroys the dialog, and the QPointer then shows that it
    // is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dlg.isNull());
}

// A three-line program is printed with the file name area.qbm as its header. pdftotext -layout
// keeps lines in place, so the text must show the name, "Page 1" at a line end, and line numbers 1
// and 3 before their lines.
TEST_F(PrintTest, ProgramPageWithHeaderAndLineNumbers) {
    TEditor editor;
    editor.setText(QStringLiteral("Function Area(r)\n  Result Pi*r^2\nEnd\n"));
    const QString pdf = Pdf(QStringLiteral("program.pdf"));
    printer.setOutputFileName(pdf);
    const TPrintOutcome out = PrintEditorPage(printer, editor, QStringLiteral("area.qbm"));
    ASSERT_TRUE(out.Printed) << out.Error.toStdString();
    EXPECT_EQ(PdfPages(pdf), 1);
    const QString text =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("area.qbm"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(" Page 1\\s*\\n"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b1\\s+Function Area"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b3\\s+End"))))
        << text.toStdString();
}

} // namespace
} // namespace quorbel
