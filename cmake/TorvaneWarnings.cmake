# Warnings are errors in the project's own code; Qt and QCoro headers come in as system headers.
function(torvane_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
        -Wno-error=deprecated-declarations)
endfunction()
