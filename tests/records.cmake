# Strategy records, lenient decoding, the readers of list replies, number formatting, the figures
# the grid and DCA screens show of a record, the CSV exports of the histories and when a screen's
# figures count as stale.
torvane_add_test(number_text_test SOURCES number_text_test.cpp)
torvane_add_test(strategy_test SOURCES strategy_test.cpp)
torvane_add_test(dca_detail_state_test SOURCES dca_detail_state_test.cpp)
torvane_add_test(strategy_reply_test SOURCES strategy_reply_test.cpp)
torvane_add_test(whaleoi_monitor_test SOURCES whaleoi_monitor_test.cpp)
torvane_add_test(fmt_test SOURCES fmt_test.cpp)
torvane_add_test(strategy_figures_test SOURCES strategy_figures_test.cpp)
torvane_add_test(whaleoi_records_test SOURCES whaleoi_records_test.cpp)
torvane_add_test(whaleoi_detail_test SOURCES whaleoi_detail_test.cpp)
torvane_add_test(reply_limits_test SOURCES reply_limits_test.cpp)
torvane_add_test(history_csv_test SOURCES history_csv_test.cpp)
torvane_add_test(stale_clock_test SOURCES stale_clock_test.cpp)
