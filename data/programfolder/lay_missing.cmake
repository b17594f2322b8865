# Lays the shipped files of FROM into the program folder TO, each only where TO has no file of
# that name: a user's settings, layouts, address book and backups are never replaced.
#   cmake -DFROM=<shipped folder> -DTO=<program folder> -P lay_missing.cmake
if(NOT FROM OR NOT TO)
  message(FATAL_ERROR "lay_missing.cmake needs FROM and TO")
endif()
file(GLOB_RECURSE _files RELATIVE ${FROM} ${FROM}/*)
foreach(rel ${_files})
  if(NOT EXISTS ${TO}/${rel})
    get_filename_component(_dir ${TO}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${_dir})
    file(COPY_FILE ${FROM}/${rel} ${TO}/${rel})
  endif()
endforeach()
