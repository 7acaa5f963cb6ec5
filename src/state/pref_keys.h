#pragma once
// Every preference key the game itself reads or writes, with its type and the
// value it reads as when absent. Use these, never a spelled-out key.
//
//   game::prefs::get(store, game::PrefKeys::IsFirsttime)   // int, 0 when absent
//
// Keys whose absence is what counts ("Tutorial", the mode-card locks, ...)
// are tested with has(); a stored 0 still counts as present.

#include <string>
#include <string_view>

#include "engine/storage/prefs.h"

namespace game {

struct IntPref {
  std::string_view key;
  int whenAbsent = 0;
};
struct FloatPref {
  std::string_view key;
  float whenAbsent = 0;
};
struct StringPref {
  std::string_view key;
  std::string_view whenAbsent = "";
};

namespace PrefKeys {
// The progress record as indented JSON text.
inline constexpr StringPref Json{"Json"};
// 1 once the player accepted the consent dialog; then the dialog is skipped.
inline constexpr IntPref IsFirsttime{"IsFirsttime", 0};
// 1 once a mediation-network interstitial was shown; the start-up scene then waits 11 s.
inline constexpr IntPref StartShowAppOpen{"StartShowAppOpen", 0};
// 1 after the first start-up app-open check; app-open ads show from the second start on.
inline constexpr IntPref firstTime{"firstTime", 0};
// Present once the gameplay tutorial is completed (existence only).
inline constexpr IntPref Tutorial{"Tutorial", 0};
// First-time level completions over career, cargo, parking and stunt.
inline constexpr IntPref LevelsCompleted{"LevelsCompleted", 0};
// Last chosen mode as CurrentMode + 1 (1 career ... 5 open world).
inline constexpr IntPref modeSelectedLast{"modeSelectedLast", 0};
// Mode cards unlocked (existence only).
inline constexpr IntPref CareerLock{"CareerLock", 0};
inline constexpr IntPref CargoLock{"CargoLock", 0};
inline constexpr IntPref ParkingLock{"ParkingLock", 0};
inline constexpr IntPref StuntLock{"StuntLock", 0};
inline constexpr IntPref OpenWorldLock{"OpenWorldLock", 0};
// Vehicle selection has been visited (existence only; achievement progress).
inline constexpr IntPref IsPlayerSelection{"IsPlayerSelection", 0};
// Vehicles with index 2 and 3 bought with coins (existence only; achievement progress).
inline constexpr IntPref PlayerJeep3{"PlayerJeep3", 0};
inline constexpr IntPref PlayerJeep4{"PlayerJeep4", 0};
// A custom paint has been applied (existence only).
inline constexpr IntPref FirstTimeColor{"FirstTimeColor", 0};
// Layout of the on-screen driving buttons.
inline constexpr IntPref LEFT_HANDED{"LEFT_HANDED", 0};
// Master audio volume, 0..1; absent: the volume is left as it is.
inline constexpr FloatPref MASTER_VOLUME{"MASTER_VOLUME", 1};
// Chosen graphics quality level.
inline constexpr IntPref GRAPHICS_QUALITY{"GRAPHICS_QUALITY", 0};
// The rating prompt has been dealt with.
inline constexpr IntPref RateUsShown{"RateUsShown", 0};
// Push-message set-up has been done once.
inline constexpr IntPref FirebaseNotifications{"FirebaseNotifications", 0};
}  // namespace PrefKeys

// Vehicles with a colour picker: 12, named "FCPExamplePrimarya" ... "FCPExamplePrimaryl".
inline constexpr int kPaintableVehicles = 12;
// "FCP_sc_FCPExamplePrimary" + letter: the stored custom body colour of a vehicle,
// "#RRGGBBAA" in uppercase hexadecimal. `vehicleIndex` is 0..11.
std::string colorPickerKey(int vehicleIndex);

namespace prefs {
inline int get(const engine::PreferenceStore& store, IntPref pref) {
  return store.getInt(pref.key, pref.whenAbsent);
}
inline float get(const engine::PreferenceStore& store, FloatPref pref) {
  return store.getFloat(pref.key, pref.whenAbsent);
}
inline std::string get(const engine::PreferenceStore& store, StringPref pref) {
  return store.getString(pref.key, pref.whenAbsent);
}
inline void set(engine::PreferenceStore& store, IntPref pref, int value) {
  store.setInt(pref.key, value);
}
inline void set(engine::PreferenceStore& store, FloatPref pref, float value) {
  store.setFloat(pref.key, value);
}
inline void set(engine::PreferenceStore& store, StringPref pref, std::string_view value) {
  store.setString(pref.key, value);
}
template <class Pref>
bool has(const engine::PreferenceStore& store, Pref pref) {
  return store.hasKey(pref.key);
}
template <class Pref>
void remove(engine::PreferenceStore& store, Pref pref) {
  store.deleteKey(pref.key);
}
}  // namespace prefs

}  // namespace game
