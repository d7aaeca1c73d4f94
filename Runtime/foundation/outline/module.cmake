# Outline tessellation calls the platform tessellator layer.
target_link_libraries(${VORLA_TARGET} PUBLIC vorla_platform_tess)
