/*
 * Checks the analytics log through the files it leaves on disk. Records are appended to a log in a
 * temporary folder, its writer turns them into JSON lines, and the tests read these back after a
 * flush, a close or the log's destruction. A clock set by hand makes the written times exact. The
 * later tests make the file unwritable and look at the captured engine log and the count of
 * dropped lines, then at how writing recovers.
 */
#include "services/analytics_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "engine/log.h"
#include "engine/storage/temp_folder.h"
#include "services/service_test_support.h"

namespace services {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using test::readJsonLines;
using namespace std::chrono_literals;

// 2024-05-01 10:00:00.250 UTC
engine::DateClock::TimePoint fixedTime() {
  // The odd 250 ms show that the written time keeps its milliseconds.
  return engine::DateClock::TimePoint(std::chrono::milliseconds(1714557600250));
}

class AnalyticsLogTest : public ::testing::Test {
 protected:
  AnalyticsLogTest() { clock.set(fixedTime()); }
  std::filesystem::path file() const { return folder.path() / kAnalyticsFileName; }

  // The folder and the clock outlive each log, which is a local of the test body. The log needs
  // both until its destructor is done.
  engine::test_support::TempFolder folder;
  engine::DateClock clock;
};

TEST_F(AnalyticsLogTest, WritesOneJsonLinePerRecordWithKindNameParametersTimeAndSession) {
  AnalyticsLog log(file(), "0123abcd", clock);
  log.append(RecordKind::Event, "playbutton_", {{"playbutton_", std::string("clicked")}});
  // The clock moves before the flush, yet the first line must still say 10:00:00.250 and the
  // second 10:00:02.250: a record carries the time of its append, not of its writing.
  clock.advance(2s);
  log.append(RecordKind::Progression, "Mode_CargoModeqz_level_2",
             {{"status", std::string("complete")}});
  log.append(RecordKind::AdRevenue, "af_ad_revenue",
             {{"revenue", 0.0125}, {"currency", std::string("USD")}});
  log.append(RecordKind::UserProperty, "favourite_mode", {{"value", std::string("Stunt")}});
  // Writing happens apart from append, so without the flush the file could be read too early.
  log.flush();

  const auto lines = readJsonLines(file());
  ASSERT_EQ(lines.size(), 4u);
  // The whole object is compared, so an extra or missing key fails too; the order of the keys does
  // not matter.
  EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"kind":"event","name":"playbutton_",
      "parameters":{"playbutton_":"clicked"},"time":"2024-05-01T10:00:00.250Z",
      "session":"0123abcd"})"));
  EXPECT_EQ(lines[1]["kind"], "progression");
  EXPECT_EQ(lines[1]["name"], "Mode_CargoModeqz_level_2");
  EXPECT_EQ(lines[1]["parameters"]["status"], "complete");
  EXPECT_EQ(lines[1]["time"], "2024-05-01T10:00:02.250Z");
  EXPECT_EQ(lines[2]["kind"], "ad_revenue");
  EXPECT_DOUBLE_EQ(lines[2]["parameters"]["revenue"].get<double>(), 0.0125);
  EXPECT_EQ(lines[3]["kind"], "user_property");
  for (const auto& line : lines) EXPECT_EQ(line["session"], "0123abcd");
}

TEST_F(AnalyticsLogTest, TheWriterWritesWithoutBeingAsked) {
  AnalyticsLog log(file(), "s", clock);
  log.append(RecordKind::Event, "a", {});
  // No flush: the writer's own interval brings the line to the file.
  EXPECT_TRUE(test::waitUntil([&] { return readJsonLines(file()).size() == 1; }));
}

TEST_F(AnalyticsLogTest, ClosingWritesWhatIsLeftAndLaterRecordsAreIgnored) {
  {
    // The inner scope also runs the destructor on a log that is already closed, before the file is
    // read.
    AnalyticsLog log(file(), "s", clock);
    for (int i = 0; i < 100; ++i) log.append(RecordKind::Event, "e" + std::to_string(i), {});
    log.close();
    log.append(RecordKind::Event, "after", {});
  }
  const auto lines = readJsonLines(file());
  // An exact count with e0 first and e99 last shows that the order is kept and that "after" was
  // not written.
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines.front()["name"], "e0");
  EXPECT_EQ(lines.back()["name"], "e99");
}

TEST_F(AnalyticsLogTest, AppendsToTheLinesOfEarlierRuns) {
  // Each pass destroys its log without a flush, so the destructor has to write the line, and the
  // second log opens a file that already has content.
  for (const char* session : {"first", "second"}) {
    AnalyticsLog log(file(), session, clock);
    log.append(RecordKind::Event, "start", {});
  }
  const auto lines = readJsonLines(file());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["session"], "first");
  EXPECT_EQ(lines[1]["session"], "second");
}

TEST_F(AnalyticsLogTest, TextThatIsNotUtf8StillGivesAJsonLine) {
  AnalyticsLog log(file(), "s", clock);
  // The bytes ff and fe cannot occur in UTF-8, and nlohmann::json throws on them by default when
  // it writes text. Each must come out as the replacement character U+FFFD, whose three bytes are
  // EF BF BD.
  log.append(RecordKind::Event, "bad\xff", {{"p", std::string("v\xfe")}});
  log.flush();
  const auto lines = readJsonLines(file());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["name"], "bad\xEF\xBF\xBD");
  EXPECT_EQ(lines[0]["parameters"]["p"], "v\xEF\xBF\xBD");
}

TEST_F(AnalyticsLogTest, AFullFileRollsOverToTheOlderFile) {
  AnalyticsLog log(file(), "s", clock);
  const std::string padding(1000, 'x');
  // The name alone takes 1000 bytes, so this many lines is sure to pass the limit. With a limit of
  // 1,000,000 bytes it would be 1100 lines and over 1,100,000 bytes.
  const int lines = static_cast<int>(AnalyticsLog::kRotateBytes / 1000) + 100;
  for (int i = 0; i < lines; ++i) log.append(RecordKind::Event, padding, {});
  log.flush();
  std::filesystem::path older = file();
  // Appends to the file name itself, where /= would add a folder level.
  older += ".1";
  ASSERT_TRUE(std::filesystem::exists(older));
  EXPECT_LE(std::filesystem::file_size(older), AnalyticsLog::kRotateBytes);
  // The roll-over may lose nothing: both files together hold every appended line.
  EXPECT_EQ(readJsonLines(older).size() + readJsonLines(file()).size(),
            static_cast<std::size_t>(lines));
}

// Writes that fail: reported once, lines dropped, never fatal.
struct FailureCase {
  // Also used as the test's name, so only letters, digits and underscores will do.
  const char* name;
  // Prepares the folder so that `file` cannot be written.
  std::function<void(const std::filesystem::path& file)> setUp;
  // Part of the system's own error text, which the logged error has to contain.
  const char* reason;
};
// Test names and failures show the case, not its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class AnalyticsWriteFailureTest : public ::testing::TestWithParam<FailureCase> {
 protected:
  engine::test_support::TempFolder folder;
  engine::DateClock clock;
};

TEST_P(AnalyticsWriteFailureTest, IsLoggedOnceAndTheLinesAreDropped) {
  // The extra "data" level does not exist yet, so each case can make it a folder or a plain file.
  const std::filesystem::path file = folder.path() / "data" / kAnalyticsFileName;
  GetParam().setUp(file);
  LogCapture capture;
  AnalyticsLog log(file, "s", clock);
  // A flush for each record forces three separate failed writes. One report and three dropped
  // lines then show that repeats are counted but not logged again.
  for (int batch = 0; batch < 3; ++batch) {
    log.append(RecordKind::Event, "e", {});
    log.flush();
  }
  EXPECT_EQ(capture.count("analytics: cannot write"), 1);
  EXPECT_TRUE(capture.contains(GetParam().reason, LogLevel::Error));
  EXPECT_EQ(log.droppedLines(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, AnalyticsWriteFailureTest,
    ::testing::Values(FailureCase{"full_disk",
                                  [](const std::filesystem::path& file) {
                                    std::filesystem::create_directories(file.parent_path());
                                    // On Linux /dev/full can be opened, but each write to it fails
                                    // for lack of space, so this case fails at the write and not
                                    // at the open.
                                    std::filesystem::create_symlink("/dev/full", file);
                                  },
                                  "No space left on device"},
                      FailureCase{"folder_is_a_file",
                                  [](const std::filesystem::path& file) {
                                    // The parent is a regular file, so no path below it can be
                                    // opened.
                                    test::writeText(file.parent_path(), "not a folder");
                                  },
                                  "Not a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnalyticsLogTest, WritingResumesOnceTheFolderIsUsableAgain) {
  const std::filesystem::path data = folder.path() / "data";
  test::writeText(data, "not a folder");
  LogCapture capture;
  AnalyticsLog log(data / kAnalyticsFileName, "s", clock);
  log.append(RecordKind::Event, "lost", {});
  log.flush();
  // The plain file has to go first, as a folder of the same name cannot be created beside it.
  std::filesystem::remove(data);
  std::filesystem::create_directory(data);
  log.append(RecordKind::Event, "kept", {});
  log.flush();
  const auto lines = readJsonLines(data / kAnalyticsFileName);
  // Only "kept" is there: the record from the failed write was dropped, not held back for a later
  // try.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["name"], "kept");
  EXPECT_TRUE(capture.contains("writing '" + (data / kAnalyticsFileName).string() + "' again",
                               LogLevel::Info));
}

}  // namespace
}  // namespace services
