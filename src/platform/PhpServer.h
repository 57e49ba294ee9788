#pragma once
// The PHP side of script calls: the "PHP" connection record, the scripts written below the
// server root, the local server (php -S) and the HTTP post.
//
// The server is started from the php found in PATH with an argument list (never through a
// shell), only on a loopback address, and only when nothing answers on its port yet; the first
// call waits until the port accepts. Stop ends exactly the process started here and deletes
// the scripts written here. The record, the scripts and the server belong to the thread the
// gateway lives on; a call from the calculation thread waits for that thread. The post runs on
// the calling thread with a timeout and a cap on the answer, and stops on the break flag.

#include <QObject>
#include <QProcess>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "documents/SettingsStore.h"
#include "pages/PhpCall.h"

namespace quorbel {

class TPhpGateway final : public QObject, public IPhpGateway {
    Q_OBJECT
public:
    // store holds the connection records; null: there is no "PHP" connection.
    explicit TPhpGateway(ISettingsStore* store, QObject* parent = nullptr);
    // Stops the server and deletes the scripts.
    ~TPhpGateway() override;

    bool PhpRecord(TConnectionForm& record) override;
    bool WriteScript(const std::string& folder, const std::string& file, std::string_view text,
                     std::string& problem) override;
    bool StartServer(const TPhpSettings& settings, std::string& problem) override;
    bool Post(const std::string& url, const std::string& body, std::string& answer,
              std::string& problem) override;
    void ShowMessage(const std::string& text) override;

    // At program end: the server started here is terminated and waited for, the scripts
    // written here are deleted.
    void Stop();
    // The process id of the server started here, 0 when none runs.
    qint64 ServerProcessId() const;
    QStringList Scripts() const { return scripts_; }

    // Runs on the gateway's thread.
    std::function<void(const std::string& text)> Message;
    // The executable, looked up in PATH.
    QString Program = QStringLiteral("php");
    std::chrono::milliseconds StartTimeout{10000};
    std::chrono::milliseconds PostTimeout{60000};
    // The largest answer taken, in bytes.
    qint64 AnswerLimit = qint64(16) << 20;
    // Polled while the post waits; set: the post stops with a user break.
    std::atomic<bool>* Break;

private:
    void OnOwnThread(const std::function<void()>& fn);
    bool StartHere(const TPhpSettings& settings, std::string& problem);

    ISettingsStore* store_;
    std::unique_ptr<QProcess> server_;
    QStringList scripts_;
};

} // namespace quorbel
