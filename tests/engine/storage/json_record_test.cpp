/*
 * Tests turning record structs into JSON text and back. OFFROAD_RECORD lists the fields of a
 * struct, and toJsonText and readJsonText work from that list. The tests compare exact text for
 * the layout, whole structs for round trips, and error fragments for refused input. A read changes
 * the members that the text names and keeps the rest, and a refused read must leave the record
 * exactly as it was.
 */
#include "engine/storage/json_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace {

struct Profile {
  std::string Name;
  int Age = 0;
  std::vector<bool> Flags;
  OFFROAD_RECORD(Profile, Name, Age, Flags)
};

// The defaults matter: an element read into a vector starts from them, so {"Driven": true} yields
// a Grip of 1.0.
struct Wheel {
  double Grip = 1.0;
  bool Driven = false;
  OFFROAD_RECORD(Wheel, Grip, Driven)
  friend bool operator==(const Wheel&, const Wheel&) = default;
};

// One field for each supported kind of value, including a nested record and a vector of records.
// The defaulted comparison covers all fields, so one that gets lost cannot go unnoticed.
struct Car {
  std::string Name = "Jeep";
  int Age = 3;
  std::int64_t Odometer = 0;
  unsigned Doors = 4;
  float Mass = 1500.f;
  std::vector<bool> Flags;
  std::vector<int> Levels;
  std::vector<float> Gears;
  std::vector<std::string> Tags;
  Wheel Spare;
  std::vector<Wheel> Wheels;
  OFFROAD_RECORD(Car, Name, Age, Odometer, Doors, Mass, Flags, Levels, Gears, Tags, Spare, Wheels)
  friend bool operator==(const Car&, const Car&) = default;
};

// Forty fields show that the macro copes with a long argument list.
struct ManyFields {
  int F00 = 0, F01 = 0, F02 = 0, F03 = 0, F04 = 0, F05 = 0, F06 = 0, F07 = 0, F08 = 0, F09 = 0;
  int F10 = 0, F11 = 0, F12 = 0, F13 = 0, F14 = 0, F15 = 0, F16 = 0, F17 = 0, F18 = 0, F19 = 0;
  int F20 = 0, F21 = 0, F22 = 0, F23 = 0, F24 = 0, F25 = 0, F26 = 0, F27 = 0, F28 = 0, F29 = 0;
  int F30 = 0, F31 = 0, F32 = 0, F33 = 0, F34 = 0, F35 = 0, F36 = 0, F37 = 0, F38 = 0, F39 = 0;
  OFFROAD_RECORD(ManyFields, F00, F01, F02, F03, F04, F05, F06, F07, F08, F09, F10, F11, F12, F13,
                 F14, F15, F16, F17, F18, F19, F20, F21, F22, F23, F24, F25, F26, F27, F28, F29,
                 F30, F31, F32, F33, F34, F35, F36, F37, F38, F39)
  friend bool operator==(const ManyFields&, const ManyFields&) = default;
};

// Every field differs from its default in Car, so a field that is skipped in writing or reading
// makes the round trip fail. Many values lie at the edge of their type.
Car sampleCar() {
  Car car;
  // Quotes, a backslash, a line break and a tab need escaping, and the text also holds characters
  // of two and four bytes in UTF-8.
  car.Name = "Unimog \"U1300\"\n\tGr\u00f6\u00dfe \U0001F699 \\";
  car.Age = -12;
  car.Odometer = 9007199254740993;  // 2^53 + 1: lost if read through a double
  car.Doors = 4294967295u;
  car.Mass = 0.1f;
  car.Flags = {true, false, true};
  // The smallest int is written as a subtraction because the literal 2147483648 does not fit in an
  // int before the minus sign is applied.
  car.Levels = {1, -2, 2147483647, -2147483647 - 1};
  car.Gears = {3.5f, 1e-30f, 3.4e38f, -0.25f};
  car.Tags = {"", "mud", "\u00fc"};
  car.Spare = {0.75, true};
  car.Wheels = {{1.25, true}, {0.5, false}};
  return car;
}

TEST(JsonRecordTest, WritesMembersInDeclarationOrderWithFourSpaceIndent) {
  const Profile profile{"Bob", 7, {true, false}};
  EXPECT_EQ(toJsonText(profile),
            "{\n"
            "    \"Name\": \"Bob\",\n"
            "    \"Age\": 7,\n"
            "    \"Flags\": [\n"
            "        true,\n"
            "        false\n"
            "    ]\n"
            "}\n");
}

TEST(JsonRecordTest, WritesFloatsInTheirShortestForm) {
  Car car;
  car.Mass = 0.1f;
  // As a double, 0.1f is about 0.100000001490116. The comma in the expected text makes sure that
  // no such digits follow the 0.1.
  EXPECT_NE(toJsonText(car).find("\"Mass\": 0.1,"), std::string::npos) << toJsonText(car);
}

TEST(JsonRecordTest, RoundTripsNestedRecordsAndVectors) {
  const Car original = sampleCar();
  Car copy;
  std::string error;
  ASSERT_TRUE(readJsonText(toJsonText(original), copy, &error)) << error;
  EXPECT_EQ(copy, original);
}

TEST(JsonRecordTest, RoundTripsARecordWithFortyFields) {
  ManyFields original;
  int next = 1;
  // visitFields hands over each field by reference in list order, so F00 gets 1 and F39 gets 40.
  // Distinct values would expose two fields that were swapped.
  original.visitFields([&next](const char*, int& field) { field = next++; });
  const std::string text = toJsonText(original);
  EXPECT_NE(text.find("\"F39\": 40"), std::string::npos) << text;
  ManyFields copy;
  ASSERT_TRUE(readJsonText(text, copy));
  EXPECT_EQ(copy, original);
}

TEST(JsonRecordTest, OverwriteReadKeepsAbsentMembersAndIgnoresUnknownOnes) {
  Car car = sampleCar();
  std::string error;
  // Nested records are merged member by member, but an array replaces the old one entirely: the
  // two wheels of the sample become one. The unknown member Colour is passed over without an
  // error.
  ASSERT_TRUE(readJsonText(R"({"Age": 9, "Doors": 2.0, "Colour": "red", "Spare": {"Grip": 2.5},
                               "Wheels": [{"Driven": true}]})",
                           car, &error))
      << error;

  Car expected = sampleCar();
  expected.Age = 9;
  expected.Doors = 2;               // an integral JSON number is accepted for an integer
  expected.Spare.Grip = 2.5;        // Spare.Driven keeps its value
  expected.Wheels = {{1.0, true}};  // an array replaces the vector; its records start default
  EXPECT_EQ(car, expected);
}

// The fragment needs to appear somewhere in the message, so a case can leave out wording it
// doesn't care about.
struct BadTextCase {
  const char* text;
  const char* errorFragment;
};

TEST(JsonRecordTest, RefusesWrongTypesAndLeavesTheRecordUnchanged) {
  // "Name" comes first in each text, so a partial read would change it.
  const BadTextCase cases[] = {
      {R"({"Name": "X", "Age": "old"})", "member 'Age': expected integer, found string"},
      {R"({"Name": "X", "Age": 1.5})", "member 'Age': expected integer"},
      {R"({"Name": "X", "Age": null})", "member 'Age': expected integer, found null"},
      {R"({"Name": "X", "Age": 2147483648})", "member 'Age': number out of range"},
      {R"({"Name": "X", "Doors": -1})", "member 'Doors': number out of range"},
      {R"({"Name": "X", "Odometer": 1e19})", "member 'Odometer': number out of range"},
      {R"({"Name": "X", "Mass": 1e39})", "member 'Mass': number out of range"},
      {R"({"Name": "X", "Mass": true})", "member 'Mass': expected number, found boolean"},
      {R"({"Name": 5})", "member 'Name': expected string, found number"},
      {R"({"Name": "X", "Flags": [true, 1]})", "member 'Flags[1]': expected boolean"},
      {R"({"Name": "X", "Levels": {}})", "member 'Levels': expected array, found object"},
      {R"({"Name": "X", "Tags": ["a", ["b"]]})", "member 'Tags[1]': expected string"},
      {R"({"Name": "X", "Spare": []})", "member 'Spare': expected object, found array"},
      {R"({"Name": "X", "Spare": {"Grip": "g"}})", "member 'Spare.Grip': expected number"},
      {R"({"Name": "X", "Wheels": [{}, {"Driven": "yes"}]})",
       "member 'Wheels[1].Driven': expected boolean"},
  };
  // The range cases sit just past a limit or well beyond it: 2147483648 is one more than the
  // largest int, -1 is below an unsigned, 1e19 exceeds the 64-bit maximum of about 9.22e18 and
  // 1e39 the float maximum of about 3.4e38. Error paths use dots for members and brackets for
  // positions, as in Wheels[1].Driven.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Car car = sampleCar();
    std::string error;
    EXPECT_FALSE(readJsonText(c.text, car, &error));
    // The sample's own name differs from X, so this also fails if members read before the error
    // had already been stored.
    EXPECT_EQ(car, sampleCar());
    EXPECT_NE(error.find(c.errorFragment), std::string::npos) << error;
  }
}

TEST(JsonRecordTest, RefusesTextThatIsNotAJsonObject) {
  // The first four texts fail in parsing: nothing at all, a missing brace, extra text after the
  // object and a byte that is not valid UTF-8. The other three are valid JSON, but a record can be
  // read only from an object.
  const BadTextCase cases[] = {
      {"", "not valid JSON"},
      {"{\"Name\": \"X\"", "not valid JSON"},
      {"{\"Name\": \"X\"} trailing", "not valid JSON"},
      {"{\"Name\": \"\xff\"}", "not valid JSON"},
      {"[1, 2]", "top level is array"},
      {"42", "top level is number"},
      {"null", "top level is null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Car car = sampleCar();
    std::string error;
    EXPECT_FALSE(readJsonText(c.text, car, &error));
    EXPECT_EQ(car, sampleCar());
    EXPECT_NE(error.find(c.errorFragment), std::string::npos) << error;
    EXPECT_FALSE(readJsonText(c.text, car));  // without an error string
  }
}

}  // namespace
}  // namespace engine
