#pragma once
#include <QNetworkReply>
#include <QString>

// Why a request failed, in the few kinds a viewer can tell apart, and what
// each is called on the screen.
namespace net {

enum class HttpFailure {
    None,         // the answer arrived
    NotHttp,      // the address is not an http or https address
    HostNotFound, // the server's name does not resolve
    Refused,      // nothing answers at that address and port
    Unreachable,  // no way to the server (no network, no route)
    Dropped,      // the server closed the connection before the whole answer
    TimedOut,
    Tls,          // the secure connection could not be made
    Status,       // the server answered with an error status
    TooLarge,
    Aborted,      // the program stopped it
    Other,
};

// The kind of a finished reply's failure; status is the HTTP status of the
// answer, 0 when none arrived. An error status wins over Qt's error code.
HttpFailure ClassifyReply(QNetworkReply::NetworkError error, int status);

// The failure in Korean, for the line under a notice; an error status names
// its number, e.g. "서버에 문제가 생겼습니다 (HTTP 503)". Empty for None.
QString FailureText(HttpFailure failure, int status);

} // namespace net
