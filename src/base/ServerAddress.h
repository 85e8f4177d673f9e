#pragma once
#include <QString>

namespace base {

// A media file that lives on a media server of the home network rather than
// on a drive: only these two schemes are ever fetched.
inline bool IsServerAddress(const QString& path)
{
    return path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

} // namespace base
