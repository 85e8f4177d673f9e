/*
 * Keeps where music and films were left as a text file: a fixed first line, then tab-separated "M"
 * and "F" lines of percent-escaped paths and milliseconds. Parse keeps only well-formed lines,
 * Serialize writes the music first and then the films in their stored order, most recent first,
 * and saving reuses the settings' whole-file replacement.
 */
#include "settings/ResumePlaces.h"

#include "base/UserFile.h"
#include "settings/AppPaths.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

namespace resume {

namespace {

Q_LOGGING_CATEGORY(lcResume, "kivora.settings", QtWarningMsg)

const QByteArray FirstLine = QByteArrayLiteral("KIVORA RESUME 1");
// 200 films of the longest paths a folder can hold, and the song.
constexpr std::int64_t MaxFileBytes = std::int64_t(2) << 20;

// A path's bytes as one field: the separators and the escape itself as %XX.
QByteArray Field(const QString& path)
{
    // Only %, tab and line ends are escaped, as two upper-case hex digits: a tab becomes %09 and %
    // becomes %25.
    QByteArray out;
    for (const char c : QFile::encodeName(path)) {
        if (c == '%' || c == '\t' || c == '\n' || c == '\r')
            out += '%' + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0').toUpper();
        else
            out += c;
    }
    return out;
}

std::optional<QString> PathOf(const QByteArray& field)
{
    // A field is refused when it decodes to nothing, holds a NUL or is not an absolute path.
    const QByteArray bytes = QByteArray::fromPercentEncoding(field);
    if (bytes.isEmpty() || bytes.contains('\0') || !bytes.startsWith('/'))
        return std::nullopt;
    return QFile::decodeName(bytes);
}

std::optional<std::int64_t> MsOf(const QByteArray& field)
{
    // Digits only: toLongLong would also take a sign and spaces.
    if (field.isEmpty() || field.size() > 11
        || !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Eleven digits cannot overflow toLongLong; the cap then keeps MaxMs itself, 10000000000, but
    // refuses 10000000001.
    const std::int64_t ms = field.toLongLong();
    if (ms > ResumePlaces::MaxMs)
        return std::nullopt;
    return ms;
}

} // namespace

ResumePlaces ResumePlaces::Parse(const QByteArray& bytes)
{
    ResumePlaces places;
    const QList<QByteArray> lines = bytes.split('\n');
    // A file without the exact first line gives no places; empty lines, such as the one after the
    // last newline, split into one field and are skipped.
    if (lines.isEmpty() || lines.first() != FirstLine)
        return places;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        // Only the first valid music line is kept; an invalid one leaves room for a later valid
        // one.
        if (fields.size() == 4 && fields[0] == "M" && !places.music_) {
            const std::optional<QString> folder = PathOf(fields[1]);
            const std::optional<QString> song = PathOf(fields[2]);
            const std::optional<std::int64_t> ms = MsOf(fields[3]);
            if (folder && song && ms)
                places.music_ = MusicPlace { *folder, *song, *ms };
        } else if (fields.size() == 3 && fields[0] == "F" && places.films_.size() < std::size_t(MaxFilms)) {
            const std::optional<QString> file = PathOf(fields[1]);
            const std::optional<std::int64_t> ms = MsOf(fields[2]);
            // A repeated film keeps its earliest line, the most recent place, and repeats do not
            // count toward MaxFilms.
            if (file && ms && !places.FilmMs(*file))
                places.films_.push_back({ *file, *ms });
        }
    }
    return places;
}

QByteArray ResumePlaces::Serialize() const
{
    QByteArray out = FirstLine + '\n';
    if (music_)
        out += "M\t" + Field(music_->Folder) + '\t' + Field(music_->Song) + '\t' + QByteArray::number(music_->Ms) + '\n';
    for (const FilmPlace& film : films_)
        out += "F\t" + Field(film.File) + '\t' + QByteArray::number(film.Ms) + '\n';
    return out;
}

std::optional<std::int64_t> ResumePlaces::FilmMs(const QString& file) const
{
    const auto found = std::find_if(films_.begin(), films_.end(), [&](const FilmPlace& f) { return f.File == file; });
    if (found == films_.end())
        return std::nullopt;
    return found->Ms;
}

void ResumePlaces::RememberFilm(const QString& file, std::int64_t ms)
{
    // Forgetting first keeps each file once; the front is the most recent, and the cut drops the
    // least recently left. Clamping to 0..MaxMs keeps what Serialize writes readable by Parse: -5
    // is saved as 0.
    ForgetFilm(file);
    films_.insert(films_.begin(), { file, std::clamp<std::int64_t>(ms, 0, MaxMs) });
    if (films_.size() > std::size_t(MaxFilms))
        films_.resize(std::size_t(MaxFilms));
}

void ResumePlaces::ForgetFilm(const QString& file)
{
    std::erase_if(films_, [&](const FilmPlace& f) { return f.File == file; });
}

QString ResumePlacesFile() { return UserFolder.isEmpty() ? QString() : UserFolder + QStringLiteral("/resume.lst"); }

ResumePlaces LoadResumePlaces(const QString& file)
{
    // An empty name or a missing file gives empty places without reading.
    if (file.isEmpty() || !QFile::exists(file))
        return {};
    const base::UserFileBytes read = base::ReadUserFile(file, MaxFileBytes);
    if (!read.Ok()) {
        qCWarning(lcResume) << "places to pick up from not read:" << file << read.Reason();
        return {};
    }
    return ResumePlaces::Parse(read.Bytes);
}

bool SaveResumePlaces(const QString& file, const ResumePlaces& places, QString* error)
{
    // With no user folder yet the name is empty; nothing is saved and error is left untouched.
    if (file.isEmpty())
        return false;
    // A portable copy's user folder may not be there yet.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The same safe replacement as the settings file: never over a FIFO or
    // a folder, on the disk before the old one goes.
    QString why;
    if (!ReplaceWholeFile(file, places.Serialize(), &why)) {
        qCWarning(lcResume) << "places to pick up from not saved:" << file << why;
        if (error)
            *error = why;
        return false;
    }
    return true;
}

bool FilmWorthRemembering(std::int64_t positionMs, std::int64_t durationMs)
{
    if (positionMs < MinFilmMs)
        return false;
    // Position under 95 % of duration, in integers: of a 100000 ms film, 94000 ms is kept (1880000
    // < 1900000) and 96000 ms is not; an unknown duration only needs the first 10 s past.
    return durationMs <= 0 || positionMs * 20 < durationMs * 19;
}

QString PositionText(std::int64_t ms)
{
    // Negatives show as 0:00; 3733000 ms is 3733 s, 1:02:13, and 65000 ms gives 1:05, since
    // minutes are unpadded without hours.
    const std::int64_t total = std::max<std::int64_t>(ms, 0) / 1000;
    const std::int64_t hours = total / 3600, minutes = total / 60 % 60, seconds = total % 60;
    const QString ss = QString::number(seconds).rightJustified(2, QLatin1Char('0'));
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(QString::number(minutes).rightJustified(2, QLatin1Char('0')), ss);
    return QStringLiteral("%1:%2").arg(minutes).arg(ss);
}

} // namespace resume
