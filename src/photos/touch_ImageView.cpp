/*
 * A full-screen photo viewer whose settings come from the global ImageViewer and whose list and
 * position live in globals that the form updates. FormActivate lays the window out once per
 * showing, builds the list, drops the look-ahead's photos when the screen size or size mode has
 * changed, and presents the first photo that can be shown. Present takes each photo already
 * decoded from lookAhead_, asks it for the likely next one, and runs a transition to it. Photos
 * that fail are recorded and passed over for the rest of that showing. The slide timer and the
 * keys drive NextPhoto, PreviousPhoto, ToggleSlideShow and CloseViewer.
 */
#include "photos/touch_ImageView.h"

#include "base/Random.h"
#include "dialogs/touch_PlayPauseStop.h"
#include "photos/PhotosLog.h"
#include "photos/SkipNotice.h"
#include "photos/transitions/TransitionView.h"
#include "platform/VirtualKeys.h"
#include "text/ShownText.h"
#include "toolkit/Colors.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

TTouchImageViewerType ImageViewer {};
std::vector<photos::TPhotoEntry> PhotoList;
std::int32_t PhotoIndex = 0;
// Index of the last photo; BuildList sets it to the list size minus one in folder mode.
std::int32_t PhotoLast = 0;
// -1 while slides advance on the timer, 0 when stopped.
std::int32_t SlideShowRunning = 0;
// Cleared by the destructor when it still points at this form.
TfrmTouchImageViewer* frmTouchImageViewer = nullptr;

using photos::TTransitionView;

namespace {

// The random effects: every style but the last two.
constexpr int kRandomStyles = 175;

} // namespace

TfrmTouchImageViewer::TfrmTouchImageViewer(QWidget* parent) : Form(parent)
{
    setWindowTitle(QString::fromUtf8("사진"));
    TransitionView1 = new TTransitionView(this);
    lbEmptyImage = new QLabel(QString::fromUtf8("이미지가 없습니다"), this);
    Timer1 = new QTimer(this);
    // The slide timer is off until a slide show starts it; its interval is
    // one second until one sets it.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmTouchImageViewer::Timer1Timer);
    lbSkipped = new photos::SkipNotice(this);
    // Sets only defaults; FormActivate later replaces the label's font and colours with the
    // settings.
    FormCreate();
}

TfrmTouchImageViewer::~TfrmTouchImageViewer()
{
    if (frmTouchImageViewer == this)
        frmTouchImageViewer = nullptr;
}

void TfrmTouchImageViewer::FormCreate()
{
    setAutoFillBackground(true);
    TransitionView1->SetAlign(photos::alClient);
    TransitionView1->SetBgMode(photos::bmStretched);
    TransitionView1->SetDelay(20);
    TransitionView1->SetStep(8);
    TransitionView1->SetOverDraw(false);
    TransitionView1->SetThreaded(false);
    TransitionView1->SetStyle(0);
    TransitionView1->SetParentColor(true);

    QFont font = lbEmptyImage->font();
    font.setPixelSize(32);
    lbEmptyImage->setFont(font);
    QPalette pal = lbEmptyImage->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    lbEmptyImage->setPalette(pal);
    lbEmptyImage->adjustSize();
    lbEmptyImage->hide();
}

void TfrmTouchImageViewer::hideEvent(QHideEvent* e)
{
    // The next showing lays itself out again; a modal child closing over
    // this one (the play/pause symbol) does not.
    laidOut_ = false;
    lbSkipped->hide();
    Form::hideEvent(e);
}

void TfrmTouchImageViewer::FormActivate()
{
    // Runs once per showing; hideEvent clears the flag, and a modal child closing over this form
    // does not.
    if (laidOut_)
        return;
    laidOut_ = true;

    // The window fills the monitor that holds its top-left corner.
    const QPoint corner(ImageViewer.MonitorLeft + 1, 1);
    QScreen* screen = QGuiApplication::screenAt(corner);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, it falls back to an 800 x 600 area.
    const QRect area = screen ? screen->geometry() : QRect(corner, QSize(800, 600));
    // The native window is created first, so windowHandle() is non-null for setScreen.
    if (!windowHandle())
        create();
    if (screen)
        windowHandle()->setScreen(screen);
    setGeometry(area);
    setWindowState(windowState() | Qt::WindowFullScreen);
    TransitionView1->setGeometry(QRect(QPoint(), area.size()));

    QPalette pal = palette();
    pal.setColor(QPalette::Window, toolkit::FromColorRef(ImageViewer.MenuColor));
    setPalette(pal);
    // Values above 254 become 255.
    SetAlphaBlend(ImageViewer.Alpha <= 254 ? ImageViewer.Alpha : 255);

    QFont font(ImageViewer.FontName);
    font.setPointSize(std::max(1, ImageViewer.FontSize));
    lbEmptyImage->setFont(font);
    QPalette labelPal = lbEmptyImage->palette();
    labelPal.setColor(QPalette::WindowText, toolkit::FromColorRef(ImageViewer.FontColor));
    lbEmptyImage->setPalette(labelPal);
    lbEmptyImage->adjustSize();
    // Centred in the screen area, after adjustSize has set its size for the new font.
    lbEmptyImage->move((area.width() - lbEmptyImage->width()) / 2, (area.height() - lbEmptyImage->height()) / 2);

    if (!isVisible())
        show();

    // Comes before anything is shown, so that PhotoList matches the current settings.
    BuildList();

    TransitionView1->Picture().Clear();
    TransitionView1->BgPicture().Clear();
    // Not even for a moment the last photo of the previous showing.
    TransitionView1->Clear();

    // The box is the whole screen; decoded photos are sized for it.
    const photos::PhotoRequest request { area.size(), ImageViewer.OriginalSizePhoto != 0 };
    if (!(request == request_))
        lookAhead_.Clear();
    request_ = request;

    if (!PhotoList.empty()) {
        // Own size lays the picture out proportionally at its own size; otherwise it is stretched
        // over the screen.
        const bool own = ImageViewer.OriginalSizePhoto != 0;
        TransitionView1->SetCenter(true);
        TransitionView1->SetAutoSize(own);
        TransitionView1->SetProportional(own);
        TransitionView1->SetStretch(!own);
        lbEmptyImage->hide();
        TransitionView1->show();
        // A first photo that cannot be shown must not leave a black screen.
        const bool shown = PresentOrSkip(0, +1);
        // Escape during the first transition has closed the viewer already.
        if (!isVisible() || !shown)
            return;
        // Mode 1 steps only by key, so the timer stays off.
        if (ImageViewer.PhotoRepeatMode == 1) {
            Timer1->stop();
            SlideShowRunning = 0;
        } else {
            // A damaged settings file must not make the slides race.
            Timer1->setInterval(std::clamp(ImageViewer.PhotoInterval, 5, 1800) * 1000);
            Timer1->start();
            SlideShowRunning = -1;
        }
    } else {
        ShowNoPictures();
    }
}

void TfrmTouchImageViewer::ShowNoPictures()
{
    lbEmptyImage->show();
    TransitionView1->hide();
    TransitionView1->Stop();
    Timer1->stop();
    SlideShowRunning = 0;
}

bool TfrmTouchImageViewer::NothingShowable() const
{
    // Each index that failed is recorded once and only when in range, so the count reaching the
    // list size means none can be shown.
    return PhotoList.empty() || unshowable_.size() >= PhotoList.size();
}

void TfrmTouchImageViewer::BuildList()
{
    // Mode 2 lists a folder, and an empty folder leaves PhotoLast at -1. Mode 1 shows a single
    // photo. Other modes keep the list as it is.
    if (ImageViewer.ViewMode == 2) {
        PhotoIndex = 0;
        PhotoLast = 0;
        if (!ImageViewer.ViewPath.endsWith(QLatin1Char('/')))
            ImageViewer.ViewPath += QLatin1Char('/');
        PhotoList = photos::ListFolderPhotos(ImageViewer.ViewPath);
        PhotoLast = static_cast<std::int32_t>(PhotoList.size()) - 1;
    } else if (ImageViewer.ViewMode == 1) {
        PhotoIndex = 0;
        PhotoLast = 0;
        PhotoList = { photos::SinglePhoto(ImageViewer.ViewPath) };
    }
    // A shuffled draw made for the old list must not be used with the new one.
    nextShuffled_.reset();
    unshowable_.clear();
}

void TfrmTouchImageViewer::ChooseEffect()
{
    if (ImageViewer.PhotoSlideEffect != 0) {
        TransitionView1->SetStyle(base::Random(kRandomStyles));
        base::Reseed();
    } else {
        TransitionView1->SetStyle(0);
    }
}

int TfrmTouchImageViewer::DrawShuffled()
{
    // A step already drawn by LookAheadFromHere is used once and cleared, so the photo shown is
    // the one prefetched.
    if (nextShuffled_)
        return *std::exchange(nextShuffled_, std::nullopt);
    // Drawn from PhotoLast, the last index, and the list size.
    const int index = photos::ShuffledIndex(base::Random(PhotoLast), static_cast<int>(PhotoList.size()));
    base::Reseed();
    return index;
}

void TfrmTouchImageViewer::LookAheadFromHere()
{
    if (PhotoList.empty())
        return;
    int next;
    switch (ImageViewer.PhotoRepeatMode) {
    case 1:
    // Modes 1 and 2 both step forward in order, so the next photo in the list is fetched.
    case 2: next = photos::NextInOrder(PhotoIndex, PhotoLast); break;
    case 3:
        // The shuffled step is drawn now instead of at the tick, so that
        // its photo is ready when the tick comes.
        if (!nextShuffled_)
            nextShuffled_ = DrawShuffled();
        next = *nextShuffled_;
        break;
    // Other modes have no predictable next photo, so nothing is fetched ahead.
    default: return;
    }
    // Guards against an out-of-range index, such as from an empty list.
    if (next >= 0 && next < static_cast<int>(PhotoList.size()))
        lookAhead_.Prefetch(PhotoList[static_cast<std::size_t>(next)].FullPath, request_);
}

bool TfrmTouchImageViewer::Present(int index)
{
    if (index < 0 || index >= static_cast<int>(PhotoList.size()))
        return false;
    // Said once per showing; after that it is passed over quietly.
    if (unshowable_.count(index))
        return false;
    const photos::TPhotoEntry& entry = PhotoList[static_cast<std::size_t>(index)];
    // Blocks until the photo is decoded, bounded by the look-ahead's longest wait.
    photos::DecodedPhoto photo = lookAhead_.Take(entry.FullPath, request_);
    // Called whether or not the photo decoded, so the worker starts on the next photo while this
    // one's transition runs.
    LookAheadFromHere();
    if (photo.image.isNull()) {
        qCWarning(lcPhotos) << "cannot show" << entry.FullPath << ":" << photo.error;
        // Marked before the notice, so later steps pass this index over quietly.
        unshowable_.insert(index);
        const QString name = text::ShownText(entry.FileName);
        const QString detail = photo.error.isEmpty() ? name : name + QStringLiteral(" (") + photo.error + QLatin1Char(')');
        lbSkipped->Show(QString::fromUtf8("사진을 보여줄 수 없어 건너뜁니다"), detail, ImageViewer.FontName);
        return false;
    }
    if (photo.partial)
        qCInfo(lcPhotos) << "shown in part:" << entry.FullPath << ":" << photo.error;

    // Numbers this showing, so code after Execute can tell if another Present ran meanwhile.
    const unsigned serial = ++presented_;
    TransitionView1->Picture().Assign(photo.image);
    ChooseEffect();
    TransitionView1->Execute();
    // A key during the transition may have put up a newer photo already
    // (the background is then that one's) or closed the viewer.
    if (serial == presented_ && isVisible()) {
        // In own-size mode no background picture is used; otherwise the same photo also serves as
        // the background.
        if (ImageViewer.OriginalSizePhoto != 0)
            TransitionView1->BgPicture().Clear();
        else
            TransitionView1->BgPicture().Assign(photo.image);
    }
    return true;
}

bool TfrmTouchImageViewer::ShowPhoto(int index)
{
    if (PhotoList.empty())
        return false;
    return Present(index);
}

bool TfrmTouchImageViewer::PresentOrSkip(int index, int direction)
{
    // Bounded by the list size, so a list with nothing showable ends in ShowNoPictures instead of
    // looping.
    for (std::size_t tries = 0; tries < PhotoList.size(); ++tries) {
        // Set on each try, so PhotoIndex ends on the photo actually shown.
        PhotoIndex = index;
        if (Present(index))
            return true;
        index = direction < 0 ? photos::PreviousInOrder(index, PhotoLast) : photos::NextInOrder(index, PhotoLast);
    }
    ShowNoPictures();
    return false;
}

void TfrmTouchImageViewer::NextPhoto()
{
    if (NothingShowable())
        return;
    // Ends a transition still running before the next photo is taken.
    if (TransitionView1->Busy())
        TransitionView1->Stop();
    switch (ImageViewer.PhotoRepeatMode) {
    case 1:
    case 2: PhotoIndex = photos::NextInOrder(PhotoIndex, PhotoLast); break;
    case 3: PhotoIndex = DrawShuffled(); break;
    // Other modes keep the index, so the same photo is presented again.
    default: break;
    }
    PresentOrSkip(PhotoIndex, +1);
}

void TfrmTouchImageViewer::PreviousPhoto()
{
    if (NothingShowable())
        return;
    if (TransitionView1->Busy())
        TransitionView1->Stop();
    switch (ImageViewer.PhotoRepeatMode) {
    case 1:
    case 2: PhotoIndex = photos::PreviousInOrder(PhotoIndex, PhotoLast); break;
    // Shuffle mode draws another random photo even when stepping back.
    case 3: PhotoIndex = DrawShuffled(); break;
    default: break;
    }
    PresentOrSkip(PhotoIndex, -1);
}

void TfrmTouchImageViewer::Timer1Timer() { NextPhoto(); }

void TfrmTouchImageViewer::ShowPlayPause(int state)
{
    // Does nothing when the play/pause form does not exist.
    if (!frmTouchPlayPauseStop)
        return;
    PlayPauseState = state;
    // Only the left position is offset by MonitorLeft; the top is measured from zero.
    PlayPauseLeft = ImageViewer.MonitorLeft + (width() - frmTouchPlayPauseStop->width()) / 2;
    PlayPauseTop = (height() - frmTouchPlayPauseStop->height()) / 2;
    frmTouchPlayPauseStop->hide();
    frmTouchPlayPauseStop->SetAlphaBlend(0);
    frmTouchPlayPauseStop->ShowModal();
}

void TfrmTouchImageViewer::ToggleSlideShow()
{
    if (SlideShowRunning != 0) {
        // Stopped before the symbol shows, so no slide changes under it.
        TransitionView1->Stop();
        Timer1->stop();
        SlideShowRunning = 0;
        ShowPlayPause(2);
    } else {
        // The symbol is shown before the timer starts again.
        ShowPlayPause(1);
        Timer1->start();
        SlideShowRunning = -1;
        // Runs a transition again on the current picture.
        TransitionView1->Execute();
    }
}

void TfrmTouchImageViewer::CloseViewer()
{
    Timer1->stop();
    // A transition under way would keep the modal loop from ending.
    TransitionView1->Stop();
    // Leaves full screen and maximised state before hiding the window.
    setWindowState(windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized));
    hide();
    // The photos are screen-sized bitmaps; music or video that follows has
    // better use for the memory. The next showing starts afresh anyway.
    lookAhead_.Clear();
    TransitionView1->Picture().Clear();
    TransitionView1->BgPicture().Clear();
    TransitionView1->Clear();
    Close();
}

void TfrmTouchImageViewer::FormKeyDown(int& key, Qt::KeyboardModifiers)
{
    // Keys are left unconsumed.
    switch (key) {
    // Escape and the stop key close the viewer; space and play/pause toggle the slide show; left
    // and right, or the track keys, step through the photos.
    case vk::Escape:
    case vk::MediaStop: CloseViewer(); break;
    case vk::Space:
    case vk::MediaPlayPause: ToggleSlideShow(); break;
    case vk::Left:
    case vk::MediaPrevTrack: PreviousPhoto(); break;
    case vk::Right:
    case vk::MediaNextTrack: NextPhoto(); break;
    default: break;
    }
}
