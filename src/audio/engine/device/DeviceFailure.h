#pragma once
#include <QString>

// Why the device layer failed, beside its result codes: a code such as
// DSERR_NODRIVER cannot say which ALSA call failed nor why. The device layer
// notes the cause on the thread that called it (the playback thread, which
// opens devices and buffers), the output takes it into its error message.
namespace audio::device {

// A failed ALSA call: logs "Call: snd_strerror(Error)" and keeps it as this
// thread's last failure.
void NoteAlsaFailure(const char* Call, int Error);
// A failure that is not an ALSA error code (a format the card bends).
void NoteDeviceFailure(const QString& Cause);
// The last failure noted on this thread ("" when none) and forgets it.
QString TakeDeviceFailure();

} // namespace audio::device
