# socialclient_models: the value types and models of the service families (context and money,
# users and their social credentials, scores) with their readers and writers, and the controllers
# of their request families.
set(SC_MODELS_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(socialclient_models STATIC
  ${SC_MODELS_DIR}/sc_context.cpp
  ${SC_MODELS_DIR}/sc_money.cpp
  ${SC_MODELS_DIR}/sc_money_client.cpp
  ${SC_MODELS_DIR}/sc_social_credentials.cpp
  ${SC_MODELS_DIR}/sc_user.cpp
  ${SC_MODELS_DIR}/sc_user_session.cpp
  ${SC_MODELS_DIR}/sc_score.cpp
  ${SC_MODELS_DIR}/sc_score_controller.cpp
  ${SC_MODELS_DIR}/sc_scores_controller.cpp
  ${SC_MODELS_DIR}/sc_user_controller.cpp
  ${SC_MODELS_DIR}/sc_search.cpp
  ${SC_MODELS_DIR}/sc_users_controller.cpp
)
target_include_directories(socialclient_models PUBLIC ${SC_MODELS_DIR}/include PRIVATE ${SC_MODELS_DIR})
target_link_libraries(socialclient_models PUBLIC socialclient_core socialclient_transport)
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
