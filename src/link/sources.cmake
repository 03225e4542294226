# Sources of link/.
list(APPEND MARLUNE_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ComPortFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConsoleCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiveListText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExchangeDeadline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReplyWatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EchoWait.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConsoleSend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RefreshSequence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DownloadMarks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SingleDiveWatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiveReadings.cpp
)
list(APPEND MARLUNE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/LinkWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SerialLink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkMonitor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PortSearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiveList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiveDownload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetupScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UploadFiles.cpp
)
