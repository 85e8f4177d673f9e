/*
 * Turns FFmpeg error codes into text for FfmpegError's message, and loads the libraries, setting
 * FFmpeg's log level to quiet only once, after a successful load.
 */
#include "audio/engine/ffmpeg/FfmpegHandles.h"

#include <mutex>

namespace audio::ffmpeg {

std::string ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] {};
    fflib::av_strerror(code, text, sizeof text);
    return text;
}

FfmpegError::FfmpegError(const char* call, int code)
    : std::runtime_error(std::string(call) + ": " + ErrorText(code)), code_(code)
{
}

bool LoadFfmpeg()
{
    if (!fflib::Load())
        return false;
    static std::once_flag once;
    std::call_once(once, [] { fflib::av_log_set_level(AV_LOG_QUIET); });
    return true;
}

} // namespace audio::ffmpeg
