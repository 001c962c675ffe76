# How a test is registered. Every test goes through lorvin_test_run, so every test gets its
# display, its environment and its labels in one place:
#   headless  runs on Qt's offscreen platform, needs no X server (the package build runs these:
#             ctest -L headless)
#   x11       runs against a private Xvfb that tests/support/with-xvfb.sh starts and stops
#   e2e       starts its own X servers and buses (tests/e2e)
# A test exits 77 to be skipped when a tool it needs is not installed.

# lorvin_test(NAME [SOURCES file...] [LIBS target...] [XVFB] [TIMEOUT seconds])
# Builds the QtTest program NAME from SOURCES (NAME.cpp when none are given), linked with
# lorvin_testsupport and LIBS, and registers it as the test NAME; XVFB and TIMEOUT as for
# lorvin_test_run. Add a test with one line in its folder's CMakeLists.txt, e.g.
#   lorvin_test(test_reshow)
#   lorvin_test(test_drill LIBS lorvin_window)
function(lorvin_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "XVFB" "TIMEOUT" "SOURCES;LIBS")
    if(NOT arg_SOURCES)
        set(arg_SOURCES ${name}.cpp)
    endif()
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE lorvin_testsupport ${arg_LIBS})
    set(run_options)
    if(arg_XVFB)
        list(APPEND run_options XVFB)
    endif()
    if(arg_TIMEOUT)
        list(APPEND run_options TIMEOUT ${arg_TIMEOUT})
    endif()
    lorvin_test_run(${name} ${run_options} COMMAND ${name})
endfunction()

# lorvin_test_run(NAME [XVFB | OWN_SERVERS] [TIMEOUT seconds] [LABELS label...]
#                 COMMAND program [arg...])
# Registers the test NAME that runs COMMAND (a program, or the name of a target that builds
# one): headless by default, under a private Xvfb with XVFB, as it is with OWN_SERVERS (a test
# that starts its servers itself). TIMEOUT defaults to 600 seconds: it ends a hang, not a slow
# run. Sound goes to SDL's dummy driver.
function(lorvin_test_run name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "XVFB;OWN_SERVERS" "TIMEOUT" "LABELS;COMMAND")
    if(NOT arg_COMMAND)
        message(FATAL_ERROR "lorvin_test_run(${name}): COMMAND is missing")
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 600)
    endif()
    # add_test finds a target's program only as the first word of its command.
    list(GET arg_COMMAND 0 program)
    if(TARGET ${program})
        list(REMOVE_AT arg_COMMAND 0)
        list(PREPEND arg_COMMAND $<TARGET_FILE:${program}>)
    endif()
    if(arg_XVFB)
        add_test(NAME ${name}
                 COMMAND bash ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh ${arg_COMMAND})
        set(environment "SDL_AUDIODRIVER=dummy")
        list(APPEND arg_LABELS x11)
    elseif(arg_OWN_SERVERS)
        add_test(NAME ${name} COMMAND ${arg_COMMAND})
        set(environment "")
    else()
        add_test(NAME ${name} COMMAND ${arg_COMMAND})
        set(environment "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy")
        list(APPEND arg_LABELS headless)
    endif()
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${environment}" LABELS "${arg_LABELS}" TIMEOUT ${arg_TIMEOUT}
        SKIP_RETURN_CODE 77)
endfunction()
