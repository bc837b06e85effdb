# The funding rates tab and the funding history screen: widget tests against a loopback server
# and the sandbox.
if(TARGET torvane_app)
    torvane_add_test(app_funding_rates_test SOURCES app_funding_rates_test.cpp LIBS torvane_app)
    torvane_add_test(app_funding_history_test SOURCES app_funding_history_test.cpp
        LIBS torvane_app)
    if(TARGET torvane-sandbox)
        torvane_add_test(app_funding_sandbox_test SOURCES app_funding_sandbox_test.cpp
            LIBS torvane_app)
    endif()
endif()
