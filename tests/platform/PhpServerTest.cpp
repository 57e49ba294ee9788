// A formula calls a function of a PHP page through a real php -S on 127.0.0.1: the server is
// started on the first call, answers, and is stopped with its scripts deleted at the end.

#include <csignal>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "calc/Errors.h"
#include "display/Format.h"
#include "engine/CalcHost.h"
#include "language/ProCalc.h"
#include "platform/CalcHost.h"
#include "platform/PhpServer.h"
#include "session/Session.h"
#include "values/ValueState.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

// Drops beeps, messages and notices of changed cells, so that a calculation needs no window.
class TQuietFeedback final : public IFeedback {
public:
    void Beep() override {}
    void Message(const std::string&) override {}
    void CellsChanged(int, int, int, int) override {}
};

// Listening on port 0 lets the system pick a free local port, which is returned after the probe
// closes. 0 means that no port could be had.
quint16 FreePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "php_server_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Members are built in declaration order: the state scopes first, then Session, which needs
// Feedback and Host, and Gateway, which needs Store. They are destroyed in reverse order.
struct TServerRun {
    TErrorsScope ErrorsScope;
    TProgramStateScope StateScope;
    TValueStateScope ValueScope;
    TLanguageStateScope LanguageScope;
    TQuietFeedback Feedback;
    TCalcHost Host;
    TWorksheetSession Session{Feedback, Host};
    TMemorySettingsStore Store;
    TPhpGateway Gateway{&Store};

    // The connection named PHP is saved in the memory store with the loopback address, the chosen
    // port, automatic start and a root folder with a trailing slash. The gateway's scripts go into
    // quorbel-temp under that root.
    explicit TServerRun(const QString& root, quint16 port) {
        InstallResultFormatter(ValueScope.State());
        TConnectionForm php;
        php.Name = "PHP";
        php.Server = "127.0.0.1";
        php.Port = std::to_string(port);
        php.Options = "AUTOSTART=1";
        php.Extentions = "ROOT=" + root.toStdString() + "/;";
        TConnectionStore(Store).Save(php);
        Session.SetPhpGateway(&Gateway);
    }

    // Opens the page and calculates it, then waits on a local loop until Finished fires or 30 s
    // pass. If the calculation already finished inside Calculate, quit ran before exec, and exec
    // would wait the full 30 s; checking Busy avoids that.
    std::string Calculate(std::string_view page) {
        TPageTextError error;
        EXPECT_TRUE(Session.OpenPageText(page, "page.txt", error)) << error.Message;
        QEventLoop loop;
        Session.Finished = [&](const TCalculationOutcome&) { loop.quit(); };
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        Session.Calculate(true);
        if (Session.Busy()) loop.exec();
        return Session.Outcome().StatusText;
    }
};

TEST(PhpServer, AFormulaCallsAFunctionOfARealServer) {
    App();
    if (QStandardPaths::findExecutable("php").isEmpty()) GTEST_SKIP() << "php-cli is missing";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const quint16 port = FreePort();
    ASSERT_NE(port, 0);
    TServerRun run(root.path(), port);

    // twice(4) gives 2*4=8. v becomes [8,2], and total(v) sums it with array_sum to 10. The script
    // tells the two functions apart by the func field it is posted.
    EXPECT_EQ(run.Calculate("x=calc.twice(4)=\nv=[x,2]\ny=calc.total(v)=\n"
                            "@@ settings\nLong Term = on\n@@ php calc\n"
                            "<?php\n"
                            "$a = $_POST['arg1'];\n"
                            "echo $_POST['func'] == 'total' ? array_sum($a) : 2 * $a;\n"
                            "?>\n"),
              "  ready");
    const std::string page = run.Session.PageText();
    EXPECT_NE(page.find("x=calc.twice(4)=8\n"), std::string::npos) << page;
    EXPECT_NE(page.find("y=calc.total(v)=10\n"), std::string::npos) << page;

    // A nonzero process id shows that the gateway started the server on the first call.
    const qint64 pid = run.Gateway.ServerProcessId();
    ASSERT_GT(pid, 0) << "the first call started the server";
    const QStringList scripts = run.Gateway.Scripts();
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_EQ(scripts[0], root.path() + "/quorbel-temp/calc.php");
    EXPECT_TRUE(QFileInfo::exists(scripts[0]));

    // A second calculation finds its server running.
    EXPECT_EQ(run.Calculate("z=calc.twice(5)=\n@@ settings\nLong Term = on\n@@ php calc\n<?php "
                            "echo 2 * $_POST['arg1']; ?>\n"),
              "  ready");
    // The same process id means the second page reused the running server.
    EXPECT_EQ(run.Gateway.ServerProcessId(), pid);

    run.Gateway.Stop();
    EXPECT_EQ(run.Gateway.ServerProcessId(), 0);
    // Signal 0 only checks whether the process exists, and the call fails once the process is
    // gone.
    EXPECT_NE(::kill(pid_t(pid), 0), 0) << "the server process has ended";
    EXPECT_FALSE(QFileInfo::exists(scripts[0]));
    EXPECT_FALSE(QFileInfo::exists(root.path() + "/quorbel-temp"));
}

TEST(PhpServer, AParseErrorNamesItsLine) {
    App();
    if (QStandardPaths::findExecutable("php").isEmpty()) GTEST_SKIP() << "php-cli is missing";
    QTemporaryDir root;
    TServerRun run(root.path(), FreePort());
    const std::string status = run.Calculate("x=calc.twice(1)=\n@@ settings\nLong Term = on\n@@ "
                                             "php calc\n<?php\n\n\n\n\n\nfunction f( {\n?>\n");
    EXPECT_EQ(status.rfind("Error in calc(7): ", 0), 0u) << status;
    ASSERT_NE(Errors().Pending().Editor, nullptr);
    EXPECT_EQ(Errors().Pending().Editor->ErrorLine(), 7);
    EXPECT_NE(status.find("on line 7"), std::string::npos) << status;
}

TEST(PhpServer, NeverStartedOnAnOutsideAddress) {
    App();
    QTemporaryDir root;
    TServerRun run(root.path(), FreePort());
    TConnectionForm php;
    TConnectionStore(run.Store).Load("PHP", php);
    php.Server = "192.0.2.1";
    TConnectionStore(run.Store).Save(php);
    const std::string status =
        run.Calculate("x=calc.twice(1)=\n@@ settings\nLong Term = on\n@@ php calc\n<?php ?>\n");
    EXPECT_NE(status.find("loopback address only"), std::string::npos) << status;
    EXPECT_EQ(run.Gateway.ServerProcessId(), 0);
}

} // namespace
} // namespace quorbel
