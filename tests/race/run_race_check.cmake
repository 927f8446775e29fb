# Configures the project with ThreadSanitizer in its own folder, builds the
# given test programs from their threaded sources and runs each of them whole.
#
# -DSOURCE=<project folder> -DBUILD=<build folder> -DPROGRAMS=<targets>
#
# The build takes CTest's job count when it comes in CTEST_PARALLEL_LEVEL (as
# `make test` passes it), else as many jobs as this process has processors.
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

set(jobs "$ENV{CTEST_PARALLEL_LEVEL}")
if(NOT jobs MATCHES "^[1-9][0-9]*$")
  # nproc counts the processors this process may run on, not the machine's.
  execute_process(COMMAND nproc OUTPUT_VARIABLE jobs OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
  if(result OR NOT jobs MATCHES "^[1-9][0-9]*$")
    set(jobs 1)
  endif()
endif()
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
