# Header-only libraries for the Windows cross build, taken from the build machine's Debian packages.
# Their own package files point at /usr/include, which would put the build machine's C headers before
# MinGW's; these point at a folder that holds only the library's own headers (a link to them), so
# that nothing else of /usr/include is seen. The toolchain file names this folder as each package's
# <Package>_DIR. A library included by its folder's headers themselves (utf8cpp: <utf8.h>) passes
# INSIDE, so that its folder is the include folder.
function(zzh_host_headers target include_name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "INSIDE" "" "")
  if(TARGET ${target})
    return()
  endif()
  set(folder ${CMAKE_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${folder})
  if(NOT EXISTS ${folder}/${include_name})
    if(NOT EXISTS /usr/include/${include_name})
      message(FATAL_ERROR "/usr/include/${include_name} is missing: install its Debian -dev package")
    endif()
    file(CREATE_LINK /usr/include/${include_name} ${folder}/${include_name} SYMBOLIC)
  endif()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  if(arg_INSIDE)
    set(folder ${folder}/${include_name})
  endif()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${folder})
endfunction()
