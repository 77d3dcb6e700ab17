# SPDX-FileCopyrightText: 2026 Quorvale developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's hardening flags (dpkg-buildflags) for every target: position-
# independent executables, a stack protector, read-only relocations bound at
# start, and glibc's checked string and memory functions.
option(QUORVALE_HARDENING "Build with Debian's hardening flags (PIE, stack protector, RELRO, BIND_NOW, FORTIFY)" ON)
if(NOT QUORVALE_HARDENING)
    return()
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(OUTPUT_VARIABLE quorvale_pie_output LANGUAGES CXX)
if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
    message(WARNING "The linker cannot make position-independent executables: ${quorvale_pie_output}")
endif()

add_link_options(LINKER:-z,relro LINKER:-z,now)
# _FORTIFY_SOURCE works only when optimising. With the sanitizers ASan guards
# the stack and the libc calls itself, and GCC's stack protector beside its
# fake stacks misaligns over-aligned locals (libsodium's hash state).
if(NOT QUORVALE_SANITIZE AND NOT QUORVALE_BUILD_FUZZERS)
    add_compile_options(-fstack-protector-strong
        $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>
        $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
endif()
