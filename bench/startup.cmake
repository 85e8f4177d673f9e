add_executable(startup_bare_qt ${CMAKE_CURRENT_SOURCE_DIR}/support/bare_qt.cpp)
target_link_libraries(startup_bare_qt PRIVATE Qt6::Widgets)
add_dependencies(bench_startup startup_bare_qt)
target_compile_definitions(bench_startup PRIVATE BARE_QT_BINARY="$<TARGET_FILE:startup_bare_qt>")
