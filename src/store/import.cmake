# The dive text file, the importer, the record writers, the record checks and the deletion.
list(APPEND MARLUNE_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DiveFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Importer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordWriters.cpp
)
list(APPEND MARLUNE_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RecordChecks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiveDeletion.cpp
)
