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
    QByteArray body = response.Body;
    const qsizetype zero = body.indexOf('\0');
    if (zero >= 0)
        body.truncate(zero);
    return text::DecodeBody(body, response.MediaType, response.Charset);
}

} // namespace net
