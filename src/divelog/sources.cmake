# Sources of divelog/.
list(APPEND MARLUNE_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DetailsText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DetailsStore.cpp
)
list(APPEND MARLUNE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DiveListWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DetailsWindow.cpp
)
