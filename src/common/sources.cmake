# Sources of common/.
list(APPEND MARLUNE_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AppState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StoredDate.cpp
)
list(APPEND MARLUNE_UI_SOURCES
)
