# Strategy records, lenient decoding and number formatting.
torvane_add_test(number_text_test SOURCES number_text_test.cpp)
torvane_add_test(strategy_test SOURCES strategy_test.cpp)
torvane_add_test(fmt_test SOURCES fmt_test.cpp)
