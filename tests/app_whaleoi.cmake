# The Whale OI screens against a scripted loopback server: the monitor, the global settings and
# the history; and one end-to-end pass against the sandbox.
if(TARGET torvane_app)
    foreach(name list settings history)
        torvane_add_window_test(app_whaleoi_${name}_test)
    endforeach()
    if(TARGET torvane-sandbox)
        torvane_add_window_test(app_whaleoi_e2e_test)
    endif()
endif()
