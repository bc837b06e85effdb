# Strategy records, lenient decoding, the readers of list replies, number formatting, the figures
# the grid and DCA screens show of a record, the CSV exports of the histories and when a screen's
# figures count as stale.
foreach(name number_text strategy dca_detail_state strategy_reply whaleoi_monitor fmt
        strategy_figures whaleoi_records whaleoi_detail reply_limits history_csv stale_clock)
    torvane_add_core_test(${name}_test)
endforeach()
