# The pictures of the blank envelopes, pic/<code>.jpg, drawn by tools/envpictures.
add_executable(envpictures ${CMAKE_SOURCE_DIR}/tools/envpictures.cpp)
target_link_libraries(envpictures PRIVATE Qt6::Gui)
set_target_properties(envpictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(_pictures)
foreach(code EMS C4 C5 ZL DL B6)
  list(APPEND _pictures ${ENVPRINT_BIN_DIR}/pic/${code}.jpg)
endforeach()
add_custom_command(OUTPUT ${_pictures}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:envpictures> ${ENVPRINT_BIN_DIR}/pic
  DEPENDS envpictures
  COMMENT "Envelope pictures")
add_custom_target(envelope_pictures DEPENDS ${_pictures})
add_dependencies(programfolder envelope_pictures)
