# Sources of viewer/.
list(APPEND MARLUNE_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ProfileChannels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewerFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewerGases.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PointText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TissueFigures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewerState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileChart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZoomPan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewerDive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaptureName.cpp
)
list(APPEND MARLUNE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ViewerWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewerGraph.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Capture.cpp
)
