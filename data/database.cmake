# The template database post.mdb of the program folder: the tables, one empty users row and
# the postal and area codes of data/pcode/pcode.csv. A post.mdb already in the program folder
# keeps its addresses; only its lookup rows are refreshed.
add_executable(postdb ${CMAKE_SOURCE_DIR}/tools/postdb/postdb.cpp)
target_link_libraries(postdb PRIVATE shell)
envprint_warnings(postdb)
set_target_properties(postdb PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

file(GLOB _pcode_csv CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pcode/pcode.csv)
add_custom_command(OUTPUT ${ENVPRINT_BIN_DIR}/post.mdb
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ENVPRINT_BIN_DIR}
  COMMAND postdb ${ENVPRINT_BIN_DIR}/post.mdb ${_pcode_csv}
  DEPENDS postdb ${CMAKE_CURRENT_SOURCE_DIR}/schema.sql ${_pcode_csv}
  COMMENT "Template database post.mdb"
  VERBATIM)
add_custom_target(postmdb ALL DEPENDS ${ENVPRINT_BIN_DIR}/post.mdb)
add_dependencies(programfolder postmdb)
