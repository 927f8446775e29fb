# Configures and builds the loader fuzzer with clang in its own folder, then
# runs it briefly over the seed corpus. New inputs go to a corpus folder in
# the build folder, never into the source tree.
#
# -DSOURCE=<fuzz project folder> -DBUILD=<its build folder>
# -DCLANG=<clang++> -DSECONDS=<run time>
foreach(var SOURCE BUILD CLANG SECONDS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_fuzz.cmake: ${var} is not set")
  endif()
endforeach()

# Configured every time (quick when nothing changed), so new sources of the
# engine core reach the fuzzer too.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -DCMAKE_CXX_COMPILER=${CLANG}
  OUTPUT_QUIET
  RESULT_VARIABLE result)
if(result)
  message(FATAL_ERROR "configuring the fuzzer failed")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/TarnekBuildJobs.cmake)
tarnek_build_jobs(jobs)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} -j ${jobs} RESULT_VARIABLE result)
if(result)
  message(FATAL_ERROR "building the fuzzer failed")
endif()

file(MAKE_DIRECTORY ${BUILD}/corpus)
execute_process(
  COMMAND ${BUILD}/loader_fuzz -dict=${SOURCE}/loader.dict -max_total_time=${SECONDS} -timeout=10
          -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1
          ${BUILD}/corpus ${SOURCE}/../fuzz_corpus
  RESULT_VARIABLE result)
if(result)
  message(FATAL_ERROR "the fuzzer found a failure (exit ${result}); the input is in the working folder")
endif()
