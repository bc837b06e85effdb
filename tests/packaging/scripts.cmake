# The scripts the README names: each one parses. Those that only build and start other programs
# (scripts/run.sh starts the window for a person to use) are not run here; the programs they start
# are, by their own smoke tests (screenshots_smoke, soak_smoke, bench_smoke, bench_startup_smoke,
# bench_idle_smoke, bench_load_smoke), and scripts/test.sh runs the format check and the fuzzer
# itself.
file(GLOB TORVANE_SCRIPTS ${PROJECT_SOURCE_DIR}/scripts/*.sh ${PROJECT_SOURCE_DIR}/scripts/lib/*.sh)
foreach(script ${TORVANE_SCRIPTS})
    get_filename_component(name ${script} NAME_WE)
    torvane_add_packaging_test(script_${name}_parses COMMAND bash -n ${script})
endforeach()
