// Formatting in the invariant culture: composite formats, the standard and custom numeric
// formats of the scalar types, and the text of any object (its ToString).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TarnicObject;
class TarnicString;
template <class T> class Array;
template <class T> class Ref;

// Standard formats: C is not supported; D and X take integers only; G, F, N, E, P, R take
// any number, with an optional precision of up to two digits. Any other text is a custom
// format ("0", "#", ".", ",", "%", quoted literals, "\\" escapes and ";" sections). A bad
// specifier raises System.FormatException "Format specifier was invalid.".
std::u16string tarnic_format_int64(int64_t value, std::u16string_view format);
std::u16string tarnic_format_uint64(uint64_t value, std::u16string_view format, int bits);
// `single` selects float precision (7 significant digits, 9 for round-trip) over double's
// (15, and 17 for round-trip).
std::u16string tarnic_format_double(double value, std::u16string_view format, bool single);

// The text of an object as ToString gives it: "" for null, the string itself, numbers in
// the general format, booleans as "True"/"False", other objects through their registered
// ToString (with the format when they take one), else their full class name.
TarnicString* tarnic_object_to_string(TarnicObject* object);
TarnicString* tarnic_object_to_string_format(TarnicObject* object, std::u16string_view format);
// Appends the object's text to `out`.
void tarnic_append_object_text(std::u16string& out, TarnicObject* object, std::u16string_view format);

// Composite formatting of `format` with the arguments (a null array is refused).
TarnicString* tarnic_string_format(TarnicString* format, Array<Ref<TarnicObject>>* args);
void tarnic_append_format(std::u16string& out, TarnicString* format, Array<Ref<TarnicObject>>* args);
