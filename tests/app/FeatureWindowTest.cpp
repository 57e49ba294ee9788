// The features wired in beside the main window, driven through its menu commands: plot boxes,
// printing, module and data sheet import, and database connections with table pages.

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "WindowFixture.h"
#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/boxes/BoxLayer.h"
#include "app/boxes/BoxWidget.h"
#include "app/database/TablePage.h"
#include "app/pages/PageListControl.h"
#include "app/printing/PrinterDlg.h"
#include "boxes/ObjectBoxes.h"
#include "calc/Errors.h"
#include "documents/SettingsStore.h"
#include "language/ProCalc.h"
#include "language/Tokens.h"
#include "pages/ModuleText.h"
#include "platform/QtText.h"
#include "values/ValueState.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using test::OnNextModal;
using enum TCommandId;

// Adds nothing to the shared window fixture, whose Open, Calculate, WriteFile, dir, store and
// StartFolder these tests use.
class FeatureWindowTest : public test::TWindowFixture {
protected:
};

// ---- plot boxes ------------------------------------------------------------------------------

int DifferentPixels(const QImage& a, const QImage& b) {
    // Images of different sizes count as wholly different, giving every pixel of a. Otherwise each
    // pixel whose value differs counts once.
    if (a.size() != b.size()) return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

TEST_F(FeatureWindowTest, APlotBoxDrawsTheArrayOfAProgramPage) {
    auto w = Open();
    ASSERT_TRUE(w->OpenPageText(QStringLiteral(QUORBEL_TEST_DATA "/../../examples/plot.txt")));
    ASSERT_TRUE(w->Action(InsertPlotBox)->isVisible());
    w->Action(InsertPlotBox)->trigger();
    ASSERT_EQ(w->BoxList().Count(), 1);
    TObjBox& box = *w->BoxList().At(0);
    TBoxWidget* widget = w->BoxLayer()->WidgetOf(&box);
    ASSERT_NE(widget, nullptr);
    EXPECT_FALSE(widget->isHidden());
    // The box is pointed at sine by setting its Reference directly. The image taken before
    // Calculate is the plot before any data is drawn.
    box.Reference = ReferenceFromText("sine");
    const QImage before = widget->grab().toImage();

    Calculate(*w);
    const QImage after = widget->grab().toImage();
    // The curve and its axis, far more than a frame's worth of pixels.
    EXPECT_GT(DifferentPixels(before, after), 200);
}

// ---- printing --------------------------------------------------------------------------------

int PdfPages(const QString& pdf) {
    // Counts the pages of a PDF by running pdfinfo and reading its "Pages:" line. It returns -1
    // when the tool does not finish within 20 seconds, exits with an error, or prints no such
    // line, so a missing tool fails the check instead of ending the run.
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(p.readAllStandardOutput());
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

TEST_F(FeatureWindowTest, PrintWritesThePageToAPdfThroughTheDialog) {
    auto w = Open();
    ASSERT_TRUE(w->OpenPageText(WriteFile(QStringLiteral("p.txt"), "x=2+3=\n")));
    Calculate(*w);
    EXPECT_EQ(w->Action(FilePrint)->text(), "Print ");
    // The command's own key, beside the desktop's print key.
    EXPECT_TRUE(
        w->Action(FilePrint)->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Alt+P"))));
    EXPECT_TRUE(w->Action(FilePrint)->shortcuts().contains(QKeySequence(QKeySequence::Print)));
    w->Action(FilePrint)->trigger();
    QPointer<TPrinterDlg> dlg = w->findChild<TPrinterDlg*>();
    ASSERT_FALSE(dlg.isNull());
    EXPECT_TRUE(dlg->isVisible());
    // The print dialog is not modal, so the test goes on with it open and needs no OnNextModal.
    EXPECT_FALSE(dlg->isModal());
    // The PDF entry is chosen in the printer box by finding its text.
    dlg->NameBox()->setCurrentIndex(dlg->NameBox()->findText(TPrinterDlg::PdfEntry()));
    EXPECT_EQ(dlg->PageCount(), 1);

    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    // Both hooks are replaced so that no file dialog or message box waits for an answer: the file
    // name is fixed inside the temporary folder, and any error is kept for the check below.
    dlg->AskPdfFileName = [&] { return pdf; };
    QString error;
    dlg->ShowError = [&](const QString& text) { error = text; };
    dlg->OkButton()->click();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(PdfPages(pdf), 1);
}

TEST_F(FeatureWindowTest, PageSetupStoresItsMarginsForTheNextStart) {
    {
        // The first window lives only inside this block. The second Open reads, from the same
        // store, what the first wrote during Page Setup.
        auto w = Open();
        EXPECT_FALSE(w->Preferences().MarginsValid());
        bool asked = false;
        OnNextModal([&](QWidget* dialog) {
            asked = true;
            // Accepts Page Setup exactly as it opens.
            static_cast<QDialog*>(dialog)->accept();
        });
        w->Action(FilePageSetup)->trigger();
        EXPECT_TRUE(asked);
        // Page Setup opens with the printing margins of a first start, 7.5 mm each.
        EXPECT_TRUE(w->Preferences().MarginsValid());
        EXPECT_EQ(w->Preferences().Margins(), (TPrefMargins{750, 750, 750, 750}));
    }
    auto w = Open();
    EXPECT_TRUE(w->Preferences().MarginsValid());
    ASSERT_TRUE(w->Preferences().Applied().PrintMargins.has_value());
    EXPECT_EQ(*w->Preferences().Applied().PrintMargins, (TPrefMargins{750, 750, 750, 750}));
}

// ---- modules and data sheets -----------------------------------------------------------------

TEST_F(FeatureWindowTest, AnImportedModuleBringsItsUsesAndIsCalled) {
    const QString modules = dir.filePath(QStringLiteral("modules"));
    ASSERT_TRUE(QDir().mkpath(modules));
    // Writes a module packed with CompressPageText into the modules folder and returns its path.
    auto module = [&](const char* name, const char* text) {
        const std::string packed = CompressPageText(text);
        return WriteFile(QStringLiteral("modules/%1.qbm").arg(QLatin1String(name)),
                         QByteArray(packed.data(), qsizetype(packed.size())));
    };
    const QString area =
        module("Area", "program Area\r\nuses Twice\r\nfunction square(x)\r\n  result = x*x\r\n"
                       "end\r\n");
    // Area uses Twice. Only Area is chosen in the import, so Twice has to arrive through that uses
    // line.
    module("Twice", "program Twice\r\nfunction double(x)\r\n  result = 2*x\r\nend\r\n");

    auto w = Open();
    ASSERT_TRUE(w->OpenPageText(
        WriteFile(QStringLiteral("m.txt"),
                  "a=Area.square(3)+Twice.double(4)=\n@@ settings\nLong Term = on\n")));
    QString askedFolder;
    QString askedFilter;
    w->PageList()->AskOpenFileName = [&](const QString& folder, const QString& filter) {
        askedFolder = folder;
        askedFilter = filter;
        return area;
    };
    // Cleared so that the check below sees the change made by the import alone.
    w->Page().Modified = false;
    w->Action(FileImportProgram)->trigger();
    EXPECT_EQ(askedFilter, "Quorbel module files (*.qbm *.QBM)");
    TPageList& pages = w->PageList()->Pages();
    ASSERT_NE(pages.Find("Area"), nullptr);
    ASSERT_NE(pages.Find("Twice"), nullptr);
    EXPECT_EQ(pages.Find("Twice")->Kind, PageKind::Program);
    EXPECT_TRUE(w->Page().Modified);
    // The module path preference becomes the folder of the imported file.
    EXPECT_EQ(w->Preferences().Text(TPrefId::MODULPATH), modules.toStdString());

    Calculate(*w);
    // 3*3 + 2*4 = 17 shows that both modules are called.
    EXPECT_EQ(RowText(w->Page(), 0), "a=Area.square(3)+Twice.double(4)=17");

    // The same module again: its name is taken, nothing is added.
    QStringList messages;
    // Messages are captured so none opens a box; exactly one is expected, for the name that is
    // already taken.
    w->PageList()->ShowMessage = [&](const QString& text, const QString&) { messages << text; };
    const int tabs = pages.TabCount();
    w->Action(FileImportProgram)->trigger();
    EXPECT_EQ(pages.TabCount(), tabs);
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(FeatureWindowTest, AnImportedDataSheetIsReadAsAField) {
    auto w = Open();
    ASSERT_TRUE(w->OpenPageText(QStringLiteral(QUORBEL_TEST_DATA "/pages/sheet_sum.txt")));
    // The fixture brings its own sheet: it goes, and the one from the file takes its name.
    TPageList& pages = w->PageList()->Pages();
    ASSERT_NE(pages.Find("D"), nullptr);
    w->PageList()->ClosePage(pages.Find("D"));
    const QString sheets = dir.filePath(QStringLiteral("sheets"));
    ASSERT_TRUE(QDir().mkpath(sheets));
    const QString file = WriteFile(QStringLiteral("sheets/D.txt"), "5 6\n7 8\n");
    QString askedFolder;
    w->PageList()->AskOpenFileName = [&](const QString& folder, const QString&) {
        askedFolder = folder;
        return file;
    };
    w->Action(FileImportDataSheet)->trigger();
    // The first data sheet is looked for in the start folder.
    EXPECT_EQ(askedFolder, StartFolder());
    ASSERT_NE(pages.Find("D"), nullptr);
    EXPECT_EQ(pages.Find("D")->Kind, PageKind::DataSheet);
    // The picture folder follows the folder of the imported sheet.
    EXPECT_EQ(w->PageList()->PictureFolder(), sheets);

    Calculate(*w);
    // The sheet's rows "5 6" and "7 8" give 5+6+7+8 = 26.
    EXPECT_EQ(RowText(w->Page(), 0), "s=sum(D)=26");
}

// ---- database connections --------------------------------------------------------------------

void MakeDatabase(const QString& file) {
    // The table is written through the ODBC driver with its SQLite3 driver, under a connection
    // name of its own. The inner block ends every QSqlDatabase copy before removeDatabase, which
    // Qt expects.
    const QString name = QStringLiteral("feature-window-setup");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName("DRIVER={SQLite3};DATABASE=" + file);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        // A failing ASSERT here leaves only MakeDatabase; the calling test goes on and fails later
        // when the table is not found.
        for (const char* s : {"create table items (id integer, name text, price real)",
                              "insert into items values (1, 'pen', 1.5)",
                              "insert into items values (2, 'ink', 4.25)"})
            ASSERT_TRUE(q.exec(QLatin1String(s))) << s;
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

TEST_F(FeatureWindowTest, ATableOpenedFromTheMenuIsReadByAFormula) {
    const QString file = dir.filePath(QStringLiteral("shop.db"));
    MakeDatabase(file);
    // A program key that holds no connection yet: the defaults are written at start.
    store.WriteInteger("", "FONTSIZE", 14);
    auto w = Open();
    ASSERT_TRUE(w->Action(ConnectionOpen)->isVisible());
    ASSERT_TRUE(w->OpenPageText(
        WriteFile(QStringLiteral("t.txt"), "t=M2=\n@@ settings\nLong Term = on\n")));

    // Choose connection, the database file, the table: each a modal dialog of its own.
    QStringList offered;
    QStringList tables;
    // The three dialogs come one after another, so each callback sets up the next before pressing
    // the button that leads to it: the connection choice, then the file dialog, then the table
    // chooser.
    OnNextModal([&](QWidget* choose) {
        auto* list = choose->findChild<QListWidget*>(QStringLiteral("ChoiceList"));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        // indexOf gives -1 when SQLite is not offered, which leaves no row chosen; the contains
        // check after the command reports it.
        list->setCurrentRow(int(offered.indexOf("SQLite")));
        OnNextModal([&](QWidget* files) {
            auto* dialog = qobject_cast<QFileDialog*>(files);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(file);
            OnNextModal([&](QWidget* chooser) {
                auto* list = chooser->findChild<QListWidget*>(QStringLiteral("ChooserList"));
                ASSERT_NE(list, nullptr);
                for (int i = 0; i < list->count(); ++i)
                    tables << list->item(i)->text();
                list->setCurrentRow(int(tables.indexOf("items")));
                chooser->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
            });
            static_cast<QDialog*>(dialog)->accept();
        });
        choose->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    });
    w->Action(ConnectionOpen)->trigger();
    EXPECT_TRUE(offered.contains("SQLite"));
    EXPECT_TRUE(tables.contains("items"));
    TPage* page = w->PageList()->Pages().Find("M2");
    ASSERT_NE(page, nullptr) << w->StatusText().toStdString();
    EXPECT_EQ(page->Kind, PageKind::Table);
    // The connection path preference becomes the folder of the database file.
    EXPECT_EQ(w->Preferences().Text(TPrefId::CONNECTPATH), dir.path().toStdString());

    Calculate(*w);
    // t holds the table as a field of rows, each a field of columns in table order. Row 0, column
    // 1 is the name "pen", and row 1, column 2 is the price 4.25.
    const TToken* t = w->Session().Language().Global.FindMain("t");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Count(), 2);
    EXPECT_EQ(t->Element(0)->Element(1)->GetText(), "pen");
    EXPECT_DOUBLE_EQ(t->Element(1)->Element(2)->Value, 4.25);

    // The table page's own Font Size, stored for the grids to come.
    auto* table = qobject_cast<TTablePage*>(w->PageList()->Sheet(page)->Content());
    ASSERT_NE(table, nullptr);
    // The Font Size command is found by its caption in the page's own menu.
    QMenu* menu = w->PageList()->PageMenu(page);
    QAction* fontSize = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "Font Size") fontSize = a;
    ASSERT_NE(fontSize, nullptr);
    QString prompt;
    OnNextModal([&](QWidget* request) {
        prompt = request->findChild<QLabel*>(QStringLiteral("SizeLabel"))->text();
        request->findChild<QComboBox*>(QStringLiteral("SizeBox"))->setEditText("15");
        request->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    });
    fontSize->trigger();
    EXPECT_EQ(prompt, "Table font size");
    // Ok both sets the open grid's font and stores the size for grids opened later.
    EXPECT_EQ(table->Grid()->font().pointSize(), 15);
    EXPECT_EQ(w->Preferences().Integer(TPrefId::DBGRIDFONTSIZE), 15);
}

} // namespace
} // namespace quorbel
