#include "window/unit1.h"

#include "base/callback_guard.h"
#include "editor/editor_settings.h"
#include "window/design_texts.h"
#include "window/dispatch.h"

namespace tavuno {
namespace {

// Hears of every new text of the editor, typed, loaded, undone or redone.
class TextFollower : public EditorFeature {
 public:
  explicit TextFollower(std::function<void()> changed) : changed_(std::move(changed)) {}
  void TextReplaced() override { changed_(); }
  void LinesEdited(const LineEdit&) override { changed_(); }

 private:
  std::function<void()> changed_;
};

}  // namespace

TForm1::TForm1(FormServices services)
    : TForm("Tavuno", Bounds{317, 256, 1204, 606}),
      services_(std::move(services)),
      boxes_("Tavuno"),
      session_({kReferenceAtStart}) {
  boxes_.SetParent(Window());
  CreateControls();
  WireEvents();
  SetCallbackErrorHandler(
      [this](const std::string& place, const std::string& what) { CallbackFailed(place, what); });
  FormCreate();
  edt1->GrabFocus();
}

TForm1::~TForm1() {
  // While the controls its end would touch are still there.
  check_.reset();
  SetCallbackErrorHandler(nullptr);
}

void TForm1::CallbackFailed(const std::string&, const std::string& what) {
  // The place is in the log; the pupil gets what went wrong.
  wait_control_.Cancel();
  if (telling_callback_error_) return;
  telling_callback_error_ = true;
  boxes_.ShowUnexpectedError(what);
  telling_callback_error_ = false;
}

void TForm1::ShowSessionInControls() {
  session_.OnSaveAllowedSet = [this](bool allowed) { Button1->SetEnabled(allowed); };
  session_.OnReferenceSet = [this](const std::vector<std::string>& reference) {
    SynEdit2->SetLines(reference);
  };
  session_.OnAiStagesSet = [this](const AiAnswerStages& stages) {
    Memo4->SetLines(stages.answer);
    Memo5->SetLines(stages.response);
    Memo6->SetLines(stages.fragments);
  };
}

void TForm1::WireEvents() {
  ShowSessionInControls();
  const auto wire = [this](std::function<void()>& event, void (TForm1::*handler)()) {
    event = Guarded(boxes_, [this, handler] { (this->*handler)(); });
  };
  wire(edt1->OnChange, &TForm1::edt1Change);
  wire(edt1->OnKeyPress, &TForm1::edt1KeyPress);
  wire(lst1->OnClick, &TForm1::lst1Click);
  wire(lst1->OnDblClick, &TForm1::lst1DblClick);
  wire(Button1->OnClick, &TForm1::Button1Click);
  wire(SynEdit1->OnChange, &TForm1::SynEdit1Change);
  wire(SynEdit1->OnDblClick, &TForm1::SynEdit1DblClick);
  wire(SynEdit1->OnEmptiedByPupil, &TForm1::SynEdit1EmptiedByPupil);
  wire(SynEdit1->OnEmptyingUndone, &TForm1::SynEdit1EmptyingUndone);
  wire(Button2->OnClick, &TForm1::Button2Click);
  wire(Button3->OnClick, &TForm1::Button3Click);
  wire(Button4->OnClick, &TForm1::Button4Click);
  wire(Button5->OnClick, &TForm1::Button5Click);
  wire(Button6->OnClick, &TForm1::Button6Click);
  wire(Button7->OnClick, &TForm1::Button7Click);
  wire(Label5->OnClick, &TForm1::Label5Click);
  wire(Button9->OnClick, &TForm1::Button9Click);
  wire(Button10->OnClick, &TForm1::Button10Click);
  g_signal_connect(Window(), "key-press-event", G_CALLBACK(OnCheckKey), this);
  g_signal_connect(Window(), "key-press-event", G_CALLBACK(OnSaveKey), this);
  SynEdit1->OnBlankCheckCount = [this](int right, int checked) {
    // Called only when the count changes, not for every key.
    Record(FilledEvent(session_.ExerciseTitle(), right, checked));
    SetCaption(BlankCheckCaption(right, checked));
    if (right == checked)
      status_.ShowCount({kAllBlanksRight, StatusTone::kGood});
    else
      status_.ShowCount({BlankCountStatus(right, checked), StatusTone::kBad});
    ShowStatus();
  };
  SynEdit1->OnBlankCheckEnded = [this] {
    SetCaption("Tavuno");
    status_.EndCount();
    ShowStatus();
  };
  status_follower_ = std::make_unique<TextFollower>([this] {
    status_.LinesAre(SynEdit1->Lines().Lines());
    ShowStatus();
  });
  SynEdit1->Attach(*status_follower_);
  // The pupil's code font size is theirs from one start to the next.
  SynEdit1->SetCodeFontSize(LoadCodeFontSize(EditorSettingsFilePath()));
  SynEdit1->OnCodeFontSizeChanged = [](int size) {
    SaveCodeFontSize(EditorSettingsFilePath(), size);
  };
}

void TForm1::FormCreate() {
  RefreshExerciseList();
  StartRecording();
}

// The motto and the editor's own events ask nothing of the window.
void TForm1::Label5Click() {}
void TForm1::SynEdit1Change() {}
void TForm1::SynEdit1DblClick() {}

// Only key presses search; a change without one (a paste with the mouse)
// does not.
void TForm1::edt1Change() {}

}  // namespace tavuno
