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
#include <vector>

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
class TCustomTransitionView : public QWidget {
    Q_OBJECT
public:
    explicit TCustomTransitionView(QWidget* parent = nullptr);
    ~TCustomTransitionView() override;

    // Starts a transition to Picture; nothing when Picture is empty or one runs.
    virtual void Execute();
    // Ends the running transition where it stands; the frame on display stays.
    virtual void Stop();
    // Forgets the frame on display so that only the background shows.
    virtual void Clear();

    int Progress() const { return progress_.load(); }
    void SetProgress(int value);
    bool Busy() const { return busy_.load(); }
    QRect PicRect() const;
    QRect ImageRect() const;
    // A copy of the frame on display (empty before the first transition).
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
    bool Threaded() const { return threaded_; }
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

    // Overridable steps; each Do* fires the event of the same name.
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
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Prepare();
    void CalculatePictureRect();
    void RenderBackground();
    void UpdateDisplay();
    void Animate();
    bool NextStep();
    void Finish();
    void StartFrameTimer();
    void StopFrameTimer();
    void PictureChanged();
    void BgPictureChanged();
    void ApplyAutoSize();
    void ApplyAlign();
    void LayoutChanged();
    void PostToUi(std::function<void()> call);
    Q_INVOKABLE void RunPosted();

    TPicture picture_, bgPicture_;
    TBackgroundMode bgMode_ = bmTiled;
    bool center_ = false, stretch_ = false, proportional_ = false;
    int frameWidth_ = 0;
    QColor frameColor_;
    QColor color_;
    bool parentColor_ = true;
    bool overDraw_ = true, threaded_ = true, autoSize_ = false;
    TAlign align_ = alNone;
    std::atomic<bool> manual_{false}, reverse_{false}, exactTiming_{false};
    std::atomic<int> style_{51}, step_{4}, delay_{40};

    std::atomic<int> progress_{0};
    std::atomic<bool> busy_{false}, stopping_{false};
    bool oldIsBackground_ = false;
    bool destroying_ = false;
    std::atomic<unsigned> generation_{0}; // counts transitions; stale posts are dropped

    // Frame on display, the image the transition starts from, the new picture.
    QImage screen_, old_, pictureBitmap_;
    QRect picRect_, imageRect_;
    std::int64_t lastTime_ = 0;
    int timerResolution_ = 0;
    FrameTimer frameTimer_;
    QPointer<QEventLoop> frameWait_;
    QPointer<QWidget> alignedTo_;
    mutable std::recursive_mutex lock_; // bitmaps, PicRect and painting
    std::mutex postedLock_;              // calls handed from the timer thread
    std::vector<std::function<void()>> posted_;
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
