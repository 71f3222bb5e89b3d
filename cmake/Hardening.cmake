# The hardening that Debian builds its packages with (dpkg-buildflags with hardening=+all): fortified libc calls
# where the build optimises, a strong stack protector, stack clash and control-flow protection, format string
# checks, a position-independent program, and a global offset table that is bound at start-up and then read-only
# (relro, bindnow).
option(SERIES_PLAYER_HARDENING "Build with the distribution's hardening flags" ON)

if(SERIES_PLAYER_HARDENING)
    include(CheckCXXCompilerFlag)
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)

    add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
    foreach(flag -fstack-clash-protection -fcf-protection)
        string(MAKE_C_IDENTIFIER "series_has${flag}" result)
        check_cxx_compiler_flag(${flag} ${result})
        if(${result})
            add_compile_options(${flag})
        endif()
    endforeach()
    # Fortified calls need the optimiser (the C library warns without it); the sanitizers check the same calls
    # themselves, with their own versions.
    string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
    set(flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}")
    if(flags MATCHES "(^| )-O([1-3gsz]|fast)?( |$)" AND NOT SERIES_PLAYER_SANITIZE AND NOT SERIES_PLAYER_FUZZ)
        add_compile_definitions(_FORTIFY_SOURCE=2)
    endif()
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
