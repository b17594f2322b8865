# The main window's toolbar set and its pictures, into the program folder's toolbar/.
add_custom_command(TARGET programfolder POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR}/toolbar ${ENVPRINT_BIN_DIR}/toolbar)
