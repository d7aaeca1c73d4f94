# The outline tessellation calls the tessellator layer (vorla_platform_tess), which
# every engine program links through vorla_engine.
