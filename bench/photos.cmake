# turbojpeg is the baseline of bench_photos only; the product never links it.
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
target_link_libraries(bench_photos PRIVATE PkgConfig::TURBOJPEG)
