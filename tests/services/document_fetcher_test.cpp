/*
 * Checks that a document address is either split into its parts or refused with a reason, and that
 * fetching a document ends in one definite status. Text goes through parseDocumentAddress, and the
 * resulting address goes to fetchDocument, which holds HTTP responses and files to the same rules
 * of size and JSON form. The response and file cases are tables: a row carries a setUp function
 * that prepares a server or a folder, the expected status and a piece of the expected message.
 * HTTP response cases each run against a LocalHttpServer of their own.
 */
#include "services/document_fetcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "engine/storage/temp_folder.h"
#include "services/local_http_server.h"

namespace services {
namespace {

using test::LocalHttpServer;
using ::testing::HasSubstr;

using namespace std::chrono_literals;

// Short for the cases that are meant to run out of time (keeping them fast),
// generous for the others (so that a loaded machine cannot fail them).
FetchLimits testLimits(std::chrono::milliseconds timeout = 10s) {
  // The size limit keeps its default, which the oversized cases below count on: 1048576 bytes.
  FetchLimits limits;
  limits.timeout = timeout;
  return limits;
}

// Parses and then fetches, with no extra headers and a stop token that has no source and so can
// never ask for a stop. An address that does not parse is recorded as a test failure and gives
// back a default document, because EXPECT_TRUE alone would go on to dereference an empty result.
FetchedDocument fetchUrl(const std::string& url, const FetchLimits& limits = testLimits()) {
  std::string error;
  const auto address = parseDocumentAddress(url, &error);
  EXPECT_TRUE(address) << error;
  if (!address) return {};
  return fetchDocument(*address, limits, {}, std::stop_token());
}

// --- Addresses ---------------------------------------------------------------------

struct AddressCase {
  const char* text;
  DocumentAddress::Kind kind;
  const char* origin;  // http(s)
  const char* target;  // http(s); the file path for files
  const char* display;
};
// Test names and failures show the case, not its bytes.
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.text; }

class AddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, IsReadIntoItsParts) {
  const AddressCase& c = GetParam();
  std::string error;
  const auto address = parseDocumentAddress(c.text, &error);
  ASSERT_TRUE(address) << error;
  EXPECT_EQ(address->kind, c.kind);
  // Network and file addresses fill different members: origin and target for one, file for the
  // other. The file cases carry an empty origin that is not compared.
  if (address->isNetwork()) {
    EXPECT_EQ(address->origin, c.origin);
    EXPECT_EQ(address->target, c.target);
  } else {
    EXPECT_EQ(address->file.string(), c.target);
  }
  EXPECT_EQ(address->display, c.display);
}

// The cases show what is normalised: an upper-case scheme comes out in lower case, a missing path
// becomes /, and the fragment #top is gone from both target and display. The query stays in the
// target, which the request needs, but not in the display form, so key=secret does not show there.
// A relative file path stays relative.
INSTANTIATE_TEST_SUITE_P(
    Accepted, AddressTest,
    ::testing::Values(AddressCase{"http://127.0.0.1:8080/config.json?key=secret",
                                  DocumentAddress::Kind::Http, "http://127.0.0.1:8080",
                                  "/config.json?key=secret", "http://127.0.0.1:8080/config.json"},
                      AddressCase{"HTTPS://example.com", DocumentAddress::Kind::Https,
                                  "https://example.com", "/", "https://example.com/"},
                      AddressCase{"http://[::1]:9000/a/b.json#top", DocumentAddress::Kind::Http,
                                  "http://[::1]:9000", "/a/b.json", "http://[::1]:9000/a/b.json"},
                      AddressCase{"file:///tmp/config.json", DocumentAddress::Kind::File, "",
                                  "/tmp/config.json", "/tmp/config.json"},
                      AddressCase{"/srv/offroad/config.json", DocumentAddress::Kind::File, "",
                                  "/srv/offroad/config.json", "/srv/offroad/config.json"},
                      AddressCase{"configs/local.json", DocumentAddress::Kind::File, "",
                                  "configs/local.json", "configs/local.json"}));

struct RefusedAddress {
  const char* text;
  const char* reason;
};
void PrintTo(const RefusedAddress& c, std::ostream* os) { *os << c.text; }

class RefusedAddressTest : public ::testing::TestWithParam<RefusedAddress> {};

TEST_P(RefusedAddressTest, IsRefusedWithAReason) {
  std::string error;
  EXPECT_FALSE(parseDocumentAddress(GetParam().text, &error));
  EXPECT_THAT(error, HasSubstr(GetParam().reason));
}

// Ports 0 and 99999 lie outside 1 to 65535 and abc is not a number, and all three must be refused
// with a message that names the port. The file address with a host is answered with the
// three-slash form, whose host is empty.
INSTANTIATE_TEST_SUITE_P(Refused, RefusedAddressTest,
                         ::testing::Values(RefusedAddress{"", "empty"},
                                           RefusedAddress{"ftp://host/x", "scheme"},
                                           RefusedAddress{"http://", "no host"},
                                           RefusedAddress{"http://user:pw@host/x", "passwords"},
                                           RefusedAddress{"http://host:0/", "port"},
                                           RefusedAddress{"http://host:99999/", "port"},
                                           RefusedAddress{"http://host:abc/", "port"},
                                           RefusedAddress{"http://ho st/", "spaces"},
                                           RefusedAddress{"http:/host/x", "http://"},
                                           RefusedAddress{"file://host/x", "file:///"}));

// The query belongs to the document it was given for, so v=2 must not follow to the sibling. In
// /dir/config.json?v=2 everything after the last slash is replaced, which gives
// /dir/experiments.json.
TEST(SiblingAddressTest, ReplacesTheLastSegmentAndDropsTheQuery) {
  const auto http = parseDocumentAddress("http://h:1/dir/config.json?v=2");
  ASSERT_TRUE(http);
  const auto sibling = siblingAddress(*http, "experiments.json");
  EXPECT_EQ(sibling.target, "/dir/experiments.json");
  EXPECT_EQ(sibling.display, "http://h:1/dir/experiments.json");

  const auto file = parseDocumentAddress("/srv/cfg/config.json");
  ASSERT_TRUE(file);
  EXPECT_EQ(siblingAddress(*file, "experiments.json").file, "/srv/cfg/experiments.json");
}

// A newline (0x0a) and a single quote (0x27) both become \x escapes: unescaped, the first would
// break the log line and the second would look like the closing quote. In the last case the limit
// of 4 counts characters of the text, not the quotes or the three dots.
TEST(QuoteForLogTest, EscapesControlCharactersAndCutsLongText) {
  EXPECT_EQ(quoteForLog("a\nb"), "'a\\x0ab'");
  EXPECT_EQ(quoteForLog("it's"), "'it\\x27s'");
  EXPECT_EQ(quoteForLog(std::string(100, 'k'), 4), "'kkkk...'");
}

// --- HTTP responses -------------------------------------------------------------------

struct ResponseCase {
  const char* name;
  std::function<void(LocalHttpServer&)> setUp;  // serves "/doc"
  FetchStatus expected;
  const char* errorFragment;
};
void PrintTo(const ResponseCase& c, std::ostream* os) { *os << c.name; }

class HttpResponseTest : public ::testing::TestWithParam<ResponseCase> {};

// The time limit follows from the expected status: a case that expects TimedOut runs with 300 ms,
// the number its error fragment repeats, so the two have to change together. A fetch that fails
// must also leave the document null, so that a caller cannot mistake partial content for a result.
TEST_P(HttpResponseTest, IsJudged) {
  const ResponseCase& c = GetParam();
  LocalHttpServer server;
  c.setUp(server);
  const FetchedDocument fetched =
      fetchUrl(server.url("/doc"), testLimits(c.expected == FetchStatus::TimedOut ? 300ms : 10s));
  EXPECT_EQ(fetched.status, c.expected) << toString(fetched.status) << ": " << fetched.error;
  EXPECT_THAT(fetched.error, HasSubstr(c.errorFragment));
  if (c.expected == FetchStatus::Ok) {
    EXPECT_TRUE(fetched.document.is_object());
    EXPECT_EQ(fetched.document.value("HideAllAds", false), true);
  } else {
    EXPECT_TRUE(fetched.document.is_null());
  }
}

// Puts depth arrays inside each other as the one member of an object, with all brackets closed:
// nested(2) gives {"a":[[]]}. So nested(40) is valid JSON and can be refused for its depth alone.
std::string nested(int depth) {
  return "{\"a\":" + std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']') + "}";
}

INSTANTIATE_TEST_SUITE_P(
    Responses, HttpResponseTest,
    ::testing::Values(
        ResponseCase{"object",
                     [](LocalHttpServer& s) { s.serve("/doc", R"({"HideAllAds": true})"); },
                     FetchStatus::Ok, ""},
        ResponseCase{"malformed",
                     [](LocalHttpServer& s) { s.serve("/doc", R"({"HideAllAds": tru)"); },
                     FetchStatus::Unreadable, "not JSON"},
        ResponseCase{"array", [](LocalHttpServer& s) { s.serve("/doc", "[true]"); },
                     FetchStatus::Unreadable, "not a JSON object"},
        ResponseCase{"not_utf8", [](LocalHttpServer& s) { s.serve("/doc", "{\"a\": \"\xff\"}"); },
                     FetchStatus::Unreadable, "UTF-8"},
        ResponseCase{"too_deep", [](LocalHttpServer& s) { s.serve("/doc", nested(40)); },
                     FetchStatus::Unreadable, "nested deeper"},
        ResponseCase{"oversized",
                     [](LocalHttpServer& s) {
                       std::string body = R"({"HideAllAds": true, "pad": ")";
                       // The size is exact by construction: with n bytes already in body, 1048576
                       // - n - 1 fill characters bring it to 1048575, and the closing quote and
                       // brace to 1048577. The result is valid JSON, so nothing but its size can
                       // refuse it.
                       body += std::string((std::size_t{1} << 20) - body.size() - 1, 'x') + "\"}";
                       s.serve("/doc", std::move(body));  // 1 MiB + 1 byte
                     },
                     FetchStatus::TooLarge, "larger than 1048576 bytes"},
        ResponseCase{"oversized_without_length",
                     [](LocalHttpServer& s) {
                       s.server.Get("/doc", [](const httplib::Request&, httplib::Response& r) {
                         // Chunked transfer announces no length, so the fetch has to count the
                         // bytes as they arrive. The provider would send 33 chunks of 64 KiB, a
                         // little over 2 MiB, before it ended, well past the 1 MiB limit.
                         r.set_chunked_content_provider(
                             "application/json", [](std::size_t offset, httplib::DataSink& sink) {
                               if (offset > (std::size_t{2} << 20)) {
                                 sink.done();
                                 return true;
                               }
                               const std::string chunk(64 * 1024, ' ');
                               return sink.write(chunk.data(), chunk.size());
                             });
                       });
                     },
                     FetchStatus::TooLarge, "larger than"},
        ResponseCase{"not_found",
                     [](LocalHttpServer& s) {
                       s.server.Get("/doc", [](const httplib::Request&, httplib::Response& r) {
                         // The body is a valid document, so the status alone has to decide that it
                         // is not used.
                         r.status = 404;
                         r.set_content(R"({"HideAllAds": true})", "application/json");
                       });
                     },
                     FetchStatus::HttpError, "HTTP status 404"},
        ResponseCase{"redirect",
                     [](LocalHttpServer& s) {
                       // The redirect target holds a document that would pass, so following the
                       // redirect would end as Ok and fail the case.
                       s.serve("/elsewhere", R"({"HideAllAds": true})");
                       s.server.Get("/doc", [&s](const httplib::Request&, httplib::Response& r) {
                         r.set_redirect(s.url("/elsewhere"));
                       });
                     },
                     FetchStatus::HttpError, "HTTP status 302"},
        ResponseCase{
            "slow",
            [](LocalHttpServer& s) { s.serveWhenReleased("/doc", R"({"HideAllAds": true})"); },
            FetchStatus::TimedOut, "within 300 ms"},
        ResponseCase{"trickling",
                     [](LocalHttpServer& s) {
                       // A byte every 50 ms: no single read waits long enough to time out.
                       s.server.Get("/doc", [&s](const httplib::Request&, httplib::Response& r) {
                         r.set_chunked_content_provider(
                             "application/json", [&s](std::size_t, httplib::DataSink& sink) {
                               // The wait spaces the bytes 50 ms apart, and it returns true once
                               // the server stops, which ends the response and lets the server's
                               // thread be joined. At this pace about six spaces arrive within 300
                               // ms, so only a limit on the fetch as a whole can end it.
                               if (s.waitForRelease(std::chrono::milliseconds(50))) {
                                 sink.done();
                                 return true;
                               }
                               return sink.write(" ", 1);
                             });
                       });
                     },
                     FetchStatus::TimedOut, "within 300 ms"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpFetchTest, ARefusedConnectionIsATransportFailure) {
  const FetchedDocument fetched =
      fetchUrl("http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/doc");
  EXPECT_EQ(fetched.status, FetchStatus::TransportFailed);
  EXPECT_THAT(fetched.error, HasSubstr("connection failed"));
}

TEST(HttpFetchTest, SendsTheGivenHeaders) {
  LocalHttpServer server;
  server.serve("/doc", "{}");
  const auto address = parseDocumentAddress(server.url("/doc"));
  ASSERT_TRUE(address);
  const auto fetched =
      fetchDocument(*address, testLimits(), {{"X-Player-Id", "abc"}}, std::stop_token());
  ASSERT_TRUE(fetched.ok()) << fetched.error;
  EXPECT_EQ(server.lastHeader("/doc", "X-Player-Id"), "abc");
}

TEST(HttpFetchTest, AStopRequestCancelsAFetchInFlight) {
  LocalHttpServer server;
  server.serveWhenReleased("/doc", "{}");
  FetchLimits limits;
  // Far longer than the test should take: a fetch that ignored the stop request would end as
  // TimedOut and not as Cancelled.
  limits.timeout = std::chrono::seconds(20);
  std::stop_source stop;
  const auto address = parseDocumentAddress(server.url("/doc"));
  ASSERT_TRUE(address);
  // The stop is requested only once the server has counted the request, which puts it in the
  // middle of the fetch and not before it. The address is asserted before the thread starts,
  // because leaving the test with an unjoined std::thread would terminate the process.
  std::thread canceller([&] {
    while (server.requests("/doc") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop.request_stop();
  });
  const auto fetched = fetchDocument(*address, limits, {}, stop.get_token());
  canceller.join();
  EXPECT_EQ(fetched.status, FetchStatus::Cancelled);
}

// --- Files --------------------------------------------------------------------------

struct FileCase {
  const char* name;
  std::function<std::string(const std::filesystem::path& folder)> setUp;  // returns the address
  FetchStatus expected;
  const char* errorFragment;
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class FileFetchTest : public ::testing::TestWithParam<FileCase> {
 protected:
  engine::test_support::TempFolder folder;
};

TEST_P(FileFetchTest, IsJudged) {
  const FileCase& c = GetParam();
  const FetchedDocument fetched = fetchUrl(c.setUp(folder.path()));
  EXPECT_EQ(fetched.status, c.expected) << fetched.error;
  EXPECT_THAT(fetched.error, HasSubstr(c.errorFragment));
  if (c.expected == FetchStatus::Ok) {
    EXPECT_EQ(fetched.document.value("BannerShow", false), true);
  }
}

std::string writeDocument(const std::filesystem::path& path, const std::string& text) {
  // The stream is a temporary that is destroyed at the end of this statement, which closes the
  // file, so the text is written out before the path is returned.
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileFetchTest,
    ::testing::Values(
        FileCase{
            "plain_path",
            [](const auto& f) { return writeDocument(f / "c.json", R"({"BannerShow": true})"); },
            FetchStatus::Ok, ""},
        FileCase{"file_url",
                 [](const auto& f) {
                   return "file://" + writeDocument(f / "c.json", R"({"BannerShow": true})");
                 },
                 FetchStatus::Ok, ""},
        FileCase{"missing", [](const auto& f) { return (f / "none.json").string(); },
                 FetchStatus::TransportFailed, "no such file"},
        FileCase{"folder", [](const auto& f) { return f.string(); }, FetchStatus::Unreadable,
                 "not a regular file"},
        FileCase{"pipe",
                 [](const auto& f) {
                   // Opening a pipe for reading blocks by default until a writer appears, and
                   // there is none here. The file type therefore has to be judged before any read,
                   // or this case would hang.
                   const auto path = f / "pipe";
                   ::mkfifo(path.c_str(), 0600);
                   return path.string();
                 },
                 FetchStatus::Unreadable, "not a regular file"},
        FileCase{"oversized",
                 [](const auto& f) {
                   return writeDocument(f / "big.json", "{\"BannerShow\": true, \"pad\": \"" +
                                                            std::string(std::size_t{1} << 20, 'x') +
                                                            "\"}");
                 },
                 FetchStatus::TooLarge, "larger than"},
        FileCase{"malformed",
                 [](const auto& f) { return writeDocument(f / "bad.json", "{BannerShow: true}"); },
                 FetchStatus::Unreadable, "not JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace services
