# SPDX-License-Identifier: GPL-3.0-or-later
# Per-target settings shared by every Corvane target. Nothing here touches global flags:
# each target asks for the language level, warnings and (optionally) sanitizers itself.

option(CORVANE_SANITIZE "Build every Corvane target with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# Full debug information is most of the work of compiling with -O0 -g; a sanitizer report
# needs only the line tables to name file and line, at about a quarter less compile time.
option(CORVANE_LINE_TABLES_ONLY "Give every Corvane target line tables only (-g1) as its debug information" OFF)
option(CORVANE_BUILD_FUZZERS "Build the libFuzzer targets in fuzz/ (clang only); every Corvane target then carries the fuzzer's coverage and both sanitizers" OFF)

function(corvane_configure_target target)
    target_compile_features(${target} PUBLIC cxx_std_20)
    set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(CORVANE_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all
                                                 -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
    if(CORVANE_LINE_TABLES_ONLY)
        # After the build type's -g on the command line, so it wins.
        target_compile_options(${target} PRIVATE -g1)
    endif()
    if(CORVANE_BUILD_FUZZERS)
        # Libraries get coverage feedback without libFuzzer's main; the fuzz targets add it.
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                                 -fno-sanitize-recover=all -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()
