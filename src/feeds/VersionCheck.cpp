#include "feeds/VersionCheck.h"

#include "feeds/FeedHosts.h"
#include "net/FetchUrlText.h"
#include "net/HttpClient.h"
#include "text/TextHelpers.h"

#include <QApplication>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <tuple>

namespace feeds {

const char* const NewVersionMessage = "나리온 새로운 버전이 나왔습니다!";

namespace {

// A decimal 32-bit number, blanks around it allowed.
std::optional<std::int32_t> Decimal(const QString& value)
{
    const QString t = text::Trim(value);
    for (const QChar c : t) {
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('+'))
            return std::nullopt;
    }
    bool ok = false;
    const int n = t.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace

std::optional<TVersionInformation> ParseVersionText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    const auto major = Decimal(parts[0]);
    const auto minor = Decimal(parts[1]);
    const auto release = Decimal(parts[2]);
    const auto build = Decimal(parts[3]);
    if (!major || !minor || !release || !build)
        return std::nullopt;
    return TVersionInformation { *major, *minor, *release, *build };
}

TVersionInformation GetVersionInformation()
{
    // The build's own version always has four numbers (the project's).
    return ParseVersionText(QStringLiteral(KIVORA_VERSION)).value_or(TVersionInformation {});
}

bool IsNewer(const TVersionInformation& remote, const TVersionInformation& local)
{
    return std::tie(remote.Major, remote.Minor, remote.Release, remote.Build)
        > std::tie(local.Major, local.Minor, local.Release, local.Build);
}

std::optional<TVersionInformation> ParseVersionFile(const QString& text)
{
    if (!text.contains(QStringLiteral("</version>")))
        return std::nullopt;
    const auto major = Decimal(text::TagValue(text, QStringLiteral("major")));
    const auto minor = Decimal(text::TagValue(text, QStringLiteral("minor")));
    const auto release = Decimal(text::TagValue(text, QStringLiteral("release")));
    const auto build = Decimal(text::TagValue(text, QStringLiteral("build")));
    if (!major || !minor || !release || !build)
        return std::nullopt;
    return TVersionInformation { *major, *minor, *release, *build };
}

TVersionResult CheckVersionFile(const QString& address, const TVersionInformation& local)
{
    net::HttpClient client;
    return CheckVersionFile(client, address, local);
}

TVersionResult CheckVersionFile(net::HttpClient& client, const QString& address, const TVersionInformation& local)
{
    const std::optional<TVersionInformation> remote = ParseVersionFile(net::ResponseText(client.Get(address)));
    if (!remote)
        return { 0 };
    return { IsNewer(*remote, local) ? 2 : 1 };
}

QString VersionFileAddress()
{
    return FeedHosts().MakerSite + QStringLiteral("/version_info/kivora.ver");
}

TVersionResult CheckVersion()
{
    return CheckVersionFile(VersionFileAddress(), GetVersionInformation());
}

namespace {

// Lives on the check's own thread: the request and its client belong there.
class VersionRequest : public QObject {
public:
    // Runs on the worker thread; hands the status to reply on its thread.
    void Run(const QString& address, const TVersionInformation& local, QObject* reply,
             std::function<void(int)> done)
    {
        net::HttpClient client;
        client_ = &client;
        const TVersionResult result = CheckVersionFile(client, address, local);
        client_ = nullptr;
        if (!aborted_)
            QMetaObject::invokeMethod(reply, [done, status = result.Status] { done(status); }, Qt::QueuedConnection);
    }
    // Runs on the worker thread too, inside Run's wait.
    void Abort()
    {
        aborted_ = true;
        if (client_)
            client_->Abort();
    }

private:
    net::HttpClient* client_ = nullptr;
    bool aborted_ = false;
};

// Owns the worker thread; lives on the UI thread as a child of the owner.
class VersionCheckTask : public QObject {
public:
    VersionCheckTask(QObject* owner, std::function<void(const QString&)> announce)
        : QObject(owner), announce_(std::move(announce))
    {
        request_.moveToThread(&thread_);
        thread_.setObjectName(QStringLiteral("version check"));
        thread_.start();
        QMetaObject::invokeMethod(&request_, [this, address = VersionFileAddress(), local = GetVersionInformation()] {
            request_.Run(address, local, this, [this](int status) { Finished(status); });
        }, Qt::QueuedConnection);
    }

    ~VersionCheckTask() override
    {
        // The abort reaches the request through its own thread's event
        // loop, which Run's wait keeps turning; the thread then ends.
        QMetaObject::invokeMethod(&request_, [this] { request_.Abort(); }, Qt::QueuedConnection);
        thread_.quit();
        thread_.wait();
    }

private:
    void Finished(int status)
    {
        if (status != 2) {
            deleteLater();
            return;
        }
        // A menu or another dialog may be open by now; the news waits for it.
        if (QApplication::activeModalWidget()) {
            QTimer::singleShot(ModalPollMs, this, [this, status] { Finished(status); });
            return;
        }
        const auto announce = announce_;
        deleteLater();
        announce(QString::fromUtf8(NewVersionMessage));
    }

    static constexpr int ModalPollMs = 250;

    std::function<void(const QString&)> announce_;
    QThread thread_;
    VersionRequest request_; // destroyed before the thread object
};

} // namespace

void StartVersionCheck(QObject* owner, std::function<void(const QString&)> announce)
{
    new VersionCheckTask(owner, std::move(announce));
}

} // namespace feeds
