# TagLib is the baseline of bench_tags only; the product never links it.
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
target_link_libraries(bench_tags PRIVATE PkgConfig::TAGLIB)
