#pragma once
// A tool's arguments, read by type. The first problem is kept as a sentence the model can act
// on; readers after it still return absent values, so a tool reads all it needs, then checks.
// Numbers may also come as decimal strings: some clients send every argument as text.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "deskmcp/json_rpc.h"

namespace deskmcp {

class Arguments {
 public:
  explicit Arguments(const Json& object) : object_(object) {}

  std::optional<double> number(std::string_view name, double low, double high);
  std::optional<int64_t> integer(std::string_view name, int64_t low, int64_t high);
  std::optional<std::string> text(std::string_view name);
  // One of `choices`; absent when the argument is absent.
  std::optional<std::string> choice(std::string_view name, std::initializer_list<std::string_view> choices);
  std::optional<bool> flag(std::string_view name);
  bool has(std::string_view name) const;

  void fail(std::string sentence);
  // Refuses arguments that the tool does not take (a misspelt name would be ignored otherwise).
  void allowOnly(const Json& inputSchema);
  const std::optional<std::string>& problem() const { return problem_; }

 private:
  const Json* find(std::string_view name) const;

  const Json& object_;
  std::optional<std::string> problem_;
};

}  // namespace deskmcp
