/*
 * Shows the repeat-mode banner centred over the main window, or over the primary screen, and
 * advances the global RepeatMode one step each time it is shown. FormActivate hides all three
 * banners and advances the mode only while advanced_ is unset. It then picks the banner for mode
 * 1, 2 or 3 and starts Timer1 for ShowMs, and the timeout fades and closes the form. hideEvent
 * clears advanced_, so activating the window again within one showing never steps the mode twice.
 */
#include "dialogs/touch_RepeatMode.h"

#include "dialogs/DialogLayout.h"
#include "dialogs/FadeAndClose.h"
#include "dialogs/OverlayShape.h"
#include "dialogs/RepeatModeState.h"
#include "platform/VirtualKeys.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

TfrmRepeatMode* frmRepeatMode = nullptr;

namespace {

// The banners' artwork is rendered at this size and then centred in the slightly larger form.
const QSize kBannerSize(600, 128);

toolkit::TImageBox* MakeBanner(QWidget* parent, const QString& artwork)
{
    auto* img = new toolkit::TImageBox(parent);
    img->SetFit({ .center = true });
    img->SetArtwork(artwork, kBannerSize);
    img->hide();
    return img;
}

} // namespace

TfrmRepeatMode::TfrmRepeatMode(QWidget* mainScreen, QWidget* parent) : Form(parent), mainScreen_(mainScreen)
{
    setWindowTitle(QString::fromUtf8("반복 모드"));
    setFixedSize(610, 138);
    dialogs::MakeSeeThrough(*this);
    imgRepeatOne = MakeBanner(this, QStringLiteral(":/dialogs/repeat_one_banner.svg"));
    imgRepeatAllNormal = MakeBanner(this, QStringLiteral(":/dialogs/repeat_all_banner.svg"));
    imgRepeatAllShuffle = MakeBanner(this, QStringLiteral(":/dialogs/repeat_shuffle_banner.svg"));
    Timer1 = new QTimer(this);
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &TfrmRepeatMode::Timer1Timer);
    FormCreate();
}

void TfrmRepeatMode::FormCreate()
{
    // Each banner fills the form's fixed 610×138 rectangle, so the constructor calls this only
    // after setFixedSize.
    for (toolkit::TImageBox* banner : { imgRepeatOne, imgRepeatAllNormal, imgRepeatAllShuffle })
        banner->setGeometry(rect());
}

void TfrmRepeatMode::FormActivate()
{
    for (toolkit::TImageBox* banner : { imgRepeatOne, imgRepeatAllNormal, imgRepeatAllShuffle })
        banner->hide();
    if (!advanced_) {
        RepeatMode = dialogs::NextRepeatMode(RepeatMode);
        advanced_ = true;
    }

    QRect area;
    // mainScreen_ is a QPointer, so a main window that has been destroyed reads as null and the
    // primary screen is used instead.
    if (mainScreen_)
        area = mainScreen_->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->geometry();
    // Centres the form on the area; on a 1920×1080 area at the origin the form lands at
    // ((1920-610)/2, (1080-138)/2) = (655, 471).
    move(area.topLeft() + QPoint((area.width() - width()) / 2, (area.height() - height()) / 2));

    // A RepeatMode outside 1..3 selects no banner.
    toolkit::TImageBox* shown = RepeatMode == 1 ? imgRepeatOne
        : RepeatMode == 2                       ? imgRepeatAllNormal
        : RepeatMode == 3                       ? imgRepeatAllShuffle
                                                : nullptr;
    dialogs::ShowOnlyPicture(*this, shown);
    Timer1->setInterval(ShowMs);
    Timer1->start();
    SetAlphaBlend(230);
}

void TfrmRepeatMode::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // Escape only closes it; any other key is for the screen below.
    Timer1->stop();
    if (key == vk::Escape)
        Close();
    else
        PassKeyOn(key, shift);
}

void TfrmRepeatMode::Timer1Timer()
{
    Timer1->stop();
    dialogs::FadeAndClose(*this, FadePauseMs);
}

void TfrmRepeatMode::hideEvent(QHideEvent* e)
{
    advanced_ = false;
    Form::hideEvent(e);
}
