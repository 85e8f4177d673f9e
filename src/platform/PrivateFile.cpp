/*
 * Writes a file by creating it under a fresh temporary name beside the target and renaming it into
 * place.
 */
#include "platform/PrivateFile.h"

#include "base/FileNames.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

QString RandomFileName(const QString& prefix, const QString& suffix)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = prefix;
    // 16 letters, each drawn from 36 by the system generator.
    for (int i = 0; i < 16; ++i)
        name += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
    return name + suffix;
}

bool ReplacePrivateFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    if (folder.isEmpty())
        return false;
    const QString dir = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        // The temporary file sits in the same folder, ".cover.png.<16 letters>" for cover.png, so
        // the rename stays on one file system.
        temp = base::NativeName(dir + RandomFileName(QStringLiteral(".") + name + QLatin1Char('.'), QString()));
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a name clash is retried, at most 8 times; any other error ends the attempt at once.
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        // An interrupted write is retried; a write of 0 bytes or an error stops the loop, and the
        // short count makes the result false.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    const bool written = ::close(fd) == 0 && done == bytes.size();
    if (!written || ::rename(temp.constData(), base::NativeName(dir + name).constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}
