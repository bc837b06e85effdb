# The sandbox server's own contract, checked over plain HTTP against the built executable.
if(TARGET torvane-sandbox)
    torvane_add_test(sandbox_test SOURCES sandbox_test.cpp)
    # The grid bot trading on the simulated market, on both exchanges.
    torvane_add_test(sandbox_grid_test SOURCES sandbox_grid_test.cpp)
endif()
