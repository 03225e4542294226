# Sources of reprog/.
list(APPEND MARLUNE_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SogChecksum.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageTransfer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReprogKeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RunningProcesses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReprogSend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatusWatch.cpp
)
list(APPEND MARLUNE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ReprogWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BlinkForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReprogCommandPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RunProgWindow.cpp
)
