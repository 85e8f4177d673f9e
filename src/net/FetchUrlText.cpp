#include "net/FetchUrlText.h"

#include "net/HttpClient.h"
#include "text/CodePage.h"
#include "text/TextHelpers.h"

namespace net {

QString FetchUrlText(const QString& url)
{
    HttpClient client;
    return ResponseText(client.Get(url));
}

QString ResponseText(const HttpResponse& response)
{
    if (response.Status >= 400)
        return {};
    // A stray zero byte is dropped, not taken for the end of the text: a
    // feed with one would otherwise lose everything after it.
    QByteArray body = response.Body;
    body.removeIf([](char c) { return c == '\0'; });
    const QString charset = response.Charset.toLower();
    if (charset == QLatin1String("utf-8") || charset == QLatin1String("utf8"))
        return text::FromUtf8(body.constData(), body.size());
    return text::DecodeBody(body, response.MediaType);
}

} // namespace net
