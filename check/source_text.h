#pragma once

#include <string>
#include <string_view>

namespace tavuno {

// A program's bytes as UTF-8 text, read as python3 reads a source file: a
// byte-order mark is dropped, and a coding line in the first two lines
// ("# -*- coding: gbk -*-") names the encoding. Bytes that do not decode
// come back as they are.
std::string SourceText(std::string_view bytes);

}  // namespace tavuno
