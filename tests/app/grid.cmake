# The grid strategy screens: shared widgets, the list, the detail and the create forms against a
# scripted loopback server, and one end-to-end pass against the sandbox; and the strategy kit's
# detail frame under a screen of the test's own.
if(TARGET torvane_app)
    torvane_add_app_test(app_detail_frame_test)
    foreach(name widgets list detail form)
        torvane_add_app_test(app_grid_${name}_test)
    endforeach()
    if(TARGET torvane-sandbox)
        torvane_add_app_test(app_grid_e2e_test)
    endif()
endif()
