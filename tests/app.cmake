# The window: widget tests on the offscreen platform against a loopback server, and the program
# that takes the screenshots of scripts/screenshots.sh.
if(TARGET torvane_app)
    foreach(name widgets chart_style gates gate_offline login api_page strategy strategy_list)
        torvane_add_window_test(app_${name}_test)
    endforeach()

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
    endif()
endif()
