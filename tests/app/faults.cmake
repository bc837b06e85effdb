# Screens facing a server that misbehaves: stalled, cut-off, garbled and HTML replies on a
# scripted loopback server, and the main window while the sandbox stops and starts again.
if(TARGET torvane_app)
    torvane_add_app_test(app_fault_replies_test)
    if(TARGET torvane-sandbox)
        torvane_add_app_test(app_server_restart_test)
    endif()
endif()
