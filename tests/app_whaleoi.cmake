# The Whale OI screens against a scripted loopback server: the monitor, the global settings,
# the history and the trading pieces of the detail; the trading pieces against the sandbox.
if(TARGET torvane_app)
    foreach(name list settings history trading)
        torvane_add_window_test(app_whaleoi_${name}_test)
    endforeach()
    if(TARGET torvane-sandbox)
        torvane_add_window_test(app_whaleoi_trading_e2e_test)
    endif()
endif()
