# Our own code builds clean with these; dependencies are included as system headers.
function(kernelworks_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()
