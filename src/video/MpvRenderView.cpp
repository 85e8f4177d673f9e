/*
 * Hosts mpv's OpenGL render context in a window of its own. initializeGL takes the player handle
 * from the callback and creates the context. mpv's update callback posts OnRenderUpdate to the UI
 * thread, which asks for a repaint, and paintGL renders into the window's default framebuffer.
 * FreeContext releases the context with the GL context current, both from the destructor and when
 * Qt is about to destroy that GL context.
 */
#include "video/MpvRenderView.h"

#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace video {
namespace {

// mpv looks up GL entry points through this while initializeGL runs, when Qt has made the window's
// context current; the first argument is the null ctx in glInit.
void* GetProcAddress(void*, const char* name)
{
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    return gl ? reinterpret_cast<void*>(gl->getProcAddress(name)) : nullptr;
}

} // namespace

MpvRenderView::MpvRenderView(std::function<mpv_handle*()> player)
    : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate), player_(std::move(player))
{
    // Keys and clicks belong to the video window's widgets.
    setFlag(Qt::WindowTransparentForInput);
    setFlag(Qt::WindowDoesNotAcceptFocus);
}

MpvRenderView::~MpvRenderView()
{
    FreeContext();
}

void MpvRenderView::FreeContext()
{
    if (!context_)
        return;
    makeCurrent();
    context_.reset();
    doneCurrent();
}

void MpvRenderView::initializeGL()
{
    if (context_)
        context_.reset();
    // With no callback or no player handle no context is made: HasRenderContext stays false and
    // Ready is not emitted.
    mpv_handle* player = player_ ? player_() : nullptr;
    if (!player)
        return;
    // UniqueConnection keeps a repeated initialization from connecting FreeContext twice.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &MpvRenderView::FreeContext, Qt::UniqueConnection);
    mpv_opengl_init_params glInit { &GetProcAddress, nullptr };
    int advanced = 0;
    mpv_render_param params[] = {
        { MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL) },
        { MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit },
        { MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced },
        { MPV_RENDER_PARAM_INVALID, nullptr },
    };
    mpv_render_context* created = nullptr;
    if (mpvlib::mpv_render_context_create(&created, player, params) < 0)
        return;
    context_.reset(created);
    mpvlib::mpv_render_context_set_update_callback(
        created,
        [](void* self) {
            QMetaObject::invokeMethod(static_cast<MpvRenderView*>(self), &MpvRenderView::OnRenderUpdate,
                                      Qt::QueuedConnection);
        },
        this);
    Q_EMIT Ready();
}

void MpvRenderView::OnRenderUpdate()
{
    if (!context_)
        return;
    // Only a new video frame sets frameWaiting_, so FramePainted follows the next paint; the
    // repaint is asked for either way.
    if (mpvlib::mpv_render_context_update(context_.get()) & MPV_RENDER_UPDATE_FRAME)
        frameWaiting_ = true;
    update();
}

void MpvRenderView::paintGL()
{
    if (!context_) {
        context()->functions()->glClearColor(0, 0, 0, 1);
        context()->functions()->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const qreal ratio = devicePixelRatio();
    // Sizes are in device pixels: a 1280x720 window at ratio 2 gives a 2560x1440 target.
    mpv_opengl_fbo fbo { static_cast<int>(defaultFramebufferObject()), static_cast<int>(width() * ratio),
                         static_cast<int>(height() * ratio), 0 };
    // GL's default framebuffer has its origin at the bottom, so mpv draws the picture flipped.
    int flipY = 1;
    mpv_render_param params[] = {
        { MPV_RENDER_PARAM_OPENGL_FBO, &fbo },
        { MPV_RENDER_PARAM_FLIP_Y, &flipY },
        { MPV_RENDER_PARAM_INVALID, nullptr },
    };
    mpvlib::mpv_render_context_render(context_.get(), params);
    if (frameWaiting_) {
        frameWaiting_ = false;
        Q_EMIT FramePainted();
    }
}

} // namespace video
