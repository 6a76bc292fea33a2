# One place for the warning set so every target gets the same one.
# SR_WERROR (the test builds) turns every warning into an error, so none creeps in unseen.
option(SR_WERROR "Treat compiler warnings as errors" OFF)
function(sr_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion -Wno-missing-field-initializers)
  if(SR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Every engine or game library goes through here: warnings, the repository root on the include path.
# Standard and GLM headers, parsed once per target instead of once per file.
function(sr_precompile target)
  if(SR_PCH)
    set(header ${PROJECT_SOURCE_DIR}/cmake/pch.h)
    if(ARGC GREATER 1)
      set(header ${ARGV1})
    endif()
    target_precompile_headers(${target} PRIVATE ${header})
  endif()
endfunction()

function(sr_library name)
  add_library(${name} STATIC ${ARGN})
  sr_warnings(${name})
  sr_precompile(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# Adds a GoogleTest binary with the CTest label of its subsystem.
function(sr_test name label)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  sr_warnings(${name})
  sr_precompile(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE SR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60)
endfunction()
