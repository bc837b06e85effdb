# The client core: its services against a scriptable loopback server, its records and rules, the
# core against the real sandbox server, and a guard of the toolchain that builds it.

# torvane_add_core_test(session_test [LIBS ...]) builds core/session_test.cpp.
function(torvane_add_core_test name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    torvane_add_test(${name} SOURCES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${name}.cpp
        LIBS ${ARG_LIBS})
endfunction()

# Core services against a scriptable loopback server.
torvane_add_core_test(api_client_test)
torvane_add_core_test(feedback_test)
torvane_add_core_test(session_test)
torvane_add_core_test(bot_api_test)
torvane_add_core_test(funding_api_test)

include(${CMAKE_CURRENT_LIST_DIR}/records.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/e2e.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/updates.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain.cmake)
