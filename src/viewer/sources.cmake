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
  ${CMAKE_CURRENT_LIST_DIR}/ExportUnits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordCsv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DanExport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PointSelection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AlarmStrip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PanelValues.cpp
)
list(APPEND MARLUNE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ViewerWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewerGraph.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewerPoint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewerExports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewerExportMenus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PanelBarView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AlarmStripView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InstrumentPanel.cpp
)
