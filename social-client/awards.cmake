# socialclient_awards: the awards bundle and strings files, the achievement model and its local
# store, and the synchronisation of achievements with the service through their controller.
set(SC_AWARDS_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(socialclient_awards STATIC
  ${SC_AWARDS_DIR}/sc_award.cpp
  ${SC_AWARDS_DIR}/sc_award_json_array.cpp
  ${SC_AWARDS_DIR}/sc_award_strings_file.cpp
  ${SC_AWARDS_DIR}/sc_award_bundle_reader.cpp
  ${SC_AWARDS_DIR}/sc_achievement.cpp
  ${SC_AWARDS_DIR}/sc_achievements_store.cpp
  ${SC_AWARDS_DIR}/sc_achievements_requests.cpp
  ${SC_AWARDS_DIR}/sc_achievements_synchronizer.cpp
  ${SC_AWARDS_DIR}/sc_achievements_controller.cpp
)
target_include_directories(socialclient_awards PUBLIC ${SC_AWARDS_DIR}/include PRIVATE ${SC_AWARDS_DIR})
# The reward of an award is a money object of the client models.
target_link_libraries(socialclient_awards PUBLIC socialclient_core socialclient_transport socialclient_models)
target_link_libraries(socialclient INTERFACE socialclient_awards)

if(EXISTS ${SC_AWARDS_DIR}/tests/awards/CMakeLists.txt)
  add_subdirectory(${SC_AWARDS_DIR}/tests/awards ${CMAKE_CURRENT_BINARY_DIR}/tests/awards)
endif()

# Fuzzing the strings-file reader with arbitrary bytes (clang fuzz build only).
ruvu_add_fuzzer(sc_strings_file_fuzz SOURCES ${SC_AWARDS_DIR}/tests/awards/strings_file_fuzz.cpp
  LIBS socialclient_awards SECONDS 20)
