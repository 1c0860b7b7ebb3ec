// What a submitted form sends: the query of every control kind, names and values
// with reserved bytes, Japanese text in each code, lists whose options share a
// value, text no code can write, and the ISINDEX query.
#include <functional>

#include <gtest/gtest.h>

#include "core/preferences.h"
#include "forms/form_control.h"
#include "forms/form_encode.h"
#include "forms/forms.h"
#include "forms_fixture.h"

namespace kv::test {
namespace {

using Edit = std::function<void(Document&)>;

// Each helper copies its arguments into a lambda that edits the page later, so the case tables can
// name edits before any document exists.
Edit Type(std::string name, std::string text) {
  return [=](Document& d) { Form_SetText(d, Control(d, name), text); };
}
Edit Check(std::string name, int n, bool on) {
  return [=](Document& d) { Form_SetChecked(d, Control(d, name, n), on); };
}
Edit Choose(std::string name, std::vector<bool> rows) {
  return [=](Document& d) { Form_SetSelected(d, Control(d, name), rows); };
}

// One submission to check; click is given only for image buttons, and code and mode go to the
// builder unchanged.
struct SubmitCase {
  std::string name;
  std::string html;
  Edit edit;             // what the user did before submitting
  std::string clicked;   // the NAME of the control that submits
  std::string expected;  // GET: the URL; POST: "POST <url> <body>"
  JapaneseCode code = JapaneseCode::kEuc;
  int mode = 2;
  std::optional<FormPoint> click = std::nullopt;
};

// What ACTION="/cgi/q" resolves to on the fixture's page, which most expected URLs start with.
const std::string kAction = "http://example.org/cgi/q";

// Applies the edit, finds the clicked control and builds the submission, turning every outcome
// into one string: a URL, a POST line, an unexpressible marker or a missing control.
std::string Submit(Document& d, const SubmitCase& c) {
  if (c.edit) c.edit(d);
  const int clicked = Control(d, c.clicked);
  if (clicked < 0) return "no control " + c.clicked;
  // The builder takes the clicked control, the optional click point, the code and the mode, all
  // from the case.
  FormSubmission s = Form_BuildSubmission(d, clicked, c.click, c.code, c.mode);
  // unexpressible holds the name of the control whose text the chosen code could not write, and no
  // URL is checked then.
  if (s.unexpressible) return "unexpressible " + *s.unexpressible;
  return s.post ? "POST " + s.url + " " + s.body : s.url;
}

// SubmitTest adds nothing to FormsTest; it only names the suite.
class SubmitTest : public FormsTest {};

TEST_F(SubmitTest, QueriesOfEveryControlKind) {
  const std::string form = "<FORM ACTION=\"/cgi/q\">";
  // The same action with METHOD=post, whose query becomes the body rather than following a '?'.
  const std::string post = "<FORM METHOD=post ACTION=\"/cgi/q\">";
  // Spaces become '+', while '&', '=', '+', '%' and '~' are escaped and '*', '-', '.', '@' and '_'
  // pass: '1&2=3+4%5 *-.@_~' becomes 1%262%3D3%2B4%255+*-.@_%7E. A checked box without VALUE sends
  // on, an unchanged list its first option's text, and an image click name.x and name.y.
  const std::vector<SubmitCase> cases = {
      {"text with space and ampersand", form + "<INPUT NAME=q VALUE=\"a b&c\"></FORM>", nullptr,
       "q", kAction + "?q=a+b%26c"},
      {"reserved bytes in name and value", form + "<INPUT NAME=\"a&b=c+d%\"></FORM>",
       Type("a&b=c+d%", "1&2=3+4%5 *-.@_~"), "a&b=c+d%",
       kAction + "?a%26b%3Dc%2Bd%25=1%262%3D3%2B4%255+*-.@_%7E"},
      {"empty text still sent", form + "<INPUT NAME=q><INPUT NAME=r VALUE=x></FORM>", nullptr, "q",
       kAction + "?q=&r=x"},
      {"check box checked without a value",
       form + "<INPUT TYPE=checkbox NAME=c CHECKED><INPUT TYPE=checkbox NAME=d></FORM>", nullptr,
       "c", kAction + "?c=on"},
      {"radio: only the checked one",
       form + "<INPUT TYPE=radio NAME=r VALUE=1><INPUT TYPE=radio NAME=r VALUE=2></FORM>",
       Check("r", 1, true), "r", kAction + "?r=2"},
      {"hidden with and without value",
       form + "<INPUT TYPE=hidden NAME=h VALUE=v><INPUT TYPE=hidden NAME=e></FORM>", nullptr, "h",
       kAction + "?h=v&e="},
      {"select: first option by default",
       form + "<SELECT NAME=s><OPTION>One<OPTION VALUE=2>Two</SELECT></FORM>", nullptr, "s",
       kAction + "?s=One"},
      {"select: the second chosen sends its value",
       form + "<SELECT NAME=s><OPTION>One<OPTION VALUE=2>Two</SELECT></FORM>",
       Choose("s", {false, true}), "s", kAction + "?s=2"},
      {"options with the same value keep their places",
       form + "<SELECT NAME=s><OPTION VALUE=x>A<OPTION VALUE=x>B<OPTION VALUE=y>C</SELECT></FORM>",
       Choose("s", {false, false, true}), "s", kAction + "?s=y"},
      {"the second of two same-valued options is its own entry",
       form + "<SELECT NAME=s SIZE=3><OPTION VALUE=x>A<OPTION VALUE=x SELECTED>B<OPTION>C"
              "</SELECT></FORM>",
       nullptr, "s", kAction + "?s=x"},
      {"multiple list: one pair for each chosen entry",
       form + "<SELECT NAME=m MULTIPLE><OPTION>a<OPTION SELECTED>b<OPTION SELECTED>b</SELECT>"
              "</FORM>",
       nullptr, "m", kAction + "?m=b&m=b"},
      {"multiple list with nothing chosen sends nothing",
       form + "<SELECT NAME=m MULTIPLE><OPTION>a</SELECT><INPUT TYPE=hidden NAME=h VALUE=1></FORM>",
       Choose("m", {false}), "m", kAction + "?h=1"},
      {"text area line ends are CR LF", form + "<TEXTAREA NAME=t>one\ntwo</TEXTAREA></FORM>",
       nullptr, "t", kAction + "?t=one%0D%0Atwo"},
      {"typed text area keeps its CR LF", form + "<TEXTAREA NAME=t></TEXTAREA></FORM>",
       Type("t", "a\r\nb"), "t", kAction + "?t=a%0D%0Ab"},
      {"the clicked submit button adds its caption",
       form + "<INPUT NAME=q VALUE=x><INPUT TYPE=submit NAME=go VALUE=Search>"
              "<INPUT TYPE=submit NAME=other VALUE=No></FORM>",
       nullptr, "go", kAction + "?q=x&go=Search"},
      {"a submit button without a name adds nothing",
       form + "<INPUT NAME=q VALUE=x><INPUT TYPE=submit VALUE=Search></FORM>", nullptr, "q",
       kAction + "?q=x"},
      {"reset and image buttons are not sent",
       form + "<INPUT TYPE=reset NAME=r><INPUT TYPE=image NAME=i SRC=b.gif>"
              "<INPUT NAME=q VALUE=x></FORM>",
       nullptr, "q", kAction + "?q=x"},
      {"an image button sends where it was clicked",
       form + "<INPUT NAME=q VALUE=x><INPUT TYPE=image NAME=map SRC=b.gif></FORM>", nullptr, "map",
       kAction + "?q=x&map.x=10&map.y=5", JapaneseCode::kEuc, 2, FormPoint{10, 5}},
      {"an unnamed image button sends x and y", form + "<INPUT TYPE=image SRC=b.gif></FORM>",
       nullptr, "", kAction + "?x=3&y=4", JapaneseCode::kEuc, 2, FormPoint{3, 4}},
      {"an action with a query gets a second '?'",
       "<FORM ACTION=\"/cgi/q?a=1\"><INPUT NAME=q VALUE=x></FORM>", nullptr, "q",
       kAction + "?a=1?q=x"},
      {"no action: the document's URL", "<FORM><INPUT NAME=q VALUE=x></FORM>", nullptr, "q",
       std::string(kPageUrl) + "?q=x"},
      {"post sends the query as the body",
       post + "<INPUT NAME=q VALUE=\"a b\"><INPUT TYPE=checkbox NAME=c CHECKED></FORM>", nullptr,
       "q", "POST " + kAction + " q=a+b&c=on"},
      {"the walk ends at the form's end",
       form + "<INPUT NAME=q VALUE=1></FORM>" + form + "<INPUT NAME=r VALUE=2></FORM>", nullptr,
       "q", kAction + "?q=1"},
  };
  // Each case builds its page and compares the one string Submit returns, with the case name shown
  // on a mismatch.
  for (const SubmitCase& c : cases) {
    Document& d = Page(c.html);
    EXPECT_EQ(Submit(d, c), c.expected) << c.name;
  }
}

TEST_F(SubmitTest, JapaneseAndLatinTextInEachCode) {
  // Test text is written as Shift-JIS bytes, and the chosen code decides what bytes leave.
  const std::string nihon = Sjis("日本");
  const std::string kana = Sjis("ｱ");  // a half-width katakana
  const std::string e_acute = "\xC9";  // é under the Latin-1 shift of mode 2
  const std::string html = "<FORM ACTION=\"/cgi/q\"><INPUT NAME=q></FORM>";
  // A hidden field and a check box whose names and values are Japanese, to show that converting
  // covers names as well as values.
  const std::string hidden = "<FORM ACTION=\"/cgi/q\"><INPUT TYPE=hidden NAME=\"" + nihon +
                             "\" VALUE=\"" + nihon + "\"><INPUT TYPE=checkbox NAME=c VALUE=\"" +
                             nihon + "\" CHECKED></FORM>";
  const JapaneseCode euc = JapaneseCode::kEuc, jis = JapaneseCode::kJis,
                     sjis = JapaneseCode::kShiftJis;
  // With mode 0 the typed Shift-JIS bytes are sent unchanged, the same as the Shift-JIS case;
  // half-width katakana in JIS, or in EUC without euc_hankana, the e_acute byte under mode 2 in
  // EUC or Shift-JIS, and a lead byte with nothing after it give no query, only the field's name.
  const std::vector<SubmitCase> cases = {
      {"EUC", html, Type("q", nihon), "q", kAction + "?q=%C6%FC%CB%DC", euc},
      {"Shift-JIS", html, Type("q", nihon), "q", kAction + "?q=%93%FA%96%7B", sjis},
      {"JIS", html, Type("q", nihon), "q", kAction + "?q=%1B%24@F%7CK%5C%1B%28J", jis},
      {"mixed with ASCII", html, Type("q", "a " + nihon), "q", kAction + "?q=a+%C6%FC%CB%DC", euc},
      {"hidden and check box names and values are converted too", hidden, nullptr, "c",
       kAction + "?%C6%FC%CB%DC=%C6%FC%CB%DC&c=%C6%FC%CB%DC", euc},
      {"no conversion sends the bytes", html, Type("q", nihon), "q", kAction + "?q=%93%FA%96%7B",
       euc, 0},
      {"Latin-1 without conversion", html, Type("q", "caf\xE9"), "q", kAction + "?q=caf%E9", euc,
       0},
      {"half-width katakana in Shift-JIS", html, Type("q", kana), "q", kAction + "?q=%B1", sjis, 1},
      {"half-width katakana cannot be sent in JIS", html, Type("q", kana), "q", "unexpressible q",
       jis, 1},
      {"half-width katakana cannot be sent in EUC without EUC_hankana", html, Type("q", kana), "q",
       "unexpressible q", euc, 1},
      {"Latin-1 of mode 2 cannot be sent in EUC", html, Type("q", "caf" + e_acute), "q",
       "unexpressible q", euc, 2},
      {"Latin-1 of mode 2 cannot be sent in Shift-JIS", html, Type("q", "caf" + e_acute), "q",
       "unexpressible q", sjis, 2},
      {"a lone lead byte is not sent", html, Type("q", "a\x93"), "q", "unexpressible q", euc},
  };
  for (const SubmitCase& c : cases) {
    Document& d = Page(c.html);
    EXPECT_EQ(Submit(d, c), c.expected) << c.name;
  }
}

TEST_F(SubmitTest, HalfWidthKatakanaInEucWhenAllowed) {
  // With euc_hankana on, the katakana converts to EUC; with conv_hanzen on as well, the same call
  // gives no result.
  Prefs().euc_hankana = true;
  EXPECT_EQ(Form_Convert(Sjis("ｱ"), JapaneseCode::kEuc, 1), std::string("\x8E\xB1"));
  Prefs().conv_hanzen = true;
  EXPECT_EQ(Form_Convert(Sjis("ｱ"), JapaneseCode::kEuc, 1), std::nullopt);
}

TEST_F(SubmitTest, PasswordFormsAreMarked) {
  Document& d = Page(
      "<FORM ACTION=\"/a\"><INPUT NAME=u><INPUT TYPE=password NAME=p></FORM>"
      "<FORM ACTION=\"/b\"><INPUT NAME=v></FORM>");
  // u and the password field share the first form, so a submission from u is marked; v's form has
  // no password.
  EXPECT_TRUE(
      Form_BuildSubmission(d, Control(d, "u"), std::nullopt, JapaneseCode::kEuc, 2).has_password);
  EXPECT_FALSE(
      Form_BuildSubmission(d, Control(d, "v"), std::nullopt, JapaneseCode::kEuc, 2).has_password);
  // A document with a private URL gives no referer.
  d.private_url = true;
  EXPECT_EQ(Form_RefererOf(d), std::nullopt);
}

TEST_F(SubmitTest, IsIndexQueryIsTheBareKeywords) {
  // The page URL carries ?a and the action ?old=1; neither survives, as the keywords replace the
  // action's query.
  Document& d = Page("<ISINDEX ACTION=\"/search?old=1\">", "http://example.org/x.html?a");
  const int field = Control(d, "isindex");
  ASSERT_GE(field, 0);
  // The space, the ampersand and the Japanese text are escaped and converted like form values.
  Form_SetText(d, field, "two words&" + Sjis("日本"));
  const FormSubmission s = Form_BuildIsIndexQuery(d, field, JapaneseCode::kEuc, 2);
  EXPECT_EQ(s.url, "http://example.org/search?two+words%26%C6%FC%CB%DC");
}

}  // namespace
}  // namespace kv::test
