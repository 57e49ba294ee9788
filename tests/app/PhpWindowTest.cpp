// PHP pages in the main window: a formula calls a function of a PHP page through a real php -S
// that the window's gateway starts and stops, PHP files come in through File › Import Module,
// and the page menu saves PHP pages.

#include <csignal>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/pages/Editors.h"
#include "app/pages/PageListControl.h"
#include "calc/Errors.h"
#include "database/FormDBAdmin.h"
#include "documents/SettingsStore.h"
#include "platform/PhpServer.h"
#include "platform/QtText.h"
#include "values/ValueState.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using test::OnNextModal;
using enum TCommandId;

// Listening on port 0 lets the system pick a free local port, whose number is returned. The probe
// stops listening when it goes out of scope, which leaves the port for the PHP server. If
// listening fails the result is 0, which the caller asserts against.
quint16 FreePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

QString ReadAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened yields "<missing>" rather than an empty string. An expected
    // empty content can then never pass by accident, and a failing comparison shows why.
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
    return QString::fromLatin1(f.readAll());
}

// Each test gets a fresh temporary folder with a start subfolder, and scopes that hold the global
// error, program, value and language state for its duration. Settings go to an in-memory store,
// which the window receives through its start options.
class PhpWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(Path("start")));
    }

    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // The file dialogs are replaced by lambdas that return an empty name, so no native dialog
    // blocks the test. A test that needs a file overrides the lambda it uses after this returns.
    // The window is shown and activated and the view focused, because key clicks such as F8 go to
    // the focused widget.
    std::unique_ptr<TMainWindow> Open() {
        TStartOptions options;
        options.Store = &store;
        options.StartFolder = Path("start").toStdString();
        options.StartMessage = false;
        auto w = std::make_unique<TMainWindow>(options);
        w->AskOpenFileName = [](const QString&) { return QString(); };
        w->AskSaveFileName = [](const QString&) { return QString(); };
        w->PageList()->AskOpenFileName = [](const QString&, const QString&) { return QString(); };
        w->PageList()->AskPhpSaveFileName = [](const QString&, const QString&) {
            return QString();
        };
        w->resize(1000, 700);
        w->show();
        w->activateWindow();
        // EXPECT is used here, not ASSERT, because ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->View()->setFocus();
        return w;
    }

    QString WriteFile(const char* name, const QByteArray& bytes) {
        const QString path = Path(name);
        // Parent folders are made first, so a name like "scripts/area.php" also creates "scripts".
        // The file is closed, and its bytes flushed, when f goes out of scope at the return.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
        return path;
    }

    // The page menu's item of that caption, as the user picks it.
    static void PickFromPageMenu(TMainWindow& w, TPage* page, const QString& caption) {
        QMenu* menu = w.PageList()->PageMenu(page);
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            if (a->text() == caption) {
                a->trigger();
                return;
            }
        // FAIL records a fatal failure and returns only from this helper. The calling test goes on
        // after it.
        FAIL() << "no " << caption.toStdString() << " in the page menu";
    }

    QTemporaryDir dir;
    TErrorsScope errors;
    TProgramStateScope state;
    TValueStateScope values;
    TLanguageStateScope language;
    TMemorySettingsStore store;
};

TEST_F(PhpWindowTest, AFormulaCallsAPhpPageAndClosingTheWindowStopsTheServer) {
    // Without a php executable on the PATH, the test is skipped rather than failed.
    if (QStandardPaths::findExecutable("php").isEmpty()) GTEST_SKIP() << "php-cli is missing";
    const quint16 port = FreePort();
    ASSERT_NE(port, 0);
    TConnectionForm php;
    php.Name = "PHP";
    php.Server = "127.0.0.1";
    php.Port = std::to_string(port);
    php.Options = "AUTOSTART=1";
    php.Extentions = "ROOT=" + Path("root").toStdString() + "/;";
    TConnectionStore(store).Save(php);

    auto w = Open();
    ASSERT_TRUE(w->OpenPageText(WriteFile("calc.txt", "x=calc.add(1,2.5)=\n"
                                                      "@@ settings\nLong Term = on\n"
                                                      "@@ php calc\n"
                                                      "<?php\n"
                                                      "function add($a, $b) { return $a + $b; }\n"
                                                      "echo add($_POST['arg1'], $_POST['arg2']);\n"
                                                      "?>\n")));
    QTest::keyClick(w->View(), Qt::Key_F8);
    // This polls until the calculation clears Busy. It waits at most 30 seconds, which leaves room
    // for the server to start.
    ASSERT_TRUE(QTest::qWaitFor([] { return !ProgramState().Busy; }, 30000));
    EXPECT_EQ(w->StatusText(), "  ready");
    EXPECT_EQ(RowText(w->Page(), 0), "x=calc.add(1,2.5)=3.5");

    auto* gateway = w->findChild<TPhpGateway*>();
    ASSERT_NE(gateway, nullptr);
    const qint64 pid = gateway->ServerProcessId();
    ASSERT_GT(pid, 0) << "the call started the server";
    const QString script = Path("root") + "/quorbel-temp/calc.php";
    EXPECT_EQ(gateway->Scripts(), QStringList{script});
    EXPECT_TRUE(QFileInfo::exists(script));

    // Clearing Modified keeps close() from asking to save the worksheet, a question that would
    // block the test.
    w->Page().Modified = false;
    EXPECT_TRUE(w->close());
    w.reset();
    // kill with signal 0 sends nothing and only checks that the process exists. A nonzero result
    // means there is no such process.
    EXPECT_NE(::kill(pid_t(pid), 0), 0) << "the server process has ended";
    EXPECT_FALSE(QFileInfo::exists(script));
    EXPECT_FALSE(QFileInfo::exists(Path("root") + "/quorbel-temp"));
}

// The script has CRLF line endings, and the editor must keep them byte for byte. The PHP folder
// preference first points at start, so the open dialog is asked there. After the import it points
// at the file's folder, and the second import offers that folder.
TEST_F(PhpWindowTest, ImportedFromThePhpFolderOnceByName) {
    const QString file = WriteFile("scripts/area.php", "<?php\r\necho 6 * 7;\r\n?>\r\n");
    auto w = Open();
    TPageListControl& pages = *w->PageList();
    QString askedFolder;
    QString askedFilter;
    pages.AskOpenFileName = [&](const QString& folder, const QString& filter) {
        askedFolder = folder;
        askedFilter = filter;
        return file;
    };
    QStringList messages;
    // Messages are collected instead of shown, so a refused import appears as text and nothing
    // modal opens.
    pages.ShowMessage = [&](const QString& text, const QString&) { messages << text; };
    w->Preferences().SetText(TPrefId::PHPPATH, Path("start").toStdString());
    // Modified is cleared here so the later check shows that the import itself marks the worksheet
    // changed.
    w->Page().Modified = false;

    ASSERT_TRUE(w->Action(FileImportScript)->isVisible());
    w->Action(FileImportScript)->trigger();
    EXPECT_EQ(askedFolder, Path("start"));
    EXPECT_EQ(askedFilter, "Quorbel PHP files (*.php *.PHP)");
    TPage* page = pages.Pages().Find("area");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Kind, PageKind::Php);
    ASSERT_NE(pages.Editor(page), nullptr);
    EXPECT_EQ(pages.Editor(page)->Text(), "<?php\r\necho 6 * 7;\r\n?>\r\n");
    EXPECT_FALSE(pages.Editor(page)->isModified());
    EXPECT_TRUE(w->Page().Modified);
    EXPECT_EQ(w->Preferences().Text(TPrefId::PHPPATH), Path("scripts").toStdString());
    EXPECT_TRUE(messages.isEmpty());

    // The same file again: its name is taken, and the chosen folder was the PHP folder.
    const int tabs = pages.Pages().TabCount();
    w->Action(FileImportScript)->trigger();
    EXPECT_EQ(askedFolder, Path("scripts"));
    // The refused import opens no new tab and reports the taken name.
    EXPECT_EQ(pages.Pages().TabCount(), tabs);
    EXPECT_EQ(messages, QStringList{"PHP Script \"area\" already open"});
}

// A program page is created first so that its name is already held by a tab. Save As must refuse
// that name, and the built-in name sin, with a modal message. It must then accept Sums, adding
// .php, and rename both page and tab. A later Save writes to the same file without a dialog.
TEST_F(PhpWindowTest, SaveAsNamesThePageAfterTheFileAndSaveWritesThere) {
    auto w = Open();
    TPageListControl& pages = *w->PageList();
    w->Action(FileNewProgram)->trigger();
    const TPage* other = pages.ActivePage();
    ASSERT_NE(other, nullptr);
    w->Action(FileNewScript)->trigger();
    TPage* page = pages.ActivePage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Kind, PageKind::Php);
    TQBEditor* editor = pages.Editor(page);
    editor->SetText("<?php echo 1; ?>\r\n");
    editor->setModified(true);

    // A name taken by a tab or a built-in name: nothing is written, the page keeps its name.
    const std::string before = page->Name;
    for (const QString& taken : {QString::fromStdString(other->Name), QStringLiteral("sin")}) {
        SCOPED_TRACE(taken.toStdString());
        const QString target = Path("out") + "/" + taken + ".php";
        pages.AskPhpSaveFileName = [&](const QString&, const QString&) { return target; };
        QString message;
        // The handler is registered before the menu pick because the message box is modal and
        // opens inside the triggered action. The handler records the label and presses OK to close
        // the box.
        OnNextModal([&](QWidget* d) {
            message = d->findChild<QLabel*>("MessageLabel")->text();
            d->findChild<QPushButton*>("OkButton")->click();
        });
        PickFromPageMenu(*w, page, "Save As");
        EXPECT_EQ(message, QString("\nFile not saved\n\n") + taken + " in use");
        EXPECT_EQ(page->Name, before);
        EXPECT_FALSE(QFileInfo::exists(target));
    }

    // A free name without the extension: ".php" is added, page and tab take the name.
    QDir().mkpath(Path("out"));
    QString suggested;
    // The second argument is the suggested file name, which must be the page's current name. The
    // answer has no extension, so the extension has to be added.
    pages.AskPhpSaveFileName = [&](const QString&, const QString& name) {
        suggested = name;
        return Path("out") + "/Sums";
    };
    // Modified is cleared here so the check below shows that Save As marks the worksheet changed.
    w->Page().Modified = false;
    PickFromPageMenu(*w, page, "Save As");
    EXPECT_EQ(suggested, QString::fromStdString(before));
    EXPECT_EQ(ReadAll(Path("out") + "/Sums.php"), "<?php echo 1; ?>\r\n");
    EXPECT_EQ(page->Name, "Sums");
    EXPECT_EQ(page->FullName, "Sums");
    EXPECT_EQ(pages.Tabs()->tabText(pages.Tabs()->indexOf(pages.Sheet(page))), "Sums");
    EXPECT_FALSE(editor->isModified());
    EXPECT_TRUE(w->Page().Modified);
    // The PHP folder preference follows the folder of the saved file.
    EXPECT_EQ(w->Preferences().Text(TPrefId::PHPPATH), Path("out").toStdString());

    // Save writes to the PHP folder under the file name, without asking.
    pages.AskPhpSaveFileName = [](const QString&, const QString&) -> QString {
        ADD_FAILURE() << "Save asked for a file";
        return {};
    };
    // The new text is set without marking the editor modified, and Save still writes it, as the
    // file content shows.
    editor->SetText("<?php echo 2; ?>\r\n");
    PickFromPageMenu(*w, page, "Save");
    EXPECT_EQ(ReadAll(Path("out") + "/Sums.php"), "<?php echo 2; ?>\r\n");
}

} // namespace
} // namespace quorbel
