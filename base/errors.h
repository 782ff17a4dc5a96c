#pragma once

#include <stdexcept>
#include <string>

namespace tavuno {

// An error that ends the handler it is raised in. Its message is what the
// error box shows; handlers never catch it themselves.
class AppError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

AppError InvalidIndexError(long index);
AppError OpenFileError(const std::string& path);
AppError CreateFileError(const std::string& path);

}  // namespace tavuno
