# Runs the game over a copy of its assets with a damaged scene document, then without a build list:
# each run must stop with a non-zero exit and an error naming the file and the place.
set(copy ${WORK}/damaged_assets)
file(REMOVE_RECURSE ${copy})
file(COPY ${ASSETS}/ DESTINATION ${copy})

function(expect_refusal what pattern)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env KERNELWORKS_ASSETS=${copy}
                          ${EXE} --headless --frames 5 --data-dir ${WORK}/damaged_data
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(rc EQUAL 0 OR NOT err MATCHES "${pattern}")
    message(FATAL_ERROR "${what} gave exit code ${rc} and: ${err}")
  endif()
endfunction()

file(READ ${copy}/Scenes/Game.json game)
string(JSON game SET "${game}" objects 1 components 0 "intensty" "2")
file(WRITE ${copy}/Scenes/Game.json "${game}")
expect_refusal("a damaged game scene" "Game.json: /objects/1/components/0: Light has no field \"intensty\"")

file(REMOVE ${copy}/Scenes/BuildList.json)
expect_refusal("a missing build list" "BuildList.json: missing")
file(REMOVE_RECURSE ${copy})
