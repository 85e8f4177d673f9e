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

// nullopt when the file cannot be read or is larger than MaxSubtitleBytes.
std::optional<TSubtitleInfo> InspectSubtitleFile(const QString& path);

} // namespace video
