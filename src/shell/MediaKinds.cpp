#include "shell/MediaKinds.h"

#include "base/FileNames.h"
#include "base/MediaExtensions.h"
#include "platform/FolderEntries.h"

#include <algorithm>
#include <array>
#include <string>

namespace shell {

namespace {

// Upper-cases ASCII letters, leaving every other byte as it is.
char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Whether the text holds one of the words, ASCII letters compared without case.
template <class Words>
bool ContainsAny(std::string_view text, const Words& words)
{
    return std::any_of(std::begin(words), std::end(words), [&](const char* w) {
        const std::string_view word(w);
        for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
            std::size_t k = 0;
            while (k < word.size() && FoldAscii(text[i + k]) == FoldAscii(word[k]))
                ++k;
            if (k == word.size())
                return true;
        }
        return false;
    });
}

// The kinds the first release knew take an extension containing one of their
// words; the newer ones only their whole extension.
template <class Words, class Newer>
bool TakenBy(std::string_view extWithDot, const Words& words, const Newer& newer)
{
    const std::string_view bare = extWithDot.empty() ? extWithDot : extWithDot.substr(1);
    return ContainsAny(extWithDot, words) || base::IsOneOf(bare, newer);
}

} // namespace

bool TakenForMediaKind(std::string_view fileName, int kind)
{
    // The extension as the Windows name functions give it: from the last dot on.
    const std::size_t dot = fileName.rfind('.');
    const std::string_view ext = dot == std::string_view::npos ? std::string_view() : fileName.substr(dot);
    switch (kind) {
    case 0: return true;
    case 1: return TakenBy(ext, base::VideoExtensions, base::NewerVideoExtensions);
    case 2: return TakenBy(ext, base::MusicExtensions, base::NewerMusicExtensions);
    case 3: return TakenBy(ext, std::array { "BMP", "JPG", "GIF", "PNG" }, base::NewerPhotoExtensions);
    default: return false;
    }
}

PickedKind ClassifyPickedFile(const QString& ext)
{
    const QByteArray utf8 = ext.toUtf8();
    const std::string_view bytes(utf8.constData(), std::size_t(utf8.size()));
    // Every video the browser lists plays, .mp4 included.
    if (TakenBy(bytes, base::VideoExtensions, base::NewerVideoExtensions))
        return PickedKind::Video;
    if (TakenBy(bytes, base::MusicExtensions, base::NewerMusicExtensions))
        return PickedKind::Music;
    // Only these two: the viewer shows GIF and PNG in a folder, but a single
    // one picked here counts as not supported.
    if (TakenBy(bytes, std::array { "jpg", "bmp" }, base::NewerPhotoExtensions))
        return PickedKind::Photo;
    return PickedKind::Unsupported;
}

std::vector<QString> MediaFilesIn(const QString& folder, int kind, bool* readable)
{
    // The names taken, back to back as the file system gives them, and a
    // copy with the letters folded to upper case to sort by.
    std::string raw, folded;
    struct Entry {
        std::size_t offset, size;
    };
    std::vector<Entry> entries;
    const bool ok = ForEachFolderEntry(base::NativeName(folder), [&](std::string_view name, EntryType type) {
        if (type != EntryType::File || !TakenForMediaKind(name, kind))
            return;
        entries.push_back({ raw.size(), name.size() });
        raw.append(name);
        for (char c : name)
            folded.push_back(FoldAscii(c));
    });
    if (readable)
        *readable = ok;

    // The order an NTFS volume lists a folder in, which is the order songs
    // were always played in: alphabetical with case ignored, Hangul in its
    // 가나다 code order. Other file systems give no useful order of their own.
    const auto view = [](const std::string& s, const Entry& e) { return std::string_view(s).substr(e.offset, e.size); };
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        const int c = view(folded, a).compare(view(folded, b));
        return c != 0 ? c < 0 : view(raw, a) < view(raw, b);
    });

    std::vector<QString> names;
    names.reserve(entries.size());
    for (const Entry& e : entries)
        names.push_back(base::NameFromNative(std::string_view(raw).substr(e.offset, e.size)));
    return names;
}

bool IsJpegName(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)
        || fileName.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive);
}

} // namespace shell
