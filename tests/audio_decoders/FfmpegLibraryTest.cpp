#include "audio/engine/ffmpeg/FfmpegLibrary.h"

#include <gtest/gtest.h>

namespace {

// The table opened at run time holds the very functions the linker would
// have bound (this test program links FFmpeg itself, so both are the same
// loaded libraries).
TEST(FfmpegLibrary, LoadsTheRealFunctions)
{
    ASSERT_TRUE(fflib::Load());
    EXPECT_EQ(fflib::Get().avcodec_send_packet, &::avcodec_send_packet);
    EXPECT_EQ(fflib::Get().swr_convert, &::swr_convert);
    EXPECT_EQ(fflib::Get().av_frame_alloc, &::av_frame_alloc);
    AVFrame* frame = fflib::av_frame_alloc();
    ASSERT_NE(frame, nullptr);
    fflib::av_frame_free(&frame);
    EXPECT_EQ(frame, nullptr);
}

} // namespace
