# The engine compiled to WebAssembly (the nested Emscripten build of
# web/CMakeLists.txt): talvo-uci as a module that the page runs in a Web
# Worker, and talvo-bench for node. Memory grows on demand, so that the page
# can ask for up to 256 MB of hash while a plain start takes only what the
# default table needs.
#
# Asyncify lets the engine wait for input, and give the worker's event loop
# a turn from the clock poll (platform_web.cpp), by unwinding and rewinding
# the wasm stack; its stack must hold the frames of the deepest search. Every
# function that may be on the stack at an unwind pays for the bookkeeping.
# The C library's output and allocation reach their work through pointers,
# so Asyncify would take them, the assertion message and with it make_move,
# unmake_move and the generators, for functions that may unwind; none of
# them ever waits (only the two waits of platform_web.cpp do), so they are
# named here as never unwinding. That leaves the search and quiescence nodes,
# the clock and input polls and the UCI loop instrumented.
set(TALVO_WEB_COMMON -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=1gb -sENVIRONMENT=web,worker,node)
set(never_unwind fflush __toread __overflow __fwritex __vfprintf_internal printf_core pop_arg __shgetc "operator new*")
list(JOIN never_unwind "\n" never_unwind)
file(WRITE ${CMAKE_BINARY_DIR}/asyncify-never-unwind.txt "${never_unwind}\n")
target_link_options(talvo-uci PRIVATE ${TALVO_WEB_COMMON} -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=262144
                    -sASYNCIFY_REMOVE=@${CMAKE_BINARY_DIR}/asyncify-never-unwind.txt -sMODULARIZE=1
                    -sEXPORT_NAME=createTalvo)
set_property(TARGET talvo-uci APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/asyncify-never-unwind.txt)
target_link_options(talvo-bench PRIVATE ${TALVO_WEB_COMMON} -sEXIT_RUNTIME=1)
