# socialclient_transport: HTTP client and I/O thread, body encryption, the encrypted Bayeux
# connection, the request queue and handshake, requests and controllers, client, session and
# device registration, and the service settings.
find_package(PkgConfig REQUIRED)
find_package(OpenSSL REQUIRED)
pkg_check_modules(SC_CURL REQUIRED IMPORTED_TARGET libcurl)

# Local service settings (endpoint, Basic credentials, body key, game identifier and secret, CA
# file). The environment variable RUVU_SERVICE_SETTINGS overrides this path at run time.
set(RUVU_SERVICE_SETTINGS "${RUVU_RUN_DIR}/data/service.conf" CACHE FILEPATH
    "Default path of the online service settings file")
set(RUVU_SERVICE_DEFAULTS "${CMAKE_SOURCE_DIR}/config/service.defaults.conf" CACHE FILEPATH
    "Non-secret service settings read before the settings file")

set(SC_TRANSPORT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/pal/posix/pal_aes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pal/posix/pal_http.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sc_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sc_bayeux_connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sc_request.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sc_request_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sc_request_kit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sc_handshake_request.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sc_server.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sc_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sc_client.cpp
)
add_library(socialclient_transport STATIC ${SC_TRANSPORT_SOURCES})
target_include_directories(socialclient_transport PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include
  PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/pal/posix)
target_compile_definitions(socialclient_transport PRIVATE
  RUVU_SERVICE_SETTINGS_DEFAULT="${RUVU_SERVICE_SETTINGS}"
  RUVU_SERVICE_DEFAULTS_FILE="${RUVU_SERVICE_DEFAULTS}")
# The session holds its user, game, current challenge and stakes (socialclient_values).
target_link_libraries(socialclient_transport PUBLIC PkgConfig::SC_CURL OpenSSL::Crypto platform socialclient_values)
if(TARGET socialclient_core)
  target_link_libraries(socialclient_transport PUBLIC socialclient_core)
endif()
target_link_libraries(socialclient INTERFACE socialclient_transport)

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tests/transport/CMakeLists.txt)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests/transport ${CMAKE_CURRENT_BINARY_DIR}/tests/transport)
endif()
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/bench/CMakeLists.txt)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/bench ${CMAKE_CURRENT_BINARY_DIR}/bench)
endif()
