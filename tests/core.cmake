# Core services against a scriptable loopback server.
torvane_add_test(api_client_test SOURCES api_client_test.cpp)
torvane_add_test(feedback_test SOURCES feedback_test.cpp)
torvane_add_test(session_test SOURCES session_test.cpp)
torvane_add_test(bot_api_test SOURCES bot_api_test.cpp)
torvane_add_test(funding_api_test SOURCES funding_api_test.cpp)
