// A local stand-in for the weather and news services, with answers in the
// shapes the real services give, for the tools that show the information
// screen without the internet.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>

namespace local_info {

inline QByteArray U8(const char* text) { return QByteArray(text); }

// Answers by path, on the UI thread: the screen's requests wait in local
// event loops, which serve this server too.
class Services : public QTcpServer {
public:
    std::map<QByteArray, std::pair<QByteArray, QByteArray>> answers; // path -> type, body

    Services()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray request = s->readAll();
                    QByteArray path = request.split(' ').value(1);
                    path = path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
                    const auto it = answers.find(path);
                    const QByteArray type = it == answers.end() ? "text/plain" : it->second.first;
                    const QByteArray body = it == answers.end() ? "" : it->second.second;
                    s->write(QByteArray(it == answers.end() ? "HTTP/1.0 404 Not Found\r\n" : "HTTP/1.0 200 OK\r\n")
                             + "Content-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
                             + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
};

// Open-Meteo's answers for Seoul, in the shape its documentation gives.
inline QByteArray GeocodingAnswer()
{
    return R"({"results":[{"id":1835848,"name":"Seoul","latitude":37.566,"longitude":126.9784,"elevation":38.0,)"
           R"("feature_code":"PPLC","country_code":"KR","timezone":"Asia/Seoul","population":10349312,)"
           R"("country":"South Korea","admin1":"Seoul"}],"generationtime_ms":0.71})";
}

inline QByteArray ForecastAnswer(const QDate& today)
{
    // Partly cloudy today, rain tomorrow, then showers, overcast, clear, mist, snow.
    const int codes[] = { 2, 61, 80, 3, 0, 45, 73 };
    QByteArray times;
    QByteArray dailyCodes;
    for (int i = 0; i < 7; ++i) {
        times += (i ? "," : "") + ('"' + today.addDays(i).toString(Qt::ISODate).toLatin1() + '"');
        dailyCodes += (i ? "," : "") + QByteArray::number(codes[i]);
    }
    return R"({"latitude":37.55,"longitude":127.0,"generationtime_ms":0.05,"utc_offset_seconds":32400,)"
           R"("timezone":"Asia/Seoul","timezone_abbreviation":"KST","elevation":38.0,)"
           R"("current_units":{"time":"iso8601","interval":"seconds","temperature_2m":"°C",)"
           R"("relative_humidity_2m":"%","weather_code":"wmo code"},)"
           R"("current":{"time":")" + today.toString(Qt::ISODate).toLatin1() + R"(T21:00","interval":900,)"
           R"("temperature_2m":3.2,"relative_humidity_2m":55,"weather_code":2},)"
           R"("daily_units":{"time":"iso8601","weather_code":"wmo code"},)"
           R"("daily":{"time":[)" + times + R"(],"weather_code":[)" + dailyCodes + "]}}";
}

inline QByteArray NewsAnswer()
{
    const char* const titles[] = {
        "서울 아침 기온 영하로 떨어져",       "수도권 미세먼지 오후부터 보통",
        "주말 동해안 대설 예비특보",          "지하철 2호선 심야 연장 운행",
        "올해 김장 비용 작년보다 낮아",       "국내 연구진, 새 배터리 소재 개발",
        "프로야구 자유계약 시장 개막",        "이 제목은 여덟 번째라서 보이지 않습니다",
        "짧은 제목",
    };
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><title>연합뉴스TV 최신뉴스</title>";
    for (const char* t : titles)
        xml += QByteArray("<item><title><![CDATA[") + t + "]]></title><link>http://news.example/</link></item>";
    return xml + "</channel></rss>";
}

// An Atom feed as blogs and news sites write it: the feed's name in HTML,
// titles with references, markup and line breaks.
inline QByteArray AtomNewsAnswer()
{
    return "<?xml version='1.0' encoding='UTF-8'?>\n"
           "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title type=\"html\">&lt;b&gt;KBS &amp;amp; 뉴스&lt;/b&gt;</title>"
           "<link rel=\"self\" href=\"http://news.example/atom\"/>"
           "<entry><title>\n   국회 예산안 &#8216;합의&#8217; 처리\n</title><link href=\"http://news.example/1\"/></entry>"
           "<entry><title type=\"html\">&lt;em&gt;속보&lt;/em&gt; 한파 특보 확대 &amp;amp; 연장</title>"
           "<link href=\"http://news.example/2\"/></entry>"
           "<entry><title type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">고속도로 <b>귀성길</b> 정체</div></title>"
           "<link href=\"http://news.example/3\"/></entry>"
           "<entry><title><![CDATA[ 새해 달라지는 제도 총정리 ]]></title><link href=\"http://news.example/4\"/></entry>"
           "</feed>";
}

// A Portuguese feed in windows-1252, named only by its XML declaration.
inline QByteArray WesternNewsAnswer()
{
    return "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<rss version=\"2.0\"><channel>"
           "<title>Folha \x96 \xDAltimas Not\xED" "cias</title>"
           "<item><title>Previs\xE3o: frio at\xE9 domingo</title></item>"
           "<item><title>\x93" "Caf\xE9 com p\xE3o\x94 \x96 cr\xF4nica</title></item>"
           "<item><title>S\xE3o Paulo amplia ciclovias</title></item>"
           "<item><title>Elei\xE7\xF5" "es: debate na ter\xE7" "a</title></item>"
           "</channel></rss>";
}

// Serves the answers above on the paths the feed hosts ask.
inline void AnswerWeatherAndNews(Services& services)
{
    services.answers["/v1/search"] = { "application/json; charset=utf-8", GeocodingAnswer() };
    services.answers["/v1/forecast"] = { "application/json; charset=utf-8", ForecastAnswer(QDate::currentDate()) };
    services.answers["/news"] = { "application/rss+xml", NewsAnswer() };
    services.answers["/news-atom"] = { "application/atom+xml", AtomNewsAnswer() };
    services.answers["/news-western"] = { "application/rss+xml", WesternNewsAnswer() };
    services.answers["/adline/adline.txt"] = { "text/plain; charset=utf-8",
                                               U8("<ad>나리온 새 버전 소식은 만든이의 웹 사이트에서</ad><link>http://maker.example/</link>") };
}

} // namespace local_info
