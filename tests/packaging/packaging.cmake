# The installable program: the desktop entry and the metainfo pass the validators the desktop
# uses, the window announces the entry's id, and the Debian package holds exactly its files; and
# the scripts beside them parse.

# torvane_add_packaging_test(packaging_deb_test COMMAND ...) runs that command as the test;
# without COMMAND, torvane_add_packaging_test(app_desktop_identity_test) builds
# packaging/app_desktop_identity_test.cpp on the window tests' fixture.
function(torvane_add_packaging_test name)
    cmake_parse_arguments(ARG "" "" "COMMAND" ${ARGN})
    if(ARG_COMMAND)
        add_test(NAME ${name} COMMAND ${ARG_COMMAND})
    else()
        torvane_add_window_test(${name} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${name}.cpp)
    endif()
endfunction()

if(TARGET torvane_app AND TARGET torvane-sandbox)
    find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
    find_program(APPSTREAMCLI appstreamcli REQUIRED)
    find_program(DPKG_DEB dpkg-deb REQUIRED)

    torvane_add_packaging_test(app_desktop_identity_test)
    target_compile_definitions(app_desktop_identity_test PRIVATE
        TORVANE_DESKTOP_FILE="${TORVANE_DESKTOP_FILE}")

    torvane_add_packaging_test(packaging_desktop_entry_test
        COMMAND ${DESKTOP_FILE_VALIDATE} ${TORVANE_DESKTOP_FILE})
    # --no-net: the screenshots live on the update server, which a test must not reach.
    torvane_add_packaging_test(packaging_metainfo_test
        COMMAND ${APPSTREAMCLI} validate --no-net --pedantic ${TORVANE_METAINFO_FILE})
    # dpkg-shlibdeps runs over the built executables, so the test waits for a full build.
    torvane_add_packaging_test(packaging_deb_test
        COMMAND ${CMAKE_COMMAND}
            -DCPACK_COMMAND=${CMAKE_CPACK_COMMAND}
            -DDPKG_DEB=${DPKG_DEB}
            -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DOUTPUT_DIR=${CMAKE_CURRENT_BINARY_DIR}/packaging_deb_test
            -DEXPECTED_FILES=${CMAKE_CURRENT_LIST_DIR}/deb_files.txt
            -DDESKTOP_ID=${TORVANE_DESKTOP_ID}
            -DVERSION=${TORVANE_APP_VERSION}
            -P ${CMAKE_CURRENT_LIST_DIR}/check_deb.cmake)
    set_tests_properties(packaging_deb_test PROPERTIES TIMEOUT 600)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/scripts.cmake)
