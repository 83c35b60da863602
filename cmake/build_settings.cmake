# Settings shared by every target: the language level, where executables go (the shipped data is
# copied beside them), the default build type, and two INTERFACE targets that every target links
# privately: zzh_warnings (warning flags) and zzh_sanitizers (chosen by ZZH_SANITIZE).
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

add_library(zzh_sanitizers INTERFACE)
if(ZZH_SANITIZE STREQUAL "thread")
  set(zzh_sanitize_flags -fsanitize=thread)
elseif(ZZH_SANITIZE MATCHES "^(ON|On|on|YES|Yes|yes|TRUE|True|true|1)$")
  set(zzh_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined)
elseif(NOT ZZH_SANITIZE MATCHES "^(OFF|Off|off|NO|No|no|FALSE|False|false|0|)$")
  message(FATAL_ERROR "ZZH_SANITIZE must be OFF, ON (address and undefined) or thread, not '${ZZH_SANITIZE}'")
endif()
if(zzh_sanitize_flags)
  target_compile_options(zzh_sanitizers INTERFACE ${zzh_sanitize_flags} -fno-omit-frame-pointer)
  target_link_options(zzh_sanitizers INTERFACE ${zzh_sanitize_flags})
endif()

# -Wshadow: a local that hides a parameter, another local or a member reads as the wrong thing once
# names carry no scope prefix (MSVC's /W4 warns of the same, C4456-C4459).
add_library(zzh_warnings INTERFACE)
if(MSVC)
  target_compile_options(zzh_warnings INTERFACE /W4 /utf-8)
else()
  target_compile_options(zzh_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
endif()
# Every target links zzh_warnings, so the sanitizers reach every library and executable with it.
target_link_libraries(zzh_warnings INTERFACE zzh_sanitizers)

# WebAssembly: bulk memory instructions (memory.copy, memory.fill) for memcpy and memset, which the
# engine's text handling spends much of its time in; without them a name costs about twice as much.
if(EMSCRIPTEN)
  add_compile_options(-mbulk-memory)
  add_link_options(-mbulk-memory)
endif()

# Windows: the W functions throughout (UNICODE), no min and max macros from <windows.h>, and the
# interfaces of Windows 10 (per-monitor DPI awareness).
if(WIN32)
  add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00 WINVER=0x0A00)
endif()

# zzh_export_folder(TARGET FOLDER [PUBLIC|PRIVATE|INTERFACE]): TARGET's sources include their headers
# as "FOLDER/name.h", and so do the targets that link it, through a folder of the build tree that
# holds only FOLDER (a link to it). Each library exports its own folder alone, so a file can include
# only the headers of what its target links: the build keeps the direction of the dependencies.
function(zzh_export_folder target folder)
  set(scope PUBLIC)
  if(ARGC GREATER 2)
    set(scope ${ARGV2})
  endif()
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${root}>)
endfunction()
