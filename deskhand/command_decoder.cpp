// Decodes a request line straight into a Command through nlohmann-json's SAX interface.
// No document tree is built, so the decoder is fast and a hostile line costs no more than its
// length: the SAX parser keeps nesting on a heap-allocated stack, so a line of a million '['
// cannot overflow ours. Nesting depth is not limited: a deeply nested but well-formed value in
// an ignored member is valid JSON and is ignored like any other.
#include <nlohmann/json.hpp>

#include <bitset>
#include <cmath>
#include <limits>

#include "deskhand/protocol.h"
#include "deskhand/whole_number.h"

namespace deskhand {
namespace {

using Json = nlohmann::json;

enum class FieldKind { Action, Text, Number, WholeNumber, DisplayId, TextList };

struct FieldSpec {
  std::string_view name;
  FieldKind kind;
  std::optional<std::string> Command::*text = nullptr;
  std::optional<double> Command::*number = nullptr;
  std::optional<int64_t> Command::*wholeNumber = nullptr;
  std::optional<std::vector<std::string>> Command::*textList = nullptr;
};

const FieldSpec FIELDS[] = {
    {"action", FieldKind::Action},
    {"x", FieldKind::Number, nullptr, &Command::x},
    {"y", FieldKind::Number, nullptr, &Command::y},
    {"toX", FieldKind::Number, nullptr, &Command::toX},
    {"toY", FieldKind::Number, nullptr, &Command::toY},
    {"text", FieldKind::Text, &Command::text},
    {"keys", FieldKind::TextList, nullptr, nullptr, nullptr, &Command::keys},
    {"clickType", FieldKind::Text, &Command::clickType},
    {"direction", FieldKind::Text, &Command::direction},
    {"amount", FieldKind::WholeNumber, nullptr, nullptr, &Command::amount},
    {"durationMs", FieldKind::WholeNumber, nullptr, nullptr, &Command::durationMs},
    {"excludeWindowId", FieldKind::WholeNumber, nullptr, nullptr, &Command::excludeWindowId},
    {"displayId", FieldKind::DisplayId},
    {"excludeBundleId", FieldKind::Text, &Command::excludeBundleId},
    {"width", FieldKind::WholeNumber, nullptr, nullptr, &Command::width},
    {"height", FieldKind::WholeNumber, nullptr, nullptr, &Command::height},
    {"quality", FieldKind::WholeNumber, nullptr, nullptr, &Command::quality},
    {"regionX", FieldKind::Number, nullptr, &Command::regionX},
    {"regionY", FieldKind::Number, nullptr, &Command::regionY},
    {"regionW", FieldKind::Number, nullptr, &Command::regionW},
    {"regionH", FieldKind::Number, nullptr, &Command::regionH},
    {"modifiers", FieldKind::TextList, nullptr, nullptr, nullptr, &Command::modifiers},
};
constexpr size_t FIELD_COUNT = std::size(FIELDS);
constexpr int IGNORED_MEMBER = -1;

int fieldIndex(std::string_view key) {
  for (size_t i = 0; i < FIELD_COUNT; ++i) {
    if (FIELDS[i].name == key) return static_cast<int>(i);
  }
  return IGNORED_MEMBER;
}

// One JSON number as the scalar events deliver it.
struct NumberValue {
  double asDouble;
  std::optional<int64_t> whole;  // the value when it is whole and fits int64
};

// Receives the parser's events and fills the Command. A member whose value has the wrong
// type marks its field bad rather than stopping the parse, so that a repeated key decodes
// like the rest of the reader: the last value wins.
class CommandBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool null() {
    if (atMemberValue()) clearField();
    else if (inKeysArray()) keysElementsBad_ = true;
    return true;
  }
  bool boolean(bool) { return wrongKindOfValue(); }
  bool number_integer(number_integer_t value) {
    return number({static_cast<double>(value), static_cast<int64_t>(value)});
  }
  bool number_unsigned(number_unsigned_t value) {
    std::optional<int64_t> whole;
    if (value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) whole = static_cast<int64_t>(value);
    return number({static_cast<double>(value), whole});
  }
  bool number_float(number_float_t value, const string_t& literal) {
    // Only parse the literal exactly when an integer field needs it.
    if (atMemberValue() && currentField_ != IGNORED_MEMBER && FIELDS[currentField_].kind != FieldKind::Number) {
      return number({value, wholeNumberFromLiteral(literal)});
    }
    return number({value, std::nullopt});
  }
  bool string(string_t& value) {
    if (inKeysArray()) {
      keys_.push_back(std::move(value));
      return true;
    }
    if (!atMemberValue() || currentField_ == IGNORED_MEMBER) return true;
    const FieldSpec& field = FIELDS[currentField_];
    if (field.kind == FieldKind::Action) {
      command_.action = std::move(value);
      actionPresent_ = true;
      markGood();
    } else if (field.kind == FieldKind::Text) {
      command_.*field.text = std::move(value);
      markGood();
    } else {
      markBad();
    }
    return true;
  }
  bool binary(binary_t&) { return wrongKindOfValue(); }

  bool start_object(std::size_t) {
    if (depth_ == 0) {
      ++depth_;
      return true;
    }
    wrongKindOfValue();
    ++depth_;
    return true;
  }
  bool end_object() {
    --depth_;
    return true;
  }
  bool key(string_t& name) {
    if (depth_ == 1) currentField_ = fieldIndex(name);
    return true;
  }
  bool start_array(std::size_t) {
    if (depth_ == 0) return false;  // the request must be an object
    if (atMemberValue() && currentField_ != IGNORED_MEMBER && FIELDS[currentField_].kind == FieldKind::TextList) {
      collectingKeys_ = true;
      keysElementsBad_ = false;
      keys_.clear();
    } else {
      wrongKindOfValue();
    }
    ++depth_;
    return true;
  }
  bool end_array() {
    --depth_;
    if (collectingKeys_ && depth_ == 1) {
      collectingKeys_ = false;
      if (keysElementsBad_) {
        markBad();
      } else {
        command_.*FIELDS[currentField_].textList = std::move(keys_);
        markGood();
      }
      keys_ = {};
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  std::optional<Command> result() && {
    if (!actionPresent_ || badFields_.any()) return std::nullopt;
    return std::move(command_);
  }

 private:
  bool atMemberValue() const { return depth_ == 1; }
  bool inKeysArray() const { return collectingKeys_ && depth_ == 2; }

  // A value of a kind that no field takes here (boolean, nested object or array, number in a
  // text field): harmless in an ignored member or deeper inside one.
  bool wrongKindOfValue() {
    if (inKeysArray()) keysElementsBad_ = true;
    else if (atMemberValue() && currentField_ != IGNORED_MEMBER) markBad();
    return true;
  }

  bool number(const NumberValue& value) {
    if (inKeysArray()) {
      keysElementsBad_ = true;
      return true;
    }
    if (!atMemberValue() || currentField_ == IGNORED_MEMBER) return true;
    const FieldSpec& field = FIELDS[currentField_];
    switch (field.kind) {
      case FieldKind::Number:
        command_.*field.number = value.asDouble;
        markGood();
        break;
      case FieldKind::WholeNumber:
        if (value.whole) {
          command_.*field.wholeNumber = *value.whole;
          markGood();
        } else {
          markBad();
        }
        break;
      case FieldKind::DisplayId:
        if (value.whole && *value.whole >= 0 && *value.whole <= std::numeric_limits<uint32_t>::max()) {
          command_.displayId = static_cast<uint32_t>(*value.whole);
          markGood();
        } else {
          markBad();
        }
        break;
      default: markBad();
    }
    return true;
  }

  void clearField() {
    if (currentField_ == IGNORED_MEMBER) return;
    const FieldSpec& field = FIELDS[currentField_];
    switch (field.kind) {
      case FieldKind::Action: actionPresent_ = false; break;
      case FieldKind::Text: (command_.*field.text).reset(); break;
      case FieldKind::Number: (command_.*field.number).reset(); break;
      case FieldKind::WholeNumber: (command_.*field.wholeNumber).reset(); break;
      case FieldKind::DisplayId: command_.displayId.reset(); break;
      case FieldKind::TextList: (command_.*field.textList).reset(); break;
    }
    markGood();
  }

  void markGood() { badFields_.reset(static_cast<size_t>(currentField_)); }
  void markBad() { badFields_.set(static_cast<size_t>(currentField_)); }

  Command command_;
  bool actionPresent_ = false;
  std::bitset<FIELD_COUNT> badFields_;
  uint64_t depth_ = 0;
  int currentField_ = IGNORED_MEMBER;
  bool collectingKeys_ = false;
  bool keysElementsBad_ = false;
  std::vector<std::string> keys_;
};

}  // namespace

std::optional<Command> decodeCommand(std::string_view line) {
  // NOTE: nlohmann's lexer takes a NUL byte for the end of the input, which would accept
  // anything after it. JSON text never holds a raw NUL (inside strings it must be escaped).
  if (line.find('\0') != std::string_view::npos) return std::nullopt;
  CommandBuilder builder;
  try {
    if (!Json::sax_parse(line.begin(), line.end(), &builder, Json::input_format_t::json, /*strict=*/true)) {
      return std::nullopt;
    }
  } catch (const std::exception&) {  // allocation failure on a huge line
    return std::nullopt;
  }
  return std::move(builder).result();
}

}  // namespace deskhand
