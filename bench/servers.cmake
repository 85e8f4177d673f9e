# A real MiniDLNA in a network namespace of the bench's own, as in the tests.
target_sources(bench_servers PRIVATE ${CMAKE_SOURCE_DIR}/tests/upnp/MiniDlna.cpp ${CMAKE_SOURCE_DIR}/tests/upnp/OwnNetwork.cpp)
target_include_directories(bench_servers PRIVATE ${CMAKE_SOURCE_DIR}/tests/upnp)
