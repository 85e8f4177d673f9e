#pragma once
#include "video/MpvHandles.h"

#include <QOpenGLWidget>

#include <functional>

// Draws mpv's picture (video, subtitles, on-screen controller) into an
// OpenGL widget through the render API. mpv calls back on its own threads;
// the callbacks only post to the UI thread, which does all the work.
namespace video {

class MpvRenderView : public QOpenGLWidget {
    Q_OBJECT
public:
    // player: gives the initialized player handle when GL is ready.
    MpvRenderView(std::function<mpv_handle*()> player, QWidget* parent);
    ~MpvRenderView() override;

    // Whether a render context could be made (false before the first show).
    bool HasRenderContext() const { return context_ != nullptr; }

Q_SIGNALS:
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
