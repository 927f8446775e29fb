# Configures the project with ThreadSanitizer in its own folder, builds the
# given test programs from their threaded sources and runs each of them whole.
#
# -DSOURCE=<project folder> -DBUILD=<build folder> -DPROGRAMS=<targets>
#
# The build runs as many jobs as the test holds processors (see
# cmake/TarnekBuildJobs.cmake).
foreach(var SOURCE BUILD PROGRAMS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_race_check.cmake: ${var} is not set")
  endif()
endforeach()

# Configured every time (quick when nothing changed), so new folders and
# test programs reach the sanitizer build too.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -DCMAKE_BUILD_TYPE=Release
          -DTARNEK_SANITIZER=thread -DTARNEK_THREADED_TESTS_ONLY=ON -DTARNEK_BUILD_BENCH=OFF
          -DTARNEK_RACE_CHECK=OFF
  OUTPUT_QUIET
  RESULT_VARIABLE result)
if(result)
  message(FATAL_ERROR "configuring the ThreadSanitizer build failed")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/TarnekBuildJobs.cmake)
tarnek_build_jobs(jobs)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} -j ${jobs} --target ${PROGRAMS}
                RESULT_VARIABLE result)
if(result)
  message(FATAL_ERROR "building the ThreadSanitizer programs failed")
endif()

set(ENV{TSAN_OPTIONS} "halt_on_error=1 second_deadlock_stack=1")
foreach(program ${PROGRAMS})
  execute_process(COMMAND ${BUILD}/bin/${program} --gtest_brief=1 RESULT_VARIABLE result)
  if(result)
    message(FATAL_ERROR "${program} failed under ThreadSanitizer (exit ${result})")
  endif()
endforeach()
