# The device queries read the display through SDL2 and find system fonts through fontconfig.
target_link_libraries(${VORLA_TARGET} PUBLIC vorla::sdl2 Fontconfig::Fontconfig)
