# Updates in the core: the pure rules and the service against a scriptable loopback server (the
# sandbox's update folder is with the sandbox's tests, the update flow with the window's).
torvane_add_core_test(update_rules_test)
# OpenSSL makes the release keys of the signing tests.
find_package(OpenSSL REQUIRED)
torvane_add_core_test(update_service_test LIBS OpenSSL::Crypto)
