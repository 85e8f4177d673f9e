/*
 * Opens libmpv at most once per process and fills one table with every function the list names.
 * Load reports whether the library and all those functions were found, and Get makes sure loading
 * was tried before it hands out the table.
 */
#include "video/MpvLibrary.h"

#include "base/DynamicLibrary.h"

#include <mutex>

namespace mpvlib {
namespace {

struct Loaded {
    base::DynamicLibrary library { "libmpv.so.2", "libmpv.so" };
    Functions functions;
    bool complete = false;
};

Loaded* g_loaded = nullptr;

} // namespace

bool Load()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static Loaded loaded;
        // A missing symbol leaves its slot null and makes complete false, but the remaining names
        // are still resolved.
        bool all = loaded.library.IsLoaded();
#define KIVORA_MPV_RESOLVE(name)                                                                     \
        loaded.functions.name = reinterpret_cast<decltype(&::name)>(loaded.library.Symbol(#name));   \
        all = all && loaded.functions.name != nullptr;
        KIVORA_MPV_FUNCTIONS(KIVORA_MPV_RESOLVE)
#undef KIVORA_MPV_RESOLVE
        loaded.complete = all;
        g_loaded = &loaded;
    });
    return g_loaded->complete;
}

const Functions& Get()
{
    Load();
    return g_loaded->functions;
}

} // namespace mpvlib
