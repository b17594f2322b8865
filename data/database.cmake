# The template database: the tables, one empty users row and the postal and area codes of
# data/pcode/pcode.csv, built afresh into build/shipped/post.mdb. The program folder keeps it
# as template/post.mdb (new books are copied from it) and, when it has no book yet, as post.mdb.
add_executable(postdb ${CMAKE_SOURCE_DIR}/tools/postdb/postdb.cpp)
target_link_libraries(postdb PRIVATE shell)
envprint_warnings(postdb)
set_target_properties(postdb PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

file(GLOB _pcode_csv CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pcode/pcode.csv)
add_custom_command(OUTPUT ${ENVPRINT_SHIPPED_DIR}/post.mdb
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ENVPRINT_SHIPPED_DIR}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${ENVPRINT_SHIPPED_DIR}/post.mdb
  COMMAND postdb ${ENVPRINT_SHIPPED_DIR}/post.mdb ${_pcode_csv}
  DEPENDS postdb ${CMAKE_CURRENT_SOURCE_DIR}/schema.sql ${_pcode_csv}
  COMMENT "Template database post.mdb"
  VERBATIM)
add_custom_command(OUTPUT ${ENVPRINT_BIN_DIR}/template/post.mdb
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ENVPRINT_BIN_DIR}/template
  COMMAND ${CMAKE_COMMAND} -E copy ${ENVPRINT_SHIPPED_DIR}/post.mdb ${ENVPRINT_BIN_DIR}/template/post.mdb
  DEPENDS ${ENVPRINT_SHIPPED_DIR}/post.mdb
  VERBATIM)
add_custom_target(postmdb ALL DEPENDS ${ENVPRINT_SHIPPED_DIR}/post.mdb ${ENVPRINT_BIN_DIR}/template/post.mdb)
add_dependencies(shippedfiles postmdb)
