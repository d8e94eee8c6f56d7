# Runs the game headless twice with the same seed and input script and checks that the two reports
# agree on everything but machine timing; then checks that a wrong flag exits with 2. The game scene opens
# directly: after the splash, whether the first stage attempt reaches analytics depends on how soon the
# analytics check's worker thread answers in real time, which a headless run outpaces.
foreach(run a b)
  file(REMOVE_RECURSE ${WORK}/${run})
  execute_process(COMMAND ${EXE} --headless --scene 1 --seconds 20 --seed 42 --input ${SCRIPT} --autotap 3@random
                          --data-dir ${WORK}/${run} --report ${WORK}/${run}.json
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "run ${run} exited with ${rc}")
  endif()
  file(READ ${WORK}/${run}.json report_${run})
  string(JSON report_${run} REMOVE "${report_${run}}" timing)
endforeach()
if(NOT report_a STREQUAL report_b)
  message(FATAL_ERROR "the two runs differ:\n${report_a}\n---\n${report_b}")
endif()
# Headless runs skip what only a screen shows; the game they play must stay the one the recorded report
# describes, count for count. A change that means to alter play records the new report here.
if(EXPECTED)
  file(READ ${EXPECTED} expected)
  string(JSON same EQUAL "${expected}" "${report_a}")
  if(NOT same)
    message(FATAL_ERROR "the run's report differs from ${EXPECTED}:\n${report_a}")
  endif()
endif()
# The game scene reports per stage; the sandbox counts its pieces.
string(JSON made ERROR_VARIABLE no_stages GET "${report_a}" stages 0 pieces_released)
if(no_stages)
  string(JSON made GET "${report_a}" sandbox_pieces_made)
endif()
if(made LESS 10)
  message(FATAL_ERROR "the runs released only ${made} pieces")
endif()

execute_process(COMMAND ${EXE} --bogus RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "unknown flag")
  message(FATAL_ERROR "a wrong flag gave exit code ${rc} and: ${err}")
endif()

# Started without --scene, the run opens on the splash, which hands over to the game within three seconds.
file(REMOVE_RECURSE ${WORK}/splash)
execute_process(COMMAND ${EXE} --headless --seconds 3 --data-dir ${WORK}/splash --report ${WORK}/splash.json
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the run from the splash exited with ${rc}")
endif()
file(READ ${WORK}/splash.json report_splash)
string(JSON made ERROR_VARIABLE no_game GET "${report_splash}" stages 0 made)
if(no_game OR NOT made)
  message(FATAL_ERROR "three seconds after the start the game is not on screen:\n${report_splash}")
endif()
