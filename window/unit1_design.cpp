// The window as designed: every control with its place, size, text, font,
// colour, cursor, visibility and focus order.
#include "ai/request_script.h"
#include "base/line_breaks.h"
#include "blanks/keyword_blanks.h"
#include "window/design_texts.h"
#include "window/image1.h"
#include "window/unit1.h"

namespace tavuno {
namespace {

const FontSpec kDefaultFont{};
const FontSpec kBoldFont{{}, 0, true};
const FontSpec kBoldItalicFont{{}, 0, true, true};

// A font that sets only the height and leaves family, bold and italic at their defaults.
FontSpec Height(int height) { return FontSpec{{}, height}; }

}  // namespace

// Builds every control first, then gives the editors their starting text, then places the controls
// and settles the focus order. The constructor runs this before WireEvents and FormCreate because
// both dereference the controls made here. The tab orders run from 0 to 18 without a gap, so a new
// focusable control needs the next number or a renumbering.
void TForm1::CreateControls() {
  edt1 = std::make_unique<TEdit>("edt1", Bounds{16, 14, 296, 45}, "请输入你要查找的题目内容",
                                 Height(-22));
  edt1->SetTabOrder(0);
  lst1 = std::make_unique<TListBox>("lst1", Bounds{16, 72, 240, 493}, Height(-21), 40);
  lst1->SetTabOrder(1);
  Button1 = std::make_unique<TButton>("Button1", Bounds{1088, 175, 95, 38}, "保存", kBoldFont);
  Button1->SetTabOrder(2);
  // The list's counter reads from left to right as lbl2 at 102, the slash of Label2 at 131 and
  // lbl1 at 146, for example 3 / 40. This one holds the total and stays empty until
  // RefreshExerciseList fills it.
  lbl1 =
      std::make_unique<TLabel>("lbl1", Bounds{146, 569, 29, 24}, "", Height(-16), clActiveCaption);
  lbl2 = std::make_unique<TLabel>("lbl2", Bounds{102, 569, 9, 24}, "1", Height(-16), clGreen);
  // The bounds are only 9 wide, enough for one digit, while lst1Click writes the row's index plus
  // one, so index 11 gives 12.
  lbl2->SizeToCaption();
  SynEdit1 = std::make_unique<TSynEdit>("SynEdit1", Bounds{257, 72, 811, 491});
  SynEdit1->UsePythonHighlighter();
  SynEdit1->SetTabOrder(3);
  Button2 = std::make_unique<TButton>("Button2", Bounds{1088, 124, 95, 38}, "运行", kBoldFont);
  Button2->SetTabOrder(4);
  Button3 = std::make_unique<TButton>("Button3", Bounds{1088, 224, 95, 38}, "删除", kBoldFont);
  Button3->SetTabOrder(5);
  Button4 =
      std::make_unique<TButton>("Button4", Bounds{1088, 272, 95, 38}, "数字填空", kBoldItalicFont);
  Button4->SetTabOrder(6);
  Button4->SetCursor(PointerShape::Help);
  Button5 =
      std::make_unique<TButton>("Button5", Bounds{1088, 320, 95, 38}, "字母填空", kBoldItalicFont);
  Button5->SetTabOrder(7);
  Button5->SetCursor(PointerShape::Help);
  Button6 = std::make_unique<TButton>("Button6", Bounds{1088, 366, 95, 38}, "关键字填空",
                                      kBoldItalicFont);
  Button6->SetTabOrder(8);
  Button6->SetCursor(PointerShape::Help);
  Button7 =
      std::make_unique<TButton>("Button7", Bounds{1088, 411, 95, 38}, "调试代码", kBoldItalicFont);
  Button7->SetTabOrder(9);
  Button7->SetCursor(PointerShape::Hand);
  // Button6Click reads its keywords from this memo, so its lines are working data although it is
  // placed hidden. Its bounds lie inside those of lst1.
  guanjianzi =
      std::make_unique<TMemo>("guanjianzi", Bounds{96, 120, 150, 90}, DesignKeywords(), true);
  guanjianzi->SetTabOrder(10);
  // Holds the session's reference, not the pupil's work. Its top of 640 is already past the form's
  // height of 606.
  SynEdit2 = std::make_unique<TSynEdit>("SynEdit2", Bounds{200, 640, 800, 456});
  SynEdit2->SetTabOrder(11);
  Image1 =
      std::make_unique<TImage>("Image1", Bounds{1082, 485, 106, 106}, Image1Bitmap(), "联系作者");
  Label1 =
      std::make_unique<TLabel>("Label1", Bounds{980, 15, 203, 46}, "选择代码编辑器", Height(-29));
  ComboBox1 =
      std::make_unique<TComboBox>("ComboBox1", Bounds{1088, 72, 95, 39},
                                  std::vector<std::string>{"idle", "thonny", "pyzo"}, Height(-17));
  ComboBox1->SetTabOrder(12);
  ComboBox1->SetCursor(PointerShape::Hand);
  Label2 = std::make_unique<TLabel>("Label2", Bounds{131, 563, 9, 36}, "/", Height(-23));
  Label4 = std::make_unique<TLabel>("Label4", Bounds{1102, 454, 68, 24}, "联系作者 ", Height(-16),
                                    clMaroon);
  Label5 = std::make_unique<TLabel>("Label5", Bounds{472, 15, 493, 46},
                                    "掌握编程技能，你将有机会改变世界！", Height(-29), clBlue);
  Button9 =
      std::make_unique<TButton>("Button9", Bounds{328, 19, 115, 36}, "AI 云代码",
                                FontSpec{"Noto Serif Tamil Slanted, Noto Sans CJK SC, Sans", -19});
  Button9->SetTabOrder(13);
  Button9->SetFaceColor(clBlue);
  Button9->SetTextColor(clYellow);
  Button9->SetCursor(PointerShape::Hand);
  // Memo3 to Memo6 have tops from 648 to 664, below the form's height of 606, so they sit outside
  // the designed area even though they are placed as visible. Memo4 to Memo6 are filled through
  // the session's OnAiStagesSet.
  Memo3 = std::make_unique<TMemo>("Memo3", Bounds{276, 656, 727, 288}, RequestTemplateLines("", ""),
                                  true);
  Memo3->SetTabOrder(14);
  Memo4 = std::make_unique<TMemo>("Memo4", Bounds{424, 664, 360, 88}, std::vector<std::string>{},
                                  false);
  Memo4->SetTabOrder(15);
  Memo5 =
      std::make_unique<TMemo>("Memo5", Bounds{56, 648, 648, 90}, std::vector<std::string>{}, false);
  Memo5->SetTabOrder(16);
  Memo6 = std::make_unique<TMemo>("Memo6", Bounds{1020, 648, 150, 90}, std::vector<std::string>{},
                                  false);
  Memo6->SetTabOrder(17);

  // In the free strip under the editor, the button flush with its right edge.
  Button10 = std::make_unique<TButton>("Button10", Bounds{973, 567, 95, 36}, "检查", kBoldFont);
  // Created last of the buttons, so it comes last in the focus order, though it stands right under
  // the editor: 973 + 95 and 257 + 811 both give 1068.
  Button10->SetTabOrder(18);
  Label6 = std::make_unique<TLabel>("Label6", Bounds{257, 567, 703, 36}, "", Height(-21));

  // No event handler or status follower is attached yet, so this starting text reaches none of
  // them.
  SynEdit1->SetText(JoinLines(InstallationGuide()));
  SynEdit1->CheckPythonWhileTyping();
  // WireEvents assigns OnReferenceSet only later, so the reference the session starts with has to
  // be copied into the control here.
  SynEdit2->SetLines(session_.Reference());

  // The two arrays with the two hidden controls between them keep placement in creation order. A
  // control left out of them would be created but never placed here.
  TControl* const visible[] = {edt1.get(),    lst1.get(),     Button1.get(), lbl1.get(),
                               lbl2.get(),    SynEdit1.get(), Button2.get(), Button3.get(),
                               Button4.get(), Button5.get(),  Button6.get(), Button7.get()};
  for (TControl* control : visible) Place(*control, true);
  Place(*guanjianzi, false);
  Place(*SynEdit2, false);
  TControl* const rest[] = {Image1.get(), Label1.get(), ComboBox1.get(), Label2.get(),
                            Label4.get(), Label5.get(), Button9.get(),   Memo3.get(),
                            Memo4.get(),  Memo5.get(),  Memo6.get(),     Button10.get(),
                            Label6.get()};
  for (TControl* control : rest) Place(*control, true);
  // Hints are matched by control name and the lookup dereferences the buttons and ComboBox1, so
  // they must exist by now.
  AttachHints();
  FinishFocusOrder();
}

}  // namespace tavuno
