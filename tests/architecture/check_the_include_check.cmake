# Builds the fixture project (a device source that reaches a job header through "../job/job.h")
# and runs the include check on it: the check must fail and name the job header. Run by ctest:
#   cmake -DFIXTURE=<fixture> -DWORK=<folder> -DNINJA=<ninja> -DCXX=<compiler> -DCHECK=<check> -P ...
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${FIXTURE}" -B "${WORK}" -G Ninja "-DCMAKE_MAKE_PROGRAM=${NINJA}"
                        "-DCMAKE_CXX_COMPILER=${CXX}"
  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT failed)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK}" RESULT_VARIABLE failed OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
endif()
if(failed)
  message(FATAL_ERROR "the fixture does not build:\n${out}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE=${FIXTURE} -DBUILD=${WORK} -DNINJA=${NINJA} -P "${CHECK}"
  RESULT_VARIABLE failed OUTPUT_VARIABLE told ERROR_VARIABLE told)
file(REMOVE_RECURSE "${WORK}")
if(NOT failed)
  message(FATAL_ERROR "the include check passed a device source that reaches driver/job/job.h:\n${told}")
endif()
if(NOT told MATCHES "driver/device/device.cpp reaches driver/job/job.h")
  message(FATAL_ERROR "the include check failed without naming the include:\n${told}")
endif()
