// Table pages over real ODBC drivers: the SQLite ODBC driver on a file the test makes, and a
// PostgreSQL server in a throwaway cluster. A formula reads the table as a field on a thread of
// its own while this thread serves the driver, as in the program.

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "LanguageFixture.h"
#include "language/Evaluator.h"
#include "platform/OdbcTables.h"

namespace quorbel {
namespace {

// Every test builds the same QCoreApplication on its first call. argc and argv are static too,
// because QCoreApplication keeps a reference to argc and uses argv for as long as it lives.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "odbc_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs statements through a connection of their own.
void Execute(const QString& connect, const QStringList& statements) {
    // A fixed connection name lets removeDatabase release exactly this connection, so a later call
    // to Execute can add the name again.
    const QString name = QStringLiteral("odbc-test-setup");
    {
        // The handle and the query live in an inner scope so that both are destroyed before
        // removeDatabase runs; Qt expects no handle to refer to a connection name that is being
        // removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(connect);
        // On failure an ASSERT returns from this helper only, not from the calling test, which
        // goes on and reports its own failures.
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        // Statements run in order on one query object. The first one that fails stops the rest,
        // and its text and the driver's message appear in the failure.
        for (const QString& s : statements)
            ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The calculation side: table pages reach the evaluator through the page reading.
class TTableServices final : public ICalcServices {
public:
    // Only references are kept, so the table source and the compiled run must outlive these
    // services.
    explicit TTableServices(ITableSource& source, test::TCompileRun& run)
        : source_(source), run_(run) {}
    // The formula here only reads a table, so display output is dropped, Input gives no answer and
    // Menu returns -1.
    void Display(const TNumber&, const std::string&, bool) override {}
    bool Input(const std::string&, const std::string&, std::string&) override { return false; }
    int Menu(const std::string&, const std::vector<std::string>&) override { return -1; }
    // The page index becomes a name through the compiled run's page list. ReadTableField then
    // fills value from the source under that name, and its result is passed on.
    bool ReadPage(int pageIndex, TNumber& value) override {
        return ReadTableField(source_, run_.Pages.PageName(pageIndex), value);
    }

private:
    ITableSource& source_;
    test::TCompileRun& run_;
};

// Calculates "t=Tab" with the table as page Tab, on a second thread; this thread serves the
// table source meanwhile. The value of t, or null with the error text in error.
struct TFormulaRead {
    // The returned pointer points into Run's state, so it stays valid only while this object
    // lives.
    test::TCompileRun Run;
    std::string Error;

    const TNumber* Read(TOdbcTable& table) {
        // The source exists only for one Read and resolves pages through FindTable.
        TOdbcTableSource source;
        // Only the page name Tab resolves to the given table; every other name gets null.
        source.FindTable = [&](const std::string& page) {
            return page == "Tab" ? &table : nullptr;
        };
        // A failed load returns null and leaves Error empty.
        if (!Run.Load("t=Tab\n@@ settings\nLong Term = on\n")) return nullptr;
        // Tab is registered as a table page before Compile, so that the formula's name Tab refers
        // to that page.
        Run.Pages.Add("Tab", TPageKind::Table, "");
        if (!Run.Compile()) {
            Error = Run.ErrorText();
            return nullptr;
        }
        TTableServices services(source, Run);
        // Atomic because this thread polls the flag while the worker thread sets it.
        std::atomic<bool> done{false};
        bool ok = false;
        TErrors& errors = Errors();
        // ok is a plain bool written by the worker; it is read only after join, and join orders
        // that write before the read.
        std::thread thread([&] {
            TProCalc calc(Run.State(), &services);
            TToken* t = Run.State().Global.FindMain("t");
            // ok is false when t is missing from the globals or its evaluation fails.
            ok = t && calc.EvaluateSymbol(*t);
            done = true;
        });
        // This thread keeps handling Qt events in 10 ms slices until the worker finishes, so that
        // work the table source hands to this thread gets done while the formula waits on it.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The worker has already set done, so join returns at once; it still must run before the
        // std::thread is destroyed.
        thread.join();
        if (!ok) {
            // The pending error's free text comes first, with the run's own error text as the
            // fallback. A page with no open table gives "Runtime error < No open table page Tab
            // >".
            Error = errors.Pending().FreeText.empty() ? Run.ErrorText() : errors.Pending().FreeText;
            return nullptr;
        }
        // After a successful evaluation the token of t holds the value, so it is looked up again
        // in the global state.
        return Run.State().Global.FindMain("t");
    }
};

// One expected cell. Text chooses whether Chars or Number is compared, and the other member is
// ignored.
struct TExpected {
    bool Text;
    double Number;
    const char* Chars;
};

// Counts are checked with ASSERT because the loops below index records and cells by them; a short
// record would otherwise be read out of range.
void ExpectField(const TNumber* field, const std::vector<std::vector<TExpected>>& rows) {
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->Has(nkField));
    ASSERT_EQ(field->Count(), int(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        const TNumber* record = field->Element(int(r));
        ASSERT_EQ(record->Count(), int(rows[r].size())) << "record " << r;
        for (size_t c = 0; c < rows[r].size(); ++c) {
            // Each failure message names its record and column.
            SCOPED_TRACE("record " + std::to_string(r) + " column " + std::to_string(c));
            const TNumber* e = record->Element(int(c));
            if (rows[r][c].Text) {
                ASSERT_TRUE(e->Has(nkText));
                EXPECT_EQ(e->GetText(), rows[r][c].Chars);
            } else {
                ASSERT_TRUE(e->Has(nkReal));
                // EXPECT_DOUBLE_EQ allows a difference of four units in the last place, so the
                // large values below are compared at full precision.
                EXPECT_DOUBLE_EQ(e->Value, rows[r][c].Number);
            }
        }
    }
}

TExpected N(double x) {
    return {false, x, ""};
}
TExpected T(const char* s) {
    return {true, 0, s};
}

class SqliteOdbcTest : public ::testing::Test {
protected:
    // The file does not exist yet; each test creates its tables through Execute before opening a
    // TOdbcTable.
    void SetUp() override {
        App();
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("tables.db"));
        TConnectionForm form;
        form.Driver = "{SQLite3}";
        form.Database = file_.toStdString();
        // The connection string comes from the program's own ConnectionString, built from the
        // driver and database fields of a form.
        connect_ = QString::fromStdString(ConnectionString(form));
    }

    // The temporary folder and the database file in it are removed when the fixture is destroyed.
    QTemporaryDir dir_;
    QString file_;
    QString connect_;
};

TEST_F(SqliteOdbcTest, ATableReadFromAFormulaIsAFieldOfRecords) {
    // The rows include a null, a blob, non-ASCII text, empty text and 9007199254740993 (2 to the
    // 53rd plus 1) in a bigint column.
    Execute(connect_, {
                          "create table nums (i integer, r real, s text, n bigint, b blob)",
                          "insert into nums values (1, 2.5, 'one', null, x'00ff')",
                          "insert into nums values (-7, 0.125, 'zwei \xC3\xA4', 3, null)",
                          "insert into nums values (0, -1e300, '', 9007199254740993, null)",
                      });
    TOdbcTable table;
    ASSERT_TRUE(table.Open(connect_)) << table.LastError().toStdString();
    EXPECT_TRUE(table.Tables().contains(QStringLiteral("nums")));
    // The second argument picks the query style; true is the spreadsheet style used further down.
    ASSERT_TRUE(table.Query(QStringLiteral("nums"), false)) << table.LastError().toStdString();
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(table.FieldCount(), 5);

    // Null cells and the blob read as the number 0. The value 9007199254740993 has no exact
    // double, and rounding to nearest-even gives 9007199254740992.
    TFormulaRead read;
    const TNumber* t = read.Read(table);
    ASSERT_NE(t, nullptr) << read.Error;
    // A 64-bit integer arrives as the nearest real; text in the cells' code page. (The SQLite
    // driver reports a column declared "integer" as 32 bits wide: big values want "bigint".)
    ExpectField(t, {
                       {N(1), N(2.5), T("one"), N(0), N(0)},
                       {N(-7), N(0.125), T("zwei \xE4"), N(3), N(0)},
                       {N(0), N(-1e300), T(""), N(9007199254740992.0), N(0)},
                   });
}

TEST_F(SqliteOdbcTest, TableNamesAreQuotedAndOnlyListedOnesQueried) {
    // Inside SQL quotes a doubled quote stands for one quote, so the table's real name is we"ird.
    Execute(connect_, {
                          "create table \"we\"\"ird\" (a integer)",
                          "insert into \"we\"\"ird\" values (42)",
                          "create table plain (a integer)",
                      });
    TOdbcTable table;
    ASSERT_TRUE(table.Open(connect_));
    // Tables lists the name without SQL quoting, and Query must add the quoting itself.
    ASSERT_TRUE(table.Tables().contains(QStringLiteral("we\"ird")));
    ASSERT_TRUE(table.Query(QStringLiteral("we\"ird"), false)) << table.LastError().toStdString();
    EXPECT_EQ(table.RecordCount(), 1);

    TOdbcTable other;
    ASSERT_TRUE(other.Open(connect_));
    EXPECT_FALSE(other.Query(QStringLiteral("plain; drop table plain"), false));
    EXPECT_FALSE(other.Query(QStringLiteral("plain\" ; drop table \"we\"\"ird"), false));
    EXPECT_TRUE(other.Tables().contains(QStringLiteral("plain")));
    // The spreadsheet style of the same table.
    EXPECT_TRUE(other.Query(QStringLiteral("we\"ird"), true)) << other.LastError().toStdString();
    EXPECT_EQ(other.RecordCount(), 1);
}

TEST_F(SqliteOdbcTest, FailuresCarryTheDriversError) {
    QString error;
    // A fresh SQLite file with no tables still connects.
    EXPECT_TRUE(TestConnection(connect_, &error)) << error.toStdString();
    // The driver name is not installed, so the connection fails with the driver's error text.
    EXPECT_FALSE(TestConnection(QStringLiteral("DRIVER={No Such Driver};PWD=hunter2"), &error));
    EXPECT_FALSE(error.isEmpty());
    // The password is appended to make sure it occurs in the text; WithoutPassword must remove
    // every copy.
    EXPECT_FALSE(
        WithoutPassword(error + " hunter2", QStringLiteral("hunter2")).contains("hunter2"));

    TOdbcTable table;
    EXPECT_FALSE(table.Open(QStringLiteral("DRIVER={No Such Driver}")));
    EXPECT_FALSE(table.LastError().isEmpty());
    EXPECT_FALSE(table.IsOpen());

    // A page without an open table: the formula fails with a runtime error.
    TFormulaRead read;
    // FindTable still returns this table, but it never opened, so the formula fails at run time
    // instead of at compile time.
    EXPECT_EQ(read.Read(table), nullptr);
    EXPECT_EQ(read.Error, "Runtime error < No open table page Tab >");
}

// ---- PostgreSQL --------------------------------------------------------------------------

QString Find(const QString& pattern) {
    // Version folders are searched in name order, and the first whose bin folder holds the program
    // wins. If none has it, the result is an empty string, which callers read as not installed.
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    for (const QString& version : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (QFile::exists(root.filePath(version + "/bin/" + pattern)))
            return root.filePath(version + "/bin/" + pattern);
    return {};
}

bool OdbcDriverInstalled(const QString& name) {
    QProcess p;
    p.start(QStringLiteral("odbcinst"), {QStringLiteral("-q"), QStringLiteral("-d")});
    // odbcinst -q -d lists the installed drivers as bracketed names. If odbcinst does not finish
    // within 10 s, or cannot start, the driver counts as missing.
    return p.waitForFinished(10000) && QString::fromUtf8(p.readAll()).contains("[" + name + "]");
}

// A cluster in a temporary folder, listening only on a socket in that folder; stopped and
// removed at the end. The server refuses to run as root, so root runs it as "postgres".
class TThrowawayCluster {
public:
    bool Start(std::string& why) {
        initdb_ = Find(QStringLiteral("initdb"));
        pgctl_ = Find(QStringLiteral("pg_ctl"));
        // Both programs are needed; without them the reason names the missing installation.
        if (initdb_.isEmpty() || pgctl_.isEmpty()) {
            why = "postgresql is not installed";
            return false;
        }
        if (!dir_.isValid()) return Fail(why, "no temporary folder");
        // When run as root, the folder is handed to the postgres user, because Run then starts the
        // server programs as that user and they must write the data folder.
        if (geteuid() == 0) {
            const passwd* pg = getpwnam("postgres");
            if (!pg || chown(dir_.path().toLocal8Bit().constData(), pg->pw_uid, pg->pw_gid) != 0)
                return Fail(why, "no user postgres to run the server as");
        }
        // The effective user's name becomes the cluster's superuser through -U and later the ODBC
        // UID. "postgres" is used when there is no passwd entry.
        const passwd* me = getpwuid(geteuid());
        User = me ? QString::fromLocal8Bit(me->pw_name) : QStringLiteral("postgres");
        // Trust authentication lets the connection log in without a password, and --no-sync skips
        // flushing the new cluster to disk.
        if (!Run(initdb_, {"-D", Data(), "-U", User, "--auth=trust", "-E", "UTF8", "--no-sync"},
                 why))
            return false;
        // -w waits until the server accepts connections. An empty listen_addresses turns TCP off,
        // and -k puts the socket in the temporary folder, so port 5432 only names the socket file
        // there. started_ is set only on success, so the destructor stops only a server that
        // really started.
        started_ = Run(pgctl_,
                       {"-D", Data(), "-w", "-l", dir_.filePath("server.log"), "-o",
                        "-k " + dir_.path() + " -c listen_addresses= -p 5432", "start"},
                       why);
        return started_;
    }
    // Immediate mode stops the server without a clean shutdown, which is enough for a cluster that
    // is about to be deleted.
    ~TThrowawayCluster() {
        std::string ignored;
        if (started_) Run(pgctl_, {"-D", Data(), "-m", "immediate", "-w", "stop"}, ignored);
        // The driver's communication log of this process.
        QDir temp = QDir::temp();
        // Log files are matched by this process's id at the end of their names, so logs of other
        // processes stay.
        for (const QString& log :
             temp.entryList({QStringLiteral("psqlodbc_*%1.log").arg(getpid())}))
            temp.remove(log);
    }
    // The socket folder serves as the server name of the connection.
    QString Socket() const { return dir_.path(); }
    QString User;

private:
    QString Data() const { return dir_.filePath(QStringLiteral("data")); }
    static bool Fail(std::string& why, const char* text) {
        why = text;
        return false;
    }
    // As root, the command becomes runuser -u postgres -- program. Both output streams are merged
    // so that a failure's reason holds the whole output. A timeout after 120 s or a nonzero exit
    // code counts as failure.
    bool Run(const QString& program, QStringList args, std::string& why) {
        QProcess p;
        QString exe = program;
        if (geteuid() == 0) {
            args = QStringList{"-u", "postgres", "--", program} + args;
            exe = QStringLiteral("runuser");
        }
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(exe, args);
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            why = (program + ": " + QString::fromLocal8Bit(p.readAll())).toStdString();
            return false;
        }
        return true;
    }

    QTemporaryDir dir_;
    QString initdb_;
    QString pgctl_;
    bool started_ = false;
};

TEST(PostgresOdbcTest, ATableOfARealServerReadsTheSameWay) {
    App();
    // The test is skipped, not failed, on machines without the server or its Unicode ODBC driver.
    if (Find(QStringLiteral("initdb")).isEmpty() ||
        !OdbcDriverInstalled(QStringLiteral("PostgreSQL Unicode")))
        GTEST_SKIP() << "postgresql or odbc-postgresql is not installed (scripts/setup installs "
                        "them)";
    TThrowawayCluster cluster;
    std::string why;
    ASSERT_TRUE(cluster.Start(why)) << why;

    TConnectionForm form;
    form.Driver = "{PostgreSQL Unicode}";
    // The socket folder takes the place of a host name, with the port naming the socket.
    form.Server = cluster.Socket().toStdString();
    form.Port = "5432";
    form.Database = "postgres";
    // BoolsAsChar=0 makes the boolean column arrive as a number: the expected rows read true as 1
    // and false as 0.
    form.Extentions = "UID=" + cluster.User.toStdString() + ";BoolsAsChar=0";
    const QString connect = QString::fromStdString(ConnectionString(form));
    QString error;
    ASSERT_TRUE(TestConnection(connect, &error)) << error.toStdString();

    // The date arrives as text. 5000000000 needs a bigint and is exact as a double. In the second
    // row a null of every kind, text included, reads as 0.
    Execute(connect, {
                         "create table prices (id integer, name text, price double precision, "
                         "open boolean, big bigint, day date)",
                         "insert into prices values (1, 'tea', 2.5, true, 5000000000, "
                         "'2024-02-29')",
                         "insert into prices values (2, null, -0.75, false, null, null)",
                         "create table \"Odd \"\"Name\" (a smallint)",
                         "insert into \"Odd \"\"Name\" values (7)",
                     });
    TOdbcTable table;
    ASSERT_TRUE(table.Open(connect)) << table.LastError().toStdString();
    ASSERT_TRUE(table.Query(QStringLiteral("prices"), false)) << table.LastError().toStdString();
    TFormulaRead read;
    ExpectField(read.Read(table), {
                                      {N(1), T("tea"), N(2.5), N(1), N(5e9), T("2024-02-29")},
                                      {N(2), N(0), N(-0.75), N(0), N(0), N(0)},
                                  });

    TOdbcTable odd;
    ASSERT_TRUE(odd.Open(connect));
    // The real name has a space and a quote in it: Odd "Name.
    ASSERT_TRUE(odd.Query(QStringLiteral("Odd \"Name"), false)) << odd.LastError().toStdString();
    TFormulaRead oddRead;
    ExpectField(oddRead.Read(odd), {{N(7)}});
}

} // namespace
} // namespace quorbel
