# The same benchmark on the engine of another commit, for figures side by
# side in one run (bench/engine_baseline.sh sets KIVORA_ENGINE_BASELINE to an
# unpacked copy of that commit's src/). Only the engine and the folders below
# it are built again.
set(KIVORA_ENGINE_BASELINE "" CACHE PATH "src/ of the commit bench_engine_baseline measures")
if(KIVORA_ENGINE_BASELINE)
  file(GLOB_RECURSE baseline_sources
    ${KIVORA_ENGINE_BASELINE}/audio/engine/*.cpp ${KIVORA_ENGINE_BASELINE}/base/*.cpp
    ${KIVORA_ENGINE_BASELINE}/text/*.cpp
    # Where the system volume lived before it joined the device layer.
    ${KIVORA_ENGINE_BASELINE}/platform/WaveVolume.cpp)
  add_library(kivora_engine_baseline STATIC ${baseline_sources})
  target_include_directories(kivora_engine_baseline PUBLIC ${KIVORA_ENGINE_BASELINE}
    ${FFMPEG_INCLUDE_DIRS} ${MPV_INCLUDE_DIRS})
  target_compile_definitions(kivora_engine_baseline PUBLIC QT_NO_KEYWORDS)
  # An earlier commit is measured as it was, warnings and all.
  target_compile_options(kivora_engine_baseline PRIVATE -Wno-error)
  target_link_libraries(kivora_engine_baseline PUBLIC Qt6::Core Qt6::Gui PkgConfig::ALSA Threads::Threads ${CMAKE_DL_LIBS})
  add_executable(bench_engine_baseline ${src})
  target_link_libraries(bench_engine_baseline PRIVATE kivora_engine_baseline benchmark::benchmark)
endif()
