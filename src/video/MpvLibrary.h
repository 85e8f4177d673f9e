#pragma once
#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <utility>

// libmpv is opened with the first video, not when the program starts: it
// pulls in FFmpeg, libass, Lua and the GL stack. The player calls it through
// the functions of namespace mpvlib, which have the names and signatures of
// the real ones.

#define KIVORA_MPV_FUNCTIONS(X) \
    X(mpv_create) X(mpv_initialize) X(mpv_terminate_destroy) X(mpv_set_option_string) \
    X(mpv_set_property) X(mpv_set_property_string) X(mpv_get_property) X(mpv_get_property_string) \
    X(mpv_free) X(mpv_command) X(mpv_command_async) X(mpv_wait_event) X(mpv_set_wakeup_callback) X(mpv_error_string) \
    X(mpv_render_context_create) X(mpv_render_context_free) X(mpv_render_context_render) \
    X(mpv_render_context_set_update_callback) X(mpv_render_context_update) X(mpv_render_context_report_swap)

namespace mpvlib {

struct Functions {
#define KIVORA_MPV_SLOT(name) decltype(&::name) name = nullptr;
    KIVORA_MPV_FUNCTIONS(KIVORA_MPV_SLOT)
#undef KIVORA_MPV_SLOT
};

// Loads the library once (thread-safe); false when it or one of the
// functions is missing, and then stays false.
bool Load();
const Functions& Get();

#define KIVORA_MPV_FORWARD(name)                                     \
    template <typename... Args>                                      \
    inline decltype(auto) name(Args&&... args)                       \
    {                                                                \
        return Get().name(std::forward<Args>(args)...);              \
    }
KIVORA_MPV_FUNCTIONS(KIVORA_MPV_FORWARD)
#undef KIVORA_MPV_FORWARD

} // namespace mpvlib
