#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Where music and films were left, so that they can pick up there: one small
// file in the user folder, beside the channel list, never in Kivora.ini
// (whose format is fixed). A damaged file is read as far as its lines make
// sense and never stops anything; what cannot be read is simply not offered.
namespace resume {

// The song that played when the program ended, in the music folder it came from.
struct MusicPlace {
    QString Folder;
    QString Song; // the song's full path
    std::int64_t Ms = 0;
    bool operator==(const MusicPlace&) const = default;
};

struct FilmPlace {
    QString File; // the film's full path
    std::int64_t Ms = 0;
    bool operator==(const FilmPlace&) const = default;
};

class ResumePlaces {
public:
    // Films beyond this many, the least recently left first, are forgotten.
    static constexpr int MaxFilms = 200;
    // A position past this is taken for a damaged line (some 115 days).
    static constexpr std::int64_t MaxMs = std::int64_t(10'000'000'000);

    // The lines that make sense; the rest (and everything of a file without
    // the first line this one writes) is left out.
    static ResumePlaces Parse(const QByteArray& bytes);
    QByteArray Serialize() const;

    const std::optional<MusicPlace>& Music() const { return music_; }
    void SetMusic(const MusicPlace& place) { music_ = place; }
    void ForgetMusic() { music_.reset(); }

    // Most recently left first.
    const std::vector<FilmPlace>& Films() const { return films_; }
    std::optional<std::int64_t> FilmMs(const QString& file) const;
    // The film moves to the front with its new position.
    void RememberFilm(const QString& file, std::int64_t ms);
    void ForgetFilm(const QString& file);

    bool operator==(const ResumePlaces&) const = default;

private:
    std::optional<MusicPlace> music_;
    std::vector<FilmPlace> films_;
};

// The file in the user folder; empty (nothing read or kept) before the
// user folder is known.
QString ResumePlacesFile();
// Nothing (and one log line) when the file is missing, not a plain file,
// too large or unreadable.
ResumePlaces LoadResumePlaces(const QString& file);
// Writes a new file beside the old and renames it over: a reader never sees
// half of one, and a failed write leaves the old as it was.
bool SaveResumePlaces(const QString& file, const ResumePlaces& places, QString* error = nullptr);

// Whether a film left at positionMs of durationMs (0 when unknown) is worth
// offering again: not in its first seconds, and not within its last 5 %.
bool FilmWorthRemembering(std::int64_t positionMs, std::int64_t durationMs);
constexpr std::int64_t MinFilmMs = 10'000;

// "1:02:13" from an hour on, "12:05" (minutes and seconds) below it.
QString PositionText(std::int64_t ms);

} // namespace resume
