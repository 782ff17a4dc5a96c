#pragma once

namespace tavuno {

// Every scroll bar of the program shows its steppers' arrows as GTK 2 drew
// them: small solid triangles, black, grey where the bar is at its end.
void DrawDesignStepperArrows();

}  // namespace tavuno
