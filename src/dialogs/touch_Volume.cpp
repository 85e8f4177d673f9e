/*
 * Shows the current volume as a speaker picture and a segmented bar, and lets Up and Down, or the
 * volume keys, step the volume while the form is open. FormActivate reads TouchVolume, colours and
 * places the form, sizes the bar with VolumeBarWidth and starts the two-second Timer1. Each volume
 * key stops the timer, and ApplyVolume writes the level to the wave device and starts the timer
 * again. Return and Escape close the form at once; other keys stop the timer and are passed on.
 * The timeout fades the form and closes it if the fade left it open.
 */
#include "dialogs/touch_Volume.h"

#include "audio/engine/device/WaveVolume.h"
#include "dialogs/DialogLayout.h"
#include "dialogs/DialogStyle.h"
#include "dialogs/FadeAndClose.h"
#include "platform/VirtualKeys.h"
#include "toolkit/Colors.h"

#include <QTimer>

TTouchVolume TouchVolume;
TfrmTouchVolume* frmTouchVolume = nullptr;

TfrmTouchVolume::TfrmTouchVolume(QWidget* parent) : Form(parent)
{
    setWindowTitle(QString::fromUtf8("소리 크기"));
    setFixedSize(320, 320);

    sLabelFXMsg = dialogs::MakeMessageLabel(this);
    // Only the height is fixed here; FormActivate centres the label horizontally once its caption
    // and font are known.
    sLabelFXMsg->move(0, 26);

    Image1 = new toolkit::TImageBox(this);
    Image1->setGeometry(85, 87, 150, 150);
    Image1->SetArtwork(QStringLiteral(":/dialogs/speaker.svg"), QSize(150, 150));

    // Drawn unscaled from the left; the control's width decides how many
    // segments show.
    imgVolume = new toolkit::TImageBox(this);
    imgVolume->setGeometry(48, 268, 232, 16);
    imgVolume->SetArtwork(QStringLiteral(":/dialogs/volume_bar.svg"), QSize(232, 16));

    Timer1 = new QTimer(this);
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &TfrmTouchVolume::Timer1Timer);
}

void TfrmTouchVolume::FormActivate()
{
    Timer1->stop();
    Timer1->setInterval(AutoHideMs);

    dialogs::SetFormColor(*this, toolkit::FromColorRef(TouchVolume.MenuColor));
    sLabelFXMsg->SetCaption(TouchVolume.Title);
    dialogs::SetDialogFont(*sLabelFXMsg, TouchVolume.FontName, TouchVolume.FontSize);
    dialogs::SetMessageColors(*sLabelFXMsg, dialogs::MessageTextIsBlack(TouchVolume.MenuColor));
    // Centres the label after its caption and font have set its width; a 200-pixel label gives x =
    // (320-200)/2 = 60.
    sLabelFXMsg->move((width() - sLabelFXMsg->width()) / 2, sLabelFXMsg->y());

    move(dialogs::CenterOnMonitor(size(), TouchVolume.MonitorLeft, TouchVolume.MonitorWidth,
                                  TouchVolume.MonitorHeight));
    dialogs::ApplyAlpha(*this, TouchVolume.Alpha);
    // The bar is sized before show, so its first frame already matches the incoming volume.
    imgVolume->resize(dialogs::VolumeBarWidth(TouchVolume.Volume), imgVolume->height());
    show();
    Timer1->start();
}

void TfrmTouchVolume::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    switch (key) {
    case vk::Return:
    case vk::Escape:
        Timer1->stop();
        Close();
        break;
    case vk::Up:
    case vk::VolumeUp:
    case vk::Down:
    case vk::VolumeDown:
        Timer1->stop();
        Timer1->setInterval(AutoHideMs);
        // Up and VolumeUp step by +1, Down and VolumeDown by -1; SteppedVolume decides the
        // resulting value.
        TouchVolume.Volume = dialogs::SteppedVolume(TouchVolume.Volume, key == vk::Up || key == vk::VolumeUp ? 1 : -1);
        ApplyVolume();
        break;
    default:
        // Not a key of the volume: it is for the window below.
        Timer1->stop();
        PassKeyOn(key, shift);
        break;
    }
}

void TfrmTouchVolume::ApplyVolume()
{
    // Only the low 8 bits are written, the same for both channels; a Volume of 300 would write 44.
    const auto level = static_cast<std::uint8_t>(TouchVolume.Volume & 0xFF);
    WriteWaveVolume(level, level);
    imgVolume->resize(dialogs::VolumeBarWidth(TouchVolume.Volume), imgVolume->height());
    Timer1->start();
}

void TfrmTouchVolume::Timer1Timer()
{
    // Guards against a second timeout arriving while FadeOut is still running.
    if (fading_)
        return;
    fading_ = true;
    // FadeOut reports whether the form is still open afterwards; Close is called only in that
    // case.
    const bool stillOpen = dialogs::FadeOut(*this, FadePauseMs);
    // Keys during the fade restart the timer; the fade ends the showing anyway.
    Timer1->stop();
    fading_ = false;
    if (stillOpen)
        Close();
}
