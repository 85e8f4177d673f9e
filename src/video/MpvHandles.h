#pragma once
#include "video/MpvLibrary.h"

#include <memory>

// Owners of libmpv's two handles. The render context must go before the
// player handle it was made from, and only with its GL context current.
namespace video {

struct MpvHandleDeleter {
    void operator()(mpv_handle* handle) const
    {
        // No wakeup may reach an owner that is going away.
        mpvlib::mpv_set_wakeup_callback(handle, nullptr, nullptr);
        mpvlib::mpv_terminate_destroy(handle);
    }
};
using MpvHandle = std::unique_ptr<mpv_handle, MpvHandleDeleter>;

struct MpvRenderContextDeleter {
    void operator()(mpv_render_context* context) const
    {
        mpvlib::mpv_render_context_set_update_callback(context, nullptr, nullptr);
        mpvlib::mpv_render_context_free(context);
    }
};
using MpvRenderContext = std::unique_ptr<mpv_render_context, MpvRenderContextDeleter>;

} // namespace video
