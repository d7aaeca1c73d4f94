target_link_libraries(${VORLA_TARGET} PUBLIC vorla::sdl2)
# System fonts by family through fontconfig.
target_link_libraries(${VORLA_TARGET} PUBLIC Fontconfig::Fontconfig)
