# One short fuzz run: a fresh scratch corpus seeded from the repository, then the fuzzer for
# SECONDS. Fails when the fuzzer finds a crash, a leak, a sanitizer report or a timeout.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
file(GLOB seeds ${SEEDS}/*)
file(COPY ${seeds} DESTINATION ${SCRATCH})
get_filename_component(artifacts ${SCRATCH} DIRECTORY)
get_filename_component(name ${SCRATCH} NAME)
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -max_len=65536
          -print_final_stats=1 -artifact_prefix=${artifacts}/${name}- ${SCRATCH}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed with status ${status}")
endif()
