/*
 * Test helpers for the video tests. MakeVideo encodes short clips with the ffmpeg tool into one
 * temporary folder that lives for the whole run, and remembers each clip by its arguments.
 * SamiText, Cp949, WriteFile and CopyFile build the subtitle and video files. WaitFor and Pump
 * keep Qt's event loop turning through Spin while a test waits on the player.
 */
#include "VideoFixtures.h"

#include "text/CodePage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace videofixtures {
namespace {

// A function-level static is made on first use and removed, with every clip in it, at program
// exit; all clips share it.
QTemporaryDir& Store()
{
    static QTemporaryDir dir;
    return dir;
}

// Steps run from a timer or a posted call; a nested loop there does not
// deliver the calls posted before, so they are sent here.
void Spin()
{
    // Posted events are sent first, then other events are processed for at most 5 ms.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

QString MakeVideo(double seconds, int width, int height, int fps, const QString& picture)
{
    // The cache is keyed by every argument. A failed encode is not stored, so the next call with
    // the same arguments tries again.
    static QMap<QString, QString> made;
    const QString key = QStringLiteral("%1_%2x%3_%4_%5")
                            .arg(seconds)
                            .arg(width)
                            .arg(height)
                            .arg(fps)
                            .arg(QString(picture).replace(QRegularExpression("[^a-z0-9]"), "_"));
    if (made.contains(key))
        return made[key];
    const QString path = Store().path() + "/video_" + key + ".avi";
    const QString duration = QString::number(seconds);
    QProcess ffmpeg;
    // When the picture already has options (contains '='), size, rate and duration are joined with
    // ':', otherwise with '='. For example "testsrc" gives
    // "testsrc=size=160x120:rate=10:duration=8", and "color=c=blue" gives "color=c=blue:size=...".
    // A sine tone of the same length is the second input, -g fps puts a keyframe every second, and
    // -shortest ends the file with the shorter stream.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 { "-v", "error", "-y", "-f", "lavfi", "-i",
                   QStringLiteral("%5%6size=%1x%2:rate=%3:duration=%4")
                       .arg(width)
                       .arg(height)
                       .arg(fps)
                       .arg(duration, picture, picture.contains('=') ? ":" : "="),
                   "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=22050:duration=%1").arg(duration),
                   "-c:v", "mpeg4", "-q:v", "6", "-g", QString::number(fps), "-c:a", "mp2", "-b:a", "64k",
                   "-shortest", path });
    // A timeout of 120 s, a crash or a nonzero exit gives an empty path, which the callers check.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return {};
    made[key] = path;
    return path;
}

QByteArray SamiText(const QString& text, int startMs, int endMs)
{
    // %1 is used twice, once as the title and once as the first cue's text.
    return QStringLiteral("<SAMI>\r\n<HEAD>\r\n<TITLE>%1</TITLE>\r\n<STYLE TYPE=\"text/css\">\r\n<!--\r\n"
                          "P { margin-left:8pt; margin-right:8pt; text-align:center; }\r\n"
                          ".KRCC { Name:Korean; lang:ko-KR; SAMIType:CC; }\r\n-->\r\n</STYLE>\r\n</HEAD>\r\n<BODY>\r\n"
                          "<SYNC Start=%2><P Class=KRCC>%1\r\n"
                          "<SYNC Start=%3><P Class=KRCC>&nbsp;\r\n</BODY>\r\n</SAMI>\r\n")
        .arg(text)
        .arg(startMs)
        .arg(endMs)
        .toUtf8();
}

QByteArray Cp949(const QByteArray& utf8) { return text::ToCodePage949(QString::fromUtf8(utf8)); }

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written; Truncate replaces any earlier
    // content.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool CopyFile(const QString& from, const QString& to)
{
    // The old target is removed first, because QFile::copy does not overwrite an existing file.
    QFile::remove(to);
    return QFile::copy(from, to);
}

// done is checked before the first spin, so a condition that already holds returns at once.
// Otherwise the loop spins and sleeps 2 ms between checks until the timeout passes.
bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        Spin();
        QThread::msleep(2);
    }
    return true;
}

// Turns the loop for a fixed time whatever happens, so asynchronous player changes have time to
// land before a check.
void Pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        Spin();
        QThread::msleep(2);
    }
}

} // namespace videofixtures
