# The sandbox server's own contract, checked over plain HTTP against the built executable.
if(TARGET torvane-sandbox)
    torvane_add_test(sandbox_test SOURCES sandbox_test.cpp)
endif()
