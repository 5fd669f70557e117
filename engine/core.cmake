# engine_core: node tree, scheduler, actions, director, transitions, touch/keypad/text dispatch,
# application, view and main loop. engine_testing: the headless driver other folders' tests use.
set(ENGINE_CORE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/src/core)
add_library(engine_core STATIC
  ${ENGINE_CORE_DIR}/CCNode.cpp
  ${ENGINE_CORE_DIR}/CCScene.cpp
  ${ENGINE_CORE_DIR}/CCLayer.cpp
  ${ENGINE_CORE_DIR}/CCScheduler.cpp
  ${ENGINE_CORE_DIR}/CCActionManager.cpp
  ${ENGINE_CORE_DIR}/CCActions.cpp
  ${ENGINE_CORE_DIR}/CCTouchDispatcher.cpp
  ${ENGINE_CORE_DIR}/CCKeypadDispatcher.cpp
  ${ENGINE_CORE_DIR}/CCIMEDispatcher.cpp
  ${ENGINE_CORE_DIR}/CCDirector.cpp
  ${ENGINE_CORE_DIR}/CCTransition.cpp
  ${ENGINE_CORE_DIR}/CCEGLView.cpp
  ${ENGINE_CORE_DIR}/CCApplication.cpp
)
target_include_directories(engine_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(engine_core PUBLIC engine_base platform)
target_link_libraries(engine INTERFACE engine_core)

add_library(engine_testing STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/src/testing/engine_testing.cpp
)
target_include_directories(engine_testing PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(engine_testing PUBLIC engine_core)

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/core/CMakeLists.txt)
  include(${CMAKE_CURRENT_SOURCE_DIR}/tests/core/CMakeLists.txt)
endif()
