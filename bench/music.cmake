# The baseline decodes with FFmpeg directly.
target_link_libraries(bench_music PRIVATE PkgConfig::FFMPEG)
