# socialclient_models: the value types and models of the service families (context and money,
# users and their social credentials) with their readers and writers.
set(SC_MODELS_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(socialclient_models STATIC
  ${SC_MODELS_DIR}/sc_context.cpp
  ${SC_MODELS_DIR}/sc_money.cpp
  ${SC_MODELS_DIR}/sc_social_credentials.cpp
  ${SC_MODELS_DIR}/sc_user.cpp
)
target_include_directories(socialclient_models PUBLIC ${SC_MODELS_DIR}/include PRIVATE ${SC_MODELS_DIR})
target_link_libraries(socialclient_models PUBLIC socialclient_core)
target_link_libraries(socialclient INTERFACE socialclient_models)

set(SC_MODELS_TESTS ${SC_MODELS_DIR}/tests/models)
ruvu_add_gtest(socialclient_models_tests
  SOURCES
    ${SC_MODELS_TESTS}/context_money_test.cpp
    ${SC_MODELS_TESTS}/user_test.cpp
  LIBS socialclient_models socialclient_core)
