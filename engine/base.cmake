# engine_base: object model, containers, geometry, log, files, property lists, SAX, user
# defaults, configuration and audio.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ENGINE_BASE_DEPS REQUIRED IMPORTED_TARGET sdl2 SDL2_mixer expat)

add_library(engine_base STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/src/base/CCObject.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/base/CCAutoreleasePool.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/base/CCAffineTransform.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/base/CCString.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/base/CCLog.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/base/CCArray.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/base/CCSet.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/base/CCSAXParser.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/base/CCFileUtils.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/base/CCUserDefault.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/base/CCConfiguration.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/base/SimpleAudioEngine.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/base/MixerAudioBackend.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/base/CCBaseReset.cpp
)
target_include_directories(engine_base PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(engine_base PUBLIC PkgConfig::ENGINE_BASE_DEPS)
target_link_libraries(engine INTERFACE engine_base)

ruvu_add_gtest(engine_base_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/base/object_tests.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/base/files_tests.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/base/userdefault_tests.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/base/audio_tests.cpp
  LIBS engine_base)
