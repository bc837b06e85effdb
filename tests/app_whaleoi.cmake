# The Whale OI screens against a scripted loopback server: the monitor, the global settings, the
# history and the detail of one strategy.
if(TARGET torvane_app)
    foreach(name list settings history detail)
        torvane_add_window_test(app_whaleoi_${name}_test)
    endforeach()
endif()
# The geometry of the detail's charts, computed without painting, and the chart card painting it.
if(TARGET torvane_app)
    torvane_add_test(whaleoi_charts_test SOURCES whaleoi_charts_test.cpp LIBS torvane_window_test_support)
    torvane_add_window_test(app_whaleoi_charts_test)
endif()
