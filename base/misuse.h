#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

namespace tavuno {

// A call that breaks the rules of its class (a second wait begun while one
// runs, say). A debug build stops it with an error; a release build logs it
// and the caller refuses the call, keeping the state it had.
inline void RefuseMisuse(const std::string& what) {
#ifndef NDEBUG
  throw std::logic_error(what);
#else
  std::fprintf(stderr, "refused: %s\n", what.c_str());
#endif
}

}  // namespace tavuno
