// The test server itself, checked with a plain socket client so that later
// network tests can trust it.
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Sends one GET over a plain loopback socket and returns the raw reply, with status line, headers
// and body together.
QByteArray RawGet(quint16 port, const QByteArray& target)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The Host value x comes back in the /echo reply checked below.
    const QByteArray req = "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n";
    ::send(fd, req.constData(), req.size(), 0);
    QByteArray all;
    char buf[1024];
    ssize_t n;
    // Reads until recv returns zero or an error, so the reply is complete only once the server
    // closes the connection.
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0)
        all.append(buf, n);
    ::close(fd);
    return all;
}

TEST(LocalHttpServer, ServesRoutesQueriesAndUnknownPaths)
{
    testsupport::LocalHttpServer server;
    server.Serve("/a", 200, "text/plain", "hello");
    // The route echoes the full target, query included, and the Host header.
    server.Route("/echo", [](const testsupport::HttpRequest& r, testsupport::HttpResponder& out) {
        out.Send(200, "text/plain", r.target + "|" + r.Header("host"));
    });
    const QByteArray a = RawGet(server.Port(), "/a");
    EXPECT_TRUE(a.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(a.endsWith("\r\n\r\nhello"));
    EXPECT_TRUE(RawGet(server.Port(), "/echo?q=1").endsWith("/echo?q=1|x"));
    EXPECT_TRUE(RawGet(server.Port(), "/missing").startsWith("HTTP/1.1 404"));
    // The unknown path is counted too: three requests give a count of three.
    EXPECT_EQ(server.RequestCount(), 3);
}

} // namespace
