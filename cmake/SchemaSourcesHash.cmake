# Writes OUT, a header holding one hash of every source that makes the
# register's schema (the folders in DIRS under ROOT), so that a test run
# finds a schema made by the same sources again and never an older one. The
# header is rewritten only when the hash changes.
file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE "${ROOT}" ${DIRS})
list(FILTER sources EXCLUDE REGEX "/tests/")
list(SORT sources)
set(all "")
foreach(f IN LISTS sources)
  file(SHA256 "${ROOT}/${f}" h)
  string(APPEND all "${f} ${h}\n")
endforeach()
string(SHA256 hash "${all}")
string(SUBSTRING "${hash}" 0 20 hash)
set(text "#pragma once\n#define VLM_SCHEMA_SOURCES_HASH \"${hash}\"\n")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
