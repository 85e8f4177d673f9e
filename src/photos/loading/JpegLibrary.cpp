/*
 * Opens libjpeg by its soname the first time any of Load, LoadError or Get is called, and resolves
 * every function named in KIVORA_JPEG_FUNCTIONS into one table. std::call_once makes concurrent
 * first callers resolve it only once, and g_loaded is set inside it, so all three read it only
 * after it is filled.
 */
#include "photos/loading/JpegLibrary.h"

#include "base/DynamicLibrary.h"

#include <mutex>
#include <string>

namespace jpeglib {
namespace {

// Two levels, so that JPEG_LIB_VERSION is expanded to its value before # turns it into text.
#define KIVORA_STR2(x) #x
#define KIVORA_STR(x) KIVORA_STR2(x)

struct Loaded {
    // The soname of the library whose header we were built with.
    base::DynamicLibrary lib { "libjpeg.so." KIVORA_STR(JPEG_LIB_VERSION) };
    Functions functions;
    bool complete = false;
    std::string error;
};

Loaded* g_loaded = nullptr;

} // namespace

bool Load()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // A function-local static, so the table and g_loaded stay valid for the rest of the
        // program.
        static Loaded loaded;
        bool all = loaded.lib.IsLoaded();
        // The open error comes first; the resolve step below replaces it only for the first
        // missing function, and only while the library itself opened.
        loaded.error = loaded.lib.Error();
#define KIVORA_JPEG_RESOLVE(name)                                                                 \
        loaded.functions.name = reinterpret_cast<decltype(&::name)>(loaded.lib.Symbol(#name));   \
        if (all && !loaded.functions.name)                                                        \
            loaded.error = "libjpeg lacks " #name;                                                \
        all = all && loaded.functions.name != nullptr;
        KIVORA_JPEG_FUNCTIONS(KIVORA_JPEG_RESOLVE)
#undef KIVORA_JPEG_RESOLVE
        loaded.complete = all;
        g_loaded = &loaded;
    });
    return g_loaded->complete;
}

const char* LoadError()
{
    Load();
    return g_loaded->error.c_str();
}

const Functions& Get()
{
    Load();
    return g_loaded->functions;
}

} // namespace jpeglib
