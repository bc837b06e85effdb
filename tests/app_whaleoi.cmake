# The Whale OI screens: the global settings and the history against a scripted loopback server.
if(TARGET torvane_app)
    foreach(name settings history)
        torvane_add_window_test(app_whaleoi_${name}_test)
    endforeach()
endif()
