/*
 * Plays a transition from an old image to a new picture, drawing each frame with a catalogue
 * effect or with the OnCustomDraw handler. Execute runs Prepare, which builds the old image (the
 * frame on display, or the rendered background) and the picture bitmap. Animate then steps
 * progress either in a nested event loop on the UI thread or on the frame timer's worker. Every
 * frame goes through UpdateDisplay, which draws into a spare image outside the lock and swaps it
 * into screen_ under mutex_. generation_ names the current run; Finish and failures increment it,
 * so queued posts, ticks and late frames of older runs do nothing.
 */
#include "photos/transitions/TransitionView.h"

#include "base/UiThread.h"
#include "photos/transitions/Blit.h"
#include "photos/transitions/MulDiv.h"
#include "photos/transitions/TransitionEffects.h"

#include <QEnterEvent>
#include <QEventLoop>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>

namespace photos {
namespace {

std::int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Every working bitmap is Format_RGB32, the 32-bit layout that the effects receive.
QImage NewBitmap(int w, int h) { return QImage(std::max(w, 0), std::max(h, 0), QImage::Format_RGB32); }

void CopyBitmap(QImage& dst, const QImage& src)
{
    // dst's buffer is reused when its size and format match, which avoids an allocation per frame.
    // Otherwise dst takes a deep copy, so it never shares src's data.
    if (dst.size() != src.size() || dst.format() != src.format()) {
        dst = src.copy();
        return;
    }
    if (src.sizeInBytes() > 0)
        std::memcpy(dst.bits(), src.constBits(), static_cast<std::size_t>(src.sizeInBytes()));
}

// The period limits of our frame timer, in milliseconds.
constexpr int kShortestPeriod = 1;
constexpr int kLongestPeriod = 1000000;

} // namespace

QRect CalculatePicRect(QSize client, QSize picture, int frameWidth, bool center, bool stretch, bool proportional)
{
    // cw and ch are the area inside the frame. Proportional scaling fits the picture along the
    // tighter axis. For example, 400x200 in a 200x200 area gives w 200 and h = MulDiv(200, 200,
    // 400) = 100.
    const int cw = client.width() - 2 * frameWidth, ch = client.height() - 2 * frameWidth;
    int w = picture.width(), h = picture.height();
    if (proportional && w > 0 && h > 0 && (stretch || cw < w || ch < h)) {
        if (static_cast<double>(ch) / h > static_cast<double>(cw) / w) {
            h = MulDiv(h, cw, w);
            w = cw;
        } else {
            w = MulDiv(w, ch, h);
            h = ch;
        }
    } else if (stretch) {
        w = cw;
        h = ch;
    }
    QRect r(0, 0, w, h);
    // Integer division puts the odd spare pixel on the right and bottom.
    if (center)
        r.translate(frameWidth + (cw - w) / 2, frameWidth + (ch - h) / 2);
    else
        r.translate(frameWidth, frameWidth);
    return r;
}

TCustomTransitionView::TCustomTransitionView(QWidget* parent)
    : QWidget(parent), frameColor_(180, 180, 180)
{
    // Opaque: the control paints every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(100, 100);
    picture_.OnChange = [this] { PictureChanged(); };
    bgPicture_.OnChange = [this] { BgPictureChanged(); };
}

TCustomTransitionView::~TCustomTransitionView()
{
    // destroying_ makes Finish skip the OnComplete and OnStop handlers during teardown.
    destroying_ = true;
    Stop();
    // A frame still being drawn on the timer thread uses this object.
    frameTimer_.Wait();
    picture_.OnChange = nullptr;
    bgPicture_.OnChange = nullptr;
}

QRect TCustomTransitionView::PicRect() const
{
    std::lock_guard guard(mutex_);
    return picRect_;
}

QRect TCustomTransitionView::ImageRect() const
{
    std::lock_guard guard(mutex_);
    return imageRect_;
}

QImage TCustomTransitionView::ScreenBitmap() const
{
    // Frames are swapped in, never drawn in place: the shared copy stays as it is.
    std::lock_guard guard(mutex_);
    return screen_;
}

// ---- properties -----------------------------------------------------------

void TCustomTransitionView::SetBgMode(TBackgroundMode mode)
{
    if (bgMode_ == mode)
        return;
    bgMode_ = mode;
    // Only a loaded background depends on the mode. RefreshBackground then rebuilds the old image
    // when the run starts from the background.
    if (!bgPicture_.IsEmpty())
        RefreshBackground();
    update();
}

void TCustomTransitionView::SetCenter(bool on)
{
    if (center_ != on) {
        center_ = on;
        LayoutChanged();
    }
}

void TCustomTransitionView::SetStretch(bool on)
{
    if (stretch_ != on) {
        stretch_ = on;
        LayoutChanged();
    }
}

void TCustomTransitionView::SetProportional(bool on)
{
    if (proportional_ != on) {
        proportional_ = on;
        LayoutChanged();
    }
}

void TCustomTransitionView::SetFrameWidth(int width)
{
    width = std::max(0, width);
    if (frameWidth_ != width) {
        frameWidth_ = width;
        ApplyAutoSize();
        LayoutChanged();
    }
}

void TCustomTransitionView::SetFrameColor(const QColor& color)
{
    if (frameColor_ != color) {
        frameColor_ = color;
        if (frameWidth_ > 0)
            update();
    }
}

QColor TCustomTransitionView::Color() const
{
    return parentColor_ ? palette().color(QPalette::Window) : color_;
}

void TCustomTransitionView::SetColor(const QColor& color)
{
    color_ = color;
    parentColor_ = false;
    update();
}

void TCustomTransitionView::SetParentColor(bool follow)
{
    parentColor_ = follow;
    update();
}

void TCustomTransitionView::SetManual(bool on)
{
    if (manual_.load() == on)
        return;
    manual_ = on;
    // A mode switch cancels any timer. An idle view resets progress to its start, and a running
    // view that leaves manual mode resumes animating from its current progress.
    StopFrameTimer();
    if (!busy_.load())
        progress_ = reverse_.load() ? 100 : 0;
    else if (!on)
        Animate(generation_.load());
}

void TCustomTransitionView::SetStyle(TShowStyle style)
{
    if (style < 0 || style > kEffectCount || style == style_.load())
        return;
    style_ = style;
    // In a manual run, the current frame is redrawn at once with the new style.
    if (busy_.load() && manual_.load() && UpdateDisplay(generation_.load(), progress_.load()))
        repaint(PicRect());
}

QString TCustomTransitionView::StyleName() const { return StyleNameOf(style_.load()); }

void TCustomTransitionView::SetStyleName(const QString& name)
{
    const int style = StyleByName(name);
    if (style >= 0)
        SetStyle(style);
}

void TCustomTransitionView::SetStep(int step)
{
    // 100 would finish in one frame; the largest step kept is 99.
    step_ = step == 0 ? 1 : step > 100 ? 99 : std::clamp(step, 1, 65535);
}

void TCustomTransitionView::SetDelay(int ms) { delay_ = std::clamp(ms, 0, 65535); }

void TCustomTransitionView::SetAutoSize(bool on)
{
    if (autoSize_ != on) {
        autoSize_ = on;
        ApplyAutoSize();
    }
}

void TCustomTransitionView::SetAlign(TAlign align)
{
    align_ = align;
    if (alignedTo_)
        alignedTo_->removeEventFilter(this);
    // An event filter on the parent re-applies the geometry whenever the parent is resized. The
    // filter on the previous parent is removed first.
    alignedTo_ = align == alNone ? nullptr : parentWidget();
    if (alignedTo_)
        alignedTo_->installEventFilter(this);
    ApplyAlign();
    ApplyAutoSize();
}

void TCustomTransitionView::ApplyAlign()
{
    QWidget* p = alignedTo_;
    if (!p)
        return;
    const QRect area = p->rect();
    switch (align_) {
    case alNone: break;
    case alTop: setGeometry(0, 0, area.width(), height()); break;
    case alBottom: setGeometry(0, area.height() - height(), area.width(), height()); break;
    case alLeft: setGeometry(0, 0, width(), area.height()); break;
    case alRight: setGeometry(area.width() - width(), 0, width(), area.height()); break;
    case alClient: setGeometry(area); break;
    }
}

void TCustomTransitionView::ApplyAutoSize()
{
    // The size fits the picture plus the frame on both sides, except along an axis that the
    // alignment fixes. alClient fixes both axes.
    if (!autoSize_ || picture_.IsEmpty() || align_ == alClient)
        return;
    int w = width(), h = height();
    if (align_ != alTop && align_ != alBottom)
        w = picture_.Width() + 2 * frameWidth_;
    if (align_ != alLeft && align_ != alRight)
        h = picture_.Height() + 2 * frameWidth_;
    resize(w, h);
    ApplyAlign();
}

bool TCustomTransitionView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == alignedTo_ && event->type() == QEvent::Resize)
        ApplyAlign();
    return QWidget::eventFilter(watched, event);
}

void TCustomTransitionView::PictureChanged()
{
    ApplyAutoSize();
    DoChange();
}

void TCustomTransitionView::BgPictureChanged()
{
    if (bgMode_ == bmNone)
        return;
    RefreshBackground();
    update();
}

void TCustomTransitionView::LayoutChanged()
{
    bool shown;
    {
        std::lock_guard guard(mutex_);
        // picRect_ changes under the lock because ShowProgress reads it from any thread.
        picRect_ = CalculatePicRect(size(), imageRect_.size(), frameWidth_, center_, stretch_, proportional_);
        shown = !screen_.isNull();
    }
    RefreshBackground();
    if (shown)
        update();
}

void TCustomTransitionView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutChanged();
}

void TCustomTransitionView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TCustomTransitionView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

// ---- events ---------------------------------------------------------------

void TCustomTransitionView::DoChange()
{
    if (OnChange)
        OnChange(this);
}
void TCustomTransitionView::DoProgress()
{
    if (OnProgress)
        OnProgress(this);
}
void TCustomTransitionView::DoCustomDraw(QImage& picture, QImage& screen)
{
    if (OnCustomDraw)
        OnCustomDraw(this, picture, screen);
}
void TCustomTransitionView::DoBeforeNewFrame(QImage& picture, QImage& screen)
{
    if (OnBeforeNewFrame)
        OnBeforeNewFrame(this, picture, screen);
}
void TCustomTransitionView::DoAfterNewFrame(QImage& picture, QImage& screen)
{
    if (OnAfterNewFrame)
        OnAfterNewFrame(this, picture, screen);
}
void TCustomTransitionView::DoComplete()
{
    if (OnComplete)
        OnComplete(this);
}
void TCustomTransitionView::DoStart(QImage& picture, QImage& old)
{
    if (OnStart)
        OnStart(this, picture, old);
}
void TCustomTransitionView::DoStop()
{
    if (OnStop)
        OnStop(this);
}

// ---- running a transition -------------------------------------------------

void TCustomTransitionView::Execute()
{
    // Off the UI thread, Execute only posts itself. The busy_ check there is a hint; the posted
    // call checks again.
    if (!base::IsUiThread()) {
        if (!busy_.load())
            base::PostToUiThread([this] { Execute(); }, this);
        return;
    }
    if (picture_.IsEmpty() || busy_.load())
        return;
    // busy_ is set before Prepare, so a second Execute from a handler returns at once.
    busy_ = true;
    unsigned gen;
    {
        std::lock_guard guard(mutex_);
        gen = ++generation_;
    }
    try {
        Prepare(gen);
        // A manual run stops after Prepare, and its frames come only from SetProgress.
        if (manual_.load())
            return;
        if (stopping_.load()) {
            // Started by an OnStop handler: the Stop under way returns first.
            base::PostToUiThread(
                [this, gen] {
                    if (gen == generation_.load() && busy_.load() && !manual_.load())
                        Animate(gen);
                },
                this);
            return;
        }
        Animate(gen);
    } catch (...) {
        StopFrameTimer();
        {
            std::lock_guard guard(mutex_);
            ++generation_;
            old_ = QImage();
            pictureBitmap_ = QImage();
        }
        busy_ = false;
        throw;
    }
}

// The background under PicRect, scaled to the picture's own size. UI thread,
// no lock held (PaintBackground is virtual).
QImage TCustomTransitionView::RenderBackground(const QRect& picRect, const QRect& imageRect)
{
    // old has the picture's size, and under has PicRect's on-screen size, with the background
    // painted in widget coordinates. A null or empty under, as for a zero-sized PicRect, falls
    // back to a fill with Color().
    QImage old = NewBitmap(imageRect.width(), imageRect.height());
    QImage under = NewBitmap(picRect.width(), picRect.height());
    if (!under.isNull()) {
        QPainter p(&under);
        p.translate(-picRect.topLeft());
        PaintBackground(p, rect());
    }
    if (under.isNull() || under.width() == 0 || under.height() == 0)
        old.fill(Color());
    else
        blit::Stretch(old, imageRect, under, under.rect());
    return old;
}

// After a change of layout or background: a run that starts from the
// background starts from the new one. UI thread.
void TCustomTransitionView::RefreshBackground()
{
    if (!oldIsBackground_)
        return;
    QRect picRect, imageRect;
    {
        std::lock_guard guard(mutex_);
        if (old_.isNull())
            return;
        picRect = picRect_;
        imageRect = imageRect_;
    }
    QImage old = RenderBackground(picRect, imageRect);
    {
        std::lock_guard guard(mutex_);
        // The lock was dropped while painting, so the result is kept only if the run still holds
        // an old image of the same size.
        if (old_.isNull() || imageRect_ != imageRect)
            return;
        old_ = std::move(old);
    }
    // A manual run redraws its current frame from the new background; an automatic run picks it up
    // on its next frame.
    if (busy_.load() && manual_.load() && !stopping_.load())
        UpdateDisplay(generation_.load(), progress_.load());
}

// UI thread, with busy_ set and no frame of this run drawn yet.
void TCustomTransitionView::Prepare(unsigned gen)
{
    const int W = picture_.Width(), H = picture_.Height();
    QImage picture = NewBitmap(W, H);
    // The fill with Color() first makes transparent parts of the picture show the view's colour.
    picture.fill(Color());
    {
        QPainter p(&picture);
        p.drawImage(0, 0, picture_.Graphic());
    }
    QImage old;
    QRect picRect;
    const QRect imageRect(0, 0, W, H);
    {
        std::lock_guard guard(mutex_);
        // OverDraw starts from the frame on display only when one exists at the picture's size.
        // Otherwise the background is rendered outside the lock.
        oldIsBackground_ = !overDraw_ || screen_.isNull() || screen_.size() != QSize(W, H);
        if (!oldIsBackground_)
            old = screen_; // shared: frames never draw on the one on display
        imageRect_ = imageRect;
        picRect_ = picRect = CalculatePicRect(size(), imageRect.size(), frameWidth_, center_, stretch_, proportional_);
    }
    if (oldIsBackground_)
        old = RenderBackground(picRect, imageRect);
    {
        std::lock_guard guard(mutex_);
        old_ = old;
        pictureBitmap_ = picture;
        // screen_ shows the old image until the first frame is drawn, whichever the direction.
        screen_ = old;
        progress_ = reverse_.load() ? 100 : 0;
    }
    repaint();
    // The handler gets shared copies; what it draws on them is the run's.
    const qint64 pictureKey = picture.cacheKey(), oldKey = old.cacheKey();
    DoStart(picture, old);
    // cacheKey changes only when the handler detached or replaced an image, so untouched copies
    // cost nothing. Edits are kept only if no newer run began inside the handler.
    if (picture.cacheKey() != pictureKey || old.cacheKey() != oldKey) {
        std::lock_guard guard(mutex_);
        if (gen == generation_.load()) {
            pictureBitmap_ = picture;
            old_ = old;
        }
    }
}

// Draws the frame for Progress on the calling thread and shows it, unless the
// run gen is over or a newer frame was shown meanwhile. Returns whether it was
// shown. Any thread; the handlers run here, with no lock held.
bool TCustomTransitionView::UpdateDisplay(unsigned gen, int progress)
{
    QImage picture, old, frame;
    QRect imageRect;
    std::uint64_t serial;
    {
        std::lock_guard guard(mutex_);
        // A finished run (Finish clears old_) or a newer generation makes this call do nothing.
        if (gen != generation_.load() || old_.isNull() || pictureBitmap_.isNull())
            return false;
        picture = pictureBitmap_;
        old = old_;
        imageRect = imageRect_;
        // The spare image from the last swap becomes the frame buffer. The serial orders frames
        // that are drawn concurrently.
        frame = std::move(spare_);
        serial = ++frameSerial_;
    }
    const qint64 pictureKey = picture.cacheKey();
    CopyBitmap(frame, old);
    DoBeforeNewFrame(picture, frame);
    // Progress 100 shows the picture and 0 the old image unchanged. In between, a table effect or
    // OnCustomDraw draws on the frame.
    if (progress >= 100) {
        CopyBitmap(frame, picture);
    } else if (progress != 0) {
        const int style = style_.load();
        if (style != 0) {
            const int W = imageRect.width(), H = imageRect.height();
            int X = 0, Y = 0;
            ProgressExtents(W, H, progress, X, Y);
            if (const TTransitionEffect* effect = TransitionEffect(style))
                effect->proc(TEffectArgs{frame, picture, W, H, X, Y, progress});
        } else {
            DoCustomDraw(picture, frame);
        }
    }
    DoAfterNewFrame(picture, frame);

    std::lock_guard guard(mutex_);
    // A frame from an older run, or one overtaken by a later serial already shown, is dropped. Its
    // buffer becomes the spare if none is held.
    if (gen != generation_.load() || serial < shownSerial_) {
        if (spare_.isNull())
            spare_ = std::move(frame);
        return false;
    }
    shownSerial_ = serial;
    // The previous screen becomes the spare, so two buffers alternate. A copy still shared, for
    // example through ScreenBitmap, detaches when CopyBitmap writes to it.
    spare_ = std::move(screen_);
    screen_ = std::move(frame);
    // A picture edited by a frame handler replaces the run's bitmap for later frames.
    if (picture.cacheKey() != pictureKey)
        pictureBitmap_ = std::move(picture);
    return true;
}

void TCustomTransitionView::SetProgress(int value)
{
    value = std::clamp(value, 0, 100);
    if (!busy_.load() || value == progress_.load())
        return;
    ShowProgress(value, generation_.load());
}

// Moves run gen to Value: draws the frame, has it painted and fires
// OnProgress (on the UI thread for a threaded run). False when the run is
// over. Any thread.
bool TCustomTransitionView::ShowProgress(int value, unsigned gen)
{
    {
        std::lock_guard guard(mutex_);
        if (gen != generation_.load())
            return false;
        progress_ = value;
    }
    UpdateDisplay(gen, value);
    const QRect target = PicRect();
    const bool onUiThread = base::IsUiThread();
    // On the UI thread, the frame is painted synchronously. From the timer thread the paint is
    // posted, and for an automatic threaded run OnProgress fires from that post, so its handler
    // runs on the UI thread.
    const bool progressOnUi = threaded_.load() && !manual_.load() && !onUiThread;
    if (onUiThread) {
        // The finished frame goes straight to the window; no second paint.
        if (isVisible())
            repaint(target);
    } else {
        base::PostToUiThread(
            [this, gen, target, progressOnUi] {
                if (gen != generation_.load())
                    return;
                update(target);
                if (progressOnUi)
                    DoProgress();
            },
            this);
    }
    if (!progressOnUi)
        DoProgress();
    return true;
}

// One frame step of run gen; false when the run reached its end or is over.
// On the UI thread for an in-call run, on the timer thread for a threaded one.
bool TCustomTransitionView::NextStep(unsigned gen, std::int64_t& lastTime)
{
    const std::int64_t now = NowMs();
    int delta = step_.load();
    if (exactTiming_.load())
        delta = MulDiv(delta, static_cast<int>(now - lastTime), std::max(1, delay_.load()));
    lastTime = now;
    const int p = progress_.load();
    const bool reverse = reverse_.load();
    // Progress stops at 0 or 100, so 97 + 5 gives 100. A delta of 0 draws nothing.
    const int next = reverse ? (p > delta ? p - delta : 0) : (p < 100 - delta ? p + delta : 100);
    if (next != p && !ShowProgress(next, gen))
        return false;
    return reverse ? next != 0 : next != 100;
}

// UI thread.
void TCustomTransitionView::Animate(unsigned gen)
{
    if (threaded_.load()) {
        StartFrameTimer(gen);
        return;
    }
    std::int64_t lastTime = NowMs();
    for (;;) {
        const std::int64_t frameStart = NowMs();
        const bool more = NextStep(gen, lastTime);
        // The loop ends when the run reached its end, switched to manual, is stopping, or was
        // replaced.
        if (!more || manual_.load() || stopping_.load() || !busy_.load() || gen != generation_.load())
            break;
        // Wait for the next frame while the window keeps handling messages;
        // Stop or a new Execute from a handler ends the wait early. Frames
        // start Delay apart: the time spent drawing one is part of the wait.
        QEventLoop wait;
        frameWait_ = &wait;
        // Delay 40 and a frame that took 15 ms wait 25 ms. A frame slower than Delay waits 0.
        const int left = std::max<int>(0, delay_.load() - static_cast<int>(NowMs() - frameStart));
        QTimer::singleShot(left, Qt::PreciseTimer, &wait, &QEventLoop::quit);
        wait.exec();
        frameWait_ = nullptr;
        if (manual_.load() || stopping_.load() || !busy_.load() || gen != generation_.load())
            break;
    }
    // Only a current run that is stopping or automatic finishes here. A switch to manual leaves
    // the run going.
    if (gen == generation_.load() && busy_.load() && (stopping_.load() || !manual_.load()))
        Finish();
}

// UI thread.
void TCustomTransitionView::StartFrameTimer(unsigned gen)
{
    if (frameTimer_.Running())
        return;
    // Delay is clamped to the timer's period range and written back; timerResolution_ is a tenth
    // of it, at least 1.
    int delay = std::min(delay_.load(), kLongestPeriod);
    timerResolution_ = std::max(delay / 10, kShortestPeriod);
    delay = std::max(delay, kShortestPeriod);
    delay_ = delay;
    // lastTime lives in the mutable lambda and is carried between ticks on the worker. At the end,
    // the tick stops the timer and posts Finish; the generation check drops that post if the run
    // was stopped or replaced meanwhile.
    frameTimer_.Start(delay, [this, gen, lastTime = NowMs()]() mutable {
        if (NextStep(gen, lastTime))
            return true;
        base::PostToUiThread(
            [this, gen] {
                if (gen == generation_.load() && busy_.load()) {
                    StopFrameTimer();
                    Finish();
                }
            },
            this);
        return false;
    });
}

// UI thread. Does not wait for a frame being drawn: its handler may wait for
// what the caller holds. That frame is dropped, as the run is over or the
// frames come from elsewhere now (a manual run).
void TCustomTransitionView::StopFrameTimer() { frameTimer_.Cancel(); }

// UI thread.
void TCustomTransitionView::Finish()
{
    // busy_ is cleared before the handlers run, so they may call Execute. The generation bump
    // voids this run's late frames and posts.
    busy_ = false;
    {
        std::lock_guard guard(mutex_);
        ++generation_;
        pictureBitmap_ = QImage();
        old_ = QImage();
    }
    if (destroying_)
        return;
    // OnComplete fires only for a run that reached its end; a stopped run gets only OnStop.
    if (!stopping_.load())
        DoComplete();
    DoStop();
}

void TCustomTransitionView::Stop()
{
    // The post targets the run that is current now, and does nothing if that run has ended by the
    // time it runs.
    if (!base::IsUiThread()) {
        if (busy_.load()) {
            const unsigned gen = generation_.load();
            base::PostToUiThread(
                [this, gen] {
                    if (gen == generation_.load())
                        Stop();
                },
                this);
        }
        return;
    }
    if (!busy_.load() || stopping_.load())
        return;
    // stopping_ blocks re-entry from handlers, and Reset clears it even if a handler throws.
    // Quitting the frame wait returns Animate's nested loop, which then finds the generation
    // changed and does not finish again.
    stopping_ = true;
    struct Reset {
        std::atomic<bool>& flag;
        ~Reset() { flag = false; }
    } reset{stopping_};
    StopFrameTimer();
    if (frameWait_)
        frameWait_->quit();
    Finish();
}

void TCustomTransitionView::Clear()
{
    {
        std::lock_guard guard(mutex_);
        // Clear is refused while a run is going.
        if (busy_.load() || screen_.isNull())
            return;
        screen_ = QImage();
        picRect_ = QRect();
        imageRect_ = QRect();
    }
    update();
}

// ---- painting -------------------------------------------------------------

void TCustomTransitionView::PaintBackground(QPainter& canvas, const QRect& r)
{
    // With no clipping, the whole of r counts as visible; a clip that misses r paints nothing.
    const QRect visible = canvas.hasClipping() ? canvas.clipBoundingRect().toAlignedRect() : r;
    if (!r.intersects(visible) && canvas.hasClipping())
        return;
    const QImage& bg = bgPicture_.Graphic();
    const TBackgroundMode mode = bgPicture_.IsEmpty() ? bmNone : bgMode_;
    switch (mode) {
    case bmTiled: {
        canvas.save();
        canvas.setClipRect(r, Qt::IntersectClip);
        const QRect area = canvas.clipBoundingRect().toAlignedRect().intersected(r);
        const int tw = bg.width(), th = bg.height();
        // Step whole tiles back from R's corner to the first visible one.
        const int x0 = r.left() + (area.left() - r.left()) / tw * tw;
        const int y0 = r.top() + (area.top() - r.top()) / th * th;
        for (int y = y0; y <= area.bottom(); y += th)
            for (int x = x0; x <= area.right(); x += tw)
                canvas.drawImage(x, y, bg);
        canvas.restore();
        break;
    }
    case bmStretched:
        canvas.drawImage(r, bg);
        break;
    case bmCentered: {
        const QRect placed(r.left() + (r.width() - bg.width()) / 2, r.top() + (r.height() - bg.height()) / 2,
                           bg.width(), bg.height());
        canvas.save();
        canvas.setClipRect(r, Qt::IntersectClip);
        canvas.drawImage(placed.topLeft(), bg);
        // The colour fill is clipped to r minus the placed image, so it never paints over the
        // picture.
        canvas.setClipRegion(QRegion(r).subtracted(QRegion(placed)), Qt::IntersectClip);
        canvas.fillRect(r, Color());
        canvas.restore();
        break;
    }
    case bmNone:
        canvas.fillRect(r, Color());
        break;
    }
}

TCustomTransitionView::ShownFrame TCustomTransitionView::Shown() const
{
    std::lock_guard guard(mutex_);
    return {screen_, picRect_, imageRect_};
}

void TCustomTransitionView::PaintImage(QPainter& canvas)
{
    // The current frame is drawn scaled into PicRect, then the frame ring, then the background
    // outside the framed rectangle. Before any frame exists, only the background is painted.
    const auto [screen, picRect, imageRect] = Shown();
    if (screen.isNull()) {
        PaintBackground(canvas, rect());
        return;
    }
    if (picRect.intersects(rect()))
        canvas.drawImage(picRect, screen, imageRect);
    const QRect framed = picRect.adjusted(-frameWidth_, -frameWidth_, frameWidth_, frameWidth_);
    if (frameWidth_ > 0) {
        const QRegion ring = QRegion(framed).subtracted(QRegion(picRect));
        for (const QRect& band : ring)
            canvas.fillRect(band, frameColor_);
    }
    canvas.save();
    canvas.setClipRegion(QRegion(rect()).subtracted(QRegion(framed)));
    PaintBackground(canvas, rect());
    canvas.restore();
}

void TCustomTransitionView::paintEvent(QPaintEvent* event)
{
    const auto [screen, picRect, imageRect] = Shown();
    QPainter p(this);
    // When the dirty rect lies inside PicRect, as it does for frame updates, only the frame is
    // drawn.
    if (!screen.isNull() && picRect.contains(event->rect()))
        p.drawImage(picRect, screen, imageRect);
    else
        PaintImage(p);
}

} // namespace photos
