# socialclient_challenges: challenges (the challenge controller with the submit and update
# requests, the challenges list controller) and the client's challenge factories; lists of games;
# activity feeds; messages.
set(SC_CHALLENGES_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(socialclient_challenges STATIC
  ${SC_CHALLENGES_DIR}/sc_challenge_controller.cpp
  ${SC_CHALLENGES_DIR}/sc_challenges_controller.cpp
  ${SC_CHALLENGES_DIR}/sc_challenge_client.cpp
  ${SC_CHALLENGES_DIR}/sc_games_controller.cpp
  ${SC_CHALLENGES_DIR}/sc_activities_controller.cpp
  ${SC_CHALLENGES_DIR}/sc_message.cpp
  ${SC_CHALLENGES_DIR}/sc_message_controller.cpp
)
target_include_directories(socialclient_challenges PUBLIC ${SC_CHALLENGES_DIR}/include PRIVATE ${SC_CHALLENGES_DIR})
# Messages name achievements (socialclient_awards).
target_link_libraries(socialclient_challenges PUBLIC socialclient_core socialclient_transport socialclient_models
  socialclient_awards)
target_link_libraries(socialclient INTERFACE socialclient_challenges)

set(SC_CHALLENGES_TESTS ${SC_CHALLENGES_DIR}/tests/challenges)
ruvu_add_gtest(socialclient_challenges_tests
  SOURCES ${SC_CHALLENGES_TESTS}/challenge_test.cpp
  LIBS socialclient_challenges socialclient_models socialclient_core)
if(TARGET socialclient_challenges_tests)
  target_include_directories(socialclient_challenges_tests PRIVATE ${SC_CHALLENGES_DIR}/tests/models)
endif()

# Against the local service on 127.0.0.1 (sc_add_service_e2e in CMakeLists.txt).
foreach(family challenges rankings games activities messages)
  sc_add_service_e2e(socialclient_${family}_e2e_tests ${SC_CHALLENGES_TESTS}/${family}_e2e_test.cpp
    ${family}_family.cpp socialclient_challenges)
endforeach()
