# Starts the game in a virtual display, drops pieces and checks the screenshot is a real picture.
file(REMOVE ${WORK}/shot.png)
execute_process(COMMAND ${XVFB_RUN} -a ${EXE} --scene 1 --frames 120 --autotap 8 --data-dir ${WORK}/shot --screenshot ${WORK}/shot.png
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/shot.png)
  message(FATAL_ERROR "the windowed run failed (${rc}): ${err}")
endif()
file(SIZE ${WORK}/shot.png size)
# A flat single-colour frame compresses to a few kilobytes; a lit scene with pieces does not.
if(size LESS 20000)
  message(FATAL_ERROR "the screenshot is only ${size} bytes: nothing was drawn")
endif()
