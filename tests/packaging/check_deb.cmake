# Makes the Debian package of a built tree and checks it: exactly the expected files, and the
# run-time dependencies that dpkg-shlibdeps computed from the executables.
#   cmake -DCPACK_COMMAND=... -DDPKG_DEB=... -DBUILD_DIR=... -DOUTPUT_DIR=... -DEXPECTED_FILES=...
#         -DDESKTOP_ID=... -DVERSION=... -P check_deb.cmake
file(REMOVE_RECURSE ${OUTPUT_DIR})
file(MAKE_DIRECTORY ${OUTPUT_DIR})
execute_process(
    COMMAND ${CPACK_COMMAND} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${OUTPUT_DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cpack failed (${rc}):\n${out}\n${err}")
endif()
file(GLOB debs ${OUTPUT_DIR}/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package in ${OUTPUT_DIR}, found: ${debs}")
endif()

# The files: regular entries of the archive, without the leading "./".
execute_process(COMMAND ${DPKG_DEB} --contents ${debs}
    RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --contents failed: ${err}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(actual)
foreach(line IN LISTS lines)
    if(line MATCHES "^-[^ ]+ .* \\./(.+)$")
        list(APPEND actual "${CMAKE_MATCH_1}")
    endif()
endforeach()
file(STRINGS ${EXPECTED_FILES} expected REGEX "^[^#]")
list(TRANSFORM expected REPLACE "@ID@" "${DESKTOP_ID}")
list(SORT actual)
list(SORT expected)
if(NOT actual STREQUAL expected)
    set(missing ${expected})
    list(REMOVE_ITEM missing ${actual})
    set(extra ${actual})
    list(REMOVE_ITEM extra ${expected})
    message(FATAL_ERROR "package files differ\nmissing: ${missing}\nunexpected: ${extra}")
endif()

# The package's version is the client's, the one its update check compares.
execute_process(COMMAND ${DPKG_DEB} --field ${debs} Version
    RESULT_VARIABLE rc OUTPUT_VARIABLE package_version OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0 OR NOT "${package_version}" STREQUAL "${VERSION}")
    message(FATAL_ERROR "package version '${package_version}', expected '${VERSION}'")
endif()

# The dependencies: computed from the linked libraries, so the Qt, SQLite and OpenSSL packages
# appear without being listed by hand, next to the plugins no linker sees.
execute_process(COMMAND ${DPKG_DEB} --field ${debs} Depends
    RESULT_VARIABLE rc OUTPUT_VARIABLE depends ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --field failed: ${err}")
endif()
foreach(package libc6 libqt6core6 libqt6network6 libqt6gui6 libqt6widgets6 libqt6svg6 libsqlite3-0
        libssl3 qt6-qpa-plugins)
    if(NOT depends MATCHES "(^|, )${package}( |,|$)")
        message(FATAL_ERROR "Depends lacks ${package}: ${depends}")
    endif()
endforeach()
message(STATUS "${debs}\nDepends: ${depends}")
