#pragma once
#include <QRect>
#include <QString>

// Films pick up where they were left: the place kept when the video window
// closes, and the question about it when the film is opened again.
namespace video {

struct FilmStart {
    double Seconds = 0;     // 0: from its beginning
    bool Cancelled = false; // the question closed without an answer
};

// Asks "이어서 볼까요? (1:02:13부터)" on area when a place is kept for file;
// "예" gives that place, "아니오" the beginning (and forgets the place).
FilmStart AskFilmStart(const QString& file, const QRect& area, const QString& fontName);

// Keeps the place the film was left at, or forgets it when the film was
// watched to its end or into its last 5 % (or only its first seconds).
// A position below 0 (the film never played) changes nothing.
void KeepFilmPlace(const QString& file, double positionSeconds, double durationSeconds, bool endReached);

} // namespace video
