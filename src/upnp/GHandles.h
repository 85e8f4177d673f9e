#pragma once
#include <glib-object.h>
#include <glib.h>

#include <memory>

// Owning handles for the GLib and GObject values the media server code
// holds, so that no path through it leaks or double-frees one.
namespace upnp {

struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

struct GMainContextUnref {
    void operator()(GMainContext* c) const { g_main_context_unref(c); }
};
using GMainContextPtr = std::unique_ptr<GMainContext, GMainContextUnref>;

struct GMainLoopUnref {
    void operator()(GMainLoop* l) const { g_main_loop_unref(l); }
};
using GMainLoopPtr = std::unique_ptr<GMainLoop, GMainLoopUnref>;

struct GSourceDestroy {
    void operator()(GSource* s) const
    {
        g_source_destroy(s);
        g_source_unref(s);
    }
};
using GSourcePtr = std::unique_ptr<GSource, GSourceDestroy>;

struct GBytesUnref {
    void operator()(GBytes* b) const { g_bytes_unref(b); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

// Takes a new reference to an object handed over without one.
template <class T>
GObjectPtr<T> Ref(T* object)
{
    return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

} // namespace upnp
