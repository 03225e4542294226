# Sources of divelog/.
list(APPEND MARLUNE_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DetailsText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DetailsStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiveListTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiveListChecks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiveListDeletion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiveListExport.cpp
)
list(APPEND MARLUNE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DiveListWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DetailsWindow.cpp
)
