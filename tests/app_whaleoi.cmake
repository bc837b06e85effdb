# The Whale OI screens against a scripted loopback server.
if(TARGET torvane_app)
    foreach(name list)
        torvane_add_window_test(app_whaleoi_${name}_test)
    endforeach()
endif()
