# Updates: the pure rules, the service against a scriptable loopback server, the sandbox's update
# folder, and the update flow and the Me tab on the offscreen platform.
torvane_add_test(update_rules_test SOURCES update_rules_test.cpp)
# OpenSSL makes the release keys of the signing tests.
find_package(OpenSSL REQUIRED)
torvane_add_test(update_service_test SOURCES update_service_test.cpp LIBS OpenSSL::Crypto)
if(TARGET torvane-sandbox)
    torvane_add_test(update_sandbox_test SOURCES update_sandbox_test.cpp LIBS OpenSSL::Crypto)
    torvane_add_test(update_signing_test SOURCES update_signing_test.cpp
        LIBS torvane_sandbox_lib OpenSSL::Crypto)
endif()
if(TARGET torvane_app)
    torvane_add_window_test(update_flow_test)
    target_link_libraries(update_flow_test PRIVATE OpenSSL::Crypto)
    torvane_add_window_test(app_me_page_test)
endif()
