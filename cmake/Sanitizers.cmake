# Instrumented builds, each in a build folder of its own (scripts/test --sanitize, scripts/test --fuzz).
#
# SERIES_PLAYER_SANITIZE: everything (the program, the sample site, the tests) with AddressSanitizer, LeakSanitizer
# and UndefinedBehaviorSanitizer; any report ends the process with an error. Suppressions for the libraries that
# are not ours are in tests/sanitizers/.
#
# SERIES_PLAYER_FUZZ (clang only): the libFuzzer targets in fuzz/, with the code they reach instrumented for
# coverage as well as checked by AddressSanitizer and UndefinedBehaviorSanitizer.
option(SERIES_PLAYER_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(SERIES_PLAYER_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)

set(series_sanitizer_flags -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

if(SERIES_PLAYER_SANITIZE)
    add_compile_options(${series_sanitizer_flags})
    add_link_options(-fsanitize=address,undefined)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC's instrumentation hides from its flow analysis that std::variant's members are set before they are
        # read, and it warns about every Variant built from a string; clang's, and GCC's without sanitizers, do not.
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
endif()

if(SERIES_PLAYER_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "SERIES_PLAYER_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    # The fuzz targets themselves link with -fsanitize=fuzzer (fuzz/CMakeLists.txt), which brings libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link ${series_sanitizer_flags})
    add_link_options(-fsanitize=address,undefined)
endif()
