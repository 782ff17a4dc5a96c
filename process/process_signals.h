#pragma once

namespace tavuno {

// Makes a write past the file-size limit (ulimit -f) fail with EFBIG instead
// of ending the process, so that a save that does not fit shows the create
// error and the editor's text stays. Programs started later should get the
// default back.
void IgnoreFileSizeSignal();

}  // namespace tavuno
