#include "feeds/VersionCheck.h"

#include "feeds/FeedHosts.h"
#include "net/FetchUrlText.h"
#include "text/TextHelpers.h"

#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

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
    const std::optional<TVersionInformation> remote = ParseVersionFile(net::FetchUrlText(address));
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

// Starts the check once the screen has painted, then goes away.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget* screen, std::function<void(const QString&)> announce)
        : QObject(screen), screen_(screen), announce_(std::move(announce))
    {
        screen->installEventFilter(this);
        // A screen that is never painted (hidden, or a platform without
        // expose events) gets its check a little later all the same.
        QTimer::singleShot(FallbackMs, this, [this] { Start(); });
    }

    static constexpr int FallbackMs = 2000;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == screen_ && e->type() == QEvent::Paint && !started_)
            // After the paint has reached the screen, not in the middle of it.
            QTimer::singleShot(0, this, [this] { Start(); });
        return false;
    }

private:
    void Start()
    {
        if (started_)
            return;
        started_ = true;
        screen_->removeEventFilter(this);
        const QPointer<QWidget> screen = screen_;
        const auto announce = announce_;
        deleteLater();
        const TVersionResult result = CheckVersion();
        if (screen && result.Status == 2)
            announce(QString::fromUtf8(NewVersionMessage));
    }

    QWidget* screen_;
    std::function<void(const QString&)> announce_;
    bool started_ = false;
};

} // namespace

void CheckVersionAfterFirstPaint(QWidget* screen, std::function<void(const QString&)> announce)
{
    new FirstPaintWatcher(screen, std::move(announce));
}

} // namespace feeds
