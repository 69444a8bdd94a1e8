# Finds the decoder libraries cross-built for MinGW-w64 by
# scripts/build-mingw-deps.sh: KW_DECODERS_PREFIX is their prefix, or empty
# when they have not been built (the Windows build then stops: both programs read recordings).
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/mingw-deps.txt _kw_deps REGEX "^[a-z]")
foreach(_line IN LISTS _kw_deps)
  string(REGEX MATCH "^([a-z]+) (.+)$" _ ${_line})
  set(_kw_dep_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
endforeach()
# The same name as the script gives the folder: versions without the epoch.
string(REGEX REPLACE "^[0-9]+:" "" _kw_ffmpeg ${_kw_dep_ffmpeg})
set(_kw_key "ffmpeg-${_kw_ffmpeg}_soxr-${_kw_dep_libsoxr}_glibc-${_kw_dep_glibc}_r${_kw_dep_recipe}")
if(DEFINED ENV{KW_DEPS_CACHE})
  set(_kw_cache $ENV{KW_DEPS_CACHE})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_kw_cache $ENV{XDG_CACHE_HOME}/kadenzwacht/mingw-deps)
else()
  set(_kw_cache $ENV{HOME}/.cache/kadenzwacht/mingw-deps)
endif()
set(_kw_default ${_kw_cache}/${_kw_key}/prefix)
# Empty: the script's folder for the versions of cmake/mingw-deps.txt, looked
# up at every configure, so that new versions are never met by old libraries.
set(KW_MINGW_DEPS "" CACHE PATH "Prefix of the MinGW decoder libraries (empty: scripts/build-mingw-deps.sh's)")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/mingw-deps.txt)
if(KW_MINGW_DEPS)
  set(KW_DECODERS_PREFIX ${KW_MINGW_DEPS})
elseif(EXISTS ${_kw_default}/.complete)
  set(KW_DECODERS_PREFIX ${_kw_default})
else()
  set(KW_DECODERS_PREFIX "")
endif()
if(KW_DECODERS_PREFIX)
  message(STATUS "Decoder libraries for Windows: ${KW_DECODERS_PREFIX}")
else()
  message(FATAL_ERROR "No decoder libraries in ${_kw_default}: the Windows build reads recordings with them. "
                      "scripts/build-mingw-deps.sh builds them (once per version), or KW_MINGW_DEPS names a prefix.")
endif()
