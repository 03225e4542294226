# Sources of viewer/.
list(APPEND MARLUNE_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CaptureName.cpp
)
list(APPEND MARLUNE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ViewerWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Capture.cpp
)
