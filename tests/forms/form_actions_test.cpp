// What the user does with controls, through the in-memory host: reset, radio
// groups, the tab order, and the sizes the controls ask layout for.
#include <gtest/gtest.h>

#include "forms/form_control.h"
#include "forms/forms.h"
#include "forms_fixture.h"

namespace kv::test {
namespace {

// Routes every widget call to host_ so the tests can count and read host_.calls, and removes the
// host when the fixture ends.
class ActionsTest : public FormsTest {
 protected:
  ActionsTest() { Forms_SetHost(nullptr, &host_); }
  ~ActionsTest() override { Forms_SetHost(nullptr, nullptr); }

  // Finds the record of the n-th control named name; a missing one fails the test and yields a
  // single shared placeholder, so the caller still reads a field.
  static ControlRecord& Record(Document& d, std::string_view name, int n = 0) {
    ControlRecord* r = Form_RecordOf(d, Control(d, name, n));
    EXPECT_NE(r, nullptr) << name;
    static ControlRecord none(EL_TEXT_FIELD);
    return r ? *r : none;
  }

  FakeControlHost host_;
};

TEST_F(ActionsTest, ResetPutsEveryControlOfTheFormBack) {
  Document& d = Page(
      "<FORM><INPUT NAME=t VALUE=init><INPUT TYPE=password NAME=p>"
      "<INPUT TYPE=checkbox NAME=c CHECKED><INPUT TYPE=radio NAME=r>"
      "<SELECT NAME=s><OPTION>a<OPTION SELECTED>b</SELECT>"
      "<SELECT NAME=m MULTIPLE><OPTION SELECTED>a<OPTION>b<OPTION SELECTED>c</SELECT>"
      "<TEXTAREA NAME=a>line</TEXTAREA><INPUT TYPE=reset NAME=x></FORM>"
      "<FORM><INPUT NAME=other VALUE=kept></FORM>");
  Form_SetText(d, Control(d, "t"), "typed");
  Form_SetText(d, Control(d, "p"), "secret");
  Form_SetChecked(d, Control(d, "c"), false);
  Form_SetChecked(d, Control(d, "r"), true);
  Form_SetSelected(d, Control(d, "s"), {true, false});
  Form_SetSelected(d, Control(d, "m"), {false, true, false});
  Form_SetText(d, Control(d, "a"), "changed");
  Form_SetText(d, Control(d, "other"), "typed too");

  // Reset goes through the button x; only its form is put back, as the control other shows.
  Form_Reset(nullptr, d, Control(d, "x"));

  EXPECT_EQ(Record(d, "t").text, "init");
  // p had no VALUE, so reset empties it.
  EXPECT_EQ(Record(d, "p").text, "");
  EXPECT_TRUE(Record(d, "c").checked);
  EXPECT_FALSE(Record(d, "r").checked);
  EXPECT_EQ(Record(d, "s").selected, (std::vector<bool>{false, true}));
  EXPECT_EQ(Record(d, "m").selected, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(Record(d, "a").text, "line");
  EXPECT_EQ(Record(d, "other").text, "typed too") << "another form is left alone";
  // Every control with a widget was shown again; the reset button too.
  EXPECT_EQ(host_.calls.size(), 8u);
  // The eight calls are t, p, c, r, s, m, a and the button x; the first names t by its control
  // number.
  EXPECT_EQ(host_.calls.front(), "changed t@" + std::to_string(Control(d, "t")));
}

TEST_F(ActionsTest, RadioGroupsSpanTheDocumentByExactName) {
  Document& d = Page(
      "<FORM><INPUT TYPE=radio NAME=r CHECKED><INPUT TYPE=radio NAME=r>"
      "<INPUT TYPE=radio NAME=R CHECKED><INPUT TYPE=radio NAME=rr CHECKED></FORM>"
      "<FORM><INPUT TYPE=radio NAME=r CHECKED></FORM>");
  // Clicking the second r turns off the first r and the r of the other form; R and rr are groups
  // of their own.
  Form_RadioClicked(nullptr, d, Control(d, "r", 1));
  EXPECT_FALSE(Record(d, "r", 0).checked);
  EXPECT_TRUE(Record(d, "r", 1).checked);
  EXPECT_FALSE(Record(d, "r", 2).checked) << "the same name in another form";
  EXPECT_TRUE(Record(d, "R").checked) << "names differ in case";
  // The three calls counted next are the first r turned off, the second turned on and the third
  // turned off.
  EXPECT_TRUE(Record(d, "rr").checked);
  // Only the buttons that changed are shown again.
  EXPECT_EQ(host_.calls.size(), 3u);
}

TEST_F(ActionsTest, TabOrderStaysInTheFormAndWraps) {
  Document& d = Page(
      "<FORM><INPUT NAME=a><INPUT TYPE=hidden NAME=h><INPUT TYPE=checkbox NAME=b>"
      "<SELECT NAME=c><OPTION>x</SELECT></FORM><FORM><INPUT NAME=z></FORM>");
  const int a = Control(d, "a"), b = Control(d, "b"), c = Control(d, "c"), z = Control(d, "z");
  EXPECT_EQ(Form_NextControl(d, a, false), b) << "the hidden field is skipped";
  EXPECT_EQ(Form_NextControl(d, c, false), a) << "wraps to the form's first";
  EXPECT_EQ(Form_NextControl(d, a, true), c) << "wraps to the form's last";
  EXPECT_EQ(Form_NextControl(d, z, false), z) << "a form of one control";
  // Focus moves from b to c, the next control, and the host is asked only to focus it.
  Form_FocusNext(nullptr, d, b, false);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"focus c@" + std::to_string(c)}));
}

TEST_F(ActionsTest, SizesFollowTheTagsAndTheFont) {
  // The fixed metrics: 7 pixels a character, 16 a line, 16 for a scroll bar.
  struct Row {
    std::string html;
    ControlSize size;
  };
  // A text field is SIZE plus two characters wide, so SIZE=5 gives 7 * 7 = 49, and a SIZE of
  // 99999999 is held to 1000 + 2; its height is rows times 16 plus 10, one row for a password
  // whatever SIZE says.
  const std::vector<Row> rows = {
      {"<INPUT NAME=n>", {22 * 7, 16 + 10}},
      {"<INPUT NAME=n SIZE=5>", {7 * 7, 16 + 10}},
      {"<INPUT NAME=n SIZE=\"5,3\">", {7 * 7, 3 * 16 + 10}},
      {"<INPUT TYPE=password NAME=n SIZE=\"5,3\">", {7 * 7, 16 + 10}},
      {"<INPUT TYPE=checkbox NAME=n>", {20, 14}},
      {"<INPUT TYPE=submit NAME=n VALUE=Go>", {2 * 7 + 10, 16 + 7}},
      {"<INPUT TYPE=reset NAME=n>", {5 * 7 + 10, 16 + 7}},
      {"<TEXTAREA NAME=n></TEXTAREA>", {16 + 40 * 7, 4 * 16 + 26}},
      {"<TEXTAREA NAME=n COLS=10 ROWS=2></TEXTAREA>", {16 + 10 * 7, 2 * 16 + 26}},
      {"<SELECT NAME=n SIZE=3><OPTION>x</SELECT>", {15 * 7, 3 * 16}},
      {"<SELECT NAME=n MULTIPLE><OPTION>a long option text</SELECT>", {(18 + 5) * 7, 4 * 16}},
      {"<INPUT NAME=n SIZE=99999999>", {1002 * 7, 16 + 10}},
  };
  // A text area adds a 16-pixel scroll bar to its columns and 26 to its rows, 40 by 4 unless set;
  // a multiple list without SIZE is four rows high and its longest option plus five characters
  // wide, 18 + 5 = 23.
  for (const Row& row : rows) {
    Document& d = Page("<FORM>" + row.html + "</FORM>");
    const std::optional<ControlSize> size = Record(d, "n").Size();
    ASSERT_TRUE(size) << row.html;
    EXPECT_EQ(size->width, row.size.width) << row.html;
    EXPECT_EQ(size->height, row.size.height) << row.html;
  }
  Document& d = Page("<FORM><INPUT TYPE=hidden NAME=n></FORM>");
  EXPECT_FALSE(Record(d, "n").Size()) << "a hidden field takes no room";
}

TEST_F(ActionsTest, MaxLengthCutsTheValueAndTyping) {
  // MAXLENGTH=3 cuts the initial value abcdef to abc and the typed wxyz to wxy.
  Document& d = Page("<FORM><INPUT NAME=n VALUE=abcdef MAXLENGTH=3></FORM>");
  EXPECT_EQ(Record(d, "n").text, "abc");
  Form_SetText(d, Control(d, "n"), "wxyz");
  EXPECT_EQ(Record(d, "n").text, "wxy");
}

}  // namespace
}  // namespace kv::test
