#pragma once
#include <QString>
#include <QUrl>

// The maker's pages, opened in the user's web browser.
namespace shell {

inline constexpr const char* MakerHomePage = "https://kivora.example/";

// Whether an address only stands in for a site that does not exist yet: its
// host lies under the reserved "example" domain. Such a page is not opened.
inline bool IsPlaceholderSite(const QString& url)
{
    const QString host = QUrl(url.trimmed()).host().toLower();
    return host == QLatin1String("example") || host.endsWith(QLatin1String(".example"));
}

} // namespace shell
