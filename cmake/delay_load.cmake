# Delay-import libraries for DLLs that Windows would otherwise look for in the
# program's own folder first (those that are not among its known DLLs).
#
# A program linked against such a library loads the DLL at its first call,
# through LoadLibrary, instead of while Windows prepares the process; the
# program can therefore restrict the search to System32 before that happens
# (SetDefaultDllDirectories at the start of its entry point). GNU ld of
# binutils 2.40 offers neither delay loading nor the dependent-load flag of the
# PE header, so the libraries are made with dlltool from the toolchain's own
# import libraries; MinGW's runtime brings the helper that resolves them.
#
# kw_delay_load_library(VAR LIB DLL): sets VAR to a delay-import library for
# DLL with every function that the import library lib<LIB>.a names.
function(kw_delay_load_library var lib dll)
  find_library(implib NAMES lib${lib}.a ${lib} NO_CACHE REQUIRED)
  execute_process(COMMAND ${CMAKE_NM} -g ${implib} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "I __imp_[A-Za-z0-9_]+" imports "${symbols}")
  list(TRANSFORM imports REPLACE "^I __imp_" "")
  list(REMOVE_DUPLICATES imports)
  list(JOIN imports "\n" exports)
  set(dir ${CMAKE_BINARY_DIR}/delayload)
  file(WRITE ${dir}/${lib}.def "LIBRARY \"${dll}\"\nEXPORTS\n${exports}\n")
  # Run in the folder itself: dlltool names its symbols after the output
  # path, which then holds no path of the build machine.
  execute_process(COMMAND ${CMAKE_DLLTOOL} --def ${lib}.def --output-delaylib lib${lib}-delay.a
                  WORKING_DIRECTORY ${dir} COMMAND_ERROR_IS_FATAL ANY)
  set(${var} ${dir}/lib${lib}-delay.a PARENT_SCOPE)
endfunction()
