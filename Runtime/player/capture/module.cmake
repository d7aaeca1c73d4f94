# Screenshots are written through libpng.
target_link_libraries(${VORLA_TARGET} PUBLIC PNG::PNG)
