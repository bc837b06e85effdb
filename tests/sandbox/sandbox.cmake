# The sandbox server: its own contract, checked over plain HTTP against the built executable, and
# its parts below the wire.

# torvane_add_sandbox_test(sandbox_test [LIBS ...]) builds sandbox/sandbox_test.cpp.
function(torvane_add_sandbox_test name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    torvane_add_test(${name} SOURCES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${name}.cpp
        LIBS ${ARG_LIBS})
endfunction()

if(TARGET torvane-sandbox)
    torvane_add_sandbox_test(sandbox_test)
    # Its HTTP layer under hostile traffic over raw sockets: header floods, byte ranges, bodies
    # without a bound, and half-sent requests beside a fresh one.
    torvane_add_sandbox_test(sandbox_limits_test)
    # The grid bot trading on the simulated market, on both exchanges.
    torvane_add_sandbox_test(sandbox_grid_test)
    # Below the wire: the market's figures, the delivery of its steps to the bot simulations,
    # and a grid book trading on the step it is handed.
    torvane_add_sandbox_test(sandbox_market_test LIBS torvane_sandbox_lib)
    # Below the wire: the DCA bot's config checks, trading per period on handed market steps,
    # its replies in each exchange's words, and its strategies across a restart.
    torvane_add_sandbox_test(sandbox_dca_test LIBS torvane_sandbox_lib)
    # The Whale OI bot below the wire (settings, LiqFade on scripted liquidations, exits on
    # handed market steps) and on it (tracker, one-click trading, ownership, restart).
    torvane_add_sandbox_test(sandbox_whaleoi_test LIBS torvane_sandbox_lib)
    # Below the wire: the caps on strategies per key and user, a deleted key's strategies, the
    # waits after wrong passwords, and key files a crash left unfinished.
    torvane_add_sandbox_test(sandbox_guards_test LIBS torvane_sandbox_lib)
    # The sandbox killed at random moments while it writes: it starts again every time and
    # has kept everything it acknowledged.
    torvane_add_sandbox_test(sandbox_crash_test)
    # Below the wire: the server's clock when the wall clock jumps, the market's bars and the
    # envelopes' lifetime with it.
    torvane_add_sandbox_test(sandbox_clock_test LIBS torvane_sandbox_lib)
    # Writes the store refuses, as a full disk would: an error reply, and what the server shows
    # stays as it was, then and after a restart.
    torvane_add_sandbox_test(sandbox_failed_writes_test LIBS PkgConfig::SANDBOX_SQLITE)
    # The schema's migrations, and a state folder written before the schema carried a version
    # opened by today's sandbox, below the wire and on it.
    torvane_add_sandbox_test(sandbox_state_test LIBS torvane_sandbox_lib PkgConfig::SANDBOX_SQLITE)
    target_compile_definitions(sandbox_state_test PRIVATE
        TORVANE_SANDBOX_STATE_V0="${CMAKE_CURRENT_LIST_DIR}/data/sandbox-state-v0")
    # The update folder: its static files and manifest, the client's update service against it,
    # and signing the folder as a release.
    torvane_add_sandbox_test(update_sandbox_test LIBS OpenSSL::Crypto)
    torvane_add_sandbox_test(update_signing_test LIBS torvane_sandbox_lib OpenSSL::Crypto)
endif()
