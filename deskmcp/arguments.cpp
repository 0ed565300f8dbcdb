#include "deskmcp/arguments.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace deskmcp {
namespace {

std::string numberText(double value) {
  Json json = value;
  return json.dump();
}

std::optional<double> numberFrom(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text.empty() || text.size() > 64) return std::nullopt;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str() + text.size() && std::isfinite(parsed)) return parsed;
  }
  return std::nullopt;
}

}  // namespace

const Json* Arguments::find(std::string_view name) const {
  if (!object_.is_object()) return nullptr;
  const auto it = object_.find(std::string(name));
  if (it == object_.end() || it->is_null()) return nullptr;
  return &*it;
}

bool Arguments::has(std::string_view name) const { return find(name) != nullptr; }

void Arguments::fail(std::string sentence) {
  if (!problem_) problem_ = std::move(sentence);
}

std::optional<double> Arguments::number(std::string_view name, double low, double high) {
  const Json* value = find(name);
  if (!value) return std::nullopt;
  const auto parsed = numberFrom(*value);
  if (!parsed || *parsed < low || *parsed > high) {
    fail(std::string(name) + " must be a number from " + numberText(low) + " to " + numberText(high) + ", not " +
         value->dump() + ".");
    return std::nullopt;
  }
  return parsed;
}

std::optional<int64_t> Arguments::integer(std::string_view name, int64_t low, int64_t high) {
  const Json* value = find(name);
  if (!value) return std::nullopt;
  const auto parsed = numberFrom(*value);
  if (!parsed || std::floor(*parsed) != *parsed || *parsed < static_cast<double>(low) ||
      *parsed > static_cast<double>(high)) {
    fail(std::string(name) + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
         ", not " + value->dump() + ".");
    return std::nullopt;
  }
  return static_cast<int64_t>(*parsed);
}

std::optional<std::string> Arguments::text(std::string_view name) {
  const Json* value = find(name);
  if (!value) return std::nullopt;
  if (!value->is_string()) {
    fail(std::string(name) + " must be a string, not " + value->dump() + ".");
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::optional<std::string> Arguments::choice(std::string_view name, std::initializer_list<std::string_view> choices) {
  const auto value = text(name);
  if (!value) return std::nullopt;
  for (std::string_view choice : choices) {
    if (*value == choice) return value;
  }
  std::string list;
  for (std::string_view choice : choices) list += (list.empty() ? "\"" : ", \"") + std::string(choice) + "\"";
  fail(std::string(name) + " must be one of " + list + ", not \"" + *value + "\".");
  return std::nullopt;
}

std::optional<bool> Arguments::flag(std::string_view name) {
  const Json* value = find(name);
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  if (*value == "true") return true;
  if (*value == "false") return false;
  fail(std::string(name) + " must be true or false, not " + value->dump() + ".");
  return std::nullopt;
}

void Arguments::allowOnly(const Json& inputSchema) {
  if (!object_.is_object()) return;
  const Json& properties = inputSchema["properties"];
  for (const auto& [name, value] : object_.items()) {
    if (properties.contains(name)) continue;
    std::string known;
    for (const auto& [property, schema] : properties.items()) known += (known.empty() ? "" : ", ") + property;
    fail("unknown argument \"" + name + "\"; this tool takes " + (known.empty() ? std::string("no arguments") : known) +
         ".");
    return;
  }
}

}  // namespace deskmcp
