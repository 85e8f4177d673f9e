#pragma once
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include <utility>

// libjpeg (libjpeg-turbo's build of it) is opened when the first photo needs
// it rather than at program start. The decoder calls it through the
// functions of namespace jpeglib, which have the real names and signatures.

#define KIVORA_JPEG_FUNCTIONS(X) \
    X(jpeg_std_error) X(jpeg_CreateDecompress) X(jpeg_destroy_decompress) X(jpeg_mem_src) \
    X(jpeg_save_markers) X(jpeg_read_header) X(jpeg_calc_output_dimensions) X(jpeg_start_decompress) \
    X(jpeg_read_scanlines) X(jpeg_finish_decompress) X(jpeg_abort_decompress)

namespace jpeglib {

struct Functions {
#define KIVORA_JPEG_SLOT(name) decltype(&::name) name = nullptr;
    KIVORA_JPEG_FUNCTIONS(KIVORA_JPEG_SLOT)
#undef KIVORA_JPEG_SLOT
};

// Opens the library once (thread-safe); false when it or one of the
// functions is missing, and then stays false.
bool Load();
// Why Load() failed.
const char* LoadError();
const Functions& Get();

#define KIVORA_JPEG_FORWARD(name)                                    \
    template <typename... Args>                                      \
    inline decltype(auto) name(Args&&... args)                       \
    {                                                                \
        return Get().name(std::forward<Args>(args)...);              \
    }
KIVORA_JPEG_FUNCTIONS(KIVORA_JPEG_FORWARD)
#undef KIVORA_JPEG_FORWARD

} // namespace jpeglib
