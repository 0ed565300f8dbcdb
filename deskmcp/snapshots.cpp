#include "deskmcp/snapshots.h"

#include <utf8proc.h>

#include <cmath>

namespace deskmcp {
namespace {

void collect(const Json& node, std::map<std::string, SnapshotNode>& nodes, int depth) {
  if (!node.is_object() || depth > 10000) return;
  const auto id = node.find("id");
  const auto role = node.find("role");
  if (id == node.end() || !id->is_string() || role == node.end() || !role->is_string()) return;
  SnapshotNode entry;
  entry.role = role->get<std::string>();
  if (const auto name = node.find("name"); name != node.end() && name->is_string())
    entry.name = name->get<std::string>();
  if (const auto box = node.find("bbox"); box != node.end() && box->is_array() && box->size() == 4) {
    std::array<int64_t, 4> values{};
    bool whole = true;
    for (size_t i = 0; i < 4; ++i) {
      if ((*box)[i].is_number_integer()) values[i] = (*box)[i].get<int64_t>();
      else whole = false;
    }
    if (whole) entry.bbox = values;
  }
  nodes[id->get<std::string>()] = std::move(entry);
  if (const auto children = node.find("children"); children != node.end() && children->is_array()) {
    for (const Json& child : *children) collect(child, nodes, depth + 1);
  }
}

// The first `limit` user-perceived characters of `text`, and whether it was longer.
std::pair<std::string, bool> firstCharacters(const std::string& text, size_t limit) {
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  utf8proc_ssize_t at = 0;
  utf8proc_int32_t previous = -1, state = 0;
  size_t clusters = 0;
  while (at < static_cast<utf8proc_ssize_t>(text.size())) {
    utf8proc_int32_t cp = 0;
    const utf8proc_ssize_t n = utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(text.size()) - at, &cp);
    if (n <= 0) {
      cp = 0xfffd;
    }
    const bool breaks = previous < 0 || utf8proc_grapheme_break_stateful(previous, cp, &state);
    if (breaks) {
      if (clusters == limit) return {text.substr(0, static_cast<size_t>(at)), true};
      ++clusters;
    }
    previous = cp;
    at += n > 0 ? n : 1;
  }
  return {text, false};
}

void appendLines(const Json& node, int depth, std::string& out) {
  if (!node.is_object()) return;
  std::string line(static_cast<size_t>(depth) * 2, ' ');
  line += "[" + node.value("id", std::string()) + "] " + node.value("role", std::string());
  if (const auto name = node.find("name"); name != node.end() && name->is_string())
    line += " \"" + name->get<std::string>() + "\"";
  const auto children = node.find("children");
  const bool hasChildren = children != node.end() && children->is_array() && !children->empty();
  std::vector<std::string> flags;
  if (!node.contains("enabled") && !hasChildren) flags.push_back("enabled");
  if (node.value("focused", false)) flags.push_back("focused");
  if (const auto box = node.find("bbox"); box != node.end() && box->is_array() && box->size() == 4) {
    flags.push_back((*box)[2].dump() + "x" + (*box)[3].dump() + " @" + (*box)[0].dump() + "," + (*box)[1].dump());
  }
  if (const auto value = node.find("value"); value != node.end() && value->is_string()) {
    auto [shown, cut] = firstCharacters(value->get<std::string>(), 60);
    flags.push_back("val=\"" + shown + (cut ? "\u2026" : "") + "\"");
  }
  if (!flags.empty()) {
    line += " (";
    for (size_t i = 0; i < flags.size(); ++i) line += (i ? ", " : "") + flags[i];
    line += ")";
  }
  out += line + "\n";
  if (hasChildren) {
    for (const Json& child : *children) appendLines(child, depth + 1, out);
  }
}

}  // namespace

std::optional<std::map<std::string, SnapshotNode>> snapshotNodes(const Json& document) {
  if (!document.is_object()) return std::nullopt;
  const auto tree = document.find("tree");
  if (tree == document.end() || !tree->is_array()) return std::nullopt;
  std::map<std::string, SnapshotNode> nodes;
  for (const Json& root : *tree) collect(root, nodes, 0);
  return nodes;
}

std::string snapshotText(const Json& document) {
  std::string out;
  if (const auto tree = document.find("tree"); tree != document.end() && tree->is_array()) {
    for (const Json& root : *tree) appendLines(root, 0, out);
  }
  return out;
}

std::optional<ElementRef> parseElementRef(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
  return ElementRef{text.substr(0, colon), text.substr(colon + 1)};
}

std::array<double, 2> boxCentre(const std::array<int64_t, 4>& box) {
  return {static_cast<double>(box[0]) + static_cast<double>(box[2]) / 2.0,
          static_cast<double>(box[1]) + static_cast<double>(box[3]) / 2.0};
}

const Snapshot& SnapshotStore::mint(Snapshot snapshot) {
  snapshot.id = "s" + std::to_string(next_++);
  snapshots_.push_back(std::move(snapshot));
  if (snapshots_.size() > KEPT) snapshots_.pop_front();
  return snapshots_.back();
}

const Snapshot* SnapshotStore::find(const std::string& id) const {
  for (const Snapshot& snapshot : snapshots_) {
    if (snapshot.id == id) return &snapshot;
  }
  return nullptr;
}

}  // namespace deskmcp
