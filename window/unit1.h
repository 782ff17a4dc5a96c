#pragma once

#include <memory>
#include <string>
#include <vector>

#include "check/check_run.h"
#include "check/check_runner.h"
#include "classroom/progress_recorder.h"
#include "editor/editor_feature.h"
#include "editor/syn_edit.h"
#include "library/trashless_folders.h"
#include "process/run_command.h"
#include "widgets/button.h"
#include "widgets/combo_box.h"
#include "widgets/edit_box.h"
#include "widgets/form.h"
#include "widgets/label.h"
#include "widgets/list_box.h"
#include "widgets/memo.h"
#include "widgets/picture.h"
#include "window/check_result_window.h"
#include "window/form_services.h"
#include "window/message_boxes.h"
#include "window/model/work_session.h"
#include "window/status_line.h"
#include "window/wait_ticker.h"

namespace tavuno {

// The one window of the trainer. Its fields are its controls under their
// design names; its methods are the event handlers, which only glue the
// controls to the functions of the subsystems.
class TForm1 : public TForm {
 public:
  explicit TForm1(FormServices services = FormServices::Defaults());
  ~TForm1() override;

  MessageBoxes& Boxes() { return boxes_; }

  // Handlers, in the order of the wiring table.
  void FormCreate();
  void Button1Click();
  void Button3Click();
  void lst1Click();
  void lst1DblClick();
  void edt1KeyPress();
  void edt1Change();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button2Click();
  void Button7Click();
  void Button9Click();
  void Label5Click();
  void SynEdit1Change();
  void SynEdit1DblClick();
  void SynEdit1EmptiedByPupil();
  void SynEdit1EmptyingUndone();
  void Button10Click();

  void RefreshExerciseList();

 private:
  // An error that reached a main-loop callback: the wait in progress ends
  // (its handler puts the text back) and the pupil is told once.
  void CallbackFailed(const std::string& place, const std::string& what);

  FormServices services_;
  MessageBoxes boxes_;
  // Ends the wait for the Python editor or the AI request.
  WaitControl wait_control_;
  // What the editor's work came from, its reference and whether Save may
  // store it; the controls show what it decides.
  WorkSession session_;
  // Where Save and Delete may lose old texts without asking again.
  TrashlessFolders trashless_folders_;
  // While the box about one callback error is open, more errors are only
  // logged: a timer that fails each time must not stack boxes.
  bool telling_callback_error_ = false;
  // The programs of a check, the sandbox probe's answer and the check's own
  // X server, for as long as the window lives.
  CheckRunner check_runner_;
  // A check from its click to its end: the window is busy and the status
  // line counts its seconds for as long as this lives. Its end callback
  // lets it go; so does the window's end, and then no callback comes.
  struct RunningCheck {
    RunningCheck(TForm1& form, std::string pupil, std::optional<std::string> reference);
    BusyScope busy;
    WaitTicker ticker;
    CheckRun run;
  };
  std::unique_ptr<RunningCheck> check_;
  // Made on the first check that shows a result.
  std::unique_ptr<CheckResultWindow> check_result_;
  // The pupil's record; none on a shared PC whose pupil did not say who
  // they are.
  std::unique_ptr<ProgressRecorder> recorder_;
  // What Label6 says, and which text of the editor it speaks of.
  StatusLine status_;
  // What Label6 shows of it now.
  StatusText status_shown_;
  // Tells status_ of each new text of the editor.
  std::unique_ptr<EditorFeature> status_follower_;

 public:
  // The controls, in creation order.
  std::unique_ptr<TEdit> edt1;
  std::unique_ptr<TListBox> lst1;
  std::unique_ptr<TButton> Button1;
  std::unique_ptr<TLabel> lbl1;
  std::unique_ptr<TLabel> lbl2;
  std::unique_ptr<TSynEdit> SynEdit1;
  std::unique_ptr<TButton> Button2;
  std::unique_ptr<TButton> Button3;
  std::unique_ptr<TButton> Button4;
  std::unique_ptr<TButton> Button5;
  std::unique_ptr<TButton> Button6;
  std::unique_ptr<TButton> Button7;
  std::unique_ptr<TMemo> guanjianzi;
  std::unique_ptr<TSynEdit> SynEdit2;
  std::unique_ptr<TImage> Image1;
  std::unique_ptr<TLabel> Label1;
  std::unique_ptr<TComboBox> ComboBox1;
  std::unique_ptr<TLabel> Label2;
  std::unique_ptr<TLabel> Label4;
  std::unique_ptr<TLabel> Label5;
  std::unique_ptr<TButton> Button9;
  std::unique_ptr<TMemo> Memo3;
  std::unique_ptr<TMemo> Memo4;
  std::unique_ptr<TMemo> Memo5;
  std::unique_ptr<TMemo> Memo6;
  // Check: the button and the status line left of it.
  std::unique_ptr<TButton> Button10;
  std::unique_ptr<TLabel> Label6;
  CheckResultWindow* CheckResults() const { return check_result_.get(); }
  // From the click on 检查 until its result is shown or it was cancelled.
  bool Checking() const { return check_ != nullptr; }
  ProgressRecorder* Recorder() const { return recorder_.get(); }
  // The controls follow it, whoever tells it what happened.
  WorkSession& Session() { return session_; }

 private:
  void CreateControls();
  void WireEvents();
  // Button1, SynEdit2 and Memo4 to Memo6 show what session_ decides.
  void ShowSessionInControls();
  // The hover sentences of the buttons and the editor chooser.
  void AttachHints();
  // Debug's half of Run: the editor's text to the chosen Python editor.
  void RunInPythonEditor();
  // Save: false when the pupil would rather keep the exercise of `title`
  // than replace it with a new program.
  bool MayReplaceExercise(const std::string& title);
  // A blank click's result (`kind` of blanks) into the editor, the record
  // and the status line.
  void ShowBlanked(const char* kind, const std::string& before, const std::string& after);
  // A verdict, or what a click found, in the status line under the editor,
  // green when the news is good; it speaks of the editor's text now.
  void ShowJudgement(const std::string& text, bool good);
  // Label6 as status_ has it.
  void ShowStatus();
  // While it lives, a wait that takes a while says so in the status line,
  // in `text`; once it goes, what the line said before is back.
  WaitTicker WaitInStatus(std::string (*text)(int seconds));
  void CheckEnded(CheckRunEnd end);
  void ShowCheckResult(const CheckResult& result);
  void PutCaretOnLine(int line);
  // Starts the pupil's record, on a shared PC under the 学号 asked for.
  void StartRecording();
  // Adds to the record, when there is one.
  void Record(ProgressEvent event);
  void RecordCheck(const Verdict& verdict);
  static gboolean OnCheckKey(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean OnSaveKey(GtkWidget*, GdkEventKey* event, gpointer self);
};

}  // namespace tavuno
