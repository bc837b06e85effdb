# A guard of the toolchain: coroutine forms that a miscompiling compiler gets wrong.
torvane_add_test(toolchain_test SOURCES toolchain_test.cpp)
