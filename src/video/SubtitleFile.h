#pragma once
#include <QString>

#include <cstddef>
#include <optional>

// What the player needs to know about a subtitle file before handing it to
// mpv: whether it is SAMI at all, and the character set its text is in.
// Korean SAMI files come in code page 949 without any marker, in UTF-8 with
// or without a byte-order mark, and now and then in UTF-16.
namespace video {

struct TSubtitleInfo {
    bool IsSami = false;
    // An iconv name: "utf-8", "utf-16le", "utf-16be" or "cp949".
    const char* CodePage = "utf-8";
};

// Real SAMI files stay far below this; anything larger is not read.
constexpr std::size_t MaxSubtitleBytes = 8 * 1024 * 1024;
// The "<SAMI" tag must come this early (in characters).
constexpr std::size_t SamiTagWindow = 4096;

TSubtitleInfo InspectSubtitle(const char* data, std::size_t size);

// nullopt when the file cannot be read (not a plain file, see
// base/UserFile.h) or is larger than MaxSubtitleBytes.
std::optional<TSubtitleInfo> InspectSubtitleFile(const QString& path);

// The player keeps a few hundred bytes for every cue, whatever its text: a
// file of tiny cues costs it forty times its size. A film has a few
// thousand cues; a file's cues after this many are left out.
constexpr std::size_t MaxSubtitleCues = 16384;

// A SAMI subtitle as the player is handed it: the text in UTF-8 (byte-order
// mark and zero bytes left out), cut before the cue after MaxSubtitleCues
// and closed again there.
struct TPlayerSubtitle {
    QByteArray Utf8;
    std::size_t Cues = 0;
    bool Cut = false;
};
// nullopt when the bytes are not SAMI.
std::optional<TPlayerSubtitle> SubtitleForPlayer(const char* data, std::size_t size);
// The same for a file, read as InspectSubtitleFile reads it.
std::optional<TPlayerSubtitle> ReadSubtitleForPlayer(const QString& path);

// A subtitle of any other kind (SubRip, ASS, WebVTT), its text decoded by
// its byte-order mark, as UTF-8 when it is valid UTF-8, else as code page
// 949, and handed on in UTF-8; mpv tells the kind from the text. nullopt
// when nothing but blanks is left.
std::optional<TPlayerSubtitle> TextSubtitleForPlayer(const char* data, std::size_t size);
std::optional<TPlayerSubtitle> ReadTextSubtitleForPlayer(const QString& path);

} // namespace video
