/*
 * Ranks subtitle file names against a video's name and picks the best one in the video's folder.
 * SubtitleRank splits a lower-cased name into an optional language part and an extension.
 * SubtitleBeside ranks every file in the folder and keeps the best one, breaking ties by exact
 * letter case and then by name.
 */
#include "video/SubtitleSearch.h"

#include "base/FileNames.h"
#include "platform/FolderEntries.h"
#include "text/TextHelpers.h"

#include <QFileInfo>
#include <QStringList>

#include <array>

namespace video {
namespace {

// This order is the order of preference within a language group; a name's rank is group × 5 +
// index, so ranks run from 0 to 19.
constexpr std::array<const char*, 5> kExtensions { "smi", "srt", "ass", "ssa", "vtt" };
constexpr int kRanksPerLanguage = int(kExtensions.size());

int LanguageGroup(const QString& language)
{
    if (language.isEmpty())
        return 0;
    static const QStringList korean { "ko", "kor", "kr", "korean" };
    static const QStringList english { "en", "eng", "english" };
    if (korean.contains(language))
        return 1;
    if (english.contains(language))
        return 2;
    return 3;
}

} // namespace

int SubtitleRank(const QString& videoStem, const QString& fileName)
{
    const QString name = fileName.toLower();
    const QString stem = videoStem.toLower() + QLatin1Char('.');
    if (!name.startsWith(stem))
        return -1;
    // For stem "Movie" and "Movie.KO.srt": rest is "ko.srt", dot is 2, ext is "srt" and language
    // is "ko", giving rank 1 × 5 + 1 = 6. For "Movie.smi", rest has no dot, so ext is all of it
    // and the rank is 0.
    const QString rest = name.mid(stem.size());
    const qsizetype dot = rest.lastIndexOf(QLatin1Char('.'));
    const QString ext = rest.mid(dot + 1);
    const QString language = dot < 0 ? QString() : rest.left(dot);
    // Rejects a language part with a dot of its own (Movie.a.b.srt) and an empty one (Movie..srt).
    if (language.contains(QLatin1Char('.')) || (dot >= 0 && language.isEmpty()))
        return -1;
    for (int e = 0; e < kRanksPerLanguage; ++e)
        if (ext == QLatin1String(kExtensions[std::size_t(e)]))
            return LanguageGroup(language) * kRanksPerLanguage + e;
    return -1;
}

QString SubtitleBeside(const QString& videoPath)
{
    const QFileInfo video(videoPath);
    const QString stem = text::ChangeFileExtension(video.fileName(), QString());
    QString best;
    int bestRank = -1;
    bool bestExact = false;
    ForEachFolderEntry(base::NativeName(video.path() + QLatin1Char('/')), [&](std::string_view native, EntryType type) {
        if (type != EntryType::File)
            return;
        const QString name = base::NameFromNative(native);
        const int rank = SubtitleRank(stem, name);
        if (rank < 0)
            return;
        const bool exact = name.startsWith(stem + QLatin1Char('.'));
        // On equal rank, the name that matches the stem's letter case exactly wins, then the name
        // that sorts first.
        const bool better = bestRank < 0 || rank < bestRank || (rank == bestRank && exact && !bestExact)
            || (rank == bestRank && exact == bestExact && name < QFileInfo(best).fileName());
        if (better) {
            best = video.path() + QLatin1Char('/') + name;
            bestRank = rank;
            bestExact = exact;
        }
    });
    return best;
}

bool IsSamiName(const QString& path) { return path.endsWith(QLatin1String(".smi"), Qt::CaseInsensitive); }

} // namespace video
