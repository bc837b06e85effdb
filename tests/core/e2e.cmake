# The client core against the real sandbox server.
if(TARGET torvane-sandbox)
    torvane_add_core_test(sandbox_e2e_test)
endif()
