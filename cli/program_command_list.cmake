# Turns command-list.txt and help/*.txt into the header program_command_list.h: one program_command
# for each line of the list, named WORD_program_command, and program_commands, every one of them.
# Run at build time: cmake -DLIST=... -DHELP=... -DOUTPUT=... -P program_command_list.cmake
file(STRINGS "${LIST}" lines ENCODING UTF-8)
set(entries "")
set(names "")
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  string(REPLACE "\t" ";" fields "${line}")
  list(LENGTH fields count)
  if(NOT count EQUAL 6)
    message(FATAL_ERROR "${LIST}: expected 6 tab-separated fields, got ${count}: ${line}")
  endif()
  list(GET fields 0 group)
  list(GET fields 1 word)
  list(GET fields 2 program)
  list(GET fields 3 package)
  list(GET fields 4 given_words)
  list(GET fields 5 description)
  if(group STREQUAL "-")
    set(group "nullptr")
  else()
    set(group "\"${group}\"")
  endif()
  if(given_words STREQUAL "yes")
    set(given_words true)
  elseif(given_words STREQUAL "no")
    set(given_words false)
  else()
    message(FATAL_ERROR "${LIST}: the fifth field is yes or no, not '${given_words}': ${line}")
  endif()
  file(READ "${HELP}/${word}.txt" usage)
  if(usage MATCHES "\\)help\"")
    message(FATAL_ERROR "${HELP}/${word}.txt holds the raw string's end )help\"")
  endif()
  string(APPEND entries
    "inline constexpr program_command ${word}_program_command{\n"
    "    ${group}, \"${word}\", \"${description}\",\n"
    "    R\"help(${usage})help\",\n"
    "    \"${program}\", \"${package}\", ${given_words}};\n")
  list(APPEND names "&${word}_program_command")
endforeach()
list(JOIN names ", " names)
set(text "// Made by cli/program_command_list.cmake from cli/command-list.txt and cli/help/; do not edit.\n")
string(APPEND text "#pragma once\n\nnamespace zzh::cli {\n\n"
  "/// One command of zzh that another program runs.\n"
  "struct program_command {\n"
  "  const char* group;        // the group it belongs to (\"table\"), or nullptr for a command of the root\n"
  "  const char* name;         // its word on the command line\n"
  "  const char* description;  // its line in the help's list of commands\n"
  "  const char* usage;        // its lines in the help's footer\n"
  "  const char* program;      // the program that runs it\n"
  "  const char* package;      // the Debian package that ships the program\n"
  "  bool given_words;         // the program is given the command's words before its arguments\n"
  "};\n\n"
  "${entries}\n"
  "/// Every command that another program runs.\n"
  "inline constexpr const program_command* program_commands[] = {${names}};\n\n"
  "}  // namespace zzh::cli\n")
# Rewritten only when it changes, so that what includes it is not rebuilt for nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
