// The quorbel-net module: the network half of the PHP gateway on Qt Network.

#include "platform/PhpNetwork.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace quorbel {
namespace {

// Waits at most waitMs for a TCP connection, then aborts it, so that only the answer is kept.
bool PortAccepts(const QString& host, quint16 port, int waitMs) {
    QTcpSocket socket;
    socket.connectToHost(host, port);
    const bool ok = socket.waitForConnected(waitMs);
    socket.abort();
    return ok;
}

// The post runs in a local event loop until the reply finishes. A 50 ms timer checks the break
// flag, and download progress past AnswerLimit aborts the reply. The reply is a child of the local
// access manager, so it goes when the function returns.
TPhpPostEnd Post(const TPhpPost& post, QByteArray& answer, QString& problem) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(post.Url, QUrl::StrictMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(post.TimeoutMs);
    QNetworkReply* reply = network.post(request, post.Body);
    bool broken = false;
    bool tooLarge = false;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!post.Break->load(std::memory_order_relaxed)) return;
        broken = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received <= post.AnswerLimit) return;
        tooLarge = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    poll.start();
    // A reply may already have finished, in which case its finished signal has passed. Without
    // this check the loop would never quit.
    if (!reply->isFinished()) loop.exec();
    poll.stop();
    // Both flags abort the reply, and each outcome is reported before its bytes are looked at.
    if (broken) return TPhpPostEnd::Broken;
    if (tooLarge) return TPhpPostEnd::TooLarge;
    const QByteArray bytes = reply->readAll();
    // A script that fails to compile answers with status 500 and the message: the message is
    // the answer.
    const bool answered =
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() && !bytes.isEmpty();
    // An error without an HTTP status, such as a refused connection or a timeout, or a status with
    // an empty body, is a failure with Qt's text.
    if (reply->error() != QNetworkReply::NoError && !answered) {
        problem = reply->errorString();
        return TPhpPostEnd::Failed;
    }
    answer = bytes;
    return TPhpPostEnd::Answered;
}

const TPhpNetwork Functions{TPhpNetwork::CurrentVersion, &PortAccepts, &Post};

} // namespace
} // namespace quorbel

extern "C" Q_DECL_EXPORT const quorbel::TPhpNetwork* QuorbelPhpNetwork() {
    return &quorbel::Functions;
}
