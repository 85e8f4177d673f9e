#pragma once
#include <QByteArray>
#include <QString>

// What a channel's URL may be and where a station's playlist leads.
namespace audio::radio {

// Only http, https and mms addresses (with a host) reach the stream input:
// the decoder behind it would open local files and other protocols too, and
// a channel list is text anyone can hand over.
bool IsRadioStreamUrl(const QString& url);

// A station link that names a playlist (".pls", ".m3u", ".xspf" or ".asx",
// before any query) rather than the stream itself.
bool IsPlaylistUrl(const QString& url);

// The first stream a playlist names: the lowest-numbered "FileN=" of a .pls,
// the first line that is not a comment of an .m3u, the first track's
// location of an XSPF, the first entry's reference of an ASX (read by their
// content, whatever the link's name); relative entries are
// resolved against the playlist's own URL. A playlist that is really a
// segmented (HLS) stream is the stream: its own URL comes back. Empty when
// the playlist names nothing, is damaged before its first entry, or is a
// web page.
QString FirstPlaylistEntry(const QByteArray& body, const QString& playlistUrl);

} // namespace audio::radio
