#include "net/FetchUrlText.h"

#include "net/HttpClient.h"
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
    // In UTF-16 zero bytes are half of every Latin letter: the text drops
    // its zero characters instead.
    if (body.startsWith("\xFF\xFE") || body.startsWith("\xFE\xFF"))
        return text::DecodeBody(body, response.MediaType, response.Charset).remove(QChar(0));
    body.removeIf([](char c) { return c == '\0'; });
    return text::DecodeBody(body, response.MediaType, response.Charset);
}

} // namespace net
