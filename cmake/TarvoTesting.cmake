# Test media made once per run and shared by its test processes (the test
# discs, TestSupport::sharedMediaFolder) live in a folder of the system's
# temporary folder named after this build. The CTest fixture "test_media"
# makes it before the tests and removes it after them; a test run outside
# CTest finds no such folder and makes its media in a private one.
string(MD5 _tarvo_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_tarvo_build_hash}" 0 12 _tarvo_build_hash)
set(TARVO_TEST_MEDIA "/tmp/tarvo-test-media-${_tarvo_build_hash}")

# The command that runs a test under a virtual X server of its own
# (scripts/xserver-run.sh): Xvfb's arguments, "--", then the test's command.
# Every test that needs an X server starts it through this, so tests run at
# the same time never share or fight over a display.
set(TARVO_XSERVER_RUN bash ${CMAKE_SOURCE_DIR}/scripts/xserver-run.sh)

# tarvo_add_test_media_fixture(): the setup and cleanup tests of the shared
# media folder. Called once, before the test folders are added.
function(tarvo_add_test_media_fixture)
    add_test(NAME test_media_setup COMMAND ${CMAKE_COMMAND} -E make_directory ${TARVO_TEST_MEDIA})
    set_tests_properties(test_media_setup PROPERTIES FIXTURES_SETUP test_media)
    add_test(NAME test_media_cleanup COMMAND ${CMAKE_COMMAND} -E rm -rf ${TARVO_TEST_MEDIA})
    set_tests_properties(test_media_cleanup PROPERTIES FIXTURES_CLEANUP test_media)
endfunction()

# tarvo_add_gtest(<name> SOURCES <files...> LIBS <targets...>)
# Builds one GoogleTest executable into build/tests and registers each of its
# cases with CTest, but for the cases of suites whose name holds "UnderShim":
# those run only in a run of the executable's own tests under a preloaded
# shim (TestSupport::runOwnTests, UnderShim.h), which a registered case of
# theirs starts and judges; on their own they would only ever be skipped.
function(tarvo_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_SOURCES)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        TEST_FILTER "-*UnderShim*.*"
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   ENVIRONMENT_MODIFICATION "TARVO_BIN_DIR=set:${TARVO_BIN_DIR}"
                   FIXTURES_REQUIRED test_media)
endfunction()

# tarvo_lock_gtests(<name> <lock> <cases...>)
# Gives the named cases ("Suite.Case") of the tarvo_add_gtest executable
# <name> the CTest resource lock <lock>, so that no two cases holding it run
# at once. Its cases are known only once CTest has listed them, so the lock
# is set by a file CTest reads after that listing, which warns of a case the
# executable does not have.
function(tarvo_lock_gtests name lock)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_${lock}_lock.cmake)
    set(lines "")
    foreach(test ${ARGN})
        string(APPEND lines
            "list(FIND ${name}_TESTS [==[${test}]==] found)\n"
            "if(${name}_TESTS AND found EQUAL -1)\n"
            "  message(WARNING [==[${name} has no case ${test} to lock]==])\n"
            "endif()\n"
            "set_tests_properties([==[${test}]==] PROPERTIES RESOURCE_LOCK ${lock})\n")
    endforeach()
    file(WRITE ${file} "${lines}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# tarvo_add_qtest(<name> SOURCES <files...> LIBS <targets...>)
# Builds one QtTest executable (offscreen platform) and registers it with CTest.
function(tarvo_add_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_SOURCES)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt5::Test Threads::Threads)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVO_BIN_DIR=${TARVO_BIN_DIR}"
        FIXTURES_REQUIRED test_media)
endfunction()

# tarvo_beside_program(<target> <folder> [EXCEPT <entries...>])
# Builds target into build/tests/<folder> beside links to the program's
# configuration, profile library, skin, translations and sounds, which the
# program's windows read from their executable's folder. Entries named after
# EXCEPT are left for the caller to provide.
function(tarvo_beside_program target folder)
    cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
    set(dir ${CMAKE_BINARY_DIR}/tests/${folder})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
    set(entries appconfig.xml appconfig.key setup.ini all_profile.xml profile ICON skin languages
        sound)
    if(ARG_EXCEPT)
        list(REMOVE_ITEM entries ${ARG_EXCEPT})
    endif()
    foreach(entry ${entries})
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E rm -f ${dir}/${entry}
            COMMAND ${CMAKE_COMMAND} -E create_symlink ${TARVO_BIN_DIR}/${entry} ${dir}/${entry})
    endforeach()
    add_dependencies(${target} shell_resources profile_library program_sounds)
endfunction()
