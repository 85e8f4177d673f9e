/*
 * Opens the FFmpeg shared libraries by their major-version sonames and fills one function pointer
 * for each name in KIVORA_FFMPEG_FUNCTIONS. Each name is searched in avformat, avcodec, swresample
 * and avutil, in that order. Load does this once per process, and Get calls Load and hands out the
 * table.
 */
#include "audio/engine/ffmpeg/FfmpegLibrary.h"

#include "base/DynamicLibrary.h"

#include <mutex>
#include <string>

namespace fflib {
namespace {

#define KIVORA_SONAME(lib, major) "lib" lib ".so." AV_STRINGIFY(major)

struct Loaded {
    // Dependencies first, so each library finds the ones below it.
    base::DynamicLibrary avutil { KIVORA_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR) };
    base::DynamicLibrary swresample { KIVORA_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR) };
    base::DynamicLibrary avcodec { KIVORA_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR) };
    base::DynamicLibrary avformat { KIVORA_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR) };
    Functions functions;
    bool complete = false;

    void* Find(const char* name) const
    {
        for (const base::DynamicLibrary* lib : { &avformat, &avcodec, &swresample, &avutil }) {
            if (void* symbol = lib->Symbol(name))
                return symbol;
        }
        return nullptr;
    }
};

Loaded* g_loaded = nullptr;

} // namespace

bool Load()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static Loaded loaded;
        // A library that failed to open, or any missing symbol, leaves complete false for good,
        // because the once_flag never runs this again.
        bool all = loaded.avutil.IsLoaded() && loaded.swresample.IsLoaded() && loaded.avcodec.IsLoaded()
            && loaded.avformat.IsLoaded();
#define KIVORA_FFMPEG_RESOLVE(name)                                                                  \
        loaded.functions.name = reinterpret_cast<decltype(&::name)>(loaded.Find(#name));             \
        all = all && loaded.functions.name != nullptr;
        KIVORA_FFMPEG_FUNCTIONS(KIVORA_FFMPEG_RESOLVE)
#undef KIVORA_FFMPEG_RESOLVE
        loaded.complete = all;
        // g_loaded is set inside the once block, so every caller sees it as soon as call_once
        // returns.
        g_loaded = &loaded;
    });
    return g_loaded->complete;
}

const Functions& Get()
{
    Load();
    return g_loaded->functions;
}

} // namespace fflib
