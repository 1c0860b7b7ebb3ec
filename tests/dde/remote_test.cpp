// kestravon-remote's command line, the requests its commands send, and the lines
// it prints for replies and notifications.
#include <gtest/gtest.h>

#include "dde/args.h"
#include "remote_options.h"
#include "remote_text.h"

namespace kv::remote {
namespace {

// Each row: a command line, and the topic and item it sends (or the usage error).
struct Row {
  const char* name;
  std::vector<std::string> words;
  // The test label in name is only shown when a row fails.
  const char* want;  // "TOPIC ITEM", or "error: ..." for a usage error
};

// Parses with "/home/u" as the directory relative file names are made whole against, and uses "ME"
// as the remote's own name in result and progress fields; a parse failure yields "error: "
// followed by its message.
std::string Sent(const std::vector<std::string>& words) {
  Parsed p = Remote_Parse(words, "/home/u");
  if (!p.options) return "error: " + p.error;
  Request r = Remote_Request(*p.options, "ME");
  // An empty item still leaves the space, giving "WWW_ListWindows " for the list command.
  std::string out = r.topic + " " + r.item;
  // The service is appended only when it is not the default ZEPHRA, so most rows need not mention
  // it.
  if (p.options->service != "ZEPHRA") out += " @" + p.options->service;
  return out;
}

TEST(RemoteOptionsTest, CommandLinesAndTheRequestsTheySend) {
  // For example, "open u --window 3 --progress" gives window 3 and puts ME in both the progress
  // and the result field, because --progress also waits, while plain "open" uses window -1 and
  // leaves both empty.
  const Row rows[] = {
      {"open the top-most window",
       {"open", "http://h/"},
       R"(WWW_OpenURL "http://h/","",-1,0,"","","")"},
      {"open and wait in a new window",
       {"open", "--new", "--wait", "http://h/"},
       R"(WWW_OpenURL "http://h/","",0,0,"","","","ME")"},
      {"progress implies waiting",
       {"open", "http://h/", "--window", "3", "--progress"},
       R"(WWW_OpenURL "http://h/","",3,0,"","","ME","ME")"},
      {"flags add up",
       {"open", "--reload", "--reload-images", "--background", "u"},
       R"(WWW_OpenURL "u","",-1,7,"","","")"},
      {"form data gets its type",
       {"open", "u", "--post", "a=\"1\""},
       R"(WWW_OpenURL "u","",-1,0,"a=\"1\"","application/x-www-form-urlencoded","")"},
      {"a relative file to save to is made whole",
       {"open", "u", "--save", "out/x.htm"},
       R"(WWW_OpenURL "u","/home/u/out/x.htm",-1,0,"","","")"},
      {"show a file",
       {"show-file", "a b.htm", "--type", "text/html", "--as-url", "http://h/"},
       R"(WWW_ShowFile "/home/u/a b.htm","text/html",-1,"http://h/","")"},
      {"show a file and wait",
       {"show-file", "/x.htm", "--wait", "--window", "2"},
       R"(WWW_ShowFile "/x.htm","",2,"","ME")"},
      {"list", {"list"}, "WWW_ListWindows "},
      {"info of the top-most window", {"info"}, "WWW_GetWindowInfo -1"},
      {"info of a window", {"info", "4"}, "WWW_GetWindowInfo 4"},
      {"activate", {"activate", "2"}, "WWW_Activate 2,0"},
      {"selection", {"selection"}, "WWW_GetSelLine 0"},
      {"the lines around it", {"selection", "--widen"}, "WWW_GetSelNeighborhood 0"},
      {"resolve", {"resolve", "a.htm", "http://h/b/"}, R"(WWW_ParseAnchor "a.htm","http://h/b/")"},
      {"cancel", {"cancel", "12"}, "WWW_CancelTransaction 12"},
      {"version", {"version"}, "WWW_QueryVersion 0,0"},
      {"exit", {"exit"}, "WWW_Exit "},
      {"raw", {"raw", "WWW_Activate", "1,0"}, "WWW_Activate 1,0"},
      {"another service",
       {"--service", "ZEPHRA-42", "--timeout", "5", "list"},
       "WWW_ListWindows  @ZEPHRA-42"},
      {"no command", {"--timeout", "5"}, "error: no command"},
      {"an unknown command", {"frobnicate"}, "error: unknown command frobnicate"},
      {"an option of another command", {"list", "--wait"}, "error: unknown option --wait"},
      {"a missing argument", {"open"}, "error: open: missing arguments"},
      {"one argument too many", {"cancel", "1", "2"}, "error: cancel: too many arguments"},
      {"a window that is no number",
       {"open", "u", "--window", "x"},
       "error: --window: not a number from -1 to 2147483647: x"},
      {"an option without its value", {"open", "u", "--save"}, "error: --save needs a value"},
      {"a time-out of nothing",
       {"--timeout", "0", "list"},
       "error: --timeout: not a number from 1 to 86400: 0"},
      {"listening for nothing",
       {"listen"},
       "error: listen: nothing to listen for (--echo, --close, --protocol, --viewer)"},
      {"benchmarking a wait",
       {"--bench", "10", "open", "--wait", "u"},
       "error: --bench repeats a request that waits for nothing else"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Sent(row.words), row.want) << row.name;
  }
}

TEST(RemoteOptionsTest, ListeningRegistersAndUndoesEachRegistration) {
  std::vector<std::string> words = {"listen",   "--echo",     "--close",    "-1",
                                    "--close",  "3",          "--protocol", "news",
                                    "--viewer", "video/mpeg", "--for",      "5"};
  // With "/" as the directory, nothing relative is involved here.
  Parsed p = Remote_Parse(words, "/");
  ASSERT_TRUE(p.options);
  // --for takes its number of seconds into for_seconds.
  EXPECT_EQ(p.options->for_seconds, 5);
  std::string all;
  // Each registration comes with the request that undoes it, in command-line order; --close may
  // repeat, and only the viewer's register request carries the trailing 0.
  for (const Registration& r : Remote_Registrations(*p.options, "ME"))
    all += r.request.topic + " " + r.request.item + " / " + r.undo.topic + " " + r.undo.item + "\n";
  EXPECT_EQ(all,
            "WWW_RegisterURLEcho \"ME\" / WWW_UnRegisterURLEcho \"ME\"\n"
            "WWW_RegisterWindowClose \"ME\",-1 / WWW_UnRegisterWindowClose \"ME\",-1\n"
            "WWW_RegisterWindowClose \"ME\",3 / WWW_UnRegisterWindowClose \"ME\",3\n"
            "WWW_RegisterProtocol \"ME\",\"news\" / WWW_UnRegisterProtocol \"ME\",\"news\"\n"
            "WWW_RegisterViewer \"ME\",\"video/mpeg\",0 / WWW_UnRegisterViewer "
            "\"ME\",\"video/mpeg\"\n");
}

// Remote_EventLine turns a notification's topic and item into one tab-separated line, or nullopt
// for topics it drops, items it cannot read and topics it does not know.
TEST(RemoteTextTest, NotificationsBecomeTabSeparatedLines) {
  struct Case {
    const char* topic;
    std::string item;
    std::optional<std::string> want;
  };
  // Quoted fields lose their quotes; the echo's empty last field and all of an open's fields but
  // its URL are left out.
  const Case cases[] = {
      {"WWW_OpenURLResult", "4,2", "result\t4\t2"},
      {"WWW_ShowFileResult", "5,-3", "result\t5\t-3"},
      {"WWW_BeginProgress", "4,\"Accessing URL: http://h/\"", "begin\t4\tAccessing URL: http://h/"},
      {"WWW_SetProgressRange", "4,100", std::nullopt},
      {"WWW_MakingProgress", "4,\"Reading\",50", "progress\t4\tReading\t50"},
      // Browser text is Shift-JIS and comes out UTF-8; a tab in it would split the line.
      {"WWW_MakingProgress", "4,\"\x83\x5c\x83\x74\x83\x67\ta\",0",
       "progress\t4\t\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88 a\t0"},
      {"WWW_EndProgress", "4", "end\t4"},
      {"WWW_URLEcho", R"("http://h/a b","text/html",3,"")", "echo\thttp://h/a b\ttext/html\t3"},
      {"WWW_WindowClose", "3,1", "close\t3\t1"},
      {"WWW_OpenURL", R"("news:x","",1,0,"","","")", "open\tnews:x"},
      {"WWW_ViewDocFile", R"("/tmp/f","http://h/f","video/mpeg",2)",
       "viewer-file\t/tmp/f\thttp://h/f\tvideo/mpeg\t2"},
      {"WWW_OpenURLResult", "garbage", std::nullopt},
      {"WWW_Unknown", "1", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Remote_EventLine(c.topic, c.item), c.want) << c.topic << " " << c.item;
  }
}

TEST(RemoteTextTest, RepliesBecomeLines) {
  using Lines = std::vector<std::string>;
  // The list's first number is the count, so the reply below is the two ids 5 and 1.
  std::int32_t list[] = {2, 5, 1};
  EXPECT_EQ(Remote_ReplyLines("WWW_ListWindows", Dde_NumbersReply(list)), (Lines{"5", "1"}));
  // A lone number is refused for WWW_ListWindows, since the ids after the count are missing.
  EXPECT_EQ(Remote_ReplyLines("WWW_ListWindows", Dde_NumberReply(3)), std::nullopt)
      << "a count without its ids";
  // Quoted strings are unquoted, their escaped quotes undone, and joined with a tab.
  EXPECT_EQ(Remote_ReplyLines("WWW_GetWindowInfo", R"("http://h/","Say \"hi\"")"),
            (Lines{"http://h/\tSay \"hi\""}));
  EXPECT_EQ(Remote_ReplyLines("WWW_QueryVersion", R"(0,9,"KESTRAVON/1.0001 Win32 /9")"),
            (Lines{"0\t9\tKESTRAVON/1.0001 Win32 /9"}));
  // The reply is 11 bytes with a trailing NUL; CRLF becomes LF and the NUL is dropped.
  EXPECT_EQ(Remote_ReplyLines("WWW_GetSelLine", std::string("2\t5\tab\r\ncd\0", 11)),
            (Lines{"2\t5\tab\ncd"}));
  EXPECT_EQ(Remote_ReplyLines("WWW_Activate", Dde_NumberReply(0)), (Lines{"0"}));
  // An empty reply gives an empty list of lines, which is not the same as nullopt.
  EXPECT_EQ(Remote_ReplyLines("WWW_Exit", ""), Lines{});
  // Another verb's answer is shown as text when it reads as text, else as numbers.
  EXPECT_EQ(Remote_ReplyLines("WWW_Other", "plain"), (Lines{"plain"}));
  EXPECT_EQ(Remote_ReplyLines("WWW_Other", Dde_NumberReply(0)), (Lines{"0"}));
  // For an unknown verb the numbers are all printed, the count included, since nothing says the
  // first one is a count.
  EXPECT_EQ(Remote_ReplyLines("WWW_Other", Dde_NumbersReply(list)), (Lines{"2\t5\t1"}));
}

}  // namespace
}  // namespace kv::remote
