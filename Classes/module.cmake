# The process entry belongs to the vorla-player program, not to the shell library that
# every engine program links.
get_target_property(shell_sources ${VORLA_TARGET} SOURCES)
list(FILTER shell_sources EXCLUDE REGEX "/Classes/main\\.cpp$")
set_property(TARGET ${VORLA_TARGET} PROPERTY SOURCES ${shell_sources})
