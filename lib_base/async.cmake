# Timers, delayed calls, queued calls to objects and the main-queue
# processor: the parts of the foundation that stand on the queues.
add_library(lib_base_async STATIC
  base/call_delayed.cpp
  base/call_delayed.h
  base/concurrent_timer.cpp
  base/concurrent_timer.h
  base/invoke_queued.h
  base/timer.cpp
  base/timer.h
  base/unixtime.cpp
  base/unixtime.h
  ${CMAKE_SOURCE_DIR}/SourceFiles/ui/main_queue_processor.cpp
  ${CMAKE_SOURCE_DIR}/SourceFiles/ui/main_queue_processor.h
)
target_include_directories(lib_base_async PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_SOURCE_DIR}/SourceFiles)
target_link_libraries(lib_base_async PUBLIC
  lib_base
  lib_rpl
  concurrency
  Qt5::Core)
korvid_warnings(lib_base_async)
