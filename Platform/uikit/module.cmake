# The bundle reads its Info.plist through libplist.
target_link_libraries(${VORLA_TARGET} PUBLIC vorla::plist)
