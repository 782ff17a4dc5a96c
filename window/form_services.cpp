#include "window/form_services.h"

#include <glib.h>

#include "classroom/pupil_record.h"
#include "library/program_folder.h"

namespace tavuno {

FormServices FormServices::Defaults() {
  FormServices services;
  services.program_folder = ProgramFolderPath();
  services.random = std::make_unique<ClockRandomSource>();
  services.record_folder = RecordFolder();
  services.account = g_get_user_name();
  services.class_config = ReadClassConfig();
  // The very file this process runs, even when an upgrade has replaced it.
  services.hand_in_program = "/proc/self/exe";
  return services;
}

}  // namespace tavuno
