# The Whale OI screens against a scripted loopback server: the monitor, the global settings, the
# history, the detail of one strategy and its trading pieces; the monitor and the detail against
# the sandbox.
if(TARGET torvane_app)
    foreach(name list settings history detail trading)
        torvane_add_app_test(app_whaleoi_${name}_test)
    endforeach()
    if(TARGET torvane-sandbox)
        foreach(name e2e detail_e2e)
            torvane_add_app_test(app_whaleoi_${name}_test)
        endforeach()
    endif()
endif()
# The geometry of the detail's charts, computed without painting, and the chart card painting it.
if(TARGET torvane_app)
    torvane_add_app_test(whaleoi_charts_test)
    torvane_add_app_test(app_whaleoi_charts_test)
endif()
