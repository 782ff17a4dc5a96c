#include "base/errors.h"

namespace tavuno {

AppError InvalidIndexError(long index) {
  return AppError("Invalid stringlist index " + std::to_string(index));
}

AppError OpenFileError(const std::string& path) {
  return AppError("Unable to open file \"" + path + "\"");
}

AppError CreateFileError(const std::string& path) {
  return AppError("Unable to create file \"" + path + "\"");
}

}  // namespace tavuno
