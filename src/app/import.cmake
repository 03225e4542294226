# The importer on the main window and its progress frame.
list(APPEND MARLUNE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ImportRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportFrame.cpp
)
