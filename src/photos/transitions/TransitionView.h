#pragma once
#include "photos/transitions/FrameTimer.h"
#include "photos/transitions/Picture.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class QEventLoop;

namespace photos {

enum TBackgroundMode { bmNone, bmTiled, bmStretched, bmCentered };
// How the control follows its parent's client area (AutoSize respects it).
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

using TShowStyle = int; // 0 custom, 1..176 the effect table
using TNotifyEvent = std::function<void(QObject* sender)>;
using TCustomDrawEvent = std::function<void(QObject* sender, QImage& picture, QImage& screen)>;

// Layout of the picture inside the control, as a pure function: the client
// size less the frame on both sides holds the picture scaled as asked.
QRect CalculatePicRect(QSize client, QSize picture, int frameWidth, bool center, bool stretch, bool proportional);

// A control that shows a picture and changes to the next one through an
// animated transition. Frames are composed on 32-bit bitmaps at the picture's
// own size and only scaled when put on screen.
//
// Threads: the control lives on the UI thread, and every method not marked
// otherwise is the UI thread's. A threaded run draws its frames on the frame
// timer's thread, which is also where OnBeforeNewFrame, OnCustomDraw and
// OnAfterNewFrame run then; every other event runs on the UI thread. No
// handler runs with a lock of the control held, so a handler may call back
// into it (start the next transition, stop it) and may take locks of its own
// that the UI thread holds meanwhile: Stop does not wait for a frame being
// drawn on the timer thread, whose picture is then dropped. Only the
// destructor waits for such a frame.
class TCustomTransitionView : public QWidget {
    Q_OBJECT
public:
    explicit TCustomTransitionView(QWidget* parent = nullptr);
    ~TCustomTransitionView() override;

    // Starts a transition to Picture; nothing when Picture is empty or one runs.
    // From another thread (a frame handler) it is handed to the UI thread.
    // Called during Stop (from OnStop), the new run's frames start from the
    // event loop, once Stop has returned.
    virtual void Execute();
    // Ends the running transition where it stands; the frame on display stays.
    // From another thread (a frame handler) it is handed to the UI thread, so
    // Busy() still holds when it returns there.
    virtual void Stop();
    // Forgets the frame on display so that only the background shows.
    virtual void Clear();

    // Any thread.
    int Progress() const { return progress_.load(); }
    // Any thread; a manual run's frame is drawn on the calling thread.
    void SetProgress(int value);
    // Any thread.
    bool Busy() const { return busy_.load(); }
    // Any thread.
    QRect PicRect() const;
    QRect ImageRect() const;
    // A copy of the frame on display (empty before the first transition). Any thread.
    QImage ScreenBitmap() const;

protected:
    // Properties; TTransitionView makes them public.
    TPicture& Picture() { return picture_; }
    TPicture& BgPicture() { return bgPicture_; }
    TBackgroundMode BgMode() const { return bgMode_; }
    void SetBgMode(TBackgroundMode mode);
    bool Center() const { return center_; }
    void SetCenter(bool on);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool on);
    int FrameWidth() const { return frameWidth_; }
    void SetFrameWidth(int width);
    QColor FrameColor() const { return frameColor_; }
    void SetFrameColor(const QColor& color);
    QColor Color() const;
    void SetColor(const QColor& color);
    void SetParentColor(bool follow);
    bool OverDraw() const { return overDraw_; }
    void SetOverDraw(bool on) { overDraw_ = on; }
    bool Threaded() const { return threaded_.load(); }
    void SetThreaded(bool on) { threaded_ = on; }
    bool Manual() const { return manual_.load(); }
    void SetManual(bool on);
    bool Reverse() const { return reverse_.load(); }
    void SetReverse(bool on) { reverse_ = on; }
    bool ExactTiming() const { return exactTiming_.load(); }
    void SetExactTiming(bool on) { exactTiming_ = on; }
    TShowStyle Style() const { return style_.load(); }
    void SetStyle(TShowStyle style);
    QString StyleName() const;
    void SetStyleName(const QString& name);
    int Step() const { return step_.load(); }
    void SetStep(int step);
    int Delay() const { return delay_.load(); }
    void SetDelay(int ms);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    TNotifyEvent OnChange, OnProgress, OnComplete, OnStop, OnMouseEnter, OnMouseLeave;
    TCustomDrawEvent OnStart, OnBeforeNewFrame, OnAfterNewFrame, OnCustomDraw;

    // Overridable steps; each Do* fires the event of the same name. The frame
    // steps (DoBeforeNewFrame, DoCustomDraw, DoAfterNewFrame) run on the
    // thread that draws the frame, on the frame's own bitmaps; a handler that
    // draws on the new picture there keeps that change for the next frames.
    // None runs with the control's lock held.
    virtual void PaintBackground(QPainter& canvas, const QRect& rect);
    virtual void PaintImage(QPainter& canvas);
    virtual void DoChange();
    virtual void DoProgress();
    virtual void DoCustomDraw(QImage& picture, QImage& screen);
    virtual void DoBeforeNewFrame(QImage& picture, QImage& screen);
    virtual void DoAfterNewFrame(QImage& picture, QImage& screen);
    virtual void DoComplete();
    virtual void DoStart(QImage& picture, QImage& old);
    virtual void DoStop();

    void paintEvent(QPaintEvent* event) override;
    // The frame on screen and where it goes, read under the lock (UI thread).
    struct ShownFrame {
        QImage screen;
        QRect picRect;
        QRect imageRect;
    };
    ShownFrame Shown() const;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Prepare(unsigned gen);
    QImage RenderBackground(const QRect& picRect, const QRect& imageRect);
    void RefreshBackground();
    bool UpdateDisplay(unsigned gen, int progress);
    bool ShowProgress(int value, unsigned gen);
    void Animate(unsigned gen);
    bool NextStep(unsigned gen, std::int64_t& lastTime);
    void Finish();
    void StartFrameTimer(unsigned gen);
    void StopFrameTimer();
    void PictureChanged();
    void BgPictureChanged();
    void ApplyAutoSize();
    void ApplyAlign();
    void LayoutChanged();

    // UI thread only: the properties without std::atomic and the run's
    // bookkeeping below them.
    TPicture picture_, bgPicture_;
    TBackgroundMode bgMode_ = bmTiled;
    bool center_ = false, stretch_ = false, proportional_ = false;
    int frameWidth_ = 0;
    QColor frameColor_;
    QColor color_;
    bool parentColor_ = true;
    bool overDraw_ = true, autoSize_ = false;
    TAlign align_ = alNone;
    bool oldIsBackground_ = false;
    bool destroying_ = false;
    int timerResolution_ = 0;
    QPointer<QEventLoop> frameWait_;
    QPointer<QWidget> alignedTo_;

    // Read by the frame thread too.
    std::atomic<bool> threaded_{true}, manual_{false}, reverse_{false}, exactTiming_{false};
    std::atomic<int> style_{51}, step_{4}, delay_{40};
    std::atomic<bool> busy_{false}, stopping_{false};
    // During a run written under mutex_ only (so that a stale frame cannot
    // change it after a Stop), read anywhere.
    std::atomic<int> progress_{0};
    // Counts runs and their ends: frames and posts of an older value are dropped.
    std::atomic<unsigned> generation_{0};

    // Protects the fields below; held only to read or swap them, never while
    // drawing a frame or calling a handler (nor anything virtual).
    mutable std::mutex mutex_;
    // Frame on display, the image the transition starts from, the new
    // picture. Frames are drawn on copies (shared until written) and then
    // swapped in, so a reader's copy never changes under it.
    QImage screen_, old_, pictureBitmap_;
    QRect picRect_, imageRect_;
    // The bitmap of an earlier frame, for the next frame to reuse.
    QImage spare_;
    // Frames handed out and the newest shown: an older frame that finishes
    // late (drawn while another thread drew a newer one) is not shown.
    std::uint64_t frameSerial_ = 0, shownSerial_ = 0;

    // Last: destroyed first, so no frame thread outlives the fields above.
    FrameTimer frameTimer_;
};

// The picture-show control with its properties published.
class TTransitionView : public TCustomTransitionView {
    Q_OBJECT
public:
    explicit TTransitionView(QWidget* parent = nullptr) : TCustomTransitionView(parent) {}

    using TCustomTransitionView::Picture;
    using TCustomTransitionView::BgPicture;
    using TCustomTransitionView::BgMode;
    using TCustomTransitionView::SetBgMode;
    using TCustomTransitionView::Center;
    using TCustomTransitionView::SetCenter;
    using TCustomTransitionView::Stretch;
    using TCustomTransitionView::SetStretch;
    using TCustomTransitionView::Proportional;
    using TCustomTransitionView::SetProportional;
    using TCustomTransitionView::FrameWidth;
    using TCustomTransitionView::SetFrameWidth;
    using TCustomTransitionView::FrameColor;
    using TCustomTransitionView::SetFrameColor;
    using TCustomTransitionView::Color;
    using TCustomTransitionView::SetColor;
    using TCustomTransitionView::SetParentColor;
    using TCustomTransitionView::OverDraw;
    using TCustomTransitionView::SetOverDraw;
    using TCustomTransitionView::Threaded;
    using TCustomTransitionView::SetThreaded;
    using TCustomTransitionView::Manual;
    using TCustomTransitionView::SetManual;
    using TCustomTransitionView::Reverse;
    using TCustomTransitionView::SetReverse;
    using TCustomTransitionView::ExactTiming;
    using TCustomTransitionView::SetExactTiming;
    using TCustomTransitionView::Style;
    using TCustomTransitionView::SetStyle;
    using TCustomTransitionView::StyleName;
    using TCustomTransitionView::SetStyleName;
    using TCustomTransitionView::Step;
    using TCustomTransitionView::SetStep;
    using TCustomTransitionView::Delay;
    using TCustomTransitionView::SetDelay;
    using TCustomTransitionView::AutoSize;
    using TCustomTransitionView::SetAutoSize;
    using TCustomTransitionView::Align;
    using TCustomTransitionView::SetAlign;
    using TCustomTransitionView::OnChange;
    using TCustomTransitionView::OnProgress;
    using TCustomTransitionView::OnComplete;
    using TCustomTransitionView::OnStop;
    using TCustomTransitionView::OnMouseEnter;
    using TCustomTransitionView::OnMouseLeave;
    using TCustomTransitionView::OnStart;
    using TCustomTransitionView::OnBeforeNewFrame;
    using TCustomTransitionView::OnAfterNewFrame;
    using TCustomTransitionView::OnCustomDraw;
};

} // namespace photos
