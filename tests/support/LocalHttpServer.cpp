/*
 * Runs an HTTP server on a kernel-chosen loopback port for tests. The constructor binds, then
 * starts an accept thread that polls every 50 ms and spawns one thread per connection. Each
 * connection thread reads the header block, copies the matching handler under mutex_, and hands it
 * an HttpResponder over the socket. All threads share stopping_. The destructor sets it, shuts
 * down the listening and open sockets to wake blocked calls, and joins every thread.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {
namespace {

QByteArray ReasonPhrase(int status)
{
    // Any code not listed gets the generic phrase "Status".
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

QByteArray HttpRequest::Header(const QByteArray& name) const
{
    // Lines are split on '\n', so the trailing '\r' is removed by trimmed(). Names match
    // case-insensitively, the first match wins, and a missing header gives an empty array.
    for (const QByteArray& line : headers.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

bool HttpResponder::Write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a vanished client fail the send instead of raising SIGPIPE. Partial
        // sends loop until every byte is out.
        const ssize_t n = ::send(fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool HttpResponder::SendHeaders(int status, const QByteArray& headers)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + ReasonPhrase(status) + "\r\n";
    head += headers;
    // Adds a missing line end so the Connection header starts its own line.
    if (!headers.isEmpty() && !headers.endsWith("\r\n"))
        head += "\r\n";
    head += "Connection: close\r\n\r\n";
    return Write(head);
}

bool HttpResponder::Send(int status, const QByteArray& contentType, const QByteArray& body, const QByteArray& extraHeaders)
{
    QByteArray headers;
    if (!contentType.isEmpty())
        headers += "Content-Type: " + contentType + "\r\n";
    // Content-Length is always sent, so an empty body announces 0.
    headers += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    headers += extraHeaders;
    // The body is written only if the headers went out.
    return SendHeaders(status, headers) && Write(body);
}

void HttpResponder::Hold()
{
    // Returns only once the destructor sets stopping_, checking every 10 ms.
    while (!stopping_.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

LocalHttpServer::LocalHttpServer()
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        throw std::runtime_error("socket");
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back.
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 64) != 0)
        throw std::runtime_error("bind/listen");
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last so port_ and listenFd_ are set before the loop uses them.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

LocalHttpServer::~LocalHttpServer()
{
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    // Joining the accept thread first means connections_ can no longer grow while it is walked
    // below.
    acceptThread_.join();
    {
        std::lock_guard lock(mutex_);
        // Shutting down the open sockets makes blocked recv and send in handlers return; Hold
        // exits through stopping_.
        for (int fd : openFds_)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& t : connections_)
        t.join();
    ::close(listenFd_);
}

void LocalHttpServer::Route(const QByteArray& path, Handler handler)
{
    std::lock_guard lock(mutex_);
    // Registering the same path again replaces the earlier handler.
    routes_[path] = std::move(handler);
}

void LocalHttpServer::Serve(const QByteArray& path, int status, const QByteArray& contentType, const QByteArray& body)
{
    // Captures by value, so the answer outlives the caller's arguments.
    Route(path, [=](const HttpRequest&, HttpResponder& out) { out.Send(status, contentType, body); });
}

QString LocalHttpServer::Url(const QString& pathAndQuery) const
{
    // pathAndQuery is appended as given, so it needs its leading '/'.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(pathAndQuery);
}

void LocalHttpServer::AcceptLoop()
{
    while (!stopping_.load()) {
        pollfd p { listenFd_, POLLIN, 0 };
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // The lock guards openFds_ against the erase done by finishing connection threads.
        std::lock_guard lock(mutex_);
        openFds_.push_back(fd);
        connections_.emplace_back([this, fd] { ServeConnection(fd); });
    }
}

void LocalHttpServer::ServeConnection(int fd)
{
    QByteArray head;
    char buf[4096];
    // Reading stops at the blank line, at 64 KiB, or on stop. Any request body is never read.
    while (!head.contains("\r\n\r\n") && head.size() < 65536 && !stopping_.load()) {
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        head.append(buf, n);
    }
    // Without a complete header block, no handler runs and the request is not counted.
    if (head.contains("\r\n\r\n")) {
        ++requests_;
        HttpRequest req;
        const qsizetype lineEnd = head.indexOf("\r\n");
        // "GET /a?b=1 HTTP/1.1" gives method GET, target /a?b=1 and path /a. value() yields empty
        // parts for missing fields.
        const QList<QByteArray> first = head.left(lineEnd).split(' ');
        req.method = first.value(0);
        req.target = first.value(1);
        req.path = req.target.left(req.target.indexOf('?') < 0 ? req.target.size() : req.target.indexOf('?'));
        req.headers = head.mid(lineEnd + 2, head.indexOf("\r\n\r\n") - lineEnd - 2);
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            const auto it = routes_.find(req.path);
            if (it != routes_.end())
                handler = it->second;
        }
        HttpResponder out(fd, stopping_);
        if (handler)
            handler(req, out);
        else
            out.Send(404, "text/plain", "not found");
    }
    // Closing and erasing under the lock keeps the destructor from shutting down a descriptor
    // already closed here.
    std::lock_guard lock(mutex_);
    ::close(fd);
    std::erase(openFds_, fd);
}

} // namespace testsupport
