# System.Text.RegularExpressions.Regex matches over PCRE2's 16-bit library (UTF-16 units).
pkg_check_modules(VORLA_PCRE2_16 REQUIRED IMPORTED_TARGET libpcre2-16)
target_link_libraries(${VORLA_TARGET} PUBLIC PkgConfig::VORLA_PCRE2_16)
