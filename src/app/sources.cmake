# Sources of app/.
list(APPEND MARLUNE_CORE_SOURCES
)
list(APPEND MARLUNE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Forms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Splash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GettingStarted.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dashboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainMenus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Startup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EndSignals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TipsWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AboutWindow.cpp
)
# The importer's progress frame lists its own files here.
include(${CMAKE_CURRENT_LIST_DIR}/import.cmake OPTIONAL)
