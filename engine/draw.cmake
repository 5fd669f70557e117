# engine_draw: textures, sprites, sheets, colour layers, labels, text entry, particles, the SDL
# window and software renderers, input mapping and screenshots.
if(TARGET engine_core)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ENGINE_DRAW_DEPS REQUIRED IMPORTED_TARGET sdl2 SDL2_image SDL2_ttf)

  add_library(engine_draw STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/BMFontConfig.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/CCAnimation.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/CCDrawReset.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/CCLabelBMFont.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/CCLabelTTF.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/CCLayerColor.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/CCParticleSystem.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/CCSDLRenderer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/CCSDLWindowBackend.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/CCSprite.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/CCSpriteBatchNode.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/CCSpriteFrame.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/CCSpriteFrameCache.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/CCTextFieldTTF.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/CCTexture2D.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/CCTextureCache.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/ParticleEmitter.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/QuadDrawing.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/SheetGeometry.cpp
  )
  target_include_directories(engine_draw PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                         PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/draw)
  target_link_libraries(engine_draw PUBLIC engine_core PkgConfig::ENGINE_DRAW_DEPS)
  target_link_libraries(engine INTERFACE engine_draw)

  # A window that draws a small sprite scene for a few frames and writes a screenshot.
  add_executable(engine_window_demo ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/demo/window_demo.cpp)
  target_link_libraries(engine_window_demo PRIVATE engine_draw)

  if(TARGET engine_testing)
    # Drawing test support (and the caches' test reset hook): its object file goes into every
    # target that links engine_testing.
    add_library(engine_draw_testing OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/src/draw/testing/DrawTesting.cpp)
    target_link_libraries(engine_draw_testing PRIVATE engine_draw)
    target_sources(engine_testing INTERFACE $<TARGET_OBJECTS:engine_draw_testing>)
    target_link_libraries(engine_testing INTERFACE engine_draw)

    ruvu_add_gtest(engine_draw_tests
      SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/tests/draw/parsing_tests.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/tests/draw/render_tests.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/tests/draw/label_tests.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/tests/draw/particle_tests.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/tests/draw/scene_tests.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/tests/draw/window_tests.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/tests/draw/DrawFixtures.cpp
      LIBS engine_draw engine_testing)
    target_include_directories(engine_draw_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/draw
                                                         ${CMAKE_CURRENT_SOURCE_DIR}/tests/draw)
    target_compile_definitions(engine_draw_tests PRIVATE
      ENGINE_WINDOW_DEMO="$<TARGET_FILE:engine_window_demo>")
    add_dependencies(engine_draw_tests engine_window_demo)

    ruvu_add_benchmark(engine_draw_bench
      SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/bench/draw_bench.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/tests/draw/DrawFixtures.cpp
      LIBS engine_draw engine_testing)
    if(TARGET engine_draw_bench)
      target_include_directories(engine_draw_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/draw)
    endif()
  endif()
endif()
