// Running code: Run and Debug hand the code to the chosen Python editor.
#include "app/unit1.h"
#include "run/editor_launch.h"

namespace tavuno {

// Run: the unblanked reference copy is what runs.
void TForm1::Button2Click() {
  SynEdit1->SetLines(SynEdit2->Lines().Lines());
  LaunchEditor(SynEdit1->Lines(), ComboBox1->Text());
}

// Debug: the pupil's text as it stands, blanks and all.
void TForm1::Button7Click() { LaunchEditor(SynEdit1->Lines(), ComboBox1->Text()); }

}  // namespace tavuno
