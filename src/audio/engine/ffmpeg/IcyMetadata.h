#pragma once
#include <QByteArray>
#include <QString>

namespace audio::ffmpeg {

// The title in an Icecast/Shoutcast metadata block ("StreamTitle='...';",
// padded with NULs), as text: UTF-8 when the bytes are valid UTF-8, else
// code page 949, the encoding Korean stations used before UTF-8. Empty when
// the block names no title. A title may hold apostrophes of its own: it ends
// at the first "';" (or the last quote of a block cut short).
QString IcyStreamTitle(const QByteArray& block);

} // namespace audio::ffmpeg
