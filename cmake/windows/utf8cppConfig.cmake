include(${CMAKE_CURRENT_LIST_DIR}/host_headers.cmake)
zzh_host_headers(utf8::cpp utf8cpp INSIDE)
