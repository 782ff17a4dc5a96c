// Running code: Run and Debug hand the code to the chosen Python editor.
#include "ai/ai_settings.h"
#include "app/unit1.h"
#include "run/editor_launch.h"

namespace tavuno {
namespace {

// The pupil's programs run inside the editor and could print the AI key.
void LaunchWithoutKey(const TextLines& lines, const std::string& choice) {
  LaunchEditor(lines, choice, {std::string(kApiKeyVariable)});
}

}  // namespace

// Run: the unblanked reference copy is what runs.
void TForm1::Button2Click() {
  SynEdit1->SetLines(SynEdit2->Lines().Lines());
  LaunchWithoutKey(SynEdit1->Lines(), ComboBox1->Text());
}

// Debug: the pupil's text as it stands, blanks and all.
void TForm1::Button7Click() { LaunchWithoutKey(SynEdit1->Lines(), ComboBox1->Text()); }

}  // namespace tavuno
