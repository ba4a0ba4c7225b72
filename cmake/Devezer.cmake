# Shared build helpers.

set(DEVEZER_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# devezer_library(name SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A static library whose include root is the source tree, so headers are included as
# "platform/core/Scene.h" or "controller/RuzuvodPlayer.h".
function(devezer_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${DEVEZER_WARNINGS})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# Under AddressSanitizer (the asan preset: an unoptimised build with every access checked) the
# game's own code runs ten to forty times slower than in the optimised dev build, and a played
# morning holds about 3 GB. Time limits are there to catch a test that hangs, so they grow by
# DEVEZER_TIME_SCALE in such a build; the heavy tests also reserve processors there, so that a
# run's jobs never hold more mornings (or bakes on their own worker threads) than the machine
# has room for. Builds without the sanitizer keep their limits and reservations as they are.
set(DEVEZER_TIME_SCALE 1)
set(DEVEZER_SANITIZED OFF)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=address")
  set(DEVEZER_SANITIZED ON)
  if(NOT CMAKE_BUILD_TYPE MATCHES "Rel")
    set(DEVEZER_TIME_SCALE 6)
  else()
    set(DEVEZER_TIME_SCALE 3)
  endif()
endif()

# devezer_time_limit(out seconds): a test's time limit for this build, in seconds.
function(devezer_time_limit out seconds)
  math(EXPR scaled "${seconds} * ${DEVEZER_TIME_SCALE}")
  set(${out} ${scaled} PARENT_SCOPE)
endfunction()

# devezer_test(name LABEL folder SOURCES ... [DEPS ...] [GPU] [E2E] [TIMEOUT seconds]
#              [SANITIZED_PROCESSORS n])
# One GoogleTest executable; every test in it carries the folder's label, plus "gpu" when
# it needs a real frame and "e2e" for the played morning. TIMEOUT is the limit of the dev build
# (300 s unless given); SANITIZED_PROCESSORS is what each test reserves of a run's jobs under
# AddressSanitizer (a played morning takes 8 there, whatever is given).
function(devezer_test name)
  cmake_parse_arguments(ARG "GPU;E2E" "LABEL;TIMEOUT;SANITIZED_PROCESSORS" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${DEVEZER_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    DEVEZER_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    DEVEZER_ASSETS_DIR="${DEVEZER_ASSETS}"
    DEVEZER_GENERATED_DIR="${DEVEZER_GENERATED_ASSETS}")
  set(labels ${ARG_LABEL})
  if(ARG_GPU)
    list(APPEND labels gpu)
  endif()
  if(ARG_E2E)
    list(APPEND labels e2e)
  endif()
  list(REMOVE_DUPLICATES labels)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  devezer_time_limit(limit ${ARG_TIMEOUT})
  set(share)
  set(discovery)
  if(DEVEZER_SANITIZED)
    # Listing a binary's tests starts its sanitizer too, which may take longer than the default 5 s.
    set(discovery DISCOVERY_TIMEOUT 60)
    if(ARG_E2E)
      # A played morning under AddressSanitizer holds about 3 GB: it takes the whole of a run's
      # eight jobs, so the mornings go one at a time instead of exhausting the machine's memory.
      set(share PROCESSORS 8)
    elseif(ARG_SANITIZED_PROCESSORS)
      set(share PROCESSORS ${ARG_SANITIZED_PROCESSORS})
    endif()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    ${discovery}
    PROPERTIES TIMEOUT ${limit} ${share}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  # Labels are set once the tests are discovered: the discovery script would split a list of
  # labels into separate properties ("gpu" read as a property name).
  set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${label_file}
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
endfunction()

# devezer_generate(target TOOL executable [ARGS ...] [INPUTS file...] COMMENT text)
# Runs a generator program at build time into the generated asset folder (the last argument)
# whenever the program changes, or, given INPUTS, whenever one of those files changes (the
# program is still built first). Every such target is part of `generated_assets`, which the
# game and its tests need.
function(devezer_generate target)
  cmake_parse_arguments(ARG "" "TOOL;COMMENT" "ARGS;INPUTS" ${ARGN})
  set(stamp ${DEVEZER_GENERATED_ASSETS}/.${target}-stamp)
  if(ARG_INPUTS)
    set(depends ${ARG_INPUTS})
  else()
    set(depends ${ARG_TOOL})
  endif()
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${ARG_TOOL} ${ARG_ARGS} ${DEVEZER_GENERATED_ASSETS}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${depends}
    COMMENT "${ARG_COMMENT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
  add_dependencies(${target} ${ARG_TOOL})
  if(NOT TARGET generated_assets)
    add_custom_target(generated_assets ALL)
  endif()
  add_dependencies(generated_assets ${target})
endfunction()
