/*
 * Sorts a finished Qt reply into one of the HttpFailure kinds and gives each kind its Korean line.
 * ClassifyReply takes Qt's error code and the HTTP status. FailureText takes the kind it returns
 * and the same status. Only the Status kind reads the number again, through StatusText, which
 * picks a wording by range and appends the number.
 */
#include "net/HttpFailure.h"

namespace net {

HttpFailure ClassifyReply(QNetworkReply::NetworkError error, int status)
{
    // An error status is checked before the error code, so a 404 counts as Status whatever error
    // Qt reported with it.
    if (status >= 400)
        return HttpFailure::Status;
    switch (error) {
    // With no Qt error, a redirect status still counts as a failure: 302 gives Status, while 200
    // gives None.
    case QNetworkReply::NoError: return status >= 300 ? HttpFailure::Status : HttpFailure::None;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError: return HttpFailure::HostNotFound;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError: return HttpFailure::Refused;
    // Qt reports a socket that finds no route (ENETUNREACH) as an unknown
    // network error.
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError: return HttpFailure::Unreachable;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError: return HttpFailure::Dropped;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError: return HttpFailure::TimedOut;
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::InsecureRedirectError: return HttpFailure::Tls;
    case QNetworkReply::OperationCanceledError: return HttpFailure::Aborted;
    default: return HttpFailure::Other;
    }
}

namespace {

QString StatusText(int status)
{
    const char* what = "서버가 요청을 거절했습니다";
    // The order of these checks matters: 503 takes the server wording first, and any other status,
    // such as 400, keeps the refusal wording set above.
    if (status >= 500)
        what = "서버에 문제가 생겼습니다";
    else if (status == 404 || status == 410)
        what = "찾는 내용이 서버에 없습니다";
    else if (status == 401 || status == 403)
        what = "서버가 접근을 막았습니다";
    else if (status == 429)
        what = "요청이 너무 많습니다";
    else if (status >= 300 && status < 400)
        what = "다른 주소로 옮겨졌습니다";
    return QString::fromUtf8(what) + QStringLiteral(" (HTTP %1)").arg(status);
}

} // namespace

QString FailureText(HttpFailure failure, int status)
{
    const char* text = nullptr;
    switch (failure) {
    // None gives empty text. Status builds its text from the number. Every other kind picks a
    // fixed string and leaves the switch.
    case HttpFailure::None: return {};
    case HttpFailure::Status: return StatusText(status);
    case HttpFailure::NotHttp: text = "웹 주소가 아닙니다"; break;
    case HttpFailure::HostNotFound: text = "서버를 찾을 수 없습니다"; break;
    case HttpFailure::Refused:
    // Refused and Unreachable share one text.
    case HttpFailure::Unreachable: text = "연결할 수 없습니다"; break;
    case HttpFailure::Dropped: text = "연결이 끊겼습니다"; break;
    case HttpFailure::TimedOut: text = "응답이 없습니다"; break;
    case HttpFailure::Tls: text = "보안 연결을 맺을 수 없습니다"; break;
    case HttpFailure::TooLarge: text = "응답이 너무 큽니다"; break;
    case HttpFailure::Aborted: text = "요청을 멈췄습니다"; break;
    case HttpFailure::Other: text = "네트워크 오류가 났습니다"; break;
    }
    return QString::fromUtf8(text);
}

} // namespace net
