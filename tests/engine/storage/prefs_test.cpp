/*
 * Checks a store that keeps ints, floats and strings by key and saves them as prefs.json in its
 * folder. The tests set values, call flush() to start a save and waitIdle() to wait for it, or
 * leave the saving to the destructor, then read the file or open a second store on the same
 * folder. Damaged and oversized files, failing writes and a killed process are covered too. Where
 * retries depend on time, the test supplies the clock. LogCapture holds the messages, and an empty
 * one shows that a load had nothing to complain about.
 */
#include "engine/storage/prefs.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/temp_folder.h"
#include "support/kill_after_ready.h"

extern char** environ;

namespace engine {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;
using ::testing::HasSubstr;

// A failed read counts as a test failure but does not end the test, since ASSERT cannot be used in
// a function that returns a value. The caller goes on with whatever was read.
std::string readBytes(const fs::path& path) {
  std::string bytes;
  EXPECT_EQ(readFileBytes(path, bytes), ReadStatus::Ok) << path;
  return bytes;
}

void writeBytes(const fs::path& path, std::string_view bytes) {
  // ASSERT leaves only this helper; the test that called it runs on.
  ASSERT_TRUE(writeFileDurably(path, bytes)) << path;
}

nlohmann::json readJson(const fs::path& path) {
  // With exceptions off, text that does not parse gives a discarded value instead of a throw. The
  // crash test relies on this to report a torn file.
  return nlohmann::json::parse(readBytes(path), nullptr, /*allow_exceptions=*/false);
}

fs::path corruptPath(const fs::path& file, int n) {
  fs::path aside = file;
  // += appends to the file name, where / would start a new path component: prefs.json with n = 2
  // becomes prefs.json.corrupt-2.
  aside += ".corrupt-" + std::to_string(n);
  return aside;
}

// ---- Values and keys -------------------------------------------------------

struct PersistCase {
  const char* name;
  // The last thing done before the store is destroyed. Where it does nothing, the destructor alone
  // has to save.
  std::function<void(PreferenceStore&)> persist;
};

TEST(PreferenceStoreTest, ValuesSurviveARestart) {
  const PersistCase cases[] = {
      {"flush and wait",
       [](PreferenceStore& s) {
         s.flush();
         s.waitIdle();
       }},
      {"destroy without flush", [](PreferenceStore&) {}},
  };
  // Quotes, a backslash, control characters and characters of two and four UTF-8 bytes: what JSON
  // has to escape, next to what must pass through whole.
  const std::string tricky = "say \"hi\"\n\t\r\b\f\x01\x1f\x7f\\ / Gr\u00f6\u00dfe \U0001F699";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    {
      PreferenceStore store(folder.path());
      store.setInt("Coins", 5);
      store.setInt("Max", INT_MAX);
      store.setInt("Min", INT_MIN);
      store.setFloat("Volume", 0.5f);
      store.setFloat("Tenth", 0.1f);
      store.setFloat("Tiny", 1e-30f);
      store.setFloat("Huge", -3.4e38f);
      store.setString("Name", "Bob");
      store.setString("Tricky", tricky);
      store.setString("", "empty key");
      store.setString("Fahrer \u00fc", "");
      c.persist(store);
    }
    // Created after the first store is gone, so it holds only what the second one says while
    // loading.
    LogCapture capture;
    PreferenceStore store(folder.path());
    EXPECT_EQ(store.getInt("Coins"), 5);
    EXPECT_EQ(store.getInt("Max"), INT_MAX);
    EXPECT_EQ(store.getInt("Min"), INT_MIN);
    // Exact comparison, here and for the floats below: the decimal text in the file must read back
    // as the very same float, also near both ends of the range.
    EXPECT_EQ(store.getFloat("Volume"), 0.5f);
    EXPECT_EQ(store.getFloat("Tenth"), 0.1f);
    EXPECT_EQ(store.getFloat("Tiny"), 1e-30f);
    EXPECT_EQ(store.getFloat("Huge"), -3.4e38f);
    EXPECT_EQ(store.getString("Name"), "Bob");
    EXPECT_EQ(store.getString("Tricky"), tricky);
    EXPECT_EQ(store.getString(""), "empty key");
    EXPECT_TRUE(store.hasKey("Fahrer \u00fc"));
    EXPECT_TRUE(capture.lines().empty());
  }
}

TEST(PreferenceStoreTest, MissingKeysGiveTheDefault) {
  TempFolder folder;
  // None of these folders exists yet; the constructor creates the whole chain.
  PreferenceStore store(folder.path() / "not" / "yet" / "there");
  EXPECT_TRUE(fs::is_directory(folder.path() / "not" / "yet" / "there"));
  EXPECT_FALSE(store.hasKey("Coins"));
  EXPECT_EQ(store.getInt("Coins"), 0);
  // A missing int reads as 0 unless the caller names another default.
  EXPECT_EQ(store.getInt("Coins", 17), 17);
  EXPECT_EQ(store.getFloat("Volume", 0.75f), 0.75f);
  EXPECT_EQ(store.getString("Name", "Player"), "Player");
}

TEST(PreferenceStoreTest, DeletedKeysStayDeletedAfterARestart) {
  TempFolder folder;
  {
    PreferenceStore store(folder.path());
    store.setInt("A", 1);
    store.setFloat("B", 2.f);
    store.setString("C", "3");
    store.deleteKey("B");
    // Deleting a key that does not exist is allowed and changes nothing.
    store.deleteKey("never set");
    EXPECT_TRUE(store.hasKey("A"));
    EXPECT_FALSE(store.hasKey("B"));
    EXPECT_EQ(store.getFloat("B", -1.f), -1.f);
  }
  {
    PreferenceStore store(folder.path());
    EXPECT_TRUE(store.hasKey("A"));
    EXPECT_FALSE(store.hasKey("B"));
    EXPECT_EQ(store.getString("C"), "3");
    // The last change before this store closes. The third store then shows that the emptied state
    // was saved too, and that A and C do not come back from the old file.
    store.deleteAll();
    EXPECT_FALSE(store.hasKey("A"));
    EXPECT_FALSE(store.hasKey("C"));
  }
  PreferenceStore store(folder.path());
  EXPECT_FALSE(store.hasKey("A"));
  EXPECT_FALSE(store.hasKey("C"));
}

TEST(PreferenceStoreTest, SettingAKeyAsAnotherTypeReplacesIt) {
  TempFolder folder;
  PreferenceStore store(folder.path());
  store.setInt("K", 1);
  store.setFloat("K", 2.5f);
  // K is a float now. A getter does not convert between types, so asking for an int gives the
  // default, -1.
  EXPECT_EQ(store.getInt("K", -1), -1);
  EXPECT_EQ(store.getFloat("K"), 2.5f);
  store.setString("K", "three");
  EXPECT_EQ(store.getFloat("K", -1.f), -1.f);
  EXPECT_EQ(store.getString("K"), "three");
  store.setInt("K", 4);
  EXPECT_EQ(store.getString("K", "none"), "none");
  EXPECT_EQ(store.getInt("K"), 4);
  store.setFloat("K", 5.5f);
  store.flush();
  store.waitIdle();

  // K has been int, float, string, int and float in turn. The file may hold it in the float
  // section only, or a later load would bring an old value back.
  const auto json = readJson(store.filePath());
  EXPECT_FALSE(json["int"].contains("K"));
  // 5.5 is exact in binary, so the double from the JSON can be compared with it directly.
  EXPECT_EQ(json["float"]["K"], 5.5);
  EXPECT_FALSE(json["string"].contains("K"));
}

TEST(PreferenceStoreTest, RefusesValuesThatCannotBeStored) {
  struct Refusal {
    const char* name;
    std::function<void(PreferenceStore&)> set;
  };
  // JSON has no form for NaN or infinity, and its strings must be UTF-8. 0xC3 opens a two-byte
  // character whose second byte is absent. Each refusal must log a warning and leave the value
  // already stored under K alone.
  const Refusal cases[] = {
      {"NaN", [](PreferenceStore& s) { s.setFloat("K", std::nanf("")); }},
      {"infinity", [](PreferenceStore& s) { s.setFloat("K", INFINITY); }},
      {"string not UTF-8", [](PreferenceStore& s) { s.setString("K", "\xff\xfe"); }},
      {"key not UTF-8", [](PreferenceStore& s) { s.setInt("\xc3", 1); }},
  };
  TempFolder folder;
  PreferenceStore store(folder.path());
  store.setString("K", "kept");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture capture;
    c.set(store);
    EXPECT_EQ(store.getString("K"), "kept");
    EXPECT_FALSE(store.hasKey("\xc3"));
    EXPECT_TRUE(capture.contains("refusing", LogLevel::Warning));
  }
}

// ---- File format and loading ------------------------------------------------

TEST(PreferenceStoreTest, FileHoldsOneObjectPerType) {
  TempFolder folder;
  PreferenceStore store(folder.path());
  store.setInt("Coins", 5);
  store.setFloat("Volume", 0.5f);
  store.setFloat("Tenth", 0.1f);
  store.setFloat("Whole", 2.f);
  store.setString("Name", "Bob");
  store.setString("Key \"quoted\"\n", "line\none\ttab\x01");
  store.flush();
  store.waitIdle();

  const std::string bytes = readBytes(folder.path() / "prefs.json");
  // ordered_json keeps the keys in the order of the file, which makes the byte comparison at the
  // end possible. The plain json type would sort them and put "float" before "int".
  const auto json = nlohmann::ordered_json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  ASSERT_TRUE(json.is_object()) << bytes;
  EXPECT_EQ(json, nlohmann::ordered_json::parse(R"({
      "int": {"Coins": 5},
      "float": {"Tenth": 0.1, "Volume": 0.5, "Whole": 2.0},
      "string": {"Key \"quoted\"\n": "line\none\ttab\u0001", "Name": "Bob"}
  })"));  // 0.1, not the float's exact value 0.100000001490116...
  // A whole number in the float section is written as 2.0. As a bare 2 it would parse as an
  // integer.
  EXPECT_TRUE(json["float"]["Whole"].is_number_float());
  EXPECT_EQ(bytes, json.dump(4) + "\n");  // laid out like a 4-space pretty print
}

TEST(PreferenceStoreTest, UnreadableFilesAreMovedAsideNeverDeleted) {
  // Run in one folder: the n-th unreadable file goes to prefs.json.corrupt-n.
  const std::string cases[] = {
      "not json at all",
      "{\"int\": {\"A\": 1}",  // torn
      "[1, 2, 3]",             // not an object
      "{\"int\": 5}",          // section not an object
      "{\"int\": {\"A\": 1}, \"string\": [\"B\"]}",
      "{\"float\": null}",
      "\xff\xfe{}",
  };
  TempFolder folder;
  const fs::path file = folder.path() / "prefs.json";
  // Files moved aside stay in the folder, so the number goes up with each round: i = 0 ends in
  // corrupt-1, i = 6 in corrupt-7.
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i]);
    const fs::path aside = corruptPath(file, static_cast<int>(i) + 1);
    writeBytes(file, cases[i]);
    LogCapture capture;
    {
      PreferenceStore store(folder.path());
      // In some cases the int section with its A is well formed. One section of the wrong kind
      // still makes the whole file unreadable, so nothing of it is loaded.
      EXPECT_FALSE(store.hasKey("A"));
      // Checked while the store is open: the file is moved by the constructor and not by a later
      // save.
      EXPECT_FALSE(fs::exists(file));
      EXPECT_TRUE(capture.contains(file.string(), LogLevel::Error));
      EXPECT_TRUE(capture.contains(aside.string(), LogLevel::Error));
    }
    EXPECT_EQ(readBytes(aside), cases[i]);
  }
  // Once more at the end, since a later move could have overwritten an earlier file.
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(readBytes(corruptPath(file, static_cast<int>(i) + 1)), cases[i]);
  }

  PreferenceStore store(folder.path());  // nothing left to move: starts clean
  store.setInt("A", 2);
  store.flush();
  store.waitIdle();
  EXPECT_EQ(readJson(file)["int"]["A"], 2);
}

TEST(PreferenceStoreTest, EntriesOfTheWrongTypeAreSkippedAndTheRestLoads) {
  TempFolder folder;
  const fs::path file = folder.path() / "prefs.json";
  writeBytes(file, R"({
    "int": {"A": 1, "B": "x", "C": 1.5, "D": 99999999999, "E": 3.0, "N": null},
    "float": {"F": 0.25, "G": "no", "H": 2, "I": 1e300},
    "string": {"S": "s", "T": 3, "A": "second A"},
    "extra": true
  })");
  LogCapture capture;
  PreferenceStore store(folder.path());

  EXPECT_EQ(store.getInt("A"), 1);
  EXPECT_EQ(store.getInt("E"), 3);
  EXPECT_EQ(store.getFloat("F"), 0.25f);
  EXPECT_EQ(store.getFloat("H"), 2.f);
  EXPECT_EQ(store.getString("S"), "s");
  for (const char* skipped : {"B", "C", "D", "N", "G", "I", "T"}) {
    EXPECT_FALSE(store.hasKey(skipped)) << skipped;
    EXPECT_TRUE(capture.contains("'" + std::string(skipped) + "'", LogLevel::Warning)) << skipped;
  }
  // A stands in the int and in the string section. That earns a warning, but unlike the entries
  // above it is not skipped.
  EXPECT_TRUE(capture.contains("'A'", LogLevel::Warning));
  EXPECT_TRUE(capture.contains("'extra'", LogLevel::Warning));
  // Single bad entries cost only themselves; the file is moved aside only when it cannot be used
  // as a whole.
  EXPECT_FALSE(fs::exists(corruptPath(file, 1)));
}

TEST(PreferenceStoreTest, AKeyInTwoSectionsKeepsBothValuesUntilItIsSet) {
  TempFolder folder;
  const fs::path file = folder.path() / "prefs.json";
  writeBytes(file, R"({"int": {"A": 1}, "float": {"A": 0.5}, "string": {"A": "text"}})");
  {
    PreferenceStore store(folder.path());
    EXPECT_EQ(store.getInt("A"), 1);
    EXPECT_EQ(store.getFloat("A"), 0.5f);
    EXPECT_EQ(store.getString("A"), "text");
    store.setInt("Other", 1);  // a save that does not touch "A" loses none of its values
  }
  {
    PreferenceStore store(folder.path());
    EXPECT_EQ(store.getString("A"), "text");
    EXPECT_EQ(store.getFloat("A"), 0.5f);
    // Setting the key settles its type: the next save keeps the string and drops the int and the
    // float of the same name.
    store.setString("A", "decided");
  }
  const auto json = readJson(file);
  EXPECT_EQ(json["string"]["A"], "decided");
  EXPECT_FALSE(json["int"].contains("A"));
  EXPECT_FALSE(json["float"].contains("A"));
}

// ---- Sizes ------------------------------------------------------------------

TEST(PreferenceStoreTest, ValuesAndTheFileStayWithinTheirBounds) {
  TempFolder folder;
  // A little under the bound for one value, so each of these is acceptable by itself and only the
  // bound on the whole file can refuse one.
  const std::string big(PreferenceStore::kMaxValueBytes - 100, 'y');
  int stored = 0;
  {
    LogCapture capture;
    PreferenceStore store(folder.path());
    // 50u << 20 is 50 MiB.
    store.setString("Huge", std::string(50u << 20, 'x'));
    EXPECT_FALSE(store.hasKey("Huge"));
    EXPECT_TRUE(capture.contains("'Huge'", LogLevel::Warning));
    // The bound on a value is inclusive: exactly kMaxValueBytes is accepted. A key one byte over
    // its own bound is not.
    store.setString("Largest", std::string(PreferenceStore::kMaxValueBytes, 'x'));
    EXPECT_TRUE(store.hasKey("Largest"));
    store.setString(std::string(PreferenceStore::kMaxKeyBytes + 1, 'k'), "v");
    EXPECT_FALSE(store.hasKey(std::string(PreferenceStore::kMaxKeyBytes + 1, 'k')));
    for (int i = 0; i < 20; ++i) {
      const std::string key = "Big" + std::to_string(i);
      store.setString(key, big);
      // hasKey() adds 1 for each value that was accepted.
      stored += store.hasKey(key);
    }
    EXPECT_GT(stored, 10);
    EXPECT_LT(stored, 20) << "the file's bound refuses the value that would pass it";
    // The loop filled the file as far as it goes, so its last value, Big19, was refused. Shrinking
    // Big0 frees nearly a whole value's worth of room, and the same call for Big19 now succeeds.
    store.setString("Big0", "small now");  // replacing a value makes room
    store.setString("Big19", big);
    EXPECT_TRUE(store.hasKey("Big19"));
    store.flush();
    store.waitIdle();
    // The bound is on the bytes on disk, with the keys, quotes and layout around the values
    // included.
    EXPECT_LE(fs::file_size(store.filePath()), PreferenceStore::kMaxFileBytes);
  }
  LogCapture capture;
  PreferenceStore store(folder.path());  // all of it reads back
  EXPECT_EQ(store.getString("Big19"), big);
  EXPECT_EQ(store.getString("Big0"), "small now");
  EXPECT_TRUE(capture.lines().empty());
}

TEST(PreferenceStoreTest, OversizedEntriesAreSkippedAndAnOversizedFileMovedAside) {
  TempFolder folder;
  const fs::path file = folder.path() / "prefs.json";
  // Written by hand, because a store would refuse to take these entries.
  nlohmann::json json;
  json["string"]["Big"] = std::string(PreferenceStore::kMaxValueBytes + 1, 'b');
  json["string"]["Name"] = "Bob";
  json["int"][std::string(PreferenceStore::kMaxKeyBytes + 1, 'k')] = 1;
  writeBytes(file, json.dump());
  {
    LogCapture capture;
    PreferenceStore store(folder.path());
    EXPECT_EQ(store.getString("Name"), "Bob");
    EXPECT_FALSE(store.hasKey("Big"));
    EXPECT_TRUE(capture.contains("'Big'", LogLevel::Warning));
    // One warning for the long value and one for the long key.
    EXPECT_EQ(capture.lines().size(), 2u);
  }
  // This value alone is as large as the file may be, so with the JSON around it the file is over
  // the bound and is moved aside as a whole.
  json["string"]["Name"] = std::string(PreferenceStore::kMaxFileBytes, 'n');
  writeBytes(file, json.dump());
  LogCapture capture;
  PreferenceStore store(folder.path());
  EXPECT_FALSE(store.hasKey("Name"));
  EXPECT_TRUE(fs::exists(corruptPath(file, 1)));
  EXPECT_TRUE(capture.contains("larger than", LogLevel::Error));
}

TEST(PreferenceStoreTest, ManyMovedAsideFilesNeverStopSaving) {
  TempFolder folder;
  const fs::path file = folder.path() / "prefs.json";
  // Takes the numbers 1 to 10000, so the next file to be moved has to become 10001.
  for (int n = 1; n <= 10000; ++n) std::ofstream(corruptPath(file, n)) << "old";
  writeBytes(file, "not json");
  {
    PreferenceStore store(folder.path());
    EXPECT_EQ(readBytes(corruptPath(file, 10001)), "not json");
    store.setInt("A", 1);
  }
  EXPECT_EQ(readJson(file)["int"]["A"], 1);
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    kept += entry.path().filename().string().starts_with("prefs.json.corrupt-");
  }
  // Old files are thinned out: by the time the store has closed, ten of the 10001 are left. Saving
  // went on meanwhile, as the check of A shows.
  EXPECT_EQ(kept, 10);
}

// ---- Writing ----------------------------------------------------------------

// A way to make the next save of `file` fail, and to undo it. `apply` returns
// false when the fault cannot be made here (e.g. permissions as root).
struct WriteFault {
  const char* name;
  // The system's text for this error must appear in the log, so the reason for the failure has to
  // be passed on.
  int expectedErrno;
  std::function<bool(const fs::path& folder)> apply;
  // Must bring back the folder with the last good prefs.json in it, which the test reads right
  // afterwards.
  std::function<void(const fs::path& folder)> undo;
};

// Each entry makes opening the temporary file fail in another way: a folder is in its place, its
// parent is not a folder, or its parent may not be written to.
const WriteFault kWriteFaults[] = {
    {"temp file path is a folder", EISDIR,
     [](const fs::path& folder) { return fs::create_directory(folder / "prefs.json.tmp"); },
     [](const fs::path& folder) { fs::remove(folder / "prefs.json.tmp"); }},
    {"data folder replaced by a file", ENOTDIR,
     [](const fs::path& folder) {
       // += gives a sibling of the folder, data.away, so the good file is kept out of reach but
       // intact.
       fs::rename(folder, fs::path(folder) += ".away");
       writeBytes(folder, "a file, not a folder");
       return true;
     },
     [](const fs::path& folder) {
       // The plain file has to go first, since a folder cannot be renamed onto it.
       fs::remove(folder);
       fs::rename(fs::path(folder) += ".away", folder);
     }},
    {"read-only folder", EACCES,
     [](const fs::path& folder) {
       fs::permissions(folder, fs::perms(0555));
       // Tries to create a file instead of checking the user: with mode 0555 an ordinary user is
       // refused, while root gets through.
       const int probe = ::open((folder / "probe").c_str(), O_WRONLY | O_CREAT, 0644);
       if (probe < 0) return true;
       ::close(probe);  // root ignores permissions
       // When this returns false the test skips and does not call undo, so the probe and the
       // permissions are put right here.
       fs::remove(folder / "probe");
       fs::permissions(folder, fs::perms(0755));
       return false;
     },
     [](const fs::path& folder) { fs::permissions(folder, fs::perms(0755)); }},
};

// Lets the test framework show a fault by its name instead of its raw bytes.
void PrintTo(const WriteFault& fault, std::ostream* out) { *out << fault.name; }

class PreferenceWriteFaultTest : public ::testing::TestWithParam<WriteFault> {};

TEST_P(PreferenceWriteFaultTest, FailedSaveIsLoggedAndRetriedAtTheNextFlush) {
  const WriteFault& fault = GetParam();
  TempFolder root;
  const fs::path folder = root.path() / "data";
  const fs::path file = folder / "prefs.json";
  PreferenceStore store(folder);
  double now = 0;
  // Time stands still unless the test changes now, so the retry delay does not depend on how fast
  // the machine is.
  store.setClock([&now] { return now; });
  // A first good save, so that there is an earlier value for the failed one to leave alone.
  store.setInt("Coins", 1);
  store.flush();
  store.waitIdle();

  if (!fault.apply(folder)) GTEST_SKIP() << "cannot make this fault here";
  LogCapture capture;
  store.setInt("Coins", 2);
  store.flush();
  store.waitIdle();
  EXPECT_TRUE(capture.contains(file.string(), LogLevel::Error));
  EXPECT_TRUE(capture.contains(std::generic_category().message(fault.expectedErrno)));
  // The failure concerns the file only; in memory the new value stands.
  EXPECT_EQ(store.getInt("Coins"), 2);
  fault.undo(folder);
  // Read only after undo(), because one of the faults moves the folder away. The failed save must
  // have left the 1 in place.
  EXPECT_EQ(readJson(file)["int"]["Coins"], 1);

  capture.clear();
  store.flush();  // at once: the store waits a second before it retries
  store.waitIdle();
  EXPECT_EQ(readJson(file)["int"]["Coins"], 1);
  now += 1;
  store.flush();  // nothing changed since the failed flush: must still retry
  store.waitIdle();
  EXPECT_EQ(readJson(file)["int"]["Coins"], 2);
  // The count starts over once a save succeeds.
  EXPECT_EQ(store.failedWrites(), 0);
  // The log was cleared after the fault, so this is the message about the recovery. The flush that
  // came too early added none.
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_THAT(capture.lines()[0].text, HasSubstr("again, after 1 failed attempt"));
}

INSTANTIATE_TEST_SUITE_P(Faults, PreferenceWriteFaultTest, ::testing::ValuesIn(kWriteFaults),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores: "read-only
                           // folder" becomes read_only_folder.
                           std::string name = info.param.name;
                           for (char& c : name) {
                             // The cast matters because isalnum() is undefined for negative
                             // values, which a plain char can have.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST(PreferenceStoreTest, AFullDiskIsRetriedLessAndLessOftenAndLoggedOnce) {
  TempFolder root;
  const fs::path folder = root.path() / "data";
  const fs::path file = folder / "prefs.json";
  double now = 0;
  {
    PreferenceStore store(folder);
    store.setClock([&now] { return now; });
    fs::create_directory(folder / "prefs.json.tmp");  // every save fails
    LogCapture capture;
    // Ten seconds at 60 frames a second, with a change and a flush each frame.
    for (int frame = 0; frame < 600; ++frame) {
      // Each of the 600 flushes asks for a save, but only four try to write. The waits after the
      // failures are 1, 2 and 4 seconds, each twice the one before.
      store.setInt("Frame", frame);
      store.flush();
      store.waitIdle();
      now += 1.0 / 60;
    }
    // Tried at 0, 1, 3 and 7 seconds.
    EXPECT_EQ(store.failedWrites(), 4);
    // Four failures, one line: repeats are counted, not logged.
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.contains(file.string(), LogLevel::Error));

    fs::remove(folder / "prefs.json.tmp");
    capture.clear();
    // Well past the wait that is still running, so the next flush tries at once.
    now += 60;
    store.flush();
    store.waitIdle();
    EXPECT_EQ(readJson(file)["int"]["Frame"], 599);
    EXPECT_TRUE(capture.contains("again, after 4 failed attempt", LogLevel::Info));

    // The fault returns before frame 600 is saved. This flush and the closing of the store both
    // fail, and the file still ends with 599.
    fs::create_directory(folder / "prefs.json.tmp");
    store.setInt("Frame", 600);
    store.flush();
    store.waitIdle();
  }
  EXPECT_EQ(readJson(file)["int"]["Frame"], 599) << "a failed write leaves the last good file";
}

TEST(PreferenceStoreTest, ClosingWhileSavesFailSaysHowManyFailed) {
  TempFolder root;
  const fs::path folder = root.path() / "data";
  LogCapture capture;
  {
    PreferenceStore store(folder);
    fs::create_directory(folder / "prefs.json.tmp");
    store.setInt("A", 1);
    store.flush();
    store.waitIdle();
  }
  // The flush is the first failed attempt and the closing of the store the second. One line
  // reports the failure, the other gives the count at the end.
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_THAT(capture.lines()[1].text, HasSubstr("2 attempt(s) failed"));
}

TEST(PreferenceStoreTest, LastOfManyFlushesEndsUpOnDisk) {
  TempFolder folder;
  PreferenceStore store(folder.path());
  // There is no wait between rounds, so a new flush may arrive while an older save is still under
  // way. Whatever is merged or skipped, the last state has to win.
  for (int i = 0; i < 500; ++i) {
    store.setInt("Round", i);
    store.setString(i % 2 ? "Odd" : "Even", std::string(1000 + i, 'x'));
    store.flush();
  }
  store.waitIdle();
  const auto json = readJson(store.filePath());
  EXPECT_EQ(json["int"]["Round"], 499);
  // The last odd round is 499 and the last even one 498, which gives lengths of 1000 + 499 and
  // 1000 + 498.
  EXPECT_EQ(json["string"]["Odd"], std::string(1499, 'x'));
  EXPECT_EQ(json["string"]["Even"], std::string(1498, 'x'));
}

// ---- Crash safety -------------------------------------------------------------

// Runs the helper (which flushes two big values in turn, without pause) until
// it reports its first save, lets it run for `delay`, then kills it.
void runAndKillFlushChild(const fs::path& folder, std::chrono::milliseconds delay) {
  ::test_support::runUntilReadyThenKill({OFFROAD_HELPER_prefs_flush_child, folder.string()}, delay);
}

TEST(PreferenceStoreTest, KilledWhileSavingLeavesAWholeFile) {
  // Keep in step with tests/helpers/prefs_flush_child.cpp.
  const std::string valueA(60000, 'a');
  const std::string valueB(60000, 'b');
  // Spread out so that the kill falls at different points of a save, with the short delays closer
  // together.
  const int delaysMs[] = {0, 1, 2, 3, 5, 7, 10, 13, 17, 22, 28, 35, 45, 60, 80, 100};

  TempFolder folder;
  // The folder is used again each time, so later rounds also start among whatever the earlier
  // kills left behind.
  for (const int delayMs : delaysMs) {
    SCOPED_TRACE(delayMs);
    runAndKillFlushChild(folder.path(), std::chrono::milliseconds(delayMs));
    // A fatal failure in a helper ends only the helper, so the test has to ask for it before it
    // reads a file that may not exist.
    if (HasFatalFailure()) return;

    const auto json = readJson(folder.path() / "prefs.json");
    ASSERT_FALSE(json.is_discarded()) << "torn prefs.json";
    // The default lets a missing key fail the next check with a readable text.
    const std::string big = json["string"].value("Big", std::string("missing"));
    // Either value will do, as the kill may come before or after the new file takes the old one's
    // place. A cut or mixed value equals neither.
    EXPECT_TRUE(big == valueA || big == valueB) << big.size() << " bytes: " << big.substr(0, 20);

    LogCapture capture;
    // Valid JSON is not enough: a store must also load the file with nothing to log.
    PreferenceStore store(folder.path());
    EXPECT_EQ(store.getString("Big"), big);
    EXPECT_TRUE(capture.lines().empty());
  }
}

}  // namespace
}  // namespace engine
