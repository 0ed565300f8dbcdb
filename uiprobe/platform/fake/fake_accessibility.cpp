#include "uiprobe/platform/fake/fake_accessibility.h"

#include <cstdio>
#include <cstdlib>

namespace uiprobe::platform::fake {

ElementHandle FakeAccessibility::applicationElement(int32_t pid) {
  const auto found = applications_.find(pid);
  if (found != applications_.end()) return found->second;
  const ElementHandle application = newElement();
  applications_.emplace(pid, application);
  return application;
}

AttributeResult FakeAccessibility::copyAttribute(ElementHandle element, std::string_view attribute) {
  if (recordReads) reads.push_back(Read{element, std::string(attribute)});
  Element* scripted = find(element);
  if (scripted == nullptr) return AttributeResult{AX_INVALID_ELEMENT, NullValue{}};
  clock_.advance(scripted->readCostNs);
  for (const auto& [name, result] : scripted->attributes) {
    if (name == attribute) return result;
  }
  return AttributeResult{AX_ATTRIBUTE_UNSUPPORTED, NullValue{}};
}

ElementHandle FakeAccessibility::newElement() {
  elements_.emplace_back();
  return elements_.size();
}

void FakeAccessibility::set(ElementHandle element, std::string attribute, AttributeValue value) {
  put(element, std::move(attribute), AttributeResult{AX_SUCCESS, std::move(value)});
}

void FakeAccessibility::fail(ElementHandle element, std::string attribute, int32_t error) {
  put(element, std::move(attribute), AttributeResult{error, NullValue{}});
}

void FakeAccessibility::setChildren(ElementHandle element, std::vector<ElementHandle> children) {
  set(element, "AXChildren", ElementListValue{std::move(children)});
}

void FakeAccessibility::setReadCost(ElementHandle element, uint64_t nanosPerRead) {
  at(element).readCostNs = nanosPerRead;
}

ElementHandle FakeAccessibility::add(const ElementBlueprint& blueprint) {
  // Iterative, so that tests may script trees deeper than the stack would allow.
  struct Pending {
    const ElementBlueprint* blueprint;
    ElementHandle handle;
  };
  const ElementHandle root = newElement();
  std::vector<Pending> pending{{&blueprint, root}};
  while (!pending.empty()) {
    const Pending current = pending.back();
    pending.pop_back();
    Element& element = at(current.handle);
    element.attributes = current.blueprint->attributes;
    element.readCostNs = current.blueprint->readCostNs;
    if (!current.blueprint->hasChildren) continue;
    std::vector<ElementHandle> children;
    for (const ElementBlueprint& child : current.blueprint->childBlueprints) {
      children.push_back(newElement());
      pending.push_back({&child, children.back()});
    }
    setChildren(current.handle, std::move(children));
  }
  return root;
}

void FakeAccessibility::setWindows(int32_t pid, std::vector<ElementHandle> windows) {
  set(applicationElement(pid), "AXWindows", ElementListValue{std::move(windows)});
}

FakeAccessibility::Element* FakeAccessibility::find(ElementHandle element) {
  if (element == 0 || element > elements_.size()) return nullptr;
  return &elements_[element - 1];
}

FakeAccessibility::Element& FakeAccessibility::at(ElementHandle element) {
  Element* found = find(element);
  if (found == nullptr) {
    // Scripting a handle the fake never made is a bug in the test itself: stop it loudly.
    std::fputs("FakeAccessibility: scripting an unknown element handle\n", stderr);
    std::abort();
  }
  return *found;
}

void FakeAccessibility::put(ElementHandle element, std::string attribute, AttributeResult result) {
  auto& attributes = at(element).attributes;
  for (auto& [name, stored] : attributes) {
    if (name == attribute) {
      stored = std::move(result);
      return;
    }
  }
  attributes.emplace_back(std::move(attribute), std::move(result));
}

}  // namespace uiprobe::platform::fake
