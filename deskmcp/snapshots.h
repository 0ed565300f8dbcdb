#pragma once
// Snapshots of uiprobe and element targets. A snapshot mints an id and keeps its nodes by their
// positional id; "<snapshot id>:<node id>" names one element. Because ids are positions, an
// element is re-read before it is acted on (see ElementCheck).

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "deskmcp/json_rpc.h"

namespace deskmcp {

struct SnapshotNode {
  std::string role;
  std::optional<std::string> name;
  std::optional<std::array<int64_t, 4>> bbox;  // x, y, width, height in screen points
};

struct Snapshot {
  std::string id;
  std::optional<int64_t> pid;          // the application read (uiprobe's "app"."pid")
  std::vector<std::string> arguments;  // the uiprobe options that produced it
  std::map<std::string, SnapshotNode> nodes;
};

// The nodes of uiprobe's JSON document; absent when it is not a snapshot document.
std::optional<std::map<std::string, SnapshotNode>> snapshotNodes(const Json& document);

// uiprobe's indented text lines for a JSON snapshot document, one line per node.
std::string snapshotText(const Json& document);

struct ElementRef {
  std::string snapshotId;
  std::string nodeId;
};
std::optional<ElementRef> parseElementRef(const std::string& text);

// The centre of a box.
std::array<double, 2> boxCentre(const std::array<int64_t, 4>& box);

class SnapshotStore {
 public:
  const Snapshot& mint(Snapshot snapshot);
  const Snapshot* find(const std::string& id) const;

  static constexpr size_t KEPT = 16;

 private:
  std::deque<Snapshot> snapshots_;
  uint64_t next_ = 1;
};

}  // namespace deskmcp
