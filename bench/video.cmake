# The baseline renders into an offscreen framebuffer object.
find_package(Qt6 REQUIRED COMPONENTS OpenGL)
target_link_libraries(bench_video PRIVATE Qt6::OpenGL)
