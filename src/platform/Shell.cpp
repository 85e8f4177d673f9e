/*
 * Passes only http and https addresses with a host to the desktop.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

bool IsOpenableUrl(const QString& target)
{
    const QUrl url(target.trimmed(), QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool ShellOpen(const QString& target)
{
    if (!IsOpenableUrl(target))
        return false;
    return QDesktopServices::openUrl(QUrl(target.trimmed(), QUrl::StrictMode));
}

QString PickFolder(const QString& title)
{
    return QFileDialog::getExistingDirectory(nullptr, title, QString(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}
