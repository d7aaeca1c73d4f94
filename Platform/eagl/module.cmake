# The window half opens an SDL2 window.
target_link_libraries(${VORLA_TARGET} PUBLIC vorla::sdl2)
