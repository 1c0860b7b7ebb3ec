// The fixture of the HTTP client's tests: the direct socket binding wired to the
// input chunks as the browser wires it, a recording stream behind every
// presentation, reports collected as text, and a load run as a thread of its own
// until it ends.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "access/load_request.h"
#include "access/recording_stream.h"
#include "access/url_record.h"
#include "core/preferences.h"
#include "protocols/http_load.h"
#include "support/test_loop.h"

namespace kv::test {

class HttpTest : public EngineTest {
 protected:
  HttpTest();
  ~HttpTest() override;

  // Starts the load of `url` as a thread of `window`; the request and URL record
  // stay the fixture's. `setup` may fill the request further.
  using Setup = std::function<void(LoadRequest&)>;
  AsyncThread* Start(const std::string& url, Setup setup = {}, BrowserWindow* window = nullptr);
  // Starts and runs it to its end; the result.
  int Run(const std::string& url, Setup setup = {}, BrowserWindow* window = nullptr);
  // Serves the loop until `done` (or a watchdog fails the test).
  void PumpUntil(const std::function<bool()>& done);

  std::unique_ptr<UrlRecord> url;
  std::unique_ptr<LoadRequest> request;
  int result = 12345;
  // Each report as "pair: first|second".
  std::vector<std::string> reports;

 private:
  Preferences saved_prefs_;
};

// What the recording stream behind the presentation received, and its type.
Recording& Presented();
std::string& PresentedType();

}  // namespace kv::test
