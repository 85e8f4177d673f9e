#pragma once
#include "video/MpvHandles.h"

#include <QOpenGLWindow>

#include <functional>

// Draws mpv's picture (video, subtitles, on-screen controller) through the
// render API straight into a GL window of its own, which the control embeds:
// no copy of each frame into the widgets' backing store, which costs a
// full-screen blit per frame where GL is done in software. mpv calls back on
// its own threads; the callbacks only post to the UI thread.
namespace video {

class MpvRenderView : public QOpenGLWindow {
    Q_OBJECT
public:
    // player: gives the initialized player handle when GL is ready.
    explicit MpvRenderView(std::function<mpv_handle*()> player);
    ~MpvRenderView() override;

    // Whether a render context could be made (false before the first show).
    bool HasRenderContext() const { return context_ != nullptr; }

Q_SIGNALS:
    // The render context exists: mpv can be given a file.
    void Ready();
    // A new video frame reached the widget's framebuffer.
    void FramePainted();

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void OnRenderUpdate();
    void FreeContext();

    std::function<mpv_handle*()> player_;
    MpvRenderContext context_;
    bool frameWaiting_ = false;
};

} // namespace video
