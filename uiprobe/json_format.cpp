#include "uiprobe/json_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "uiprobe/number_text.h"

namespace uiprobe {
namespace {

bool needsEscape(unsigned char byte) { return byte < 0x20 || byte == '"' || byte == '\\'; }

void appendEscaped(std::string& out, std::string_view text) {
  constexpr std::string_view HEX = "0123456789abcdef";
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!needsEscape(byte)) continue;  // UTF-8 lead and continuation bytes are all >= 0x80
    out.append(text, runStart, i - runStart);
    runStart = i + 1;
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out.push_back(HEX[byte >> 4]);
        out.push_back(HEX[byte & 0x0F]);
    }
  }
  out.append(text, runStart, std::string_view::npos);
}

// `opening` is the member's comma, quoted key, colon and opening quote, written as one piece.
void appendStringMember(std::string& out, std::string_view opening, std::string_view value) {
  out += opening;
  appendEscaped(out, value);
  out.push_back('"');
}

// The box member, composed on the stack and appended in one piece: four numbers appended one
// by one cost more in appends than in digits.
void appendBbox(std::string& out, const Bbox& box) {
  constexpr std::string_view OPENING = ",\"bbox\":[";
  constexpr std::size_t LONGEST_INTEGER = 20;  // "-9223372036854775808"
  std::array<char, OPENING.size() + 4 * (LONGEST_INTEGER + 1)> text;
  char* end = std::copy(OPENING.begin(), OPENING.end(), text.data());
  for (std::size_t i = 0; i < box.size(); ++i) {
    if (i > 0) *end++ = ',';
    end = std::to_chars(end, text.data() + text.size(), box[i]).ptr;
  }
  *end++ = ']';
  out.append(text.data(), end);
}

// Everything of the node object before its children: `{"id":..` up to the last member.
void appendNodeHead(std::string& out, const TreeNode& node) {
  out += "{\"id\":\"";
  appendEscaped(out, node.id);
  out.push_back('"');
  appendStringMember(out, ",\"role\":\"", node.role);
  if (node.name) appendStringMember(out, ",\"name\":\"", *node.name);
  if (node.identifier) appendStringMember(out, ",\"identifier\":\"", *node.identifier);
  if (node.bbox) appendBbox(out, *node.bbox);
  if (!node.enabled) out += ",\"enabled\":false";
  if (node.focused) out += ",\"focused\":true";
  if (node.value) appendStringMember(out, ",\"value\":\"", *node.value);
}

// Writes the node object depth-first with an explicit stack, so any depth is safe.
void appendNode(std::string& out, const TreeNode& root) {
  struct Open {
    const TreeNode* node;
    std::size_t nextChild;
  };
  std::vector<Open> open;
  appendNodeHead(out, root);
  open.push_back({&root, 0});
  while (!open.empty()) {
    Open& top = open.back();
    const auto& children = top.node->children;
    if (top.nextChild < children.size()) {
      out += top.nextChild == 0 ? ",\"children\":[" : ",";
      const TreeNode& child = *children[top.nextChild++];
      appendNodeHead(out, child);
      open.push_back({&child, 0});  // `top` is not used past this point
      continue;
    }
    out += children.empty() ? "}" : "]}";
    open.pop_back();
  }
}

void appendEnvelopeHead(std::string& out, const AppInfo& app, double timestamp) {
  out += "{\"app\":{\"name\":\"";
  appendEscaped(out, app.name);
  out += "\",\"pid\":";
  appendInteger(out, app.pid);
  out += ",\"bundleId\":\"";
  appendEscaped(out, app.bundleId);
  out += "\"},\"timestamp\":";
  out += timestampText(timestamp);
}

}  // namespace

std::string escapeJSON(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscaped(out, text);
  return out;
}

std::string nodeToJSON(const TreeNode& node) {
  std::string out;
  appendNode(out, node);
  return out;
}

std::string snapshotDocument(const AppInfo& app, double timestamp, int64_t nodeCount, const Forest& roots) {
  // Room for the usual node object (a short name, a box, a few levels of id) up front, so the
  // document seldom grows by copying itself.
  constexpr std::size_t USUAL_NODE_BYTES = 128;
  std::string out;
  out.reserve(256 + static_cast<std::size_t>(std::max<int64_t>(nodeCount, 0)) * USUAL_NODE_BYTES);
  appendEnvelopeHead(out, app, timestamp);
  out += ",\"nodeCount\":";
  appendInteger(out, nodeCount);
  out += ",\"tree\":[";
  for (std::size_t i = 0; i < roots.size(); ++i) {
    if (i > 0) out.push_back(',');
    appendNode(out, *roots[i]);
  }
  out += "]}\n";
  return out;
}

std::string noTargetDocument() { return "{\"error\":\"No target app found\"}\n"; }

}  // namespace uiprobe
