# The baseline opens and decodes the stream with FFmpeg directly.
target_link_libraries(bench_radio PRIVATE PkgConfig::FFMPEG)
# The real Icecast server the radio tests use.
target_sources(bench_radio PRIVATE ${CMAKE_SOURCE_DIR}/tests/radio/IcecastStation.cpp)
target_link_libraries(bench_radio PRIVATE Qt6::Network)
