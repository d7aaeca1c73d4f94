// A managed string as UTF-8 in a std::string, apart from TarnicString.h so that the managed
// sources that never convert do not parse <string>.
#pragma once

#include <string>

class TarnicString;

// UTF-8 copy; unpaired surrogates become U+FFFD. Null gives "".
std::string tarnic_string_to_utf8(const TarnicString* string);
