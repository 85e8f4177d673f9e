/*
 * Shows a play or pause symbol for a moment at a screen position the caller chooses, then fades it
 * away. FormActivate reads the globals PlayPauseState, PlayPauseLeft and PlayPauseTop, shows at
 * most one of two prebuilt image boxes and starts Timer1. Its timeout hands the form to
 * FadeAndClose. A key press stops the timer first, so Escape closes at once and any other key goes
 * to the screen below.
 */
#include "dialogs/touch_PlayPauseStop.h"

#include "dialogs/FadeAndClose.h"
#include "dialogs/OverlayShape.h"
#include "platform/VirtualKeys.h"

#include <QTimer>

std::int32_t PlayPauseState = 0;
std::int32_t PlayPauseLeft = 0;
std::int32_t PlayPauseTop = 0;
TfrmTouchPlayPauseStop* frmTouchPlayPauseStop = nullptr;

namespace {

toolkit::TImageBox* MakeSymbol(QWidget* parent, const QString& artwork)
{
    auto* img = new toolkit::TImageBox(parent);
    // The symbol covers the whole form, so this must run after setFixedSize has given the form its
    // final size.
    img->setGeometry(parent->rect());
    img->SetFit({ .stretch = true, .proportional = true, .center = true });
    // Rendered at the size it is drawn, so the symbol stays crisp.
    img->SetArtwork(artwork, parent->size());
    img->hide();
    return img;
}

} // namespace

TfrmTouchPlayPauseStop::TfrmTouchPlayPauseStop(QWidget* parent) : Form(parent)
{
    setWindowTitle(QString::fromUtf8("재생 상태"));
    setFixedSize(OverlaySize, OverlaySize);
    dialogs::MakeSeeThrough(*this);
    imgPlay = MakeSymbol(this, QStringLiteral(":/dialogs/play.svg"));
    imgPause = MakeSymbol(this, QStringLiteral(":/dialogs/pause.svg"));
    Timer1 = new QTimer(this);
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &TfrmTouchPlayPauseStop::Timer1Timer);
}

void TfrmTouchPlayPauseStop::FormActivate()
{
    imgPlay->hide();
    imgPause->hide();
    move(PlayPauseLeft, PlayPauseTop);
    // A state other than 1 or 2 selects neither symbol, since both were hidden just above.
    toolkit::TImageBox* shown = PlayPauseState == 1 ? imgPlay : PlayPauseState == 2 ? imgPause : nullptr;
    dialogs::ShowOnlyPicture(*this, shown);
    // The symbol stays fully shown for ShowMs (100 ms) before the fade starts.
    Timer1->setInterval(ShowMs);
    Timer1->start();
    SetAlphaBlend(230);
}

void TfrmTouchPlayPauseStop::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // Escape only closes it; any other key is for the screen below.
    Timer1->stop();
    if (key == vk::Escape)
        Close();
    else
        PassKeyOn(key, shift);
}

void TfrmTouchPlayPauseStop::Timer1Timer()
{
    Timer1->stop();
    dialogs::FadeAndClose(*this, FadePauseMs);
}
