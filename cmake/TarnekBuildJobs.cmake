# Included by the test scripts that build programs of their own before they
# run them (the ThreadSanitizer run, the fuzz run).
#
# tarnek_build_jobs(<variable>)
# The job count of such a build: CTest's parallel level when it comes in
# CTEST_PARALLEL_LEVEL (as `make test` passes it), at most the processors
# this process may run on (nproc). The test runs alone (tarnek_building_test),
# so the build has those processors to itself.
function(tarnek_build_jobs variable)
  execute_process(COMMAND nproc OUTPUT_VARIABLE cores OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
  if(result OR NOT cores MATCHES "^[1-9][0-9]*$")
    set(cores 1)
  endif()
  set(jobs "$ENV{CTEST_PARALLEL_LEVEL}")
  if(NOT jobs MATCHES "^[1-9][0-9]*$" OR jobs GREATER cores)
    set(jobs ${cores})
  endif()
  set(${variable} ${jobs} PARENT_SCOPE)
endfunction()
