/*
 * The PHP gateway on Qt. The connection record, script writing, the server start and messages run
 * on the gateway's own thread through OnOwnThread, which blocks any other caller until they
 * finish. Post runs on the caller's thread through the network module's function table. StartHere
 * takes only loopback hosts and reuses anything that already answers on the port. Otherwise it
 * launches php -S on the root and polls the port until it accepts or the deadline passes. Each
 * script path written is kept in scripts_, so Stop can delete them after ending the process it
 * started.
 */
#include "platform/PhpServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include "calc/Errors.h"
#include "platform/PhpNetwork.h"
#include "values/Simple.h"
#include "worksheet/State.h"

namespace quorbel {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// "[::1]" and "::1" are the same host to a socket.
QString SocketHost(const std::string& host) {
    QString h = Q(host);
    if (h.startsWith('[') && h.endsWith(']')) h = h.mid(1, h.size() - 2);
    return h;
}

} // namespace

// By default the post watches the program state's break flag, so a user break stops a waiting
// call.
TPhpGateway::TPhpGateway(ISettingsStore* store, QObject* parent)
    : QObject(parent), Break(&ProgramState().BreakRequested), store_(store) {}

TPhpGateway::~TPhpGateway() {
    Stop();
}

// Runs directly on the gateway's own thread, since a blocking queued call to one's own thread
// would deadlock. Capturing fn by reference is valid because the caller waits until it has run.
void TPhpGateway::OnOwnThread(const std::function<void()>& fn) {
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(
        this, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

bool TPhpGateway::PhpRecord(TConnectionForm& record) {
    bool found = false;
    OnOwnThread([&] {
        // A null store gives false without reading anything.
        found = store_ && TConnectionStore(*store_).Load(std::string(PhpConnectionName), record);
    });
    return found;
}

bool TPhpGateway::WriteScript(const std::string& folder, const std::string& file,
                              std::string_view text, std::string& problem) {
    bool ok = false;
    OnOwnThread([&] {
        if (!QDir().mkpath(Q(folder))) {
            problem = "cannot create " + folder;
            return;
        }
        const QString path = QDir(Q(folder)).absoluteFilePath(Q(file));
        QFile out(path);
        // Truncate replaces an earlier script of the same name. A short write counts as a failure.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(text.data(), qint64(text.size())) != qint64(text.size())) {
            problem = out.errorString().toStdString();
            return;
        }
        // A path rewritten many times is recorded once, so Stop deletes it once.
        if (!scripts_.contains(path)) scripts_.append(path);
        ok = true;
    });
    return ok;
}

bool TPhpGateway::StartServer(const TPhpSettings& settings, std::string& problem) {
    bool ok = false;
    OnOwnThread([&] { ok = StartHere(settings, problem); });
    return ok;
}

bool TPhpGateway::StartHere(const TPhpSettings& settings, std::string& problem) {
    if (!IsLoopbackHost(settings.Server)) {
        problem = "the PHP server is started on a loopback address only, not on " + settings.Server;
        return false;
    }
    const TPhpNetwork* network = PhpNetwork(problem);
    if (network == nullptr) return false;
    const auto portAccepts = network->PortAccepts;
    const QString host = SocketHost(settings.Server);
    // Port text that is not a number gives 0.
    const quint16 port = quint16(Q(settings.Port).toUInt());
    // Started before any process start, so starting and waiting together share one StartTimeout.
    const QDeadlineTimer deadline(StartTimeout);
    // A process started here and still running is not probed or started again; it goes straight to
    // the wait below.
    const bool ours = server_ && server_->state() != QProcess::NotRunning;
    // A server that already answers there, ours or not, is used as it is.
    if (!ours && portAccepts(host, port, 200)) return true;
    if (!ours) {
        const QString program = QStandardPaths::findExecutable(Program);
        if (program.isEmpty()) {
            problem = Program.toStdString() + " not found in PATH";
            return false;
        }
        const QString address = host.contains(':') ? "[" + host + "]:" + Q(settings.Port)
                                                   : host + ":" + Q(settings.Port);
        server_ = std::make_unique<QProcess>();
        server_->setProgram(program);
        // The script's errors are part of its answer: the call reports them with their line.
        server_->setArguments({QStringLiteral("-d"), QStringLiteral("display_errors=1"),
                               QStringLiteral("-S"), address, QStringLiteral("-t"),
                               QDir(Q(settings.Root)).absolutePath()});
        server_->setWorkingDirectory(Q(settings.Root));
        // The server logs every request: nobody reads it.
        server_->setStandardOutputFile(QProcess::nullDevice());
        server_->setStandardErrorFile(QProcess::nullDevice());
        server_->start();
        if (!server_->waitForStarted(int(StartTimeout.count()))) {
            problem = "cannot start " + program.toStdString() + ": " +
                      server_->errorString().toStdString();
            // Dropping the failed process lets the next call try a fresh start.
            server_.reset();
            return false;
        }
    }
    // The first call waits until the server takes connections instead of racing its start.
    while (!portAccepts(host, port, 100)) {
        if (server_->state() == QProcess::NotRunning) {
            problem =
                "the PHP server on " + host.toStdString() + ":" + settings.Port + " ended at once";
            server_.reset();
            return false;
        }
        if (deadline.hasExpired()) {
            problem = "the PHP server on " + host.toStdString() + ":" + settings.Port +
                      " does not answer";
            // The process is kept on timeout, so a later call finds it still running as ours and
            // waits again.
            return false;
        }
        // Acts as a 50 ms pause that returns early if the process ends.
        server_->waitForFinished(50);
    }
    return true;
}

bool TPhpGateway::Post(const std::string& url, const std::string& body, std::string& answer,
                       std::string& problem) {
    const TPhpNetwork* network = PhpNetwork(problem);
    if (network == nullptr) return false;
    // With the default AnswerLimit of 16 << 20, the cap is 16777216 bytes.
    const TPhpPost post{Q(url), QByteArray(body.data(), qsizetype(body.size())),
                        int(PostTimeout.count()), AnswerLimit, Break};
    QByteArray bytes;
    QString failure;
    switch (network->Post(post, bytes, failure)) {
    case TPhpPostEnd::Answered:
        answer.assign(bytes.constData(), size_t(bytes.size()));
        return true;
    case TPhpPostEnd::Broken:
        // A break is reported as the program's user-break error, and problem is left untouched.
        Errors().SetErrorKeepPosition(ErrUserBreak);
        return false;
    case TPhpPostEnd::TooLarge:
        problem = "the PHP answer is larger than " + std::to_string(AnswerLimit) + " bytes";
        return false;
    case TPhpPostEnd::Failed:
        break;
    }
    problem = failure.toStdString();
    return false;
}

void TPhpGateway::ShowMessage(const std::string& text) {
    OnOwnThread([&] {
        // Without a Message handler the text is dropped.
        if (Message) Message(text);
    });
}

qint64 TPhpGateway::ServerProcessId() const {
    // Gives 0 both before any start and after the process has ended.
    return server_ && server_->state() != QProcess::NotRunning ? server_->processId() : 0;
}

void TPhpGateway::Stop() {
    // terminate is given 3 s to work. Only then does kill follow, with another 3 s wait.
    if (server_ && server_->state() != QProcess::NotRunning) {
        server_->terminate();
        if (!server_->waitForFinished(3000)) {
            server_->kill();
            server_->waitForFinished(3000);
        }
    }
    server_.reset();
    for (const QString& path : std::as_const(scripts_)) {
        QFile::remove(path);
        // The temporary folder goes when nothing else is left in it.
        QDir().rmdir(QFileInfo(path).absolutePath());
    }
    scripts_.clear();
}

} // namespace quorbel
