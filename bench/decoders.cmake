# The baseline decodes with FFmpeg directly.
target_link_libraries(bench_decoders PRIVATE PkgConfig::FFMPEG)
