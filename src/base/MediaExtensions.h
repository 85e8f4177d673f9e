#pragma once
#include <array>
#include <string_view>

// One table of extensions per media kind, lower case without the dot. The
// folder scan, the browser's filters, the direct pick and the music player
// all read these, so that a file one of them lists is one the others take.
namespace base {

// Video the first release knew. The scan and the direct pick take an
// extension that contains one of these words (".mpgx" as well as ".mpg").
inline constexpr std::array<const char*, 8> VideoExtensions { "mpg", "avi", "mkv", "wmv", "flv", "swf", "mp4", "asf" };
// Video of today's cameras, phones and discs, taken only by the whole
// extension: "ts" or "rm" as parts of a word would take far too much.
inline constexpr std::array<const char*, 13> NewerVideoExtensions { "m4v", "mov", "webm", "ts", "m2ts", "mts", "3gp",
                                                                   "vob", "ogv", "mpeg", "divx", "rm", "rmvb" };

// Songs the first release knew, taken like its videos by containment.
inline constexpr std::array<const char*, 3> MusicExtensions { "mp3", "wav", "wma" };
// Songs FFmpeg decodes and tags, by the whole extension.
inline constexpr std::array<const char*, 6> NewerMusicExtensions { "flac", "ogg", "opus", "m4a", "wv", "ape" };

// Photos of today's phones and cameras, by the whole extension, beside the
// BMP, JPEG, GIF and PNG each viewer knew.
inline constexpr std::array<const char*, 6> NewerPhotoExtensions { "webp", "tif", "tiff", "heic", "heif", "avif" };

// Whether ext (without its dot) is one of the words, ASCII letters compared
// without case.
template <class Words>
bool IsOneOf(std::string_view ext, const Words& words)
{
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (const char* w : words) {
        const std::string_view word(w);
        if (word.size() != ext.size())
            continue;
        std::size_t k = 0;
        while (k < word.size() && fold(ext[k]) == fold(word[k]))
            ++k;
        if (k == word.size())
            return true;
    }
    return false;
}

} // namespace base
