/*
 * Asks, through the shared two-option dialog, whether a film resumes at its kept place, and keeps
 * or forgets that place when playback stops. Each call loads the whole places file and writes it
 * back itself, so nothing is held between calls.
 */
#include "video/FilmResume.h"

#include "dialogs/touch_TwoOptions.h"
#include "settings/ResumePlaces.h"

#include <cmath>

namespace video {

FilmStart AskFilmStart(const QString& file, const QRect& area, const QString& fontName)
{
    const QString places = resume::ResumePlacesFile();
    resume::ResumePlaces kept = resume::LoadResumePlaces(places);
    const std::optional<std::int64_t> ms = kept.FilmMs(file);
    // No kept place, or no dialog form, gives the empty FilmStart: from 0 seconds, not cancelled,
    // with no question shown.
    if (!ms || !frm2Options)
        return {};
    frm2Options->hide();
    // The shared settings are reset first so fields set by another user of the dialog do not carry
    // over.
    TwoOps = {};
    TwoOps.Title = QString::fromUtf8("이어서 볼까요? (%1부터)").arg(resume::PositionText(*ms));
    TwoOps.Option1 = QString::fromUtf8("예");
    TwoOps.Option2 = QString::fromUtf8("아니오");
    TwoOps.FontName = fontName;
    TwoOps.FontSize = 30;
    TwoOps.Alpha = 230;
    TwoOps.MonitorLeft = area.left();
    TwoOps.MonitorWidth = area.width();
    TwoOps.MonitorHeight = area.height();
    TwoOps.InitialOption = 1;
    frm2Options->SetAlphaBlend(0);
    frm2Options->ShowModal();
    // Closed without an answer: PlayVideo then plays nothing.
    if (TwoOps.Answered == 0)
        return { 0, true };
    if (TwoOps.ChosenOption == 1)
        return { double(*ms) / 1000.0, false };
    kept.ForgetFilm(file);
    resume::SaveResumePlaces(places, kept);
    return {};
}

void KeepFilmPlace(const QString& file, double positionSeconds, double durationSeconds, bool endReached)
{
    // A negative, infinite or NaN position leaves the file untouched.
    if (file.isEmpty() || positionSeconds < 0 || !std::isfinite(positionSeconds))
        return;
    // Rounded to milliseconds: 12.3456 s gives 12346; an unknown or non-positive duration becomes
    // 0.
    const std::int64_t position = std::llround(positionSeconds * 1000);
    const std::int64_t duration = durationSeconds > 0 && std::isfinite(durationSeconds)
        ? std::llround(durationSeconds * 1000) : 0;
    const QString places = resume::ResumePlacesFile();
    resume::ResumePlaces kept = resume::LoadResumePlaces(places);
    const bool had = kept.FilmMs(file).has_value();
    // When there is nothing to keep and nothing was kept, the file is not rewritten.
    if (!endReached && resume::FilmWorthRemembering(position, duration))
        kept.RememberFilm(file, position);
    else if (had)
        kept.ForgetFilm(file);
    else
        return;
    resume::SaveResumePlaces(places, kept);
}

} // namespace video
