# SPDX-License-Identifier: MIT
# cmake -DBENCH=instructions_bench -P instructions_runs.cmake: the instruction count runs, on a few
# frames, and prints a row for each of the three programs.
execute_process(COMMAND ${BENCH} 1 5 2 OUTPUT_VARIABLE printed RESULT_VARIABLE failed)
message("${printed}")
if(failed)
    message(FATAL_ERROR "instructions_bench failed")
endif()
foreach(row "hello-glut" "fixed frame" "bare loop")
    if(NOT printed MATCHES "\n${row} +[0-9]+ \\([0-9]+-[0-9]+\\)")
        message(FATAL_ERROR "no row for ${row}")
    endif()
endforeach()
