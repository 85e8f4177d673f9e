/*
 * Logs each device failure as a warning and keeps it in a thread_local string, so
 * TakeDeviceFailure returns only the calling thread's failure.
 */
#include "audio/engine/device/DeviceFailure.h"

#include "audio/engine/AudioLog.h"

#include <alsa/asoundlib.h>

namespace audio::device {
namespace {

thread_local QString t_lastFailure;

} // namespace

void NoteAlsaFailure(const char* Call, int Error)
{
    NoteDeviceFailure(QStringLiteral("%1: %2").arg(QLatin1String(Call), QString::fromLocal8Bit(snd_strerror(Error))));
}

void NoteDeviceFailure(const QString& Cause)
{
    qCWarning(lcAudio).noquote() << "sound device:" << Cause;
    t_lastFailure = Cause;
}

QString TakeDeviceFailure()
{
    QString cause;
    // Swapping leaves the stored failure empty.
    cause.swap(t_lastFailure);
    return cause;
}

} // namespace audio::device
