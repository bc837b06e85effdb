# Screens facing a server that misbehaves: stalled, cut-off, garbled and HTML replies on a
# scripted loopback server.
if(TARGET torvane_app)
    torvane_add_window_test(app_fault_replies_test)
endif()
