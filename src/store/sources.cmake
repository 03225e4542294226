# Sources of store/.
list(APPEND MARLUNE_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DiveLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Maintenance.cpp
)
list(APPEND MARLUNE_UI_SOURCES
)
# The importer, record writers, checks and deletion list their own files here.
include(${CMAKE_CURRENT_LIST_DIR}/import.cmake OPTIONAL)
