# socialclient_models: the controllers of the users, scores and rankings families with their
# requests, over the value objects of socialclient_values.
set(SC_MODELS_DIR ${CMAKE_CURRENT_LIST_DIR})

# socialclient_values: the value objects with their readers and writers (context and money,
# users with their social credentials and last activity, games, scores, challenges). They need
# only the core, so the session below the families holds them as they are.
add_library(socialclient_values STATIC
  ${SC_MODELS_DIR}/sc_context.cpp
  ${SC_MODELS_DIR}/sc_money.cpp
  ${SC_MODELS_DIR}/sc_social_credentials.cpp
  ${SC_MODELS_DIR}/sc_activity.cpp
  ${SC_MODELS_DIR}/sc_user.cpp
  ${SC_MODELS_DIR}/sc_game.cpp
  ${SC_MODELS_DIR}/sc_score.cpp
  ${SC_MODELS_DIR}/sc_challenge.cpp
)
target_include_directories(socialclient_values PUBLIC ${SC_MODELS_DIR}/include PRIVATE ${SC_MODELS_DIR})
target_link_libraries(socialclient_values PUBLIC socialclient_core)

add_library(socialclient_models STATIC
  ${SC_MODELS_DIR}/sc_money_client.cpp
  ${SC_MODELS_DIR}/sc_score_controller.cpp
  ${SC_MODELS_DIR}/sc_scores_controller.cpp
  ${SC_MODELS_DIR}/sc_user_controller.cpp
  ${SC_MODELS_DIR}/sc_search.cpp
  ${SC_MODELS_DIR}/sc_users_controller.cpp
  ${SC_MODELS_DIR}/sc_ranking_controller.cpp
)
target_include_directories(socialclient_models PUBLIC ${SC_MODELS_DIR}/include PRIVATE ${SC_MODELS_DIR})
target_link_libraries(socialclient_models PUBLIC socialclient_core socialclient_values socialclient_transport)
target_link_libraries(socialclient INTERFACE socialclient_models)

set(SC_MODELS_TESTS ${SC_MODELS_DIR}/tests/models)
ruvu_add_gtest(socialclient_models_tests
  SOURCES
    ${SC_MODELS_TESTS}/context_money_test.cpp
    ${SC_MODELS_TESTS}/user_test.cpp
    ${SC_MODELS_TESTS}/score_test.cpp
    ${SC_MODELS_TESTS}/search_test.cpp
  LIBS socialclient_models socialclient_core)

# Against the local service on 127.0.0.1 (also run under ThreadSanitizer). The service library
# comes from tests/service (configured later; linked by name); the fuzz build has no services.
if(NOT RUVU_FUZZ)
foreach(family scores users)
  sc_add_service_e2e(socialclient_${family}_e2e_tests ${SC_MODELS_TESTS}/${family}_e2e_test.cpp ${family}_family.cpp)
endforeach()
# The centred leaderboard loads ask the rankings family first.
if(TARGET socialclient_scores_e2e_tests)
  target_sources(socialclient_scores_e2e_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/service/rankings_family.cpp)
endif()
endif()

# The score formatter reads its configuration with the strings-file reader of the awards.
if(TARGET socialclient_awards)
  add_library(socialclient_score_formatter STATIC ${SC_MODELS_DIR}/sc_score_formatter.cpp)
  target_include_directories(socialclient_score_formatter PUBLIC ${SC_MODELS_DIR}/include PRIVATE ${SC_MODELS_DIR})
  target_link_libraries(socialclient_score_formatter PUBLIC socialclient_models socialclient_awards)
  target_link_libraries(socialclient INTERFACE socialclient_score_formatter)
  ruvu_add_gtest(socialclient_score_formatter_tests
    SOURCES ${SC_MODELS_TESTS}/score_formatter_test.cpp
    LIBS socialclient_score_formatter)
endif()
