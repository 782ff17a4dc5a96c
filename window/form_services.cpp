#include "window/form_services.h"

#include "library/program_folder.h"

namespace tavuno {

FormServices FormServices::Defaults() {
  FormServices services;
  services.program_folder = ProgramFolderPath();
  services.random = std::make_unique<ClockRandomSource>();
  return services;
}

}  // namespace tavuno
