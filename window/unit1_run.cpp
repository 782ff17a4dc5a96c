// Running code: Run and Debug hand the code to the chosen Python editor.
#include "run/editor_launch.h"
#include "window/unit1.h"

namespace tavuno {

// Run: the unblanked reference copy is what runs, as long as the editor
// holds work that started from it. A program the pupil typed from scratch,
// or after Save or Delete cleared the editor, runs as it stands.
void TForm1::Button2Click() {
  if (session_.ReferenceLive()) SynEdit1->SetLines(session_.Reference());
  RunInPythonEditor();
}

// Debug: the pupil's text as it stands, blanks and all.
void TForm1::Button7Click() { RunInPythonEditor(); }

void TForm1::RunInPythonEditor() {
  const std::string choice = ComboBox1->Text();
  bool editor_missing = false;
  {
    // Closing the window while the Python editor is open ends the program
    // and leaves the editor, with the pupil's work in it, running.
    BusyScope busy(*this, nullptr, [this] { wait_control_.Abandon(); });
    LaunchOptions options;
    options.control = &wait_control_;
    editor_missing = LaunchEditor(SynEdit1->Lines(), choice, options);
  }
  if (editor_missing) boxes_.ShowPlainMessage(MissingEditorMessage(choice));
}

}  // namespace tavuno
