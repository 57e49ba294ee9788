// The connection manager, the Open command's dialogs and table pages, over a memory settings
// store and the SQLite ODBC driver.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "app/database/ConnectionManager.h"
#include "app/database/DatabasePages.h"
#include "app/database/DatabaseRequests.h"
#include "app/database/TablePage.h"
#include "app/pages/PageListControl.h"
#include "platform/OdbcTables.h"
#include "window/DialogFrame.h"

namespace quorbel {
namespace {

// setText emits no editingFinished, so the signal is sent here by hand; only then does the manager
// take up the field, as it does when a user leaves it.
void Type(TForm6& m, const char* field, const QString& text) {
    auto* edit = m.findChild<QLineEdit*>(QLatin1String(field));
    ASSERT_NE(edit, nullptr) << field;
    edit->setText(text);
    emit edit->editingFinished();
}

QComboBox* Chooser(TForm6& m) {
    return m.findChild<QComboBox*>(QStringLiteral("ChooseConnection"));
}

QStringList ChooserItems(TForm6& m) {
    QStringList items;
    for (int i = 0; i < Chooser(m)->count(); ++i)
        items << Chooser(m)->itemText(i);
    return items;
}

// The members are built in the order they are declared, so Store exists before the manager that is
// given it. The lambdas hold this, so the object must stay where it was made: ShowMessage collects
// the texts and AskYesNo records the question and returns Answer.
struct TManager {
    TMemorySettingsStore Store;
    TForm6 Manager{Store, nullptr};
    QStringList Messages;
    QString Question;
    bool Answer = true;
    TManager() {
        Manager.ShowMessage = [this](const QString& text) { Messages << text; };
        Manager.AskYesNo = [this](const QString& q) {
            Question = q;
            return Answer;
        };
    }
};

TEST(ConnectionManagerTest, EditsSavesAndDeletes) {
    TManager t;
    TForm6& m = t.Manager;
    EXPECT_EQ(m.windowTitle(), "Quorbel Connection Manager");
    for (const char* button : {"New", "Test", "Save", "Delete", "Exit"})
        EXPECT_NE(m.findChild<QPushButton*>(QLatin1String(button)), nullptr) << button;

    // An empty form cannot be saved; the single message names the missing connection name.
    EXPECT_FALSE(m.SaveConnection());
    EXPECT_EQ(t.Messages, QStringList{"Missing connection name"});

    Type(m, "ConnectionName", "Sales");
    Type(m, "DriverName", "{SQLite3}");
    Type(m, "DataBase", "/tmp/sales.db");
    // The displayed line is put together from the fields, DRIVER first and DATABASE last, with
    // USER and PWD between them once they are filled in.
    EXPECT_EQ(m.DisplayedConnection(), "DRIVER={SQLite3};DATABASE=/tmp/sales.db");
    Type(m, "User", "ann");
    Type(m, "Password", "pw-secret");
    // Hiding masks the password in its edit and in the displayed line; the line shows six
    // asterisks for a nine character password, while the form keeps the real text.
    m.findChild<QCheckBox*>(QStringLiteral("Hide"))->setChecked(true);
    EXPECT_EQ(m.findChild<QLineEdit*>(QStringLiteral("Password"))->echoMode(), QLineEdit::Password);
    EXPECT_EQ(m.DisplayedConnection(),
              "DRIVER={SQLite3};USER=ann;PWD=******;DATABASE=/tmp/sales.db");
    EXPECT_EQ(m.Form().Password, "pw-secret");

    // A saved connection is added to the chooser and becomes the last connection.
    ASSERT_TRUE(m.SaveConnection());
    EXPECT_EQ(ChooserItems(m), QStringList{"Sales"});
    EXPECT_EQ(m.Connections().LastConnection(), "Sales");

    // NewConnection clears the form back to its default and empties the displayed line.
    m.NewConnection();
    EXPECT_EQ(m.Form(), TConnectionForm{});
    EXPECT_EQ(m.DisplayedConnection(), "");

    // A hidden connection is left out of Open but loads here.
    Type(m, "ConnectionName", "Secret");
    m.findChild<QCheckBox*>(QStringLiteral("HideConnection"))->setChecked(true);
    ASSERT_TRUE(m.SaveConnection());
    EXPECT_EQ(m.Connections().OpenList(), std::vector<std::string>{"Sales"});
    ASSERT_TRUE(m.LoadConnection("Secret"));
    EXPECT_TRUE(m.Form().HideConnection);

    // Activating an entry in the chooser loads that saved connection, password included, and the
    // displayed line stays masked.
    Chooser(m)->setCurrentIndex(Chooser(m)->findText("Sales"));
    emit Chooser(m)->textActivated("Sales");
    EXPECT_EQ(m.Form().User, "ann");
    EXPECT_EQ(m.Form().Password, "pw-secret");
    EXPECT_EQ(m.DisplayedConnection(),
              "DRIVER={SQLite3};USER=ann;PWD=******;DATABASE=/tmp/sales.db");

    // When the answer is no, nothing is deleted and the function returns false. Once deleted, the
    // chooser keeps only the other entry with no current row, shows its placeholder, and the
    // form's name is cleared.
    t.Answer = false;
    EXPECT_FALSE(m.DeleteConnection());
    EXPECT_EQ(t.Question, "\n\r\n\rDelete connection: Sales ?");
    t.Answer = true;
    ASSERT_TRUE(m.DeleteConnection());
    EXPECT_EQ(ChooserItems(m), QStringList{"Secret"});
    EXPECT_EQ(Chooser(m)->currentIndex(), -1);
    EXPECT_EQ(Chooser(m)->placeholderText(), "Choose Connection");
    EXPECT_EQ(m.Form().Name, "");
}

// Both connections are saved directly through Connections(); showing the manager loads B, the one
// saved last, and the chooser lists them in the order they were saved.
TEST(ConnectionManagerTest, ShowingLoadsTheConnectionSavedLast) {
    TManager t;
    TConnectionForm a;
    a.Name = "A";
    a.Driver = "{SQLite3}";
    TConnectionForm b = a;
    b.Name = "B";
    b.Server = "host";
    ASSERT_TRUE(t.Manager.Connections().Save(a));
    ASSERT_TRUE(t.Manager.Connections().Save(b));
    t.Manager.show();
    EXPECT_EQ(t.Manager.Form(), b);
    EXPECT_EQ(ChooserItems(t.Manager), (QStringList{"A", "B"}));
    t.Manager.hide();
}

// With file selection on and DATABASE as its token, the test connection opens a file in the
// current folder, so the folder is switched to the temporary directory and restored afterwards.
// The unknown driver then fails, and the two messages arrive in that order.
TEST(ConnectionManagerTest, TestReportsBothWays) {
    TManager t;
    QTemporaryDir dir;
    TConnectionForm f;
    f.Driver = "{SQLite3}";
    f.FileCheck = true;
    f.FileToken = "DATABASE";
    t.Manager.SetForm(f);
    // With file selection the test opens a stand-in file "dummy" in the current folder.
    const QString current = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EXPECT_TRUE(t.Manager.TestConnectionClick());
    QDir::setCurrent(current);
    f.Driver = "{No Such Driver}";
    t.Manager.SetForm(f);
    EXPECT_FALSE(t.Manager.TestConnectionClick());
    EXPECT_EQ(t.Messages,
              (QStringList{"OK, connected to data base!", "Unable to connect to data base!"}));
}

// ---- the Open command ---------------------------------------------------------------------

struct TOpenRun {
    // The members are initialised in the order they are declared: Pages needs PageList, Database
    // needs the manager, Pages and Source, and File needs Dir. Reordering them would hand over
    // members that are not yet built.
    TManager Manager;
    TPageList PageList;
    // The control takes the worksheet view as its child.
    TPageListControl Pages{PageList, new QWidget};
    TOdbcTableSource Source;
    TDatabasePages Database{Manager.Manager, Pages, &Source};
    QTemporaryDir Dir;
    QString File = Dir.filePath("shop.db");
    QStringList Offered;
    QStringList Tables;
    QString Table = "items";
    QStringList Messages;
    QStringList Reports;

    // The callbacks take the place of the dialogs. The connection choice records what was offered
    // and picks "SQLite", the file question returns File, and the table choice records the tables
    // and returns Table. SetDefaultConnections fills the manager with the connections Open offers.
    TOpenRun() {
        Pages.ShowMessage = [this](const QString& text, const QString&) { Messages << text; };
        Database.ChooseConnection = [this](const QStringList& names) {
            Offered = names;
            return std::optional<QString>("SQLite");
        };
        Database.AskFile = [this](const QString&) { return File; };
        Database.ChooseTable = [this](const QStringList& tables) {
            Tables = tables;
            return std::optional<QString>(Table);
        };
        Database.ShowMessage = [this](const QString& text) { Messages << text; };
        Database.ReportError = [this](const QString& text) { Reports << text; };
        Manager.Manager.SetDefaultConnections();
    }

    // The inner block ends db and q before removeDatabase, because Qt's SQL module expects no
    // QSqlDatabase of that name to be in use when it is removed. The table has three columns and
    // two rows, and the second row's price is null.
    void MakeFile() {
        const QString name = QStringLiteral("database-test-setup");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
            db.setDatabaseName("DRIVER={SQLite3};DATABASE=" + File);
            ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery q(db);
            for (const char* s : {"create table items (id integer, name text, price real)",
                                  "insert into items values (1, 'pen', 1.5)",
                                  "insert into items values (2, 'ink', null)"})
                ASSERT_TRUE(q.exec(QLatin1String(s))) << s;
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};

TEST(OpenTableTest, ATablePageShowsTheRecordsAndReadsAsAField) {
    TOpenRun run;
    run.MakeFile();
    // Open goes through the connection, the file and the table in that order; the new page is
    // named "M2", and ConnectFolder becomes the folder of the chosen file.
    TPage* page = run.Database.Open();
    ASSERT_NE(page, nullptr) << run.Messages.join("|").toStdString();
    EXPECT_TRUE(run.Offered.contains("SQLite"));
    EXPECT_FALSE(run.Offered.contains("PHP Server"));
    EXPECT_TRUE(run.Tables.contains("items"));
    EXPECT_EQ(page->Name, "M2");
    EXPECT_EQ(run.Database.ConnectFolder, run.Dir.path());

    TTablePage* table = run.Database.TablePage(page);
    ASSERT_NE(table, nullptr);
    // At first the status shows 2 records, 3 columns and position R 1, C 0. Clicking model row 1,
    // column 2 then shows R 2, C 2, because rows count from 1 and columns from 0.
    EXPECT_EQ(table->StatusText(0), "Records:   2");
    EXPECT_EQ(table->StatusText(1), " Column:   3");
    EXPECT_EQ(table->StatusText(2), "Position:   R 1");
    EXPECT_EQ(table->StatusText(3), "C 0");
    EXPECT_EQ(table->Grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(table->Grid()->columnWidth(1), 100);
    emit table->Grid()->clicked(table->Grid()->model()->index(1, 2));
    EXPECT_EQ(table->StatusText(2), "Position:   R 2");
    EXPECT_EQ(table->StatusText(3), "C 2");

    TTableData data;
    std::string error;
    // The source reads a table page by its page name: row 0, column 1 holds "pen" and row 1,
    // column 2 is null. No page is named "M3", so that read fails, and after ClosePage "M2" fails
    // too.
    ASSERT_TRUE(run.Source.ReadTable("M2", data, error)) << error;
    ASSERT_EQ(data.Rows.size(), 2u);
    EXPECT_EQ(data.Rows[0][1].Text, "pen");
    EXPECT_EQ(data.Rows[1][2].Kind, TTableValue::TKind::Null);
    EXPECT_FALSE(run.Source.ReadTable("M3", data, error));

    // Closed, the page is no table any more.
    run.Pages.ClosePage(page);
    EXPECT_FALSE(run.Source.ReadTable("M2", data, error));
}

TEST(OpenTableTest, FailuresRemoveThePage) {
    // A driver that is not there, behind a login: the page goes, the message and the driver's
    // report follow, and the password appears in neither.
    TOpenRun broken;
    TConnectionForm f;
    f.Name = "Broken";
    f.Driver = "{No Such Driver}";
    // The database field holds the same text as the password typed at login, so checking the
    // report covers the password both as the database line and as typed.
    f.Database = "pw-secret";
    f.LoginCheck = true;
    ASSERT_TRUE(broken.Manager.Manager.Connections().Save(f));
    broken.Database.ChooseConnection = [](const QStringList&) {
        return std::optional<QString>("Broken");
    };
    QString loginLine;
    // AskLogin receives the database line, and the user it gives back ends up in the manager's
    // form.
    broken.Database.AskLogin = [&](const QString& database, QString& user, QString& password) {
        loginLine = database;
        user = "ann";
        password = "pw-secret";
        return true;
    };
    EXPECT_EQ(broken.Database.Open(), nullptr);
    EXPECT_EQ(loginLine, "pw-secret");
    EXPECT_EQ(broken.Manager.Manager.Form().User, "ann");
    EXPECT_FALSE(broken.Pages.PagesShown());
    EXPECT_EQ(broken.Messages, QStringList{"Unable to connect to data base"});
    ASSERT_EQ(broken.Reports.size(), 1);
    EXPECT_FALSE(broken.Reports[0].isEmpty());
    EXPECT_FALSE(broken.Reports[0].contains("pw-secret"));

    // A table the database refuses to read.
    TOpenRun missing;
    missing.MakeFile();
    // "nothing" is not a table in the file, so opening fails with its own message and no page is
    // left.
    missing.Table = "nothing";
    EXPECT_EQ(missing.Database.Open(), nullptr);
    EXPECT_FALSE(missing.Pages.PagesShown());
    EXPECT_EQ(missing.Messages, QStringList{"Unable to open data base"});

    // Cancelled at the table, the file or the connection: no page and no message.
    TOpenRun cancelled;
    cancelled.MakeFile();
    cancelled.Database.ChooseTable = [](const QStringList&) { return std::optional<QString>(); };
    EXPECT_EQ(cancelled.Database.Open(), nullptr);
    cancelled.Database.AskFile = [](const QString&) { return QString(); };
    EXPECT_EQ(cancelled.Database.Open(), nullptr);
    cancelled.Database.ChooseConnection = [](const QStringList&) {
        return std::optional<QString>();
    };
    EXPECT_EQ(cancelled.Database.Open(), nullptr);
    EXPECT_FALSE(cancelled.Pages.PagesShown());
    EXPECT_TRUE(cancelled.Messages.isEmpty());
}

// ---- the request dialogs -------------------------------------------------------------------

TEST(DatabaseRequestsTest, ChoosingAConnectionNeedsALine) {
    QWidget main;
    TChooseDBRequest request(&main);
    QString chosen;
    bool stayedOpen = false;
    test::OnNextModal([&](QWidget* w) {
        auto* ok = w->findChild<QPushButton*>(QStringLiteral("OkButton"));
        // Ok with no row selected must leave the dialog open; a double click on row 1 then picks
        // "MySql" and ends it with mrOk.
        ok->click(); // nothing chosen: a beep, and the dialog stays
        stayedOpen = w->isVisible();
        auto* list = w->findChild<QListWidget*>(QStringLiteral("ChoiceList"));
        list->setCurrentRow(1);
        emit list->itemDoubleClicked(list->item(1));
    });
    EXPECT_EQ(request.Choose({"SQLite", "MySql"}, chosen), mrOk);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(chosen, "MySql");

    // Cancelling returns mrCancel and leaves chosen empty.
    test::ClickOnNextModal(QStringLiteral("CancelButton"));
    chosen.clear();
    EXPECT_EQ(request.Choose({"SQLite"}, chosen), mrCancel);
    EXPECT_TRUE(chosen.isEmpty());
}

TEST(DatabaseRequestsTest, LoginAsksForUserAndPassword) {
    QWidget main;
    TLoginRequest request(&main);
    QString user, password;
    // The login dialog masks the password, shows no close button, and returns the user and
    // password typed into it.
    test::OnNextModal([](QWidget* w) {
        auto* login = static_cast<TLoginRequest*>(w);
        EXPECT_EQ(login->PasswordEdit->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(login->windowFlags() & Qt::WindowCloseButtonHint);
        login->UserEdit->setText("ann");
        login->PasswordEdit->setText("pw");
        login->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    });
    EXPECT_EQ(request.Ask("sales", user, password), mrOk);
    EXPECT_EQ(user, "ann");
    EXPECT_EQ(password, "pw");
}

} // namespace
} // namespace quorbel
