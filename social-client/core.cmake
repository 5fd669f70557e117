# socialclient_core: object runtime and containers, JSON writing and reading, the platform layer
# core (start-up, dispatch queues and threads, log, text, time), files and consent, device
# identity, SHA-1 and Base64, with the platform stand-ins they need (property store, dialog).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SC_YAJL REQUIRED IMPORTED_TARGET yajl)
pkg_check_modules(SC_CRYPTO REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(SC_ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(SC_CURL REQUIRED IMPORTED_TARGET libcurl)
find_package(Threads REQUIRED)

set(SC_DIR ${CMAKE_CURRENT_SOURCE_DIR})
add_library(socialclient_core STATIC
  ${SC_DIR}/sc_object.cpp
  ${SC_DIR}/sc_list.cpp
  ${SC_DIR}/sc_observable.cpp
  ${SC_DIR}/sc_dictionary.cpp
  ${SC_DIR}/sc_string.cpp
  ${SC_DIR}/sc_error.cpp
  ${SC_DIR}/sc_json_builder.cpp
  ${SC_DIR}/sc_json_push_parser.cpp
  ${SC_DIR}/sc_json_parser.cpp
  ${SC_DIR}/sc_json_binding.cpp
  ${SC_DIR}/sc_json_file_reader.cpp
  ${SC_DIR}/pal/posix/pal_init.cpp
  ${SC_DIR}/pal/posix/pal_dispatch_queue.cpp
  ${SC_DIR}/pal/posix/pal_dispatch_thread.cpp
  ${SC_DIR}/pal/posix/pal_log.cpp
  ${SC_DIR}/pal/posix/pal_string.cpp
  ${SC_DIR}/pal/posix/pal_date.cpp
  ${SC_DIR}/pal/posix/pal_file.cpp
  ${SC_DIR}/pal/posix/pal_eula.cpp
  ${SC_DIR}/pal/posix/pal_dialog.cpp
  ${SC_DIR}/pal/posix/pal_pps.cpp
  ${SC_DIR}/pal/posix/pal_device.cpp
  ${SC_DIR}/pal/posix/pal_sha1.cpp
  ${SC_DIR}/pal/posix/pal_base64.cpp
)
target_include_directories(socialclient_core PUBLIC ${SC_DIR}/include PRIVATE ${SC_DIR})
target_link_libraries(socialclient_core
  PUBLIC platform Threads::Threads
  PRIVATE PkgConfig::SC_YAJL PkgConfig::SC_CRYPTO PkgConfig::SC_ICU PkgConfig::SC_CURL)

# The desktop presenter of the consent dialog (an SDL message box). Only programs that link the
# interface library get it; the core's own tests answer the dialog headless or through a test
# presenter.
pkg_check_modules(SC_SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_library(socialclient_dialog_sdl STATIC ${SC_DIR}/pal/posix/pal_dialog_sdl.cpp)
target_include_directories(socialclient_dialog_sdl PRIVATE ${SC_DIR}/include)
target_link_libraries(socialclient_dialog_sdl PRIVATE PkgConfig::SC_SDL2)

target_link_libraries(socialclient INTERFACE socialclient_core socialclient_dialog_sdl)
# The core refers to the presenter only weakly: make the linker take it from the archive.
target_link_options(socialclient INTERFACE "LINKER:--undefined=pal_dialog_desktop_present")

# Tests
set(SC_CORE_TESTS ${SC_DIR}/tests/core)
# The event bridge and the threads; also run under ThreadSanitizer.
ruvu_add_gtest(socialclient_bridge_tests
  SOURCES ${SC_CORE_TESTS}/bridge_test.cpp
  LIBS socialclient_core platform
  LABELS tsan)
ruvu_add_gtest(socialclient_core_tests
  SOURCES
    ${SC_CORE_TESTS}/runtime_tests.cpp
    ${SC_CORE_TESTS}/json_tests.cpp
    ${SC_CORE_TESTS}/files_tests.cpp
    ${SC_CORE_TESTS}/identity_tests.cpp
  LIBS socialclient_core)

# Fuzzing the JSON reader with arbitrary bytes (clang fuzz build only).
ruvu_add_fuzzer(json_reader_fuzz SOURCES ${SC_DIR}/fuzz/json_reader_fuzz.cpp LIBS socialclient_core SECONDS 20)

# A program linked like the game: through the interface library.
ruvu_add_gtest(socialclient_desktop_dialog_tests
  SOURCES ${SC_CORE_TESTS}/desktop_dialog_test.cpp
  LIBS socialclient)
