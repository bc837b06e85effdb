# The DCA strategy screens: the list, the detail and the create and edit form against a scripted
# loopback server, and one end-to-end pass against the sandbox.
if(TARGET torvane_app)
    foreach(name list form detail)
        torvane_add_app_test(app_dca_${name}_test)
    endforeach()
    if(TARGET torvane-sandbox)
        torvane_add_app_test(app_dca_e2e_test)
    endif()
endif()
