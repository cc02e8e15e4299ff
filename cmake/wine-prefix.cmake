# Tests of a Windows cross build run under Wine. Wine builds its prefix on
# first use, which takes several seconds and must not happen in several test
# processes at once, so the prefix is made here, once, at configure time.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
  return()
endif()
if(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "WINEPREFIX=([^;]+)")
  set(wine_prefix ${CMAKE_MATCH_1})
elseif(DEFINED ENV{WINEPREFIX})
  set(wine_prefix $ENV{WINEPREFIX})
else()
  set(wine_prefix $ENV{HOME}/.wine)
endif()
if(NOT EXISTS ${wine_prefix}/system.reg)
  message(STATUS "Creating the Wine prefix ${wine_prefix}")
  execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init
                  RESULT_VARIABLE wine_status OUTPUT_QUIET ERROR_QUIET)
  if(NOT wine_status EQUAL 0 OR NOT EXISTS ${wine_prefix}/system.reg)
    message(FATAL_ERROR "Wine could not set up ${wine_prefix} (status ${wine_status})")
  endif()
endif()
