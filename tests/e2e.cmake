# The client core against the real sandbox server.
if(TARGET torvane-sandbox)
    torvane_add_test(sandbox_e2e_test SOURCES sandbox_e2e_test.cpp)
endif()
