# A guard of the toolchain: coroutine forms that a miscompiling compiler gets wrong.
torvane_add_core_test(toolchain_test)
