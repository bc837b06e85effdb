# The window: widget tests on the offscreen platform against a loopback server, and the program
# that takes the screenshots of scripts/screenshots.sh.
if(TARGET torvane_app)
    torvane_add_test(app_widgets_test SOURCES app_widgets_test.cpp LIBS torvane_app)
    torvane_add_test(app_gates_test SOURCES app_gates_test.cpp LIBS torvane_app)
    torvane_add_test(app_gate_offline_test SOURCES app_gate_offline_test.cpp LIBS torvane_app)
    torvane_add_test(app_login_test SOURCES app_login_test.cpp LIBS torvane_app)
    torvane_add_test(app_api_page_test SOURCES app_api_page_test.cpp LIBS torvane_app)
    torvane_add_test(app_strategy_test SOURCES app_strategy_test.cpp LIBS torvane_app)

    add_executable(torvane_screenshots
        screenshots/main.cpp
        screenshots/shots.cpp
        screenshots/shots.h
        screenshots/account_shots.cpp
        screenshots/funding_shots.cpp
        screenshots/grid_shots.cpp
        screenshots/update_shots.cpp)
    target_link_libraries(torvane_screenshots PRIVATE torvane_test_support torvane_app)
    torvane_warnings(torvane_screenshots)
    if(TARGET torvane-sandbox)
        add_dependencies(torvane_screenshots torvane-sandbox)
    endif()
endif()
