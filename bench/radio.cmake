# The baseline opens and decodes the stream with FFmpeg directly.
target_link_libraries(bench_radio PRIVATE PkgConfig::FFMPEG)
