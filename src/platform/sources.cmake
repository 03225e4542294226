# Sources of platform/: the windows, controls, dialogs, database, serial port and helpers the
# rest of the program is built on.
list(APPEND MARLUNE_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Database.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommPort.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Outside.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MailSender.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UserSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogoConverter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Yield.cpp
)
list(APPEND MARLUNE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/WindowRegistry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtDialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RawTextBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Desktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Pictures.cpp
)
