# The program folder step lays shipped files only where they are missing: a user's changes to
# option.ini, a layout file, the address book and the backups survive a second run, and a
# deleted file comes back from the shipped set.
#   cmake -DSHIPPED=<build/shipped> -DLAY=<lay_missing.cmake> -DWORK=<scratch folder> -P keeps_user_files.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(lay)
  execute_process(COMMAND ${CMAKE_COMMAND} -DFROM=${SHIPPED} -DTO=${WORK} -P ${LAY} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "program folder step failed: ${rc}")
  endif()
endfunction()

function(expect_same file want)
  file(READ ${WORK}/${file} got HEX)
  file(READ ${want} expected HEX)
  if(NOT got STREQUAL expected)
    message(FATAL_ERROR "${file} is not ${want}")
  endif()
endfunction()

set(user_files option.ini ini/ZL.ini post.mdb dbbackup/C5.ini)
lay()
foreach(f ${user_files})
  if(NOT EXISTS ${WORK}/${f})
    message(FATAL_ERROR "${f} was not laid into a fresh program folder")
  endif()
  expect_same(${f} ${SHIPPED}/${f})
endforeach()

# The user's own changes.
file(APPEND ${WORK}/option.ini "[mine]\r\nkey=1\r\n")
file(APPEND ${WORK}/ini/ZL.ini "[mine]\r\nLeft=7\r\n")
file(WRITE ${WORK}/post.mdb "the user's book")
file(WRITE ${WORK}/dbbackup/post.mdb "the user's backup")
foreach(f ${user_files} dbbackup/post.mdb)
  configure_file(${WORK}/${f} ${WORK}.before/${f} COPYONLY)
endforeach()
lay()
foreach(f ${user_files} dbbackup/post.mdb)
  expect_same(${f} ${WORK}.before/${f})
endforeach()

# A deleted file comes back as shipped.
file(REMOVE ${WORK}/ini/ZL.ini)
lay()
expect_same(ini/ZL.ini ${SHIPPED}/ini/ZL.ini)
expect_same(option.ini ${WORK}.before/option.ini)

file(REMOVE_RECURSE ${WORK} ${WORK}.before)
