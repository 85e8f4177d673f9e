#pragma once
#include <QString>

// Writes a 44.1 kHz 16-bit stereo WAV file of silence; false when it could not.
bool WriteSilentWave(const QString& path, int seconds);
