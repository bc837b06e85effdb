# The window: widget tests on the offscreen platform against a loopback server, the program that
# takes the screenshots of scripts/screenshots.sh and the long run of scripts/soak.sh, each of
# those two run briefly as a test.

# torvane_add_app_test(app_login_test [LIBS ...]) builds app/app_login_test.cpp on the window
# tests' fixture.
function(torvane_add_app_test name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    torvane_add_window_test(${name} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${name}.cpp
        LIBS ${ARG_LIBS})
endfunction()

if(TARGET torvane_app)
    foreach(name widgets chart_style gates gate_offline login api_page strategy strategy_list
            form_fields list_actions detail_actions)
        torvane_add_app_test(app_${name}_test)
    endforeach()
    # The refresh bar's repaints counted in device pixels of a screen of twice the pixels per unit.
    add_test(NAME app_strategy_test_high_dpi
        COMMAND app_strategy_test theBarRepaintsOnlyWhereItsEndMoved)
    set_tests_properties(app_strategy_test_high_dpi PROPERTIES
        ENVIRONMENT "${TORVANE_TEST_ENVIRONMENT};QT_SCALE_FACTOR=2"
        TIMEOUT 300)
    # The painted pieces on a screen of twice the pixels per unit, as a 4K screen at 200 %.
    torvane_add_app_test(app_high_dpi_test)
    set_property(TEST app_high_dpi_test APPEND PROPERTY ENVIRONMENT QT_SCALE_FACTOR=2)
    # The whole window at a phone's size and at large screens' sizes, against the sandbox.
    if(TARGET torvane-sandbox)
        torvane_add_app_test(app_window_sizes_test)
    endif()

    add_executable(torvane_screenshots
        screenshots/main.cpp
        screenshots/shots.cpp
        screenshots/shots.h
        screenshots/account_shots.cpp
        screenshots/dca_shots.cpp
        screenshots/funding_shots.cpp
        screenshots/grid_shots.cpp
        screenshots/update_shots.cpp
        screenshots/whaleoi_detail_shots.cpp
        screenshots/whaleoi_monitor_shots.cpp
        screenshots/whaleoi_chart_shots.cpp
        screenshots/whaleoi_shots.cpp
        screenshots/whaleoi_trading_shots.cpp)
    target_link_libraries(torvane_screenshots PRIVATE torvane_window_test_support)
    torvane_warnings(torvane_screenshots)
    if(TARGET torvane-sandbox)
        add_dependencies(torvane_screenshots torvane-sandbox)
        # Every set once, as scripts/screenshots.sh takes them: a scene that no longer comes up
        # fails the run.
        add_test(NAME screenshots_smoke
            COMMAND torvane_screenshots ${CMAKE_CURRENT_BINARY_DIR}/screenshots_smoke)
        set_tests_properties(screenshots_smoke PROPERTIES
            ENVIRONMENT "${TORVANE_TEST_ENVIRONMENT}" TIMEOUT 300)
    endif()

    # The long run of the whole window against the sandbox (scripts/soak.sh), as a test for its
    # shortest length: one minute, a sample every five seconds.
    add_executable(torvane_soak soak/soak_main.cpp)
    target_link_libraries(torvane_soak PRIVATE torvane_window_test_support)
    torvane_warnings(torvane_soak)
    if(TARGET torvane-sandbox)
        add_dependencies(torvane_soak torvane-sandbox)
        add_test(NAME soak_smoke COMMAND torvane_soak 1 5)
        set_tests_properties(soak_smoke PROPERTIES ENVIRONMENT "${TORVANE_TEST_ENVIRONMENT}"
            TIMEOUT 300)
    endif()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/funding.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/grid.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/dca.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/whaleoi.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/faults.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/updates.cmake)
