# The Whale OI screens against a scripted loopback server: the monitor, the global settings and
# the history.
if(TARGET torvane_app)
    foreach(name list settings history trading)
        torvane_add_window_test(app_whaleoi_${name}_test)
    endforeach()
endif()
