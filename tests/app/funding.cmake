# The funding rates tab and the funding history screen: widget tests against a loopback server
# and the sandbox.
if(TARGET torvane_app)
    torvane_add_app_test(app_funding_rates_test)
    torvane_add_app_test(app_funding_history_test)
    if(TARGET torvane-sandbox)
        torvane_add_app_test(app_funding_sandbox_test)
    endif()
endif()
