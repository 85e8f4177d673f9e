#include "audio/engine/ffmpeg/FfmpegHandles.h"

#include <mutex>

namespace audio::ffmpeg {

std::string ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] {};
    av_strerror(code, text, sizeof text);
    return text;
}

FfmpegError::FfmpegError(const char* call, int code)
    : std::runtime_error(std::string(call) + ": " + ErrorText(code)), code_(code)
{
}

void SilenceLogs()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

} // namespace audio::ffmpeg
