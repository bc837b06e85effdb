# The update flow and the Me tab on the offscreen platform.
if(TARGET torvane_app)
    torvane_add_app_test(update_flow_test LIBS OpenSSL::Crypto)
    torvane_add_app_test(app_me_page_test)
endif()
