# The Whale OI screens against a scripted loopback server: the monitor, the global settings, the
# history and the detail of one strategy.
if(TARGET torvane_app)
    foreach(name list settings history detail)
        torvane_add_window_test(app_whaleoi_${name}_test)
    endforeach()
endif()
