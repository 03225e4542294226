# Sources of divelog/.
list(APPEND MARLUNE_CORE_SOURCES
)
list(APPEND MARLUNE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DiveListWindow.cpp
)
