# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix: the POSIX
# thread model, which std::thread and std::mutex need), linked statically against the MinGW runtime
# so that no DLL has to sit beside the programs. Used by `tools/dev.sh windows`:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DZZH_PACK_TOOL=build/bin/zzh-pack
# Tests run under Wine (wine64) through CMake's cross-compiling emulator, in a Wine prefix of their
# own in the build folder (wine/; tools/dev.sh windows-test makes it and starts its wineserver), and
# GoogleTest's tests are listed when ctest runs, not while building, so that a build needs no Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(zzh_mingw x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${zzh_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${zzh_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${zzh_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${zzh_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthread inside each executable.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(zzh_wine NAMES wine64 wine)
if(zzh_wine)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all ${zzh_wine})
endif()
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# The header-only libraries and GoogleTest from the build machine's Debian packages (cmake/windows/).
foreach(zzh_package CLI11 nlohmann_json utf8cpp GTest)
  set(${zzh_package}_DIR ${CMAKE_CURRENT_LIST_DIR}/windows CACHE PATH "")
endforeach()
