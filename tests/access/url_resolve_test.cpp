// Resolving URLs against a base: one table of cases, named in every failure. The
// rows under "RFC 3986 5.4" give the examples of that section with base
// http://a/b/c/d;p?q; where the resolver deliberately differs from the RFC the row
// says so and names the RFC's answer.
#include <string>

#include <gtest/gtest.h>

#include "access/url.h"

namespace kv {
namespace {

constexpr const char* kRfcBase = "http://a/b/c/d;p?q";

struct ResolveCase {
  const char* name;
  const char* url;
  const char* base;
  int flags;
  const char* expected;
  const char* rfc = nullptr;  // the RFC's answer where it differs from ours
};

const ResolveCase kCases[] = {
    // Relative paths, anchors, ports and schemes.
    {"sibling file", "b.html", "http://h/a/c.html", URL_ALL, "http://h/a/b.html"},
    {"parent directory", "../x", "http://h/a/b/c", URL_ALL, "http://h/a/x"},
    {"anchor only", "#top", "http://h/p", URL_ALL, "http://h/p#top"},
    {"http default port goes", "http://h:80/p", "", URL_ALL, "http://h/p"},
    {"gopher default port goes", "gopher://h:70/", "", URL_ALL, "gopher://h/"},
    {"other port stays", "http://h:8080/p", "", URL_ALL, "http://h:8080/p"},
    {"port 80 stays for ftp", "ftp://h:80/p", "", URL_ALL, "ftp://h:80/p"},
    {"dot ending the host goes, the port stays", "http://h.:8080/p", "", URL_ALL,
     "http://h:8080/p"},
    {"default port after a user and password", "http://u:p@h:80/x", "", URL_ALL, "http://u:p@h/x"},
    {"IPv6 literal keeps its brackets and port", "http://[::1]:8080/a/../b", "", URL_ALL,
     "http://[::1]:8080/b"},
    {"http default port goes after an IPv6 literal", "http://[::1]:80/p", "", URL_ALL,
     "http://[::1]/p"},
    {"relative link on an IPv6 host", "c.html", "http://[2001:db8::1]:8080/a/b.html", URL_ALL,
     "http://[2001:db8::1]:8080/a/c.html"},
    {"host of an IPv6 literal", "http://u@[::1]:8080/a", "", URL_HOST, "u@[::1]:8080"},
    {"other scheme takes nothing from the base", "ftp://h/p", "http://g/q", URL_ALL, "ftp://h/p"},
    {"no path anywhere gives /", "", "http://h", URL_ALL, "http://h/"},
    {"no path in the URL alone gives /", "http://h", "", URL_ALL, "http://h/"},
    {"anchor ends at a second #", "a#b#c", "", URL_ALL, "a#b"},
    {"anchor part alone", "a#b#c", "", URL_ANCHOR, "b"},
    {"colon inside a relative query", "search?q=a:b", "http://h/d/p", URL_ALL,
     "http://h/d/search?q=a:b"},
    {"colon after a non-scheme", "a b:c", "http://h/d/p", URL_ALL, "http://h/d/a b:c"},
    {"base anchor is not inherited", "b.html", "http://h/a/c.html#sec", URL_ALL,
     "http://h/a/b.html"},
    {"empty URL keeps no base anchor", "", "http://h/p#sec", URL_ALL, "http://h/p"},
    {"scheme compares without case", "HTTP:g", "http://a/b/c/d", URL_ALL, "HTTP://a/b/c/g"},
    {"relative URL against a host-only base", "x", "http://h", URL_ALL, "http://h/x"},
    {"query of the base does not hide its path", "g", "http://h/a/b?x=/y/z", URL_ALL,
     "http://h/a/g"},
    {"drive form keeps its empty host", "file:///C|/x/y.htm", "", URL_ALL, "file:///C|/x/y.htm"},
    {"path of a drive form", "file:///C|/x/y.htm", "", URL_PATH | URL_PUNCT, "/C|/x/y.htm"},
    // Picking parts.
    {"scheme only", "http://h:8080/a/b#c", "", URL_ACCESS, "http"},
    {"scheme and host", "http://h:8080/a/b#c", "", URL_ACCESS | URL_HOST | URL_PUNCT,
     "http://h:8080"},
    {"host only", "http://h:8080/a/b#c", "", URL_HOST, "h:8080"},
    {"path without its slash", "http://h/a/b?q#c", "", URL_PATH, "a/b?q"},
    {"path with its slash", "http://h/a/b?q#c", "", URL_PATH | URL_PUNCT, "/a/b?q"},
    {"host taken from the base", "/x", "http://h/a", URL_HOST, "h"},
    {"nothing chosen", "http://h/a", "", 0, ""},

    // RFC 3986 5.4.1, normal examples.
    {"RFC g:h", "g:h", kRfcBase, URL_ALL, "g:h"},
    {"RFC g", "g", kRfcBase, URL_ALL, "http://a/b/c/g"},
    {"RFC ./g", "./g", kRfcBase, URL_ALL, "http://a/b/c/g"},
    {"RFC g/", "g/", kRfcBase, URL_ALL, "http://a/b/c/g/"},
    {"RFC /g", "/g", kRfcBase, URL_ALL, "http://a/g"},
    {"RFC //g", "//g", kRfcBase, URL_ALL, "http://g/", "http://g"},
    {"RFC ?y", "?y", kRfcBase, URL_ALL, "http://a/b/c/d;p?y"},
    {"RFC g?y", "g?y", kRfcBase, URL_ALL, "http://a/b/c/g?y"},
    {"RFC #s", "#s", kRfcBase, URL_ALL, "http://a/b/c/d;p?q#s"},
    {"RFC g#s", "g#s", kRfcBase, URL_ALL, "http://a/b/c/g#s"},
    {"RFC g?y#s", "g?y#s", kRfcBase, URL_ALL, "http://a/b/c/g?y#s"},
    {"RFC ;x", ";x", kRfcBase, URL_ALL, "http://a/b/c/;x"},
    {"RFC g;x", "g;x", kRfcBase, URL_ALL, "http://a/b/c/g;x"},
    {"RFC g;x?y#s", "g;x?y#s", kRfcBase, URL_ALL, "http://a/b/c/g;x?y#s"},
    {"RFC empty", "", kRfcBase, URL_ALL, "http://a/b/c/d;p?q"},
    {"RFC .", ".", kRfcBase, URL_ALL, "http://a/b/c", "http://a/b/c/"},
    {"RFC ./", "./", kRfcBase, URL_ALL, "http://a/b/c/"},
    {"RFC ..", "..", kRfcBase, URL_ALL, "http://a/b", "http://a/b/"},
    {"RFC ../", "../", kRfcBase, URL_ALL, "http://a/b/"},
    {"RFC ../g", "../g", kRfcBase, URL_ALL, "http://a/b/g"},
    {"RFC ../..", "../..", kRfcBase, URL_ALL, "http://a", "http://a/"},
    {"RFC ../../", "../../", kRfcBase, URL_ALL, "http://a/"},
    {"RFC ../../g", "../../g", kRfcBase, URL_ALL, "http://a/g"},
    // RFC 3986 5.4.2, abnormal examples.
    {"RFC ../../../g", "../../../g", kRfcBase, URL_ALL, "http://a/g"},
    {"RFC ../../../../g", "../../../../g", kRfcBase, URL_ALL, "http://a/g"},
    {"RFC /./g", "/./g", kRfcBase, URL_ALL, "http://a/g"},
    {"RFC /../g", "/../g", kRfcBase, URL_ALL, "http://a/g"},
    // An absolute URL's own path: ".." never reaches the server above the root.
    {"absolute URL climbing above the root", "http://h/../d.html", "", URL_ALL, "http://h/d.html"},
    {"absolute URL with dots inside", "http://h/a/./b/../c?x/../y", "", URL_ALL,
     "http://h/a/c?x/../y"},
    {"the path alone of an absolute URL", "http://h/../../d.html", "", URL_PATH | URL_PUNCT,
     "/d.html"},
    {"RFC g.", "g.", kRfcBase, URL_ALL, "http://a/b/c/g."},
    {"RFC .g", ".g", kRfcBase, URL_ALL, "http://a/b/c/.g"},
    {"RFC g..", "g..", kRfcBase, URL_ALL, "http://a/b/c/g.."},
    {"RFC ..g", "..g", kRfcBase, URL_ALL, "http://a/b/c/..g"},
    {"RFC ./../g", "./../g", kRfcBase, URL_ALL, "http://a/b/c/../g", "http://a/b/g"},
    {"RFC ./g/.", "./g/.", kRfcBase, URL_ALL, "http://a/b/c/g", "http://a/b/c/g/"},
    {"RFC g/./h", "g/./h", kRfcBase, URL_ALL, "http://a/b/c/g/h"},
    {"RFC g/../h", "g/../h", kRfcBase, URL_ALL, "http://a/b/c/h"},
    {"RFC g;x=1/./y", "g;x=1/./y", kRfcBase, URL_ALL, "http://a/b/c/g;x=1/y"},
    {"RFC g;x=1/../y", "g;x=1/../y", kRfcBase, URL_ALL, "http://a/b/c/y"},
    {"RFC g?y/./x", "g?y/./x", kRfcBase, URL_ALL, "http://a/b/c/g?y/./x"},
    {"RFC g?y/../x", "g?y/../x", kRfcBase, URL_ALL, "http://a/b/c/g?y/../x"},
    {"RFC g#s/./x", "g#s/./x", kRfcBase, URL_ALL, "http://a/b/c/g#s/./x"},
    {"RFC g#s/../x", "g#s/../x", kRfcBase, URL_ALL, "http://a/b/c/g#s/../x"},
    // The RFC allows this reading for backward compatibility.
    {"RFC http:g", "http:g", kRfcBase, URL_ALL, "http://a/b/c/g"},
};

TEST(UrlResolveTest, Table) {
  for (const ResolveCase& c : kCases) {
    EXPECT_EQ(Url_Resolve(c.url, c.base, c.flags), c.expected)
        << c.name << ": \"" << c.url << "\" against \"" << c.base << "\", flags " << c.flags
        << (c.rfc ? std::string(" (the RFC gives \"") + c.rfc + "\")" : std::string());
  }
}

// A cut address leads elsewhere: long URLs are resolved whole, and a long path
// of dot segments costs its length, not its length times its segments.
TEST(UrlResolveTest, LongUrlsAreResolvedWhole) {
  const std::string long_path = "http://h/" + std::string(3000, 'x');
  EXPECT_EQ(Url_Resolve(long_path, "", URL_ALL), long_path);
  const std::string relative = std::string(2000, 'y') + "?q=" + std::string(2000, 'z');
  EXPECT_EQ(Url_Resolve(relative, long_path + "/a", URL_ALL), long_path + "/" + relative);
  std::string dots;
  for (int i = 0; i < 20000; ++i)
    dots += "s/../";
  EXPECT_EQ(Url_Resolve(dots + "end", "http://h/a/b", URL_ALL), "http://h/a/end");
}

}  // namespace
}  // namespace kv
