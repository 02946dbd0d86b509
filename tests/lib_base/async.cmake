korvid_add_test(NAME test_lib_base_async LABEL lib_base
  SOURCES
    async_helpers.cpp
    async_helpers.h
    async_main_queue_test.cpp
    async_timer_test.cpp
  LIBS lib_base_async korvid_test_support Qt5::Widgets)
