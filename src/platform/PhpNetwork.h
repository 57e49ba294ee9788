#pragma once
// What the PHP gateway needs of the network: whether a port takes connections, and the HTTP
// post of a call. Both live in a module of their own (quorbel-net), loaded the first time a
// PHP page is called, so that a program that calls none never loads Qt Network and what it
// brings with it.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <string>

namespace quorbel {

struct TPhpPost {
    QString Url;
    QByteArray Body;
    int TimeoutMs = 0;
    // The largest answer taken, in bytes.
    qint64 AnswerLimit = 0;
    // Polled while the post waits; set: the post stops.
    const std::atomic<bool>* Break = nullptr;
};

enum class TPhpPostEnd : int {
    Answered, // the answer holds what the server sent
    Broken,   // the break flag stopped it
    TooLarge, // the answer grew past the limit
    Failed,   // problem says why
};

// The module's functions. A module of another version is refused, never called.
struct TPhpNetwork {
    static constexpr int CurrentVersion = 1;
    int Version = CurrentVersion;
    bool (*PortAccepts)(const QString& host, quint16 port, int waitMs) = nullptr;
    // Runs on the calling thread.
    TPhpPostEnd (*Post)(const TPhpPost& post, QByteArray& answer, QString& problem) = nullptr;
};

// The name of the module's one entry point, an extern "C" function that returns its table.
constexpr const char* PhpNetworkEntry = "QuorbelPhpNetwork";

// The module, loaded on the first call from any thread and kept; null with the reason in
// problem when it cannot be found or loaded.
const TPhpNetwork* PhpNetwork(std::string& problem);

} // namespace quorbel
