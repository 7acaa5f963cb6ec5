/*
 * Provides components that make engine callbacks visible to tests, either as an ordered journal of
 * text entries or as plain counters, and a helper that searches such a journal.
 */
#pragma once
// Small components shared by the engine tests.

#include <string>
#include <vector>

#include "engine/engine.h"

namespace engine::test {

// Writes every callback it receives, as "name:callback", into a shared journal.
class Recorder : public Behaviour<Recorder> {
 public:
  Recorder() = default;
  Recorder(std::vector<std::string>* journal, std::string label)
      : journal(journal), label(std::move(label)) {}

  // Borrowed, not owned: the vector must outlive the component, whose callbacks write through this
  // pointer. Null turns recording off.
  std::vector<std::string>* journal = nullptr;
  std::string label;

  void awake() override { note("awake"); }
  void onEnable() override { note("onEnable"); }
  void start() override { note("start"); }
  void fixedUpdate() override { note("fixedUpdate"); }
  void update() override { note("update"); }
  void lateUpdate() override { note("lateUpdate"); }
  void onDisable() override { note("onDisable"); }
  void onDestroy() override { note("onDestroy"); }

 private:
  void note(const std::string& callback) {
    if (journal) journal->push_back(label + ":" + callback);
  }
};

// Counts its own per-frame calls.
class Counter : public Behaviour<Counter> {
 public:
  int updates = 0;
  int fixedUpdates = 0;
  void update() override { ++updates; }
  void fixedUpdate() override { ++fixedUpdates; }
};

// Counts whole entries only, such as "panel:awake"; each comparison adds 0 or 1.
inline int countOf(const std::vector<std::string>& journal, const std::string& entry) {
  int n = 0;
  for (const auto& line : journal) n += line == entry;
  return n;
}

}  // namespace engine::test
