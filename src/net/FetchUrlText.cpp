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
    QByteArray body = response.Body;
    const qsizetype zero = body.indexOf('\0');
    if (zero >= 0)
        body.truncate(zero);
    const QString charset = response.Charset.toLower();
    if (charset == QLatin1String("utf-8") || charset == QLatin1String("utf8"))
        return text::FromUtf8(body.constData(), body.size());
    return text::DecodeBody(body, response.MediaType);
}

} // namespace net
