#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A small HTTP/1.0-style server on 127.0.0.1 for tests: each connection runs
// on a thread of its own, so it serves clients that block the test's thread
// as well as clients with reader threads of their own. Handlers write the
// answer themselves, so they can redirect, fail, stream forever, stop halfway
// or never answer at all.
namespace testsupport {

struct HttpRequest {
    QByteArray method;
    QByteArray target;  // as sent, query included
    QByteArray path;    // target without the query
    QByteArray headers; // raw header lines
    QByteArray Header(const QByteArray& name) const;
};

class HttpResponder {
public:
    explicit HttpResponder(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}
    // A complete answer with Content-Length.
    bool Send(int status, const QByteArray& contentType, const QByteArray& body,
              const QByteArray& extraHeaders = {});
    // Status line and headers only; the body follows through Write.
    bool SendHeaders(int status, const QByteArray& headers);
    bool Write(const QByteArray& bytes);
    // Keeps the connection open without answering until the server stops.
    void Hold();
    bool Stopping() const { return stopping_.load(); }

private:
    int fd_;
    const std::atomic<bool>& stopping_;
};

class LocalHttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponder&)>;

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Handlers are matched on the path without the query; unknown paths get 404.
    void Route(const QByteArray& path, Handler handler);
    // Convenience: a fixed answer.
    void Serve(const QByteArray& path, int status, const QByteArray& contentType, const QByteArray& body);

    quint16 Port() const { return port_; }
    QString Url(const QString& pathAndQuery) const;
    int RequestCount() const { return requests_.load(); }

private:
    void AcceptLoop();
    void ServeConnection(int fd);

    int listenFd_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::map<QByteArray, Handler> routes_;
    std::vector<int> openFds_;
    std::vector<std::thread> connections_;
    std::thread acceptThread_;
};

} // namespace testsupport
