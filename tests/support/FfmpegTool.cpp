#include "FfmpegTool.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// A plain fork and exec rather than QProcess: QProcess starts its child in a
// way ThreadSanitizer cannot follow.
bool RunFfmpegTool(const QStringList& args)
{
    QList<QByteArray> owned { "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y" };
    for (const QString& a : args)
        owned << a.toUtf8();
    std::vector<char*> argv;
    for (QByteArray& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::execvp("ffmpeg", argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
