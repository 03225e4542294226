# Sources of settings/.
list(APPEND MARLUNE_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GasCalc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GasRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsRecordFile.cpp
)
list(APPEND MARLUNE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SettingsWindow.cpp
)
