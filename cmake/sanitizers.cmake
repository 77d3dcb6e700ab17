# SPDX-FileCopyrightText: 2026 Quorvale developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sanitizer flags for every target of the build. Qt's own libraries are not
# instrumented; they are linked as they are.
if(QUORVALE_SANITIZE OR QUORVALE_BUILD_FUZZERS)
    # Any UBSan finding stops the program, as an ASan one does.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
if(QUORVALE_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QUORVALE_BUILD_FUZZERS needs clang (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    # Coverage for libFuzzer in the libraries too; only fuzz/ links its runtime.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
